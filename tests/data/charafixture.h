// Small databases for the character tests: two skill types, three classes, items and skills.
#pragma once
#include "data/database.h"
#include "data/friend.h"
#include "data/progress.h"
#include "support/tempdir.h"

class CharaFixture : public TempDirTest {
 protected:
  // The lists are globals, so each test gets them rebuilt. Entry 0 of the item and class lists
  // stays blank, because number 0 stands for an empty slot or place.
  void SetUp() override {
    TempDirTest::SetUp();
    GameSystem = SystemData();
    Progress = ProgressData();
    GameSystem.m_vSkillType.resize(2);
    ClassList.assign(3, ClassData());
    ClassList[1].m_nMaxLevel = 30;
    ClassList[2].m_nMaxLevel = 20;
    ItemList.assign(5, ItemData());
    ItemList[1].m_nKind = ITEM_WEAPON;
    ItemList[1].m_nHit = 80;
    ItemList[2].m_nKind = ITEM_EQUIP;
    ItemList[3].m_nKind = ITEM_WEAPON;
    // Item 3 is the one whose amounts are percentages, one raising a stat and one lowering it.
    ItemList[3].m_nPercent = 1;
    ItemList[3].m_nAmount[STAT_ATTACK] = 20;
    ItemList[3].m_nAmount[STAT_DEFENCE] = -15;
    ItemList[4].m_nKind = ITEM_MEDICINE;
    SkillList.assign(6, SkillData());
    // Effects run 0, 1, 2, 0, 1, 2, so skills 1 and 4 share kind 1.
    for (int i = 0; i < 6; i++) SkillList[i].m_nEffect = i % 3;
  }
  void TearDown() override {
    ClassList.clear();
    ItemList.clear();
    SkillList.clear();
    GameSystem = SystemData();
    Progress = ProgressData();
    TempDirTest::TearDown();
  }
};
