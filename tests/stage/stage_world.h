// A small authored game for the stage's tests: lands with costs and a wall, classes that walk on
// land costs or at one point a cell, a map drawn as text, party members in the pool and enemies
// standing on the map, and a stage scene whose grids fit the map. The graphics layer is there for
// the tests that start it.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/database.h"
#include "data/progress.h"
#include "platform/random.h"
#include "stage/stage.h"
#include "platform/dd_fixture.h"

// Lands: '.' plain (1), '*' forest (2), '^' hill (3), 'M' mountain (6), '#' wall.
enum { LAND_PLAIN, LAND_FOREST, LAND_HILL, LAND_MOUNTAIN, LAND_WALL, LAND_COUNT };
// Classes: 1 walks 4 points on land costs, 2 walks 4 cells whatever the land, 3 walks 1 point.
enum { CLASS_WALKER = 1, CLASS_FLYER = 2, CLASS_SLOW = 3 };

class StageWorld : public DDFixture {
 protected:
  void SetUp() override {
    DDFixture::SetUp();
    GameSystem = SystemData();
    Progress = ProgressData();
    Progress.m_nStage = 1;
    LandList.assign(LAND_COUNT, LandData());
    const int costs[LAND_COUNT] = {1, 2, 3, 6, 1};
    for (int i = 0; i < LAND_COUNT; i++) {
      LandList[i].m_nIndex = i;
      LandList[i].m_nMoveCost = costs[i];
    }
    LandList[LAND_WALL].m_nImpassable = 1;
    ClassList.assign(4, ClassData());
    for (int i = 0; i < 4; i++) ClassList[i].m_nIndex = i;
    ClassList[CLASS_WALKER].m_nMove = 4;
    ClassList[CLASS_FLYER].m_nMove = 4;
    ClassList[CLASS_FLYER].m_nMoveType = 1;
    ClassList[CLASS_SLOW].m_nMove = 1;
    ClassList[1].m_vAttributeRate = {100, 150};
    SkillList.assign(1, SkillData());
    ItemList.assign(1, ItemData());
    PartyPool.assign(PARTY_SLOTS, FreePartySlot());
    CurrentStage = StageData();
    SeedRandom(1);
  }

  void TearDown() override {
    scene.reset();
    PartyPool.assign(PARTY_SLOTS, FreePartySlot());
    CurrentStage = StageData();
    MenuCursor.Clear();
    DDFixture::TearDown();
  }

  // The map from rows of text: the land letters above, and units standing on plain land:
  // 'A'..'H' party members in pool slots 0..7, 'a'..'h' enemies 0..7 (class 1 unless changed).
  void Map(const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size());
    const int w = h ? static_cast<int>(rows[0].size()) : 0;
    CurrentStage.ResizeMap(w, h);
    PartyPool.assign(PARTY_SLOTS, FreePartySlot());
    scene = std::make_unique<StageScene>();
    const size_t cells = CurrentStage.m_vCell.size();
    for (Vector<int32_t>* grid : {&scene->m_vMoveGrid, &scene->m_vReachGrid, &scene->m_vAttackGrid, &scene->m_vPathGrid,
                                  &scene->m_vPathSeen, &scene->m_vPathArea, &scene->m_vFreeGrid})
      grid->assign(cells, 0);
    scene->m_vCellUnit.assign(cells, nullptr);
    enemies.assign(8, EnemyData());
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        const char c = rows[y][x];
        int land = LAND_PLAIN;
        if (c == '*') land = LAND_FOREST;
        if (c == '^') land = LAND_HILL;
        if (c == 'M') land = LAND_MOUNTAIN;
        if (c == '#') land = LAND_WALL;
        CurrentStage.m_vCell[MapIndex(x, y)] = land;
        if (c >= 'A' && c <= 'H') Stand(Member(c - 'A'), x, y);
        if (c >= 'a' && c <= 'h') Stand(Enemy(c - 'a'), x, y);
      }
    }
    for (EnemyData& e : enemies)
      if (!e.m_strName.empty()) scene->m_vEnemy.push_back(&e);
  }

  // Party member n of the pool (made on first use, class 1, 50 HP and 20 SP).
  FriendData& Member(int n) {
    FriendData& f = PartyPool[n];
    if (f.m_nClass == 0) MakeUnit(f, 0);
    return f;
  }
  EnemyData& Enemy(int n) {
    EnemyData& e = enemies[n];
    if (e.m_strName.empty()) MakeUnit(e, 1);
    return e;
  }

  static void MakeUnit(CharaData& unit, int side) {
    unit.Reset();
    unit.m_nSide = side;
    unit.m_nClass = CLASS_WALKER;
    unit.m_strName = side ? "スライム" : "アレス";
    const int stats[STAT_COUNT] = {50, 20, 30, 10, 12, 8, 20, 10, 10};
    for (int s = 0; s < STAT_COUNT; s++) unit.m_Stat[s].m_nBase = unit.m_Stat[s].m_nCurrent = stats[s];
  }

  void Stand(CharaData& unit, int x, int y) {
    unit.m_nOnMap = 1;
    scene->PutUnit(&unit, x, y);
  }

  // A grid as rows of text: each cell's value, '.' for 0, numbers above 9 as letters from 'A'.
  static std::vector<std::string> Rows(const Vector<int32_t>& grid) {
    std::vector<std::string> rows;
    for (int y = 0; y < CurrentStage.m_nHeight; y++) {
      std::string row;
      for (int x = 0; x < CurrentStage.m_nWidth; x++) {
        const int v = grid[MapIndex(x, y)];
        row += v == 0 ? '.' : v < 10 ? static_cast<char>('0' + v) : v < 36 ? static_cast<char>('A' + v - 10) : '*';
      }
      rows.push_back(row);
    }
    return rows;
  }

  std::unique_ptr<StageScene> scene;
  Vector<EnemyData> enemies;
};
