// Action points, the next actor, the forecast of turns and its pruning.
#include "battle/turns.h"

#include <utility>
#include <vector>

#include "battle_world.h"

namespace {

using Actions = std::vector<std::pair<int, int>>;  // turn, TURN_PLAYER or TURN_ENEMY

class TurnsTest : public BattleWorld {
 protected:
  void Start(bool bPlayerPhase) { battle.SetupBattle(party, enemy, LAND_NONE, bPlayerPhase, stock); }

  // Drives the turn order as the battle does, up to the turn limit, rebuilding the forecast after
  // every step.
  Actions Run(int nMaxActions = 100) {
    Actions actions;
    for (int n = 0; n < 10000 && static_cast<int>(actions.size()) < nMaxActions; n++) {
      const int r = battle.AdvanceTurn();
      battle.ScheduleTurns(0);
      if (r == TURN_LIMIT) break;
      if (r != TURN_NOBODY) actions.push_back({battle.m_nTurn, r});
    }
    return actions;
  }

  // The forecast of both units, merged in the order the turn order would take them.
  static Actions Forecast(const BattleChara& first, const BattleChara& second, int nFirstSide) {
    Actions actions;
    size_t i = 0, j = 0;
    while (i < first.m_turns.size() || j < second.m_turns.size()) {
      const bool takeFirst = j == second.m_turns.size() || (i < first.m_turns.size() && first.m_turns[i].m_nTurn <= second.m_turns[j].m_nTurn);
      if (takeFirst) {
        actions.push_back({first.m_turns[i++].m_nTurn, nFirstSide});
      } else {
        actions.push_back({second.m_turns[j++].m_nTurn, 3 - nFirstSide});
      }
    }
    return actions;
  }

