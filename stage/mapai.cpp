// The enemy's decisions on the map: its ordered map rules choose whom to approach and whether to
// fight a party unit, heal one of its own side or only move; the destination cell follows the
// chosen target along the enemy's path grid.
#include <cmath>

#include "battle/formulas.h"
#include "data/database.h"
#include "scene/globals.h"
#include "stage/stage.h"

namespace {

constexpr int PARTY_START = -100000;
constexpr int OWN_SIDE_START = -10000;

bool InRange(const StageScene& scene, const CharaData* pUnit, int nRange) {
  if (nRange == 1) return scene.UnitInGrid(pUnit, scene.m_vReachGrid);
  if (nRange == 2) return scene.UnitInGrid(pUnit, scene.m_vAttackGrid);
  return true;
}

}  // namespace

bool StageScene::UnitInGrid(const CharaData* pUnit, const Vector<int32_t>& vGrid) const {
  return pUnit && InMap(pUnit->m_nX, pUnit->m_nY) && vGrid.At(MapIndex(pUnit->m_nX, pUnit->m_nY)) != 0;
}

namespace {

// The rule's target and the next-step cell of the best path toward it, for the destination.
struct AiChoice {
  CharaData* pTarget = nullptr;
  CellPos cell = {-1, -1};
  CellPos next = {-1, -1};
  bool bNextKnown = false;
};

// Heads the enemy for the chosen cell: straight at it with the path option, else by the next-step
// cell of the path distance (taken again when the rule did not keep it).
void AimAt(StageScene& scene, EnemyData* pEnemy, AiChoice& choice) {
  CellPos goal = choice.cell;
  if (!GameSystem.m_nAiPathOption) {
    if (!choice.bNextKnown)
      scene.PathDistance(pEnemy, pEnemy->m_nX, pEnemy->m_nY, goal.x, goal.y, &choice.next.x, &choice.next.y);
    if (choice.next.x != -1 || choice.next.y != -1) goal = choice.next;
  }
  scene.CalcPathGrid(pEnemy, pEnemy->m_nX, pEnemy->m_nY, goal.x, goal.y);
  scene.ChooseAiCell(pEnemy, pEnemy->m_nX, pEnemy->m_nY, goal.x, goal.y);
}

// The path distance to a goal, from the enemy's one backward search where it found a way, else
// by the search with its detour (which gives the next-step cell).
int DistanceTo(StageScene& scene, EnemyData* pEnemy, const Vector<int32_t>& vDistance, int x, int y, int* pNextX,
               int* pNextY) {
  *pNextX = *pNextY = -1;
  if (!scene.InMap(x, y)) return -1;
  const int d = vDistance.At(MapIndex(x, y));
  const bool bDetours = ClassList.At(pEnemy->m_nClass).m_nMoveType == 0 && !GameSystem.m_nAiPathOption;
  if (d >= 0 || !bDetours) return d;
  return scene.PathDistance(pEnemy, pEnemy->m_nX, pEnemy->m_nY, x, y, pNextX, pNextY);
}

// Rules that score by the path distance keep the next-step cell of the best call.
template <class List>
bool NearestByPath(StageScene& scene, EnemyData* pEnemy, const List& list, int nRange, bool bSkipSelf, int nBest,
                   AiChoice& choice) {
  Vector<int32_t> vDistance;
  scene.PathDistancesFrom(pEnemy, pEnemy->m_nX, pEnemy->m_nY, vDistance);
  for (auto* pUnit : list) {
    if (!scene.IsPresent(pUnit) || !InRange(scene, pUnit, nRange) ||
        (bSkipSelf && static_cast<const CharaData*>(pUnit) == pEnemy))
      continue;
    int nx = -1, ny = -1;
    const int d = DistanceTo(scene, pEnemy, vDistance, pUnit->m_nX, pUnit->m_nY, &nx, &ny);
    if (d == -1 || 999999 - d <= nBest) continue;
    nBest = 999999 - d;
    choice.pTarget = pUnit;
    choice.next = {nx, ny};
    choice.bNextKnown = true;
  }
  return choice.pTarget != nullptr;
}

}  // namespace

bool StageScene::ChoosePartyTarget(EnemyData* pEnemy, const AiOrder& rule, CharaData** ppTarget) {
  AiChoice choice;
  if (rule.m_nTarget == 0) {
    NearestByPath(*this, pEnemy, m_vParty, rule.m_nRange, false, PARTY_START, choice);
  } else if (rule.m_nTarget == 4) {
    for (FriendData* pUnit : m_vParty)
      if (IsPresent(pUnit) && InRange(*this, pUnit, rule.m_nRange) && pUnit->m_nLeader) choice.pTarget = pUnit;
  } else {
    if (rule.m_nTarget == 2 && !pEnemy->CanUseMagic()) return false;
    int nBest = PARTY_START;
    for (FriendData* pUnit : m_vParty) {
      if (!IsPresent(pUnit) || !InRange(*this, pUnit, rule.m_nRange)) continue;
      const int nHp = pUnit->m_Stat[STAT_HP].m_nCurrent;
      int nScore = -nHp;
      if (rule.m_nTarget == 1 || rule.m_nTarget == 2) {
        const bool bMagic = rule.m_nTarget == 2;
        const int nDamage = CalcDamage(pEnemy->m_Stat[bMagic ? STAT_MAGIC : STAT_ATTACK].m_nCurrent,
                                       pUnit->m_Stat[bMagic ? STAT_RESIST : STAT_DEFENCE].m_nCurrent, 0, 0);
        nScore = static_cast<int>(std::trunc(nDamage * GameSystem.m_dExpectedActions[0] - nHp));
      }
      if (nScore <= nBest) continue;
      nBest = nScore;
      choice.pTarget = pUnit;
    }
  }
  if (!choice.pTarget) return false;
  choice.cell = {choice.pTarget->m_nX, choice.pTarget->m_nY};
  AimAt(*this, pEnemy, choice);
  *ppTarget = choice.pTarget;
  return true;
}

