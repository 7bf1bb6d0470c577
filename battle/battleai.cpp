#include "battle/battleai.h"

#include <algorithm>
#include <cstdint>

#include "data/values.h"
#include "platform/random.h"

namespace {

// A number below the bound, drawn from the generator's 15-bit numbers: one draw, mod the bound,
// when the generator reaches it; otherwise as many draws as the bound needs, with the draws that
// would favour small numbers thrown back.
uint64_t RandomBelow(uint64_t nBound) {
  if (nBound <= 32768) return static_cast<uint64_t>(Random()) % nBound;
  int nBits = 0;
  while (nBits < 64 && (nBound - 1) >> nBits) nBits++;
  const uint64_t nMask = nBits >= 64 ? ~0ULL : (1ULL << nBits) - 1;
  for (;;) {
    uint64_t v = 0;
    for (int n = 0; n < nBits; n += 15) v = v << 15 | static_cast<uint64_t>(Random());
    v &= nMask;
    if (v < nBound) return v;
  }
}

// Current x 100 / maximum; 0 for a maximum of 0 or less.
double PercentOfMaximum(double dValue, int nMaximum) { return nMaximum > 0 ? dValue * 100.0 / nMaximum : 0.0; }

}  // namespace

void BattleAi::ChooseEnemyAction(BattleChara& actor, BattleChara& target) {
  if (!actor.m_bQuickUsed && PickAiAction(actor, target, 1)) {
    actor.m_bQuickUsed = 1;
    return;
  }
  if (PickAiAction(actor, target, 0)) return;
  m_nActionType = ACTION_ATTACK;
  m_nSkill = 0;
  m_nItem = 0;
}

bool BattleAi::PickAiAction(BattleChara& actor, BattleChara& target, int bQuickPass) {
  Vector<const AiAction*> candidates;
  int nBest = 0;
  for (const AiAction& rule : actor.m_aiActions) {
    if ((rule.m_nAction == AI_QUICK) != (bQuickPass != 0)) continue;
    if (!CheckAiConditions(actor, rule.m_vCondition, target)) continue;
    if (rule.m_nAction == AI_SKILL || rule.m_nAction == AI_QUICK) {
      SkillSlot slot;
      slot.m_nSkill = rule.m_nSkill;
      if (!SkillUsable(actor, slot, rule.m_nAction == AI_QUICK)) continue;
    }
    candidates.push_back(&rule);
    nBest = std::max(nBest, rule.m_nPriority);
  }
  // The highest priority starts from 0, so a rule of negative priority is never drawn.
  std::erase_if(candidates, [nBest](const AiAction* p) { return p->m_nPriority != nBest; });
  uint64_t nTotal = 0;
  for (const AiAction* p : candidates) nTotal += p->m_nWeight > 0 ? static_cast<uint64_t>(p->m_nWeight) : 0;
  if (nTotal == 0) return false;
  uint64_t r = RandomBelow(nTotal);
  for (const AiAction* p : candidates) {
    if (p->m_nWeight <= 0) continue;
    if (r < static_cast<uint64_t>(p->m_nWeight)) {
      m_nActionType = p->m_nAction;
      m_nSkill = p->m_nSkill;
      m_nItem = 0;
      return true;
    }
    r -= static_cast<uint64_t>(p->m_nWeight);
  }
  return false;
}

bool BattleAi::CheckAiConditions(BattleChara&, const Vector<AiCondition>& conditions, BattleChara&) {
  for (const AiCondition& condition : conditions) {
    // The sides are fixed: the enemy is always side B, whoever attacked.
    const BattleChara* pSubject = condition.m_nSubject == 0 ? &m_charaEnemy : condition.m_nSubject == 1 ? &m_charaFriend : nullptr;
    const bool bOnBattle = condition.m_nType == AIC_TIME || condition.m_nType == AIC_LAND;
    const bool bOnUnit = condition.m_nType >= AIC_HP && condition.m_nType <= AIC_REMAINING;
    if (!bOnBattle && !(bOnUnit && pSubject)) continue;
    if (!CompareReal(ConditionValue(condition, pSubject), condition.m_nValue, condition.m_nCompare)) return false;
  }
  return true;
}

double BattleAi::ConditionValue(const AiCondition& condition, const BattleChara* pSubject) const {
  switch (condition.m_nType) {
    case AIC_CLASS:
      return pSubject->m_nClass;
    case AIC_LEVEL:
      return pSubject->m_pChara->m_nLevel;
    case AIC_ACTIONS:
      return pSubject->m_nActions;
    case AIC_REMAINING:
      return static_cast<double>(std::count_if(pSubject->m_turns.begin(), pSubject->m_turns.end(), [](const TurnEffect& e) { return !e.m_bApplied; }));
    case AIC_TIME:
      return condition.m_nPercent ? PercentOfMaximum(m_nTurn, m_nTurnMax) : m_nTurn;
    case AIC_LAND:
      return m_nLand + 1.0;
    default: {
      const int nStat = condition.m_nType;
      const double dValue = pSubject->Current(nStat);
      return condition.m_nPercent ? PercentOfMaximum(dValue, pSubject->Maximum(nStat)) : dValue;
    }
  }
}
