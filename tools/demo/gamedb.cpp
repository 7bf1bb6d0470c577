/*
 * Builds the demo game's databases from tables in the code and saves them as data files.
 * WriteDatabases runs the whole job: the Build functions fill GameSystem and the global lists, and
 * each is saved right after it is built, while the enemies live in a local list. Records refer to
 * each other by their position in a list, and entry 0 of each record list is a blank record, so
 * the order of the tables is part of the data. Helpers such as AddClass and Shape turn short
 * argument lists into full records and leave the other fields at their defaults.
 */
#include "tools/demo/gamedb.h"

#include <initializer_list>

#include "data/database.h"
#include "data/enemy.h"
#include "data/friend.h"
#include "data/gamedata.h"
#include "data/system.h"
#include "tools/demo/artmap.h"
#include "tools/demo/artui.h"
#include "tools/demo/artunits.h"
#include "tools/demo/wave.h"

const char MusicTitleOgg[] = "bgm\\Title.ogg";
const char MusicTitleMid[] = "bgm\\Title.mid";
const char MusicWorld[] = "bgm\\WorldMap.mid";
const char MusicStage[] = "bgm\\Stage.mid";
const char MusicBattle[] = "bgm\\Battle.mid";
const char MusicBoss[] = "bgm\\Boss.mid";

