// A small authored game for the battle's tests: the default system settings, a class with
// attribute rates, a weapon, a medicine and a treasure, two lands and an empty skill list that
// each test fills; two units made from it and the party's item stock. The base gives the tests
// that need it a started graphics layer.
#pragma once
#include <gtest/gtest.h>

#include "battle/turns.h"
#include "data/database.h"
#include "data/progress.h"
#include "platform/random.h"

// Attribute 1 is taken at 150 percent, 2 at -50, 3 not at all.
enum { ATTR_FIRE = 1, ATTR_HOLY = 2, ATTR_VOID = 3 };
enum { ITEM_NONE, ITEM_SWORD, ITEM_POTION, ITEM_GEM, ITEM_TONIC };
enum { LAND_NONE, LAND_PLAIN, LAND_FOREST };

template <class Base = ::testing::Test>
class BattleWorldOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    GameSystem = SystemData();
    GameSystem.m_vAttribute.resize(4);

    ClassList.assign(2, ClassData());
    ClassList[1].m_nIndex = 1;
    ClassList[1].m_vAttributeRate = {100, 150, -50, 0};

    ItemList.assign(5, ItemData());
    for (int i = 0; i < 5; i++) ItemList[i].m_nIndex = i;
    ItemList[ITEM_SWORD].m_nKind = ITEM_WEAPON;
    ItemList[ITEM_SWORD].m_nHit = 80;
    ItemList[ITEM_SWORD].m_nCritical = 10;
    ItemList[ITEM_SWORD].m_nAttribute = ATTR_FIRE;
    ItemList[ITEM_POTION].m_nKind = ITEM_MEDICINE;
    ItemList[ITEM_POTION].m_nAmount[STAT_HP] = 30;
    ItemList[ITEM_GEM].m_nKind = ITEM_TREASURE;
    ItemList[ITEM_TONIC].m_nKind = ITEM_MEDICINE;
    ItemList[ITEM_TONIC].m_nPercent = 1;
    ItemList[ITEM_TONIC].m_nAmount[STAT_HP] = 30;
    ItemList[ITEM_TONIC].m_nAmount[STAT_ATTACK] = 10;

    LandList.assign(3, LandData());
    for (int i = 0; i < 3; i++) LandList[i].m_nIndex = i;

    SkillList.assign(1, SkillData());

    MakeUnit(party, 0);
    MakeUnit(enemy, 1);
    Progress = ProgressData();
    stock.assign(4, ItemSlot());
    stock[0].m_nItem = ITEM_POTION;
    stock[0].m_nCount = 3;
    BattleTurns::s_bFirstActed = 0;
    SeedRandom(1);
  }

  // A level-1 unit of class 1 with 50 HP, 20 SP and the given fighting stats.
  template <class Record>
  static void MakeUnit(Record& unit, int nSide) {
    unit = Record();
    unit.Reset();
    unit.m_nSide = nSide;
    unit.m_strName = nSide ? "スライム" : "アレス";
    const int stats[STAT_COUNT] = {50, 20, 30, 10, 12, 8, 20, 10, 10};
    for (int s = 0; s < STAT_COUNT; s++) unit.m_Stat[s].m_nBase = unit.m_Stat[s].m_nCurrent = stats[s];
  }

  // A skill appended to the skill list; its id is returned.
  static int AddSkill(int nEffect, int nTarget, int nPower = 0) {
    SkillData skill;
    skill.m_nIndex = static_cast<int>(SkillList.size());
    skill.m_nEffect = nEffect;
    skill.m_nTarget = nTarget;
    skill.m_nPower = nPower;
    SkillList.push_back(skill);
    return skill.m_nIndex;
  }

  FriendData party;
  EnemyData enemy;
  Vector<ItemSlot>& stock = Progress.m_vItem;  // the party's item stock
};

using BattleWorld = BattleWorldOn<>;