bool StageScene::ChooseOwnSideTarget(EnemyData* pEnemy, const AiOrder& rule, CharaData** ppTarget) {
  AiChoice choice;
  if (rule.m_nTarget == 5) {
    NearestByPath(*this, pEnemy, m_vEnemy, rule.m_nRange, true, OWN_SIDE_START, choice);
  } else if (rule.m_nTarget == 6) {
    int nBest = OWN_SIDE_START;
    for (EnemyData* pUnit : m_vEnemy) {
      if (!IsPresent(pUnit) || !InRange(*this, pUnit, rule.m_nRange)) continue;
      const int nLost = pUnit->m_Stat[STAT_HP].m_nBase - pUnit->m_Stat[STAT_HP].m_nCurrent;
      if (nLost <= 0 || nLost <= nBest) continue;
      nBest = nLost;
      choice.pTarget = pUnit;
    }
  } else if (IsPresent(pEnemy) && InRange(*this, pEnemy, rule.m_nRange)) {
    choice.pTarget = pEnemy;
  }
  if (!choice.pTarget) return false;
  choice.cell = {choice.pTarget->m_nX, choice.pTarget->m_nY};
  AimAt(*this, pEnemy, choice);
  *ppTarget = choice.pTarget;
  return true;
}

bool StageScene::ChooseGroupCell(EnemyData* pEnemy, const AiOrder& rule, CellPos* pCell) {
  if (!rule.m_pDestination) return false;
  AiChoice choice;
  int nBest = OWN_SIDE_START;
  Vector<int32_t> vDistance;
  PathDistancesFrom(pEnemy, pEnemy->m_nX, pEnemy->m_nY, vDistance);
  for (const CellPos& pos : rule.m_pDestination->m_vCell) {
    if (!InMap(pos.x, pos.y)) continue;
    if (rule.m_nRange == 1 && m_vMoveGrid.At(MapIndex(pos.x, pos.y)) == 0) continue;
    if (rule.m_nRange == 2 && m_vAttackGrid.At(MapIndex(pos.x, pos.y)) == 0) continue;
    int nx = -1, ny = -1;
    const int d = DistanceTo(*this, pEnemy, vDistance, pos.x, pos.y, &nx, &ny);
    if (d == -1 || 999999 - d <= nBest) continue;
    nBest = 999999 - d;
    choice.cell = pos;
    choice.next = {nx, ny};
    choice.bNextKnown = true;
  }
  if (choice.cell.x < 0) return false;
  AimAt(*this, pEnemy, choice);
  *pCell = choice.cell;
  return true;
}

CharaData* StageScene::ChooseAiTarget(EnemyData* pEnemy) {
  // Whether a rule has aimed the enemy somewhere, even one whose action then did not apply.
  bool bAimed = false;
  for (const AiOrder& rule : pEnemy->m_vAiOrder) {
    const int nSlot = pEnemy->FindSkillSlot(rule.m_nSkill);
    if (rule.m_nAction == AI_HEAL && !CanUseMapSkill(pEnemy, nSlot)) continue;
    if (rule.m_nTarget < 0 || rule.m_nTarget > 8) continue;
    CharaData* pTarget = nullptr;
    bool bChosen;
    if (rule.m_nTarget <= 4) {
      bChosen = ChoosePartyTarget(pEnemy, rule, &pTarget);
    } else if (rule.m_nTarget <= 7) {
      bChosen = ChooseOwnSideTarget(pEnemy, rule, &pTarget);
    } else {
      CellPos cell;
      bChosen = ChooseGroupCell(pEnemy, rule, &cell);
    }
    if (!bChosen) continue;
    bAimed = true;
    const bool bReach = rule.m_nRange == 2 ? UnitInGrid(pTarget, m_vAttackGrid) : UnitInGrid(pTarget, m_vReachGrid);
    bool bApplies = false;
    if (rule.m_nAction == AI_WAIT) {
      bApplies = true;
      pTarget = nullptr;
    } else if (rule.m_nAction == AI_BATTLE) {
      bApplies = rule.m_nTarget <= 4 && bReach;
    } else if (rule.m_nAction == AI_HEAL) {
      bApplies = rule.m_nTarget >= 5 && rule.m_nTarget <= 7 && bReach && CanSkillTarget(pTarget, pEnemy, nSlot);
      if (bApplies) m_nSkillSlot = nSlot;
    }
    if (!bApplies) continue;
    m_nAiAction = rule.m_nAction;
    return pTarget;
  }
  m_nAiAction = AI_WAIT;
  // A target out of reach is still walked toward; only an enemy that no rule aimed stays put.
  if (!bAimed) {
    pEnemy->m_nAiX = pEnemy->m_nX;
    pEnemy->m_nAiY = pEnemy->m_nY;
  }
  return nullptr;
}

int StageScene::CommitAiAction(EnemyData* pEnemy, CharaData* pTarget) {
  if (!pTarget) return 0;
  if (m_nAiAction == AI_BATTLE) {
    m_pBattleFriend = static_cast<FriendData*>(pTarget);
    m_pBattleEnemy = pEnemy;
    m_nBattleLand = GetLandAt(pTarget->m_nX, pTarget->m_nY);
    return 1;
  }
  if (m_nAiAction == AI_HEAL) {
    PlaySe(SE_HEAL);
    UseMapSkill(pTarget, pEnemy, m_nSkillSlot);
  }
  return 0;
}
