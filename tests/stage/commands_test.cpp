// The player's commands that need no screen: the unit menu's entries, and healing on the map with
// skills and medicines, with their refusals, misses, criticals and attribute rates.
#include "battle/formulas.h"
#include "stage_world.h"

namespace {

enum { ITEM_BLUNT = 1, ITEM_POTION, ITEM_TONIC, ITEM_DUD, ITEM_ROCK };

class CommandsTest : public StageWorld {
 protected:
  void SetUp() override {
    StageWorld::SetUp();
    ClassList[CLASS_WALKER].m_vAttributeRate = {100, 150, -50};
    ItemList.assign(6, ItemData());
    for (int i = 0; i < 6; i++) ItemList[i].m_nIndex = i;
    ItemList[ITEM_BLUNT].m_nKind = ITEM_WEAPON;
    ItemList[ITEM_BLUNT].m_nHit = 0;
    for (int i : {ITEM_POTION, ITEM_TONIC, ITEM_DUD}) {
      ItemList[i].m_nKind = ITEM_MEDICINE;
      ItemList[i].m_nHit = 100;
      ItemList[i].m_nAmount[STAT_HP] = 30;
    }
    ItemList[ITEM_TONIC].m_nPercent = 1;
    ItemList[ITEM_DUD].m_nHit = 0;
    ItemList[ITEM_ROCK].m_nKind = ITEM_TREASURE;
    Progress.m_vItem.assign(4, ItemSlot());
    const int stock[4][2] = {{ITEM_POTION, 2}, {ITEM_TONIC, 1}, {ITEM_DUD, 1}, {ITEM_ROCK, 1}};
    for (int i = 0; i < 4; i++) {
      Progress.m_vItem[i].m_nItem = stock[i][0];
      Progress.m_vItem[i].m_nCount = stock[i][1];
    }
  }

  // A healing skill in the user's first slot: power 10 (22 HP from まりょく 12), 5 SP.
  SkillData& Heal(CharaData& user) {
    SkillData skill;
    skill.m_nIndex = 1;
    skill.m_nEffect = SKILL_HEAL;
    skill.m_nSp = 5;
    skill.m_nPower = 10;
    skill.m_nHit = 100;
    skill.m_nTarget = 0;
    SkillList.assign({SkillData(), skill});
    user.m_vSkill.assign(1, SkillSlot());
    user.m_vSkill[0].m_nSkill = 1;
    return SkillList[1];
  }

