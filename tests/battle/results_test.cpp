// The battle's results: the knock-out line, the experience with the stage's percentages and the
// maximum level, one level-up message with the stat rises, the scout points, the HP and SP a
// level-up brings, and how long each action message stands.
#include "battle/battle.h"

#include "battle_scene_fixture.h"
#include "data/stagedata.h"

namespace {

class BattleResults : public BattleWorld {
 protected:
  // With nothing per level and a factor of 1, m_nExpBase alone sets the experience. Growth counts
  // in hundredths: two levels of 250 make 500, a rise of 5. The carries start at 0 so that no
  // earlier remainder adds to it.
  void SetUp() override {
    BattleWorld::SetUp();
    GameSystem.m_dExpPerLevel = 0;
    GameSystem.m_dExpFactor = 1;
    CurrentStage.m_nExpPercent = 100;
    CurrentStage.m_nReplayExpPercent = 50;
    party.m_nLevel = 1;
    party.m_nMaxLevel = 10;
    for (auto& growth : party.m_vGrowth) growth.assign(11, 250);
    for (int& carry : party.m_nGrowCarry) carry = 0;
    Progress.m_nScoutPoints = 10;
  }
  // SceneMgr still points at the stage and the scene table, so it is reset once the stage is
  // deleted.
  void TearDown() override {
    delete stage_;
    SceneMgr = SceneManager{};
    BattleWorld::TearDown();
  }
  // The fight as it ends: the stage behind it (replayed or not) and who has fallen.
  Vector<std::string> Finish(int nExpWorth, int bReplay, int nPartyKo, int nEnemyKo) {
    // SceneMgr keeps a pointer to this table after Finish returns, so it must be static. The one
    // filled entry hands back the stage set below.
    static const SceneOps ops[SCENE_COUNT] = {
        {}, {}, {}, {nullptr, nullptr, [](const SceneManager& m) -> SceneBase* { return m.m_pStage; }}, {}};
    SceneMgr.m_pOps = ops;
    stage_ = new StageScene;
    stage_->m_bReplay = bReplay;
    SceneMgr.m_pStage = stage_;
    GameSystem.m_nExpBase = nExpWorth;
    battle_.SetupBattle(party, enemy, LAND_NONE, true);
    // The fallen marks go in after SetupBattle, which sets up both units.
    battle_.m_charaFriend.m_nKo = nPartyKo;
    battle_.m_charaEnemy.m_nKo = nEnemyKo;
    Vector<std::string> list;
    battle_.BattleResult(list);
    return list;
  }