namespace {

using Stats = std::initializer_list<int>;

// Writes only as many slots as the list has, so the rest keep the values the record was created
// with: {3, 0} touches slots 0 and 1 alone. The list must not be longer than the array behind
// pDest. As the item texts below show, slot 0 is HP, slot 1 SP and slot 2 attack.
void CopyStats(int* pDest, Stats stats) {
  int i = 0;
  for (int n : stats) pDest[i++] = n;
}

// These values are positions in the attribute list that BuildSystem fills, so both must change
// together. ATTR_COUNT also sets how many attribute rates a class gets.
enum Attribute { ATTR_NONE, ATTR_CUT, ATTR_THRUST, ATTR_SHOT, ATTR_FIRE, ATTR_ICE, ATTR_THUNDER, ATTR_HOLY, ATTR_DARK, ATTR_COUNT };
// Positions in the skill type list of BuildSystem, and at the same time the slots of a class's
// aptitudes.
enum SkillType { STYPE_SWORD, STYPE_SPEAR, STYPE_BOW, STYPE_BLACK, STYPE_WHITE, STYPE_TIME, STYPE_BEAST, STYPE_COUNT };
// Positions in the item type list of BuildSystem, which gives each type its name and icon.
enum ItemType { ITYPE_HERB, ITYPE_POTION, ITYPE_SWORD, ITYPE_SPEAR, ITYPE_BOW, ITYPE_STAFF, ITYPE_SHIELD, ITYPE_ARMOUR, ITYPE_TRINKET, ITYPE_TREASURE, ITYPE_KEY, ITYPE_COUNT };

// Clears first, so that an entry's index in the list equals its place in the braces. The enums
// above count on this.
void FillList(Vector<SystemListEntry>& list, std::initializer_list<std::pair<const char*, int>> entries) {
  list.clear();
  for (const auto& [lpName, nNumber] : entries) {
    SystemListEntry entry;
    entry.m_strName = lpName;
    entry.m_nNumber = nNumber;
    list.push_back(entry);
  }
}

void BuildSystem() {
  SystemData& s = GameSystem;
  // Has to come first, as it would overwrite the values set below; fields not mentioned here keep
  // these defaults.
  s.SetDefaults();
  s.m_nGrowPointMin = 2;
  s.m_nGrowPointMax = 6;
  s.m_dGrowPointPerScout = 0.05;
  s.m_nSkillPlanMin = 0;
  s.m_nSkillPlanMax = 2;
  s.m_dSkillPlanPerScout = 0.02;
  // One weight for each stat, in slot order; HP counts double.
  const double weights[STAT_COUNT] = {2.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  for (int i = 0; i < STAT_COUNT; i++) {
    s.m_dStatWeight[i] = weights[i];
    s.m_nEnemyStatPercent[i] = 100;
    s.m_nDifficultyBonus[i] = 10;
  }
  s.m_nExpBase = 30;
  s.m_dExpPerLevel = 6.0;
  s.m_dExpFactor = 2.0;
  s.m_nAutoTurnEnd = 1;
  s.m_nHireCostBase = 100;
  s.m_nHireCostPerLevel = 30;
  s.m_nTempKnockOut = 1;
  s.m_nReviveCostBase = 150;
  s.m_nReviveCostPerLevel = 20;
  s.m_nDismissCostBase = 0;
  s.m_nDismissCostPerLevel = 10;
  s.m_nSellRate = 50;
  s.m_nMaxDifficulty = 2;
  s.m_strBgm[0] = MusicStage;
  s.m_strBgm[1] = MusicBattle;
  s.m_strBgm[2] = MusicWorld;
  s.m_strBgm[3] = MusicTitleOgg;
  s.m_strTitle = "ランタンベイル戦記";
  // Same order as enum Attribute. The number beside each name is 0 here, while the two lists below
  // use it for an icon of the symbol sheet.
  FillList(s.m_vAttribute, {{"なし", 0}, {"斬", 0}, {"突", 0}, {"射", 0}, {"炎", 0}, {"氷", 0}, {"雷", 0}, {"聖", 0}, {"闇", 0}});
  FillList(s.m_vSkillType, {{"剣技", ICON_SWORD}, {"槍技", ICON_SPEAR}, {"弓技", ICON_BOW}, {"黒魔法", ICON_FIRE},
                            {"白魔法", ICON_HEAL}, {"時魔法", ICON_TIME}, {"獣技", ICON_SKULL}});
  FillList(s.m_vItemType, {{"薬草", ICON_HERB}, {"薬", ICON_POTION}, {"剣", ICON_SWORD}, {"槍", ICON_SPEAR}, {"弓", ICON_BOW},
                           {"杖", ICON_STAFF}, {"盾", ICON_SHIELD}, {"鎧", ICON_ARMOUR}, {"装飾", ICON_RING},
                           {"宝", ICON_GEM}, {"鍵", ICON_KEY}});
}

// Appends one kind of land; its number is simply its place in LandList. A chip that cannot be
// entered still has a move cost, but it is the bImpassable flag that marks it as closed. With
// nTimePercent at 0 the battle time fields keep their defaults.
void AddLand(const char* lpName, MapChip chip, int nCost, bool bImpassable, Stats modifiers, const char* lpBack,
             const char* lpText, bool bPercent = false, int nTimePercent = 0) {
  LandData land;
  land.m_strName = lpName;
  land.m_strText = lpText;
  land.m_nChip = chip;
  land.m_nMoveCost = nCost;
  land.m_nImpassable = bImpassable;
  land.m_nPercent = bPercent;
  CopyStats(land.m_nModifier, modifiers);
  land.m_strBack = lpBack;
  if (nTimePercent) {
    land.m_nBattleTimeKind = 1;
    land.m_nBattleTimePercent = nTimePercent;
  }
  LandList.push_back(land);
}

void BuildLands() {
  const char* lpGrass = "bmp\\back\\Back_Grass.bmp";
  const char* lpForest = "bmp\\back\\Back_Forest.bmp";
  const char* lpCastle = "bmp\\back\\Back_Castle.bmp";
  // Starts the list afresh with a blank entry 0, so the first land added gets number 1 and a
  // second run does not append duplicates. The other Build functions with a list begin in the same
  // way.
  LandList.assign(1, LandData());
  AddLand("草原", CHIP_GRASS, 1, false, {}, lpGrass, "見晴らしのよい草原。");
  AddLand("花畑", CHIP_FLOWERS, 1, false, {3, 0}, lpGrass, "花の香りで少し傷がいえる。");
  AddLand("森", CHIP_FOREST, 2, false, {0, 0, 0, 3, 0, 1, 0, 2}, lpForest, "木々が攻撃をさえぎる。");
  AddLand("丘", CHIP_HILLS, 2, false, {0, 0, 2, 1}, lpGrass, "高所から攻めやすい。");
  AddLand("山", CHIP_MOUNTAIN, 1, true, {}, "", "けわしい岩山。通れない。");
  AddLand("川", CHIP_WATER, 1, true, {}, "", "深い川。通れない。");
  AddLand("浅瀬", CHIP_FORD, 3, false, {0, 0, 0, -2, 0, 0, 0, 0, -2}, "", "足を取られる浅瀬。");
  AddLand("道", CHIP_ROAD, 1, false, {}, lpGrass, "歩きやすい街道。");
  AddLand("橋", CHIP_BRIDGE, 1, false, {}, "", "木の橋。");
  AddLand("城壁", CHIP_WALL, 1, true, {}, "", "高い城壁。通れない。");
  AddLand("石畳", CHIP_FLOOR, 1, false, {}, lpCastle, "城の石畳。");
  AddLand("民家", CHIP_HOUSE, 1, true, {}, "", "村人の家。");
  AddLand("砂地", CHIP_SAND, 2, false, {0, 0, 0, 0, 0, 0, 0, -1}, "", "やわらかい砂地。");
  // The only land that changes the battle time: the last argument sets kind 1 with 60 percent. The
  // false before it only fills the place of bPercent.
  AddLand("沼", CHIP_SWAMP, 3, false, {0, 0, 0, -1, 0, 0, 0, -2, -2}, lpForest, "沼では戦いが長引かない。", false, 60);
  // Passes true for bPercent, so its modifiers are marked as percentages, whereas the other lands
  // give plain amounts.
  AddLand("砦の門", CHIP_GATE, 1, false, {20, 10, 0, 10, 0, 10}, lpCastle, "守りの門。戦いのあと傷がいえる。", true);
  AddLand("村", CHIP_VILLAGE, 1, false, {10, 5}, lpGrass, "ともしびの村。休むと少し回復する。");
}

void AddClass(const char* lpName, UnitLook look, int nMove, int nMoveType, int nExpRate, Stats start, Stats final,
              Stats aptitude, Stats rates = {}) {
  ClassData c;
  c.m_strName = lpName;
  // The look doubles as the graphic number, which is the row of the class in the face and map
  // sheets.
  c.m_nGraphic = look;
  c.m_nMove = nMove;
  c.m_nMoveType = nMoveType;
  c.m_nExpRate = nExpRate;
  c.m_nMaxLevel = 30;
  CopyStats(c.m_nStartStat, start);
  CopyStats(c.m_nFinalStat, final);
  // The vectors must have their full size before the loops write by index. Types not listed get
  // aptitude 0, and the list may hold at most STYPE_COUNT numbers.
  c.m_vAptitude.assign(STYPE_COUNT, 0);
  int i = 0;
  for (int n : aptitude) c.m_vAptitude[i++] = n;
  // Attributes not listed stay at 100. The golem's seven rates, for example, put 50 on cut, thrust
  // and shot and 200 on thunder, and leave holy and dark at 100.
  c.m_vAttributeRate.assign(ATTR_COUNT, 100);
  i = 0;
  for (int n : rates) c.m_vAttributeRate[i++] = n;
  ClassList.push_back(c);
}

void BuildClasses() {
  // The classes come in the order of UnitLook but one number higher because of the blank entry:
  // the knight is class 1 with graphic 0. Friends and enemies refer to classes by these numbers,
  // so new classes belong at the end.
  ClassList.assign(1, ClassData());
  AddClass("ナイト", LOOK_KNIGHT, 5, 0, 100, {32, 4, 9, 8, 1, 3, 6, 4, 5}, {180, 30, 70, 65, 10, 30, 50, 35, 40}, {3, 1});
  AddClass("ランサー", LOOK_LANCER, 5, 0, 100, {30, 4, 10, 6, 1, 2, 6, 5, 6}, {170, 30, 78, 50, 10, 25, 55, 40, 48}, {1, 3});
  AddClass("アーチャー", LOOK_ARCHER, 5, 0, 100, {24, 6, 8, 4, 2, 4, 9, 6, 7}, {140, 40, 62, 35, 15, 35, 75, 50, 55}, {0, 0, 3});
  AddClass("メイジ", LOOK_MAGE, 4, 0, 110, {20, 18, 2, 3, 10, 8, 5, 5, 5}, {110, 150, 15, 25, 80, 70, 40, 40, 40}, {0, 0, 0, 3, 0, 1});
  AddClass("クレリック", LOOK_CLERIC, 4, 0, 110, {22, 16, 3, 4, 8, 10, 4, 5, 5}, {120, 140, 20, 30, 65, 80, 35, 40, 38}, {0, 0, 0, 0, 3, 1});
  AddClass("スカウト", LOOK_SCOUT, 6, 1, 100, {22, 8, 7, 4, 3, 4, 10, 9, 10}, {130, 50, 55, 30, 20, 30, 75, 70, 80}, {2, 0, 2});
  AddClass("セージ", LOOK_SAGE, 4, 0, 120, {24, 20, 3, 4, 9, 9, 6, 6, 6}, {130, 160, 20, 30, 75, 75, 45, 45, 45}, {0, 0, 0, 1, 2, 3});
  AddClass("ゴブリン", LOOK_GOBLIN, 5, 0, 100, {18, 0, 6, 3, 0, 2, 4, 3, 5}, {120, 0, 55, 35, 0, 20, 40, 30, 45}, {}, {100, 100, 100, 100, 150});
  AddClass("とうぞく", LOOK_BANDIT, 5, 0, 100, {28, 0, 9, 5, 0, 2, 5, 4, 5}, {160, 0, 70, 40, 0, 20, 40, 30, 40}, {});
  AddClass("がいこつ", LOOK_SKELETON, 4, 0, 100, {24, 0, 8, 6, 0, 8, 5, 3, 4}, {150, 0, 60, 50, 0, 50, 40, 25, 35}, {},
           {100, 60, 50, 150, 100, 100, 100, 200, 30});
  AddClass("オオカミ", LOOK_WOLF, 7, 0, 100, {22, 0, 8, 3, 0, 3, 6, 8, 11}, {130, 0, 60, 25, 0, 25, 45, 60, 80}, {0, 0, 0, 0, 0, 0, 3},
           {100, 100, 100, 100, 150, 80});
  AddClass("じゅつし", LOOK_WARLOCK, 4, 0, 100, {30, 30, 4, 5, 11, 9, 6, 6, 6}, {170, 200, 30, 35, 85, 70, 45, 45, 45}, {},
           {100, 100, 100, 100, 100, 100, 100, 150, 50});
  AddClass("ゴーレム", LOOK_GOLEM, 3, 0, 100, {50, 0, 12, 12, 0, 6, 3, 2, 2}, {300, 0, 85, 90, 0, 50, 30, 20, 20}, {},
           {100, 50, 50, 50, 100, 100, 200});
}

// One row of the skill table. `amounts` only refers to numbers that live as long as the table
// itself, so a row must not be kept after BuildSkills returns.
struct SkillDesc {
  const char* lpName;
  const char* lpText;
  int nSp, nType, nEffect, nTarget, nAttribute, nHit, nPower, nCritical;
  Stats amounts;
  int nQuick;
  EffectStrip anime;
  int nColour;
  ActionSound sound;
};

void BuildSkills() {
  // The number after the hit rate is the power, and its sense depends on the effect. For weapon,
  // magic and heal skills it is a strength, for the two SKILL_TIME skills it is 1 to hasten and -1
  // to turn time back, and for SKILL_LAND it names the new land.
  const SkillDesc Skills[] = {
      {"スラッシュ", "武器でするどく斬りつける。", 3, STYPE_SWORD, SKILL_WEAPON, TARGET_ENEMY, ATTR_NONE, 100, 6, 10, {}, 0, FX_SLASH, 1, SOUND_SWING},
      {"つらぬき", "槍で敵をつらぬく。", 4, STYPE_SPEAR, SKILL_WEAPON, TARGET_ENEMY, ATTR_THRUST, 95, 9, 5, {}, 0, FX_PIERCE, 1, SOUND_THRUST},
      {"ねらいうち", "急所をねらって矢を放つ。", 4, STYPE_BOW, SKILL_WEAPON, TARGET_ENEMY, ATTR_SHOT, 100, 4, 30, {}, 0, FX_ARROW, 0, SOUND_ARROW},
      {"ファイア", "炎の玉で焼きはらう。", 5, STYPE_BLACK, SKILL_MAGIC, TARGET_ENEMY, ATTR_FIRE, 95, 10, 0, {}, 0, FX_FIRE, 2, SOUND_FIRE},
      {"フリーズ", "氷の刃で切りさく。", 6, STYPE_BLACK, SKILL_MAGIC, TARGET_ENEMY, ATTR_ICE, 95, 12, 0, {0, 0, 0, 0, 0, 0, 0, 0, -1}, 0, FX_ICE, 3, SOUND_ICE},
      {"サンダー", "雷を落とす。", 8, STYPE_BLACK, SKILL_MAGIC, TARGET_ENEMY, ATTR_THUNDER, 90, 16, 5, {}, 0, FX_THUNDER, 5, SOUND_THUNDER},
      {"ヒール", "味方の傷をいやす。", 4, STYPE_WHITE, SKILL_HEAL, TARGET_PARTY, ATTR_HOLY, 100, 12, 0, {}, 0, FX_HEAL, 6, SOUND_CHIME},
      {"ハイヒール", "味方の傷を大きくいやす。", 10, STYPE_WHITE, SKILL_HEAL, TARGET_PARTY, ATTR_HOLY, 100, 30, 0, {}, 0, FX_HEAL, 6, SOUND_CHIME},
      {"プロテクト", "光の盾で受けるダメージをへらす。", 4, STYPE_WHITE, SKILL_GUARD, TARGET_PARTY, ATTR_NONE, 100, 8, 0, {0, 0, 0, 3}, 0, FX_GUARD, 3, SOUND_SHIELD},
      {"クイックタイム", "時をすすめ、次の行動を早める。", 6, STYPE_TIME, SKILL_TIME, TARGET_TIME, ATTR_NONE, 100, 1, 0, {}, 1, FX_TIME, 4, SOUND_CLOCK},
      {"リワインド", "時をまきもどす。", 12, STYPE_TIME, SKILL_TIME, TARGET_TIME, ATTR_NONE, 100, -1, 0, {}, 0, FX_TIME, 4, SOUND_CLOCK},
      {"ブレイブ", "勇気をあたえ、こうげきとはやさを上げる。", 5, STYPE_WHITE, SKILL_SUPPORT, TARGET_PARTY, ATTR_NONE, 100, 0, 0, {0, 0, 5, 0, 0, 0, 0, 0, 2}, 1, FX_SUPPORT, 5, SOUND_RISE},
      {"スロウ", "敵の動きをにぶらせる。", 5, STYPE_TIME, SKILL_SUPPORT, TARGET_ENEMY, ATTR_NONE, 90, 0, 0, {0, 0, 0, -2, 0, 0, 0, 0, -4}, 0, FX_TIME, 7, SOUND_CLOCK},
      {"グラウンド", "大地をゆらし、戦場を森に変える。", 6, STYPE_TIME, SKILL_LAND, TARGET_LAND, ATTR_NONE, 100, LAND_FOREST + 1, 0, {}, 0, FX_QUAKE, 0, SOUND_QUAKE},
      {"ダークボール", "闇の玉をぶつける。", 6, STYPE_BLACK, SKILL_MAGIC, TARGET_ENEMY, ATTR_DARK, 95, 14, 0, {}, 0, FX_DARK, 1, SOUND_DARK},
      {"かみつき", "するどい牙でかみつく。", 0, STYPE_BEAST, SKILL_WEAPON, TARGET_ENEMY, ATTR_CUT, 90, 4, 15, {}, 0, FX_CLAW, 0, SOUND_BITE},
      {"ともしびの祈り", "ランタンの灯が仲間をいやす。", 6, STYPE_WHITE, SKILL_HEAL, TARGET_PARTY, ATTR_HOLY, 100, 8, 0, {0, 4}, 1, FX_HEAL, 5, SOUND_CHIME},
  };
  // The first row becomes skill 1. Skill plans and battle rules name skills by these numbers, so a
  // row put in the middle would shift all those after it. Constants such as SKILL_WEAPON and
  // SKILL_HEAL share the prefix but are effect kinds, not skill numbers.
  SkillList.assign(1, SkillData());
  for (const SkillDesc& d : Skills) {
    SkillData s;
    s.m_strName = d.lpName;
    s.m_strText = d.lpText;
    s.m_strSound = ActionSoundPath(d.sound);
    s.m_nSp = d.nSp;
    s.m_nType = d.nType;
    s.m_nEffect = d.nEffect;
    s.m_nTarget = d.nTarget;
    s.m_nAttribute = d.nAttribute;
    s.m_nHit = d.nHit;
    s.m_nPower = d.nPower;
    s.m_nCritical = d.nCritical;
    CopyStats(s.m_nAmount, d.amounts);
    s.m_nQuick = d.nQuick;
    s.m_nAnime = d.anime;
    s.m_nColorAnime = d.nColour;
    // Random skill plans of hired characters draw from these.
    s.m_nLearnBase = 10;
    // The learning numbers are the same for every skill; to vary them by skill, SkillDesc would
    // need further columns.
    s.m_nLearnPerAptitude = 20;
    s.m_nLearnLevelLow = 3;
    s.m_nLearnLevelHigh = 12;
    s.m_dLevelDown = 1.0;
    s.m_nLevelDownOld = 1;
    SkillList.push_back(s);
  }
}

// One row of the item table. The sound is a path instead of an ActionSound, so that an item
// without a sound can give an empty one.
struct ItemDesc {
  const char* lpName;
  const char* lpText;
  int nPrice, nType, nKind, nAttribute, nPercent;
  Stats amounts;
  int nHit, nCritical;
  EffectStrip anime;
  int nColour;
  const char* lpSound;
};

void BuildItems() {
  const char* lpDrink = ActionSoundPath(SOUND_DRINK);
  // The number before the amounts decides how they are read: the first herb has 0 and {30} and
  // restores 30 HP, while the potion has 1 and {50} and restores half. The table holds several
  // results of ActionSoundPath at once, so these pointers must all stay valid until the loop below
  // has used them.
  const ItemDesc Items[] = {
      {"やくそう", "HPを30回復する。", 30, ITYPE_HERB, ITEM_MEDICINE, ATTR_NONE, 0, {30}, 100, 0, FX_HEAL, 6, lpDrink},
      {"ポーション", "HPを半分回復する。", 80, ITYPE_POTION, ITEM_MEDICINE, ATTR_NONE, 1, {50}, 100, 0, FX_HEAL, 6, lpDrink},
      {"まほうのみず", "SPを20回復する。", 120, ITYPE_POTION, ITEM_MEDICINE, ATTR_NONE, 0, {0, 20}, 100, 0, FX_HEAL, 3, lpDrink},
      {"ちからのたね", "戦いの間こうげきが上がる。", 200, ITYPE_HERB, ITEM_MEDICINE, ATTR_NONE, 0, {0, 0, 4}, 100, 0, FX_SUPPORT, 5, ActionSoundPath(SOUND_RISE)},
      {"ブロードソード", "よく切れる両刃の剣。", 200, ITYPE_SWORD, ITEM_WEAPON, ATTR_CUT, 0, {0, 0, 6}, 95, 5, FX_SLASH, 1, ActionSoundPath(SOUND_SWING)},
      {"ロングスピア", "長い柄の槍。", 240, ITYPE_SPEAR, ITEM_WEAPON, ATTR_THRUST, 0, {0, 0, 8}, 85, 5, FX_PIERCE, 1, ActionSoundPath(SOUND_THRUST)},
      {"ショートボウ", "あつかいやすい弓。", 180, ITYPE_BOW, ITEM_WEAPON, ATTR_SHOT, 0, {0, 0, 5, 0, 0, 0, 2}, 100, 10, FX_ARROW, 0, ActionSoundPath(SOUND_ARROW)},
      {"オークスタッフ", "魔力をこめた樫の杖。", 150, ITYPE_STAFF, ITEM_WEAPON, ATTR_NONE, 0, {0, 0, 2, 0, 4}, 90, 0, FX_SLASH, 0, ""},
      {"ダガー", "軽くて急所をつきやすい短剣。", 120, ITYPE_SWORD, ITEM_WEAPON, ATTR_CUT, 0, {0, 0, 4, 0, 0, 0, 0, 0, 1}, 100, 15, FX_SLASH, 1, ActionSoundPath(SOUND_SWING)},
      {"ランタンロッド", "ともしびの宿る杖。", 400, ITYPE_STAFF, ITEM_WEAPON, ATTR_HOLY, 0, {0, 0, 3, 0, 6, 2}, 95, 0, FX_HEAL, 5, ActionSoundPath(SOUND_CHIME)},
      {"てつのおの", "重い鉄の斧。", 260, ITYPE_SWORD, ITEM_WEAPON, ATTR_CUT, 0, {0, 0, 9}, 80, 10, FX_CLAW, 1, ActionSoundPath(SOUND_SWING)},
      {"かわのたて", "軽い革の盾。", 100, ITYPE_SHIELD, ITEM_EQUIP, ATTR_NONE, 0, {0, 0, 0, 3}, 100, 0, FX_GUARD, 0, ""},
      {"くさりかたびら", "鉄の輪を編んだ鎧。", 300, ITYPE_ARMOUR, ITEM_EQUIP, ATTR_NONE, 0, {0, 0, 0, 5, 0, 0, 0, 0, -1}, 100, 0, FX_GUARD, 0, ""},
      {"まもりのゆびわ", "戦いのあと傷がいえる指輪。", 500, ITYPE_TRINKET, ITEM_EQUIP, ATTR_NONE, 0, {5, 2, 0, 0, 0, 4}, 100, 0, FX_GUARD, 0, ""},
      {"はやてのくつ", "風のように走れる靴。", 450, ITYPE_TRINKET, ITEM_EQUIP, ATTR_NONE, 1, {0, 0, 0, 0, 0, 0, 0, 5, 10}, 100, 0, FX_SUPPORT, 0, ""},
      {"ひかりのいし", "高く売れる光る石。", 600, ITYPE_TREASURE, ITEM_TREASURE, ATTR_NONE, 0, {}, 100, 0, FX_SLASH, 0, ""},
      {"ふるいかぎ", "城の門のかぎ。", 0, ITYPE_KEY, ITEM_TREASURE, ATTR_NONE, 0, {}, 100, 0, FX_SLASH, 0, ""},
  };
  // Item numbers start at 1 here as well, in table order. The starting equipment of friends and
  // enemies relies on them, and there 0 means no item.
  ItemList.assign(1, ItemData());
  for (const ItemDesc& d : Items) {
    ItemData it;
    it.m_strName = d.lpName;
    it.m_strText = d.lpText;
    it.m_strSound = d.lpSound;
    it.m_nPrice = d.nPrice;
    it.m_nType = d.nType;
    it.m_nKind = d.nKind;
    it.m_nAttribute = d.nAttribute;
    it.m_nPercent = d.nPercent;
    CopyStats(it.m_nAmount, d.amounts);
    it.m_nHit = d.nHit;
    it.m_nCritical = d.nCritical;
    it.m_nAnime = d.anime;
    it.m_nColorAnime = d.nColour;
    // Medicines keep the stack limit that ItemData starts with; everything else gets 9.
    if (d.nKind != ITEM_MEDICINE) it.m_nStackLimit = 9;
    ItemList.push_back(it);
  }
}

// One step of a skill plan: the skill's number and the level that goes with it.
struct Plan {
  int nSkill, nLevel;
};

// Sets the part that friends and enemies have in common. It is a template because it relies only
// on both record types having members of the same names.
template <class T>
void Shape(T& c, const char* lpName, const char* lpText, int nClass, int nLevel, int nWeapon, int nOther,
           std::initializer_list<Plan> plans) {
  c.m_strName = lpName;
  c.m_strText = lpText;
  c.m_nClass = nClass;
  c.m_nLevel = nLevel;
  // Slot 0 holds the weapon and slot 1 the other piece of equipment. Item number 0 leaves a slot
  // empty, so its count must be 0 as well.
  c.m_Equip[0] = ItemSlot{};
  c.m_Equip[0].m_nItem = nWeapon;
  c.m_Equip[0].m_nCount = nWeapon ? 1 : 0;
  c.m_Equip[1].m_nItem = nOther;
  c.m_Equip[1].m_nCount = nOther ? 1 : 0;
  c.m_vSkillPlan.clear();
  for (const Plan& p : plans) {
    SkillPlan plan;
    plan.m_nSkill = p.nSkill;
    plan.m_nLevel = p.nLevel;
    c.m_vSkillPlan.push_back(plan);
  }
  // Called last, when class, equipment and skill plan are in place, so that it works on the final
  // values.
  c.FixIndices();
}

// A named member of the story: fixed name, growth and skills, never offered for hire by itself.
FriendData StoryCharacter(const char* lpName, const char* lpText, int nClass, int nLevel, int nWeapon, int nOther,
                          std::initializer_list<Plan> plans) {
  FriendData f;
  Shape(f, lpName, lpText, nClass, nLevel, nWeapon, nOther, plans);
  // These flags are cleared after Shape, which does not touch them. Hireling leaves them alone, so
  // hirelings follow the defaults of FriendData.
  f.m_nRandomName = 0;
  f.m_nRandomGrowth = 0;
  f.m_nRandomSkills = 0;
  f.m_nHireAtStart = 0;
  f.m_nStaysHirable = 0;
  return f;
}

// A hireling of the camp: a name from RandomName.txt, random growth and skills.
FriendData Hireling(const char* lpName, const char* lpText, int nClass, int nWeapon) {
  FriendData f;
  // Level 1, a weapon only and an empty skill plan, as the skills are drawn at random.
  Shape(f, lpName, lpText, nClass, 1, nWeapon, 0, {});
  return f;
}

void BuildFriends() {
  // Friends are numbered by the order of the calls below, starting at 1 after the blank entry. A
  // new one goes at the end, or the numbers of those behind it change.
  FriendList.assign(1, FriendData());
  FriendList[0].m_nClass = 0;
  FriendList.push_back(StoryCharacter("アルト", "ともしびの村の若き騎士。", CLASS_KNIGHT, 2, ITEM_BROADSWORD, ITEM_LEATHER_SHIELD,
                                      {{SKILL_SLASH, 1}, {SKILL_PROTECT, 4}, {SKILL_BRAVE, 7}}));
  // back() is the friend just added, so this line must stay directly below its push_back.
  FriendList.back().m_nNoDismiss = 1;
  FriendList.push_back(StoryCharacter("ミラ", "村の教会の見習い僧。", CLASS_CLERIC, 1, ITEM_OAK_STAFF, 0,
                                      {{SKILL_HEAL_LIGHT, 1}, {SKILL_PROTECT, 3}, {SKILL_HEAL_GREAT, 8}}));
  FriendList.back().m_nNoDismiss = 1;
  FriendList.push_back(StoryCharacter("ケイン", "腕のたつ狩人。", CLASS_ARCHER, 1, ITEM_SHORT_BOW, 0, {{SKILL_AIMED_SHOT, 1}}));
  FriendList.push_back(StoryCharacter("リオ", "ランタンの火を守る魔法使い。", CLASS_MAGE, 1, ITEM_OAK_STAFF, 0,
                                      {{SKILL_FIRE, 1}, {SKILL_FREEZE, 4}, {SKILL_THUNDER, 9}}));
  FriendList.push_back(Hireling("ようへい", "金でやとわれる槍使い。", CLASS_LANCER, ITEM_LONG_SPEAR));
  FriendList.push_back(Hireling("ぼうけんしゃ", "身軽な旅の冒険者。", CLASS_SCOUT, ITEM_DAGGER));
  FriendList.push_back(StoryCharacter("セナ", "村を守ってきた槍の名手。", CLASS_LANCER, 2, ITEM_LONG_SPEAR, 0,
                                      {{SKILL_PIERCE, 1}}));
  FriendList.push_back(StoryCharacter("ユウ", "森の抜け道にくわしい斥候。", CLASS_SCOUT, 3, ITEM_DAGGER, ITEM_GALE_BOOTS,
                                      {{SKILL_SLASH, 1}}));
  FriendList.back().m_nStaysHirable = 0;
  FriendList.push_back(StoryCharacter("オルガ", "時をあやつる森の賢者。", CLASS_SAGE, 4, ITEM_LANTERN_ROD, 0,
                                      {{SKILL_HASTEN, 1}, {SKILL_EMBER_MERCY, 1}, {SKILL_SLOW, 3}, {SKILL_REWIND, 6}, {SKILL_GROUND, 5}}));
}

// Describes one test of a battle rule: whose value, which value, the number to compare with and
// how. With nPercent at 1 the number is a percentage, so COND_HP with 30, CMP_LE and 1 asks for HP
// of at most 30 percent.
AiCondition Condition(int nSubject, int nType, int nValue, int nCompare, int nPercent = 0) {
  AiCondition c;
  c.m_nSubject = nSubject;
  c.m_nType = nType;
  c.m_nValue = nValue;
  c.m_nCompare = nCompare;
  c.m_nPercent = nPercent;
  return c;
}

// Describes one battle rule. The list of conditions may be left out, which gives a rule without
// any test.
AiAction Action(int nAction, int nSkill, int nPriority, int nWeight, std::initializer_list<AiCondition> conditions = {}) {
  AiAction a;
  a.m_nAction = nAction;
  a.m_nSkill = nSkill;
  a.m_nPriority = nPriority;
  a.m_nWeight = nWeight;
  // Copies the conditions, since the array behind an initializer_list lasts only for the statement
  // that made it.
  a.m_vCondition.assign(conditions.begin(), conditions.end());
  return a;
}

enum { SUBJECT_SELF, SUBJECT_OPPONENT };
// The values of this enum and its neighbours go into the enemy file as plain numbers, so new ones
// belong at the end; a change of order would give saved rules another meaning.
enum { CMP_EQ, CMP_NE, CMP_GE, CMP_LE, CMP_GT, CMP_LT };
enum {
  COND_HP, COND_SP, COND_ATTACK, COND_DEFENCE, COND_MAGIC, COND_RESIST, COND_SKILL, COND_REACTION, COND_SPEED,
  COND_CLASS, COND_LEVEL, COND_TURN, COND_TURNS_LEFT, COND_TIME, COND_LAND
};

EnemyData Enemy(const char* lpName, int nClass, int nLevel, int nWeapon, std::initializer_list<AiAction> actions) {
  EnemyData e;
  Shape(e, lpName, "", nClass, nLevel, nWeapon, 0, {});
  e.m_vAiAction.assign(actions.begin(), actions.end());
  // Shape has already called this, but before the rules existed; the second call lets it see the
  // complete record.
  e.FixIndices();
  return e;
}

void WriteEnemies(GameFolder& folder) {
  // A local list, unlike the other databases, which stay in their global lists after saving.
  Vector<EnemyData> list;
  list.push_back(EnemyData());
  list[0].m_nClass = 0;
  // Each enemy's battle rules show another part of the rule vocabulary.
  list.push_back(Enemy("ゴブリンの見張り", CLASS_GOBLIN, 1, 0, {Action(AI_ATTACK, 1, 1, 10)}));
  // Each enemy starts with a plain attack that has no condition, so one rule applies whatever the
  // state of the battle. Here a second attack rule with priority 2 joins it once the opponent's HP
  // is at 30 percent or less.
  list.push_back(Enemy("ゴブリン", CLASS_GOBLIN, 2, 0,
                       {Action(AI_ATTACK, 1, 1, 10),
                        Action(AI_ATTACK, 1, 2, 10, {Condition(SUBJECT_OPPONENT, COND_HP, 30, CMP_LE, 1)})}));
  // The SP tests here and below equal the costs in BuildSkills: 3 for the slash, 6 for the dark
  // orb and the ground skill, 8 for thunder. If a cost changes, the number in the rule has to
  // follow.
  list.push_back(Enemy("とうぞく", CLASS_BANDIT, 2, ITEM_DAGGER,
                       {Action(AI_ATTACK, 1, 1, 10),
                        Action(AI_SKILL, SKILL_SLASH, 2, 10, {Condition(SUBJECT_SELF, COND_SP, 3, CMP_GE), Condition(SUBJECT_OPPONENT, COND_DEFENCE, 20, CMP_LT)}),
                        Action(AI_ATTACK, 1, 3, 5, {Condition(SUBJECT_OPPONENT, COND_CLASS, CLASS_MAGE, CMP_EQ)})}));
  list.push_back(Enemy("がいこつ兵", CLASS_SKELETON, 3, ITEM_BROADSWORD,
                       {Action(AI_ATTACK, 1, 1, 10),
                        Action(AI_ATTACK, 1, 2, 10, {Condition(SUBJECT_OPPONENT, COND_RESIST, 15, CMP_GT), Condition(SUBJECT_SELF, COND_ATTACK, 10, CMP_GE)})}));
  list.push_back(Enemy("はいいろオオカミ", CLASS_WOLF, 3, 0,
                       {Action(AI_ATTACK, 1, 1, 10),
                        Action(AI_SKILL, SKILL_BITE, 1, 20, {Condition(SUBJECT_SELF, COND_SPEED, 10, CMP_GE), Condition(SUBJECT_OPPONENT, COND_REACTION, 40, CMP_LE)}),
                        Action(AI_QUICK, SKILL_BITE, 2, 10, {Condition(SUBJECT_SELF, COND_TURN, 1, CMP_NE), Condition(SUBJECT_SELF, COND_LEVEL, 3, CMP_GT)})}));
  list.push_back(Enemy("やみの術士", CLASS_WARLOCK, 4, ITEM_OAK_STAFF,
                       {Action(AI_ATTACK, 1, 1, 5),
                        Action(AI_SKILL, SKILL_DARK_ORB, 2, 10, {Condition(SUBJECT_SELF, COND_SP, 6, CMP_GE), Condition(SUBJECT_OPPONENT, COND_MAGIC, 50, CMP_LT)}),
                        Action(AI_SKILL, SKILL_HEAL_LIGHT, 3, 10, {Condition(SUBJECT_SELF, COND_HP, 40, CMP_LT, 1), Condition(SUBJECT_SELF, COND_SKILL, 0, CMP_GE)}),
                        Action(AI_QUICK, SKILL_SLOW, 2, 5, {Condition(SUBJECT_OPPONENT, COND_SPEED, 8, CMP_GT)})}));
  list.push_back(Enemy("ゴーレム", CLASS_GOLEM, 6, 0,
                       {Action(AI_ATTACK, 1, 1, 10),
                        Action(AI_SKILL, SKILL_GROUND, 2, 10, {Condition(SUBJECT_SELF, COND_LAND, LAND_FLOOR, CMP_EQ), Condition(SUBJECT_SELF, COND_SP, 6, CMP_GE)})}));
  list.push_back(Enemy("まじょうヴァルグ", CLASS_WARLOCK, 6, ITEM_LANTERN_ROD,
                       {Action(AI_ATTACK, 1, 1, 10),
                        Action(AI_SKILL, SKILL_THUNDER, 2, 10, {Condition(SUBJECT_SELF, COND_SP, 8, CMP_GE), Condition(SUBJECT_OPPONENT, COND_HP, 50, CMP_GE, 1)}),
                        Action(AI_SKILL, SKILL_DARK_ORB, 2, 10, {Condition(SUBJECT_SELF, COND_TIME, 50, CMP_LE, 1)}),
                        Action(AI_SKILL, SKILL_REWIND, 4, 10, {Condition(SUBJECT_SELF, COND_HP, 30, CMP_LT, 1), Condition(SUBJECT_SELF, COND_TURNS_LEFT, 5, CMP_GT)}),
                        Action(AI_QUICK, SKILL_HASTEN, 3, 10, {Condition(SUBJECT_SELF, COND_TURN, 0, CMP_EQ), Condition(SUBJECT_OPPONENT, COND_LEVEL, 5, CMP_GE)})}));
  // Marks the enemy added last as the leader and gives it a text, which Enemy leaves empty; both
  // lines must stay right after its push_back.
  list.back().m_nLeader = 1;
  list.back().m_strText = "ともしび城をうばった魔術師。";
  // The save runs first, as an argument, and Wrote then receives the path together with its
  // result. WriteDatabases handles its files in the same way.
  folder.Wrote(EnemyDatPath, SaveDatabase(EnemyDatPath, list));
}

}  // namespace

void WriteDatabases(GameFolder& folder) {
  // The parent folder is made before the one inside it, and both before the first file is saved.
  folder.MakeFolder("data");
  folder.MakeFolder("data\\database");
  // The system data has its own SaveFile because it is a single record, not a list.
  BuildSystem();
  folder.Wrote(SystemDatPath, GameSystem.SaveFile(SystemDatPath));
  BuildLands();
  folder.Wrote(LandDatPath, SaveDatabase(LandDatPath, LandList));
  BuildSkills();
  folder.Wrote(SkillDatPath, SaveDatabase(SkillDatPath, SkillList));
  BuildItems();
  folder.Wrote(ItemDatPath, SaveDatabase(ItemDatPath, ItemList));
  BuildClasses();
  folder.Wrote(ClassDatPath, SaveDatabase(ClassDatPath, ClassList));
  // Friends and enemies come last because their records hold class, item and skill numbers, and
  // FixIndices runs on them while they are being built. Keep them after the three lists they refer
  // to.
  BuildFriends();
  folder.Wrote(FriendDatPath, SaveDatabase(FriendDatPath, FriendList));
  WriteEnemies(folder);
}
