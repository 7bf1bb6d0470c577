// The demo game's system record and databases: terrain, classes, skills, items, the party's
// characters and the enemies. Building them fills the program's own lists, which the fix-ups of
// events and stages check against.
#pragma once
#include "tools/demo/output.h"

// Record numbers, each list's record 0 being its "none" entry.
enum LandNo {
  LAND_GRASS = 1,
  LAND_FLOWERS,
  LAND_FOREST,
  LAND_HILLS,
  LAND_MOUNTAIN,
  LAND_WATER,
  LAND_FORD,
  LAND_ROAD,
  LAND_BRIDGE,
  LAND_WALL,
  LAND_FLOOR,
  LAND_HOUSE,
  LAND_SAND,
  LAND_SWAMP,
  LAND_GATE,
  LAND_VILLAGE,
  LAND_END
};

enum ClassNo {
  CLASS_KNIGHT = 1,
  CLASS_LANCER,
  CLASS_ARCHER,
  CLASS_MAGE,
  CLASS_CLERIC,
  CLASS_SCOUT,
  CLASS_SAGE,
  CLASS_GOBLIN,
  CLASS_BANDIT,
  CLASS_SKELETON,
  CLASS_WOLF,
  CLASS_WARLOCK,
  CLASS_GOLEM,
  CLASS_END
};

enum SkillNo {
  SKILL_SLASH = 1,
  SKILL_PIERCE,
  SKILL_AIMED_SHOT,
  SKILL_FIRE,
  SKILL_FREEZE,
  SKILL_THUNDER,
  SKILL_HEAL_LIGHT,
  SKILL_HEAL_GREAT,
  SKILL_PROTECT,
  SKILL_HASTEN,
  SKILL_REWIND,
  SKILL_BRAVE,
  SKILL_SLOW,
  SKILL_GROUND,
  SKILL_DARK_ORB,
  SKILL_BITE,
  SKILL_EMBER_MERCY,
  SKILL_END
};

enum ItemNo {
  ITEM_HERB = 1,
  ITEM_POTION,
  ITEM_ETHER,
  ITEM_POWER_SEED,
  ITEM_BROADSWORD,
  ITEM_LONG_SPEAR,
  ITEM_SHORT_BOW,
  ITEM_OAK_STAFF,
  ITEM_DAGGER,
  ITEM_LANTERN_ROD,
  ITEM_IRON_AXE,
  ITEM_LEATHER_SHIELD,
  ITEM_MAIL,
  ITEM_WARD_RING,
  ITEM_GALE_BOOTS,
  ITEM_LIGHTSTONE,
  ITEM_OLD_KEY,
  ITEM_END
};

enum FriendNo {
  FRIEND_ALT = 1,  // the leader
  FRIEND_MIRA,
  FRIEND_KAIN,
  FRIEND_RIO,
  FRIEND_MERCENARY,
  FRIEND_ADVENTURER,
  FRIEND_SENA,  // joins in the village of stage 1
  FRIEND_YUU,   // offered for hire after stage 2's chest
  FRIEND_OLGA,  // joins in the forest of stage 2
  FRIEND_END
};

enum EnemyNo {
  ENEMY_GOBLIN_SCOUT = 1,
  ENEMY_GOBLIN,
  ENEMY_BANDIT,
  ENEMY_SKELETON,
  ENEMY_WOLF,
  ENEMY_WARLOCK,
  ENEMY_GOLEM,
  ENEMY_VARG,  // the lord of the last stage
  ENEMY_END
};

// The music and sound files the records name.
extern const char MusicTitleOgg[];
extern const char MusicTitleMid[];
extern const char MusicWorld[];
extern const char MusicStage[];
extern const char MusicBattle[];
extern const char MusicBoss[];

// Fills GameSystem, LandList, SkillList, ItemList, ClassList and FriendList and writes them with
// Enemy.dat into data\database.
void WriteDatabases(GameFolder& folder);