  BattleScene battle_;
  StageScene* stage_ = nullptr;
};

TEST_F(BattleResults, ExperienceFollowsTheStagesPercentAndTheMaximumLevel) {
  // A replay pays 50 percent with halves rounded up, so 5 gives 2.5 and pays 3. An enemy still
  // standing drops the first line but not the experience. The maximum level of 10 and a negative
  // worth both pay 0.
  struct Case {
    int nWorth, bReplay, nEnemyKo, nLevel;
    const char* lpFirst;
    const char* lpExp;
  } cases[] = {{30, 1, 2, 1, "スライムをたおした！", "EXを15かくとく！"}, {5, 1, 2, 1, "スライムをたおした！", "EXを3かくとく！"},
               {40, 0, 2, 1, "スライムをたおした！", "EXを40かくとく！"}, {40, 0, 0, 1, nullptr, "EXを40かくとく！"},
               {40, 0, 2, 10, "スライムをたおした！", "EXを0かくとく！"},  {-20, 0, 2, 1, "スライムをたおした！", "EXを0かくとく！"}};
  for (const Case& c : cases) {
    party.m_nLevel = c.nLevel;
    party.m_nExp = 0;
    // Finish allocates a new stage on each call, so the last one is freed first; in the first
    // round the pointer is null.
    delete stage_;
    const Vector<std::string> list = Finish(c.nWorth, c.bReplay, 0, c.nEnemyKo);
    Vector<std::string> expected;
    if (c.lpFirst) expected.push_back(c.lpFirst);
    expected.push_back(c.lpExp);
    EXPECT_EQ(list, expected) << c.nWorth << " replay " << c.bReplay;
  }
}

TEST_F(BattleResults, FallenPartyUnitGetsNoExperienceWhileTheEnemyRegenerates) {
  // Both units wear the sword with 7 HP and start at 20, so only the fall explains why the enemy
  // reaches 27 and the party unit stays at 20.
  ItemList[ITEM_SWORD].m_nAmount[STAT_HP] = 7;
  enemy.m_Equip[0].m_nItem = ITEM_SWORD;
  enemy.m_Stat[STAT_HP].m_nCurrent = 20;
  party.m_Equip[0].m_nItem = ITEM_SWORD;
  party.m_Stat[STAT_HP].m_nCurrent = 20;
  const Vector<std::string> list = Finish(40, 0, 2, 0);
  EXPECT_EQ(list, Vector<std::string>{"アレスはしんだ…"});
  EXPECT_EQ(party.m_nExp, 0);
  EXPECT_EQ(battle_.m_charaEnemy.Current(STAT_HP), 27);
  EXPECT_EQ(battle_.m_charaFriend.Current(STAT_HP), 20) << "the fallen unit is left as it fell";
}

TEST_F(BattleResults, LevelsGainedAtOnceMakeOneMessageAndRaiseTheScoutPoints) {
  party.m_Stat[STAT_HP].m_nCurrent = 20;
  party.m_Stat[STAT_HP].m_nBase = 40;
  party.m_Stat[STAT_SP].m_nCurrent = 20;
  const Vector<std::string> list = Finish(200, 0, 0, 2);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2],
            "アレスのLVが2あがった！\nHP   + 5  SP   + 5\nこうげき + 5  まもり  + 5\nまりょく + 5  ていこう + 5\n"
            "わざ   + 5  はんのう + 5\nはやさ  + 5\n");
  EXPECT_EQ(party.m_nLevel, 3);
  EXPECT_EQ(Progress.m_nScoutPoints, 12);
  EXPECT_EQ(battle_.m_charaFriend.Current(STAT_HP), 25);  // 20 of 40, and 5 more of the new 45
  EXPECT_EQ(battle_.m_charaFriend.Current(STAT_SP), 25);
  EXPECT_EQ(battle_.m_charaFriend.Maximum(STAT_HP), 45) << "the panel shows the new maximum";
  struct Case {
    // Each level adds one point and the total stops at 1000, so 999 and 3 levels give 1000. A
    // negative total counts as 0 before the addition: -50 and 1 level give 1, not -49.
    int nBefore, nWorth, nAfter;
  } scouts[] = {{999, 300, 1000}, {0, 100, 1}, {-50, 100, 1}};
  for (const Case& c : scouts) {
    party.m_nLevel = 1;
    party.m_nExp = 0;
    Progress.m_nScoutPoints = c.nBefore;
    delete stage_;
    Finish(c.nWorth, 0, 0, 2);
    EXPECT_EQ(Progress.m_nScoutPoints, c.nAfter) << c.nBefore;
  }
}

class BattleMessages : public BattleSceneTest {};

TEST_F(BattleMessages, EachLineStandsSeventyFramesAtSixtyAndScalesWithTheRate) {
  StartGraphics(kBattleBackEnds[0]);
  for (int nRate : {60, 120, 30}) {
    frameRate_ = nRate;
    StartBattle(true);
    ASSERT_TRUE(RunTo(BP_COMMAND));
    BattleScene& battle = *Battle();
    battle.m_messages = {"アレス の こうげき + 5", "アレス の まもり - 2"};
    battle.m_nPhase = BP_MESSAGES;
    battle.m_nStep = 0;
    int nFrames = 0;
    // Two lines of 70 frames make 140 at a rate of 60, 280 at 120 and 70 at 30. The cap ends the
    // loop if the phase never changes.
    while (Battle()->m_nPhase == BP_MESSAGES && nFrames < 1000) {
      Frame();
      nFrames++;
    }
    EXPECT_EQ(nFrames, 2 * 70 * nRate / 60) << nRate;
    EXPECT_EQ(Battle()->m_nPhase, BP_KNOCKOUT);
    EXPECT_EQ(Battle()->m_nMessageIndex, 0u);
  }
}

}  // namespace
