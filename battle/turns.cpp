/*
 * Decides who acts next by action points and forecasts the turns to come. SetupBattle must run
 * first, since it sets the two unit pointers that the rest uses. AdvanceTurn moves time by at most
 * one turn a call and NextActor charges the ready unit, marking its schedule entry as applied.
 * ScheduleTurns keeps the applied entries and plays the same rules ahead to fill in the others.
 */
#include "battle/turns.h"

#include <algorithm>

#include "battle/formulas.h"
#include "data/database.h"

int BattleTurns::s_bFirstActed = 0;

namespace {

// Points never fall below 0; the sum is formed wide so that no gain overflows.
int AddPoints(int nPoints, int nGain) { return static_cast<int>(std::clamp(1LL * nPoints + nGain, 0LL, 2147483647LL)); }

}  // namespace

void BattleTurns::SetupBattle(CharaData& party, CharaData& enemy, int nLand, bool bPlayerPhase, Vector<ItemSlot>& vStock) {
  m_pStock = &vStock;
  m_nLand = nLand;
  m_charaFriend.Reset();
  m_charaEnemy.Reset();
  m_charaFriend.SetupFromFriend(party);
  m_charaEnemy.SetupFromFriend(enemy);
  m_nTurnMax = GameSystem.m_nTurnLimit;
  m_pFirst = bPlayerPhase ? &m_charaFriend : &m_charaEnemy;
  m_pSecond = bPlayerPhase ? &m_charaEnemy : &m_charaFriend;
  m_pFirst->m_bInitiative = 1;
  m_pSecond->m_bInitiative = 0;
  m_pFirst->m_nPoints = GameSystem.m_nInitAP[0];
  m_pSecond->m_nPoints = GameSystem.m_nInitAP[1];
  m_charaFriend.AddLandBonus(m_nLand, 0);
  m_charaEnemy.AddLandBonus(m_nLand, 0);
  const LandData& land = LandList.At(m_nLand);
  if (land.m_nBattleTimeKind == 1) m_nTurnMax = PercentOf(m_nTurnMax, land.m_nBattleTimePercent);
  m_nTurn = 0;
  // Comes last because the forecast reads the points, the speeds after the land bonus, the turn
  // and the limit.
  ScheduleTurns(0);
}

int BattleTurns::AdvanceTurn() {
  if (m_nTurn >= m_nTurnMax) return TURN_LIMIT;
  // Points already held are used before time moves, so 2300 points give two actions in one turn
  // and leave 300.
  const int nReady = NextActor();
  if (nReady != TURN_NOBODY) return nReady;
  const int g1 = m_pFirst->SpeedRate(m_pSecond->Current(STAT_SPEED));
  const int g2 = m_pSecond->SpeedRate(m_pFirst->Current(STAT_SPEED));
  m_nTurn++;
  if (m_nTurn >= m_nTurnMax) return TURN_LIMIT;
  m_pFirst->m_nPoints = AddPoints(m_pFirst->m_nPoints, g1);
  const bool bSecondWaits = GameSystem.m_nSecondWaits && !m_pFirst->m_bActed;
  if (!bSecondWaits) m_pSecond->m_nPoints = AddPoints(m_pSecond->m_nPoints, g2);
  return NextActor();
}

void BattleTurns::TakeAction(BattleChara& unit) {
  unit.m_nPoints -= 1000;
  for (TurnEffect& entry : unit.m_turns) {
    if (!entry.m_bApplied && entry.m_nTurn == m_nTurn) {
      entry.m_bApplied = 1;
      unit.m_bActed = 1;
      break;
    }
  }
}

int BattleTurns::NextActor() {
  BattleChara* pActor = nullptr;
  if (m_pFirst->m_nPoints >= 1000) {
    TakeAction(*m_pFirst);
    s_bFirstActed = 1;
    pActor = m_pFirst;
  } else if (m_pSecond->m_nPoints >= 1000 && !s_bFirstActed) {
    TakeAction(*m_pSecond);
    pActor = m_pSecond;
  } else {
    // Also reached when the second unit is ready but the first has just acted; clearing the flag
    // lets the second act after the turn has moved on.
    s_bFirstActed = 0;
    return TURN_NOBODY;
  }
  m_bPlayerActs = pActor->m_bAI ? 0 : 1;
  return m_bPlayerActs ? TURN_PLAYER : TURN_ENEMY;
}

void BattleTurns::ScheduleTurns(int nDrop) {
  const int g1 = m_pFirst->SpeedRate(m_pSecond->Current(STAT_SPEED));
  const int g2 = m_pSecond->SpeedRate(m_pFirst->Current(STAT_SPEED));
  PruneTurnList(*m_pFirst, nDrop);
  PruneTurnList(*m_pSecond, nDrop);

  Vector<TurnEffect>& first = m_pFirst->m_turns;
  long long p = m_pFirst->m_nPoints;
  for (int t = m_nTurn; t < m_nTurnMax; t++) {
    // The current turn's gain is already in the points, so gains start with the next turn.
    if (t != m_nTurn) {
      p += g1;
      if (p < 0) {
        p = 0;
        continue;
      }
    }
    for (; p >= 1000; p -= 1000) first.push_back({t, 0});
  }

  Vector<TurnEffect>& second = m_pSecond->m_turns;
  p = m_pSecond->m_nPoints;
  for (int t = m_nTurn; t < m_nTurnMax; t++) {
    if (t != m_nTurn) {
      // The first unit gains before it acts, so the second still misses the gain of the turn of
      // that first action.
      const bool bWaits = GameSystem.m_nSecondWaits && !m_pFirst->m_bActed && (first.empty() || t <= first[0].m_nTurn);
      if (!bWaits) p += g2;
      if (p < 0) {
        p = 0;
        continue;
      }
    }
    for (; p >= 1000; p -= 1000) {
      // The second unit's action moves past the turns in which the first unit acts.
      int nTurn = t;
      // Works in one pass because the list is in turn order: with the first unit acting in 4 and
      // 5, an action due in 4 moves to 6.
      for (const TurnEffect& entry : first) {
        if (entry.m_nTurn == nTurn) nTurn++;
      }
      if (nTurn < m_nTurnMax) second.push_back({nTurn, 0});
    }
  }
}

void BattleTurns::PruneTurnList(BattleChara& unit, int nDrop) {
  Vector<TurnEffect>& turns = unit.m_turns;
  if (nDrop) {
    for (auto it = turns.rbegin(); it != turns.rend(); ++it) {
      if (it->m_bApplied && it->m_nTurn == m_nTurn) {
        // A reverse iterator's base lies one element further on, hence the step before converting.
        // The loop must end here, as the erase invalidates its iterator.
        turns.erase(std::next(it).base());
        break;
      }
    }
  }
  std::erase_if(turns, [](const TurnEffect& entry) { return !entry.m_bApplied; });
}