  static int Hp(const CharaData& c) { return c.m_Stat[STAT_HP].m_nCurrent; }
  static int Sp(const CharaData& c) { return c.m_Stat[STAT_SP].m_nCurrent; }
};

TEST_F(CommandsTest, UnitMenuOffersAttackOnlyBesideAnEnemy) {
  Map({"Aa.", "...", ".B."});
  scene->m_nUnitCmdCount = 5;
  for (int i = 0; i < 5; i++) scene->m_nUnitCmd[i] = i;
  scene->BuildUnitCommands(&Member(0));
  EXPECT_EQ(scene->m_vUnitCmd, (Vector<int32_t>{1, 2, 3, 4})) << "no page offers a special command";
  scene->BuildUnitCommands(&Member(1));
  EXPECT_EQ(scene->m_vUnitCmd, (Vector<int32_t>{2, 3, 4}));
  // An enemy of a hidden group is not there to fight.
  Enemy(0).m_nEnemyGroup = 4;
  scene->BuildUnitCommands(&Member(0));
  EXPECT_EQ(scene->m_vUnitCmd, (Vector<int32_t>{2, 3, 4}));
  EXPECT_TRUE(scene->IsOpponent(&Member(1), &Enemy(1)));
  EXPECT_FALSE(scene->IsOpponent(&Member(1), &Member(0)));
  EXPECT_FALSE(scene->IsOpponent(&Enemy(0), &Member(0))) << "hidden";
}

TEST_F(CommandsTest, ASpecialCommandsNameIsCutAtACharacterBoundary) {
  Map({"A."});
  scene->m_nUnitCmdCount = 3;
  for (int i = 0; i < 3; i++) scene->m_nUnitCmd[i] = i;
  EventPage page;
  page.m_nTiming = TIMING_PARTY_SPECIAL;
  // 17 full-width characters: 31 bytes would end inside the sixteenth, so 15 are kept.
  page.m_strCommandName = "おおきなとびらをあけてなかへはいる";
  EventSet event;
  event.m_vPage.assign(1, page);
  CurrentStage.m_vEvent.assign(1, event);
  scene->BuildUnitCommands(&Member(0));
  EXPECT_EQ(scene->m_vUnitCmd, (Vector<int32_t>{0, 2}));
  const std::string name = UnitMenuNames[0];
  EXPECT_EQ(name, std::string(page.m_strCommandName, 0, 30));
  CurrentStage.m_vEvent.clear();
}

TEST_F(CommandsTest, HealingSkillsOnTheMap) {
  Map({"AB", "a."});
  FriendData& user = Member(0);
  FriendData& target = Member(1);
  SkillData& skill = Heal(user);
  target.m_Stat[STAT_HP].m_nCurrent = 10;

  EXPECT_EQ(scene->CanUseMapSkill(&user, 0), 1);
  EXPECT_EQ(scene->CanUseMapSkill(&user, 1), 0) << "no such slot";
  EXPECT_EQ(scene->CanSkillTarget(&Enemy(0), &user, 0), 0) << "the skill works on its own side";
  EXPECT_EQ(scene->UseMapSkill(&target, &user, 0), 1);
  EXPECT_EQ(Hp(target), 32);
  EXPECT_EQ(Sp(user), 15);

  // Full HP and SP: refused before anything is paid.
  target.m_Stat[STAT_HP].m_nCurrent = 50;
  EXPECT_EQ(scene->UseMapSkill(&target, &user, 0), 0);
  EXPECT_EQ(Sp(user), 15);
  // An SP heal is offered while SP is short, and SP stays within its maximum.
  skill.m_nAmount[STAT_SP] = 10;
  target.m_Stat[STAT_SP].m_nCurrent = 15;
  EXPECT_EQ(scene->UseMapSkill(&target, &user, 0), 1);
  EXPECT_EQ(Sp(target), 20);
  skill.m_nAmount[STAT_SP] = 0;

  // The class's attribute rate, without a battle unit: 150 percent, and a negative rate that
  // turns the heal into harm never takes the last HP.
  target.m_Stat[STAT_HP].m_nCurrent = 10;
  skill.m_nAttribute = 1;
  scene->UseMapSkill(&target, &user, 0);
  EXPECT_EQ(Hp(target), 10 + 33);
  skill.m_nAttribute = 2;
  target.m_Stat[STAT_HP].m_nCurrent = 5;
  scene->UseMapSkill(&target, &user, 0);
  EXPECT_EQ(Hp(target), 1);
  skill.m_nAttribute = 0;
  user.m_Stat[STAT_SP].m_nCurrent = 20;

  // A critical heal doubles the HP, up to the maximum.
  skill.m_nCritical = 100;
  target.m_Stat[STAT_HP].m_nCurrent = 10;
  scene->UseMapSkill(&target, &user, 0);
  EXPECT_EQ(Hp(target), 50);
  skill.m_nCritical = 0;

  // Without a hit of its own the skill takes the weapon's, here 0: it misses, and is paid.
  skill.m_nHit = 0;
  user.m_Equip[0].m_nItem = ITEM_BLUNT;
  target.m_Stat[STAT_HP].m_nCurrent = 10;
  const int nSp = Sp(user);
  EXPECT_EQ(scene->UseMapSkill(&target, &user, 0), 1);
  EXPECT_EQ(Hp(target), 10);
  EXPECT_EQ(Sp(user), nSp - 5);

  // Not enough SP, and a skill that is no heal.
  user.m_Stat[STAT_SP].m_nCurrent = 4;
  EXPECT_EQ(scene->CanUseMapSkill(&user, 0), 0);
  user.m_Stat[STAT_SP].m_nCurrent = 20;
  skill.m_nEffect = SKILL_WEAPON;
  EXPECT_EQ(scene->CanUseMapSkill(&user, 0), 0);
  skill.m_nEffect = SKILL_HEAL;
  skill.m_nTarget = TARGET_TIME;
  EXPECT_EQ(scene->CanSkillTarget(&target, &user, 0), 0) << "time and land skills have no unit";
}

TEST_F(CommandsTest, MedicinesOnTheMap) {
  Map({"AB", "a."});
  FriendData& user = Member(0);
  FriendData& target = Member(1);
  target.m_Stat[STAT_HP].m_nCurrent = 10;
  EXPECT_EQ(scene->UseMapItem(&target, &user, 0), 1);
  EXPECT_EQ(Hp(target), 40);
  EXPECT_EQ(Progress.GetItemCount(ITEM_POTION), 1);

  target.m_Stat[STAT_HP].m_nCurrent = 10;
  EXPECT_EQ(scene->UseMapItem(&target, &user, 1), 1);
  EXPECT_EQ(Hp(target), 10 + 15) << "30 percent of 50";

  // A medicine that misses is used up all the same.
  EXPECT_EQ(scene->UseMapItem(&target, &user, 2), 1);
  EXPECT_EQ(Hp(target), 25);
  EXPECT_EQ(Progress.GetItemCount(ITEM_DUD), 0);

  EXPECT_EQ(scene->UseMapItem(&target, &user, 3), 0) << "a treasure is no medicine";
  EXPECT_EQ(scene->UseMapItem(&Enemy(0), &user, 0), 0) << "not on the enemy's side";
  EXPECT_EQ(scene->UseMapItem(&target, &user, 9), 0) << "no such entry";
  target.m_Stat[STAT_HP].m_nCurrent = 50;
  EXPECT_EQ(scene->UseMapItem(&target, &user, 0), 0) << "nothing to heal";
  EXPECT_EQ(Progress.GetItemCount(ITEM_POTION), 1);
}

}  // namespace