  BattleTurns battle;
};

TEST_F(TurnsTest, DefaultPlayerPhaseActsInTurnFiveThenTheEnemyInTurnTen) {
  Start(true);
  EXPECT_EQ(battle.m_pFirst, &battle.m_charaFriend);
  EXPECT_EQ(battle.m_charaFriend.m_nPoints, 500);
  EXPECT_EQ(battle.m_charaEnemy.m_nPoints, 0);
  const Actions actions = Run(4);
  const Actions expected = {{5, TURN_PLAYER}, {10, TURN_ENEMY}, {15, TURN_PLAYER}, {20, TURN_ENEMY}};
  EXPECT_EQ(actions, expected);
}

TEST_F(TurnsTest, EnemyPhaseGivesTheEnemyTheInitiative) {
  Start(false);
  EXPECT_EQ(battle.m_pFirst, &battle.m_charaEnemy);
  EXPECT_EQ(battle.m_charaEnemy.m_bInitiative, 1);
  EXPECT_EQ(battle.m_charaFriend.m_bInitiative, 0);
  EXPECT_EQ(battle.m_charaEnemy.m_nPoints, 500);
  const Actions actions = Run(2);
  const Actions expected = {{5, TURN_ENEMY}, {10, TURN_PLAYER}};
  EXPECT_EQ(actions, expected);
}

TEST_F(TurnsTest, ForecastFollowsTheTurnOrderForEqualAndUnequalSpeeds) {
  struct Case {
    int partySpeed, enemySpeed, secondWaits, initSecond;
    bool playerPhase;
  } cases[] = {{10, 10, 0, 0, true},   {10, 25, 0, 0, true},   {25, 10, 0, 0, false}, {7, 30, 0, 0, true},
               {10, 10, 1, 0, true},   {10, 25, 1, 900, true}, {30, 9, 1, 999, false}, {40, 10, 0, 0, false}};
  for (const Case& c : cases) {
    party.m_Stat[STAT_SPEED].m_nCurrent = c.partySpeed;
    enemy.m_Stat[STAT_SPEED].m_nCurrent = c.enemySpeed;
    GameSystem.m_nSecondWaits = c.secondWaits;
    GameSystem.m_nInitAP[1] = c.initSecond;
    BattleTurns::s_bFirstActed = 0;
    Start(c.playerPhase);
    const int firstSide = c.playerPhase ? TURN_PLAYER : TURN_ENEMY;
    const Actions forecast = Forecast(*battle.m_pFirst, *battle.m_pSecond, firstSide);
    EXPECT_FALSE(forecast.empty());
    EXPECT_EQ(Run(), forecast) << c.partySpeed << " against " << c.enemySpeed << (c.secondWaits ? ", second waits" : "");
    // Every forecast action has been taken, none is left.
    for (const BattleChara* unit : {battle.m_pFirst, battle.m_pSecond}) {
      for (const TurnEffect& entry : unit->m_turns) EXPECT_EQ(entry.m_bApplied, 1);
    }
  }
}

TEST_F(TurnsTest, InitiativeWinsATieAndTheOtherWaitsForTheNextGain) {
  GameSystem.m_nInitAP[0] = GameSystem.m_nInitAP[1] = 1000;
  Start(true);
  EXPECT_EQ(battle.AdvanceTurn(), TURN_PLAYER);
  EXPECT_EQ(battle.m_nTurn, 0);
  EXPECT_EQ(battle.AdvanceTurn(), TURN_ENEMY);
  EXPECT_EQ(battle.m_nTurn, 1);
  EXPECT_EQ(battle.m_charaEnemy.m_nPoints, 100);
}

TEST_F(TurnsTest, TwoThousandPointsActTwiceInOneTurn) {
  GameSystem.m_nInitAP[0] = 2000;
  Start(true);
  ASSERT_EQ(battle.m_pFirst->m_turns.size(), 4u);
  EXPECT_EQ(battle.m_pFirst->m_turns[0].m_nTurn, 0);
  EXPECT_EQ(battle.m_pFirst->m_turns[1].m_nTurn, 0);
  EXPECT_EQ(battle.m_pFirst->m_turns[2].m_nTurn, 10);
  EXPECT_EQ(battle.AdvanceTurn(), TURN_PLAYER);
  EXPECT_EQ(battle.AdvanceTurn(), TURN_PLAYER);
  EXPECT_EQ(battle.m_nTurn, 0);
  EXPECT_EQ(battle.m_charaFriend.m_nPoints, 0);
}

TEST_F(TurnsTest, WaitingSecondSideGainsNothingBeforeTheFirstAction) {
  GameSystem.m_nSecondWaits = 1;
  GameSystem.m_nInitAP[1] = 300;
  Start(true);
  for (int turn = 1; turn < 5; turn++) {
    EXPECT_EQ(battle.AdvanceTurn(), TURN_NOBODY);
    EXPECT_EQ(battle.m_charaEnemy.m_nPoints, 300) << "turn " << turn;
  }
  EXPECT_EQ(battle.AdvanceTurn(), TURN_PLAYER);  // turn 5: the first unit acts, the other still gained nothing
  EXPECT_EQ(battle.m_charaEnemy.m_nPoints, 300);
  EXPECT_EQ(battle.AdvanceTurn(), TURN_NOBODY);
  EXPECT_EQ(battle.m_charaEnemy.m_nPoints, 400);

  GameSystem.m_nSecondWaits = 0;
  Start(true);
  battle.AdvanceTurn();
  EXPECT_EQ(battle.m_charaEnemy.m_nPoints, 400);
}

TEST_F(TurnsTest, TheLimitIsReachedWithoutAGain) {
  GameSystem.m_nTurnLimit = 3;
  Start(true);
  EXPECT_EQ(battle.AdvanceTurn(), TURN_NOBODY);
  EXPECT_EQ(battle.AdvanceTurn(), TURN_NOBODY);
  EXPECT_EQ(battle.m_charaFriend.m_nPoints, 700);
  EXPECT_EQ(battle.AdvanceTurn(), TURN_LIMIT);
  EXPECT_EQ(battle.m_nTurn, 3);
  EXPECT_EQ(battle.m_charaFriend.m_nPoints, 700);
  EXPECT_EQ(battle.AdvanceTurn(), TURN_LIMIT);

  // A limit of 0 ends the battle before any action; a land can halve the limit.
  GameSystem.m_nTurnLimit = 0;
  GameSystem.m_nInitAP[0] = 1000;
  Start(true);
  EXPECT_EQ(battle.AdvanceTurn(), TURN_LIMIT);
  GameSystem.m_nTurnLimit = 27;
  LandList[LAND_PLAIN].m_nBattleTimeKind = 1;
  LandList[LAND_PLAIN].m_nBattleTimePercent = 50;
  battle.SetupBattle(party, enemy, LAND_PLAIN, true, stock);
  EXPECT_EQ(battle.m_nTurnMax, 14);
  LandList[LAND_PLAIN].m_nBattleTimeKind = 2;
  battle.SetupBattle(party, enemy, LAND_PLAIN, true, stock);
  EXPECT_EQ(battle.m_nTurnMax, 27);
}

TEST_F(TurnsTest, SecondForecastMovesPastTheFirstUnitsTurnsAndDropsAtTheLimit) {
  GameSystem.m_nInitAP[0] = GameSystem.m_nInitAP[1] = 900;
  GameSystem.m_nTurnLimit = 3;
  Start(true);
  // Both reach 1000 in turn 1: the second unit's action moves to turn 2.
  ASSERT_EQ(battle.m_pFirst->m_turns.size(), 1u);
  EXPECT_EQ(battle.m_pFirst->m_turns[0].m_nTurn, 1);
  ASSERT_EQ(battle.m_pSecond->m_turns.size(), 1u);
  EXPECT_EQ(battle.m_pSecond->m_turns[0].m_nTurn, 2);

  GameSystem.m_nTurnLimit = 2;
  Start(true);
  EXPECT_EQ(battle.m_pFirst->m_turns.size(), 1u);
  EXPECT_TRUE(battle.m_pSecond->m_turns.empty());  // moved onto the limit: dropped
}

TEST_F(TurnsTest, PruningKeepsThePastAndDropForgetsTheCurrentAction) {
  Start(true);
  BattleChara& unit = battle.m_charaFriend;
  battle.m_nTurn = 5;
  unit.m_turns = {{2, 1}, {5, 1}, {5, 1}, {9, 0}, {12, 0}};
  battle.PruneTurnList(unit, 0);
  EXPECT_EQ(unit.m_turns.size(), 3u);
  battle.PruneTurnList(unit, 1);
  ASSERT_EQ(unit.m_turns.size(), 2u);  // only the last applied entry of the current turn
  EXPECT_EQ(unit.m_turns[1].m_nTurn, 5);
  battle.PruneTurnList(unit, 1);
  ASSERT_EQ(unit.m_turns.size(), 1u);
  EXPECT_EQ(unit.m_turns[0].m_nTurn, 2);
}

// The first-acted flag outlives a battle: when the last one ended with it set, a new battle whose
// second unit starts ready waits a turn longer.
TEST_F(TurnsTest, FirstActedFlagCarriesIntoTheNextBattle) {
  GameSystem.m_nInitAP[1] = 1000;
  BattleTurns::s_bFirstActed = 0;
  Start(true);
  EXPECT_EQ(battle.AdvanceTurn(), TURN_ENEMY);
  EXPECT_EQ(battle.m_nTurn, 0);

  GameSystem.m_nInitAP[0] = 1000;
  Start(true);
  EXPECT_EQ(battle.AdvanceTurn(), TURN_PLAYER);  // the battle ends here with the flag set
  EXPECT_EQ(BattleTurns::s_bFirstActed, 1);

  GameSystem.m_nInitAP[0] = 500;
  BattleTurns next;
  next.SetupBattle(party, enemy, LAND_NONE, true, stock);
  EXPECT_EQ(next.AdvanceTurn(), TURN_ENEMY);
  EXPECT_EQ(next.m_nTurn, 1);
}

}  // namespace
