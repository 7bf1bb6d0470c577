/*
 * Works out what an action will do and then carries it out on the units, the schedule or the land.
 * CalcAction fills a result; ExecAction goes through RollHit, which repeats that calculation into
 * m_result, and then applies the fresh numbers. Both pick the actor from m_bPlayerActs and the
 * action from m_nActionType with m_nSkill or m_nItem, so those must be set first. A skill's effect
 * number selects one function from the calculation table and one from the application table.
 */
#include "battle/skills.h"

#include <algorithm>

#include "data/progress.h"
#include "platform/log.h"
#include "platform/random.h"

namespace {

// In the order of the STAT_ constants, since ChangeStat indexes it by stat number.
const char* const StatNames[STAT_COUNT] = {"HP", "SP", "こうげき", "まもり", "まりょく", "ていこう", "わざ", "はんのう", "はやさ"};

bool IsKnownEffect(int nEffect) { return nEffect >= SKILL_WEAPON && nEffect <= SKILL_LAND; }

// A skill's hit value, or the actor's ordinary hit when it has none.
int SkillHitBase(const BattleChara& actor, const SkillData& skill) { return skill.m_nHit != 0 ? skill.m_nHit : actor.WeaponHit(); }

}  // namespace

// Indexed by m_nEffect, so this table and the next must keep the same order. IsKnownEffect has to
// pass before either is used.
const BattleSkills::CalcFn BattleSkills::s_pfnSkillCalc[7] = {
    &BattleSkills::CalcPhysicalSkill, &BattleSkills::CalcMagicSkill, &BattleSkills::CalcHealSkill, &BattleSkills::CalcFixedSkill,
    &BattleSkills::CalcHitOnly,       &BattleSkills::CalcFixedSkill, &BattleSkills::CalcHitOnly};

const BattleSkills::ApplyFn BattleSkills::s_pfnSkillApply[7] = {
    &BattleSkills::ApplyDamageSkill, &BattleSkills::ApplyDamageSkill, &BattleSkills::ApplyHealSkill, &BattleSkills::ApplyGuardSkill,
    &BattleSkills::ApplyTimeSkill,   &BattleSkills::ApplyHealSkill,   &BattleSkills::ApplyLandSkill};

bool CanUseItem(const BattleChara*, const ItemSlot& slot) {
  const ItemData& item = ItemList.At(slot.m_nItem);
  return item.m_nIndex != 0 && item.m_nKind == ITEM_MEDICINE;
}

void BattleSkills::BeginAction(BattleChara& unit) {
  unit.m_bQuickUsed = 0;
  unit.m_nGuard = 0;
  // A time skill that gives the action back leaves m_bTimeUsed set. The returned action clears
  // only m_bTimeGiven here, so a second time skill in it is refused; the next ordinary action
  // clears m_bTimeUsed.
  if (unit.m_bTimeGiven) {
    unit.m_bTimeGiven = 0;
  } else {
    unit.m_bTimeUsed = 0;
  }
  m_messages.clear();
  m_nMessageIndex = 0;
  unit.m_nActions++;
}

int BattleSkills::SkillSide(const BattleChara& actor, int nType, int nId) const {
  // Panels are fixed while a skill's target is relative to the actor: TARGET_ENEMY gives SIDE_A
  // when the AI unit acts and SIDE_B otherwise.
  const int nOwn = actor.m_bAI ? SIDE_B : SIDE_A;
  const int nOther = actor.m_bAI ? SIDE_A : SIDE_B;
  switch (nType) {
    case ACTION_ATTACK:
      return nOther;
    case ACTION_SKILL:
    case ACTION_QUICK:
      switch (SkillList.At(nId).m_nTarget) {
        case TARGET_PARTY:
          return nOwn;
        case TARGET_ENEMY:
          return nOther;
        case TARGET_TIME:
          return SIDE_TIME;
        case TARGET_LAND:
          return SIDE_LAND;
        default:
          return SIDE_A;
      }
    default:
      return nOwn;
  }
}

bool BattleSkills::SkillUsable(const BattleChara& unit, const SkillSlot& slot, int bQuick) const {
  const SkillData& skill = SkillList.At(slot.m_nSkill);
  if (skill.m_nIndex == 0) return false;
  if (bQuick && !skill.m_nQuick) return false;
  return skill.m_nSp <= unit.Current(STAT_SP);
}

// Null for the time bar and the land, so skill functions that touch a unit rely on the NeedsUnit
// test made before the table call.
BattleChara* BattleSkills::SideUnit(int nSide) {
  if (nSide == SIDE_A) return &m_charaFriend;
  if (nSide == SIDE_B) return &m_charaEnemy;
  return nullptr;
}

void BattleSkills::CalcAction(ActionResult& result) {
  BattleChara& actor = m_bPlayerActs ? m_charaFriend : m_charaEnemy;
  BattleChara& opponent = m_bPlayerActs ? m_charaEnemy : m_charaFriend;
  switch (m_nActionType) {
    case ACTION_ATTACK:
      CalcAttack(result, actor, opponent);
      break;
    case ACTION_SKILL:
    case ACTION_QUICK:
      CalcSkill(result, actor, SkillList.At(m_nSkill));
      break;
    case ACTION_ITEM:
      CalcItem(result, actor, ItemList.At(m_nItem));
      break;
  }
}

void BattleSkills::ExecAction() {
  BattleChara& actor = m_bPlayerActs ? m_charaFriend : m_charaEnemy;
  BattleChara& opponent = m_bPlayerActs ? m_charaEnemy : m_charaFriend;
  switch (m_nActionType) {
    case ACTION_ATTACK:
      ExecAttack(actor, opponent);
      break;
    case ACTION_SKILL:
    case ACTION_QUICK:
      ExecSkill(actor, SkillList.At(m_nSkill), opponent);
      break;
    case ACTION_ITEM:
      ExecItem(actor, ItemList.At(m_nItem), actor);
      break;
  }
}

bool BattleSkills::RollHit(BattleChara* pMissShownOn) {
  // The hit roll here and the caller's critical roll, value and attribute all read m_result, so
  // callers must not read it before this call.
  CalcAction(m_result);
  if (RollPercent(m_result.m_nHit)) return true;
  if (pMissShownOn) pMissShownOn->MissDisplay();
  return false;
}

void BattleSkills::ExecAttack(BattleChara&, BattleChara& target) {
  if (!RollHit(&target)) return;
  int nValue = m_result.m_nValue;
  if (RollPercent(m_result.m_nCritical)) {
    PlayCriticalSound();
    nValue *= 2;
  }
  ApplyDamage(target, nValue);
}

void BattleSkills::CalcSkill(ActionResult& result, BattleChara& actor, const SkillData& skill) {
  BattleChara* pTarget = SideUnit(SkillSide(actor, m_nActionType, skill.m_nIndex));
  result.m_pActor = &actor;
  result.m_pTarget = pTarget;
  // A skill whose target kind names no unit while its effect needs one has no effect at all.
  if (!IsKnownEffect(skill.m_nEffect) || (!pTarget && NeedsUnit(skill.m_nEffect))) {
    result.m_nHit = result.m_nCritical = result.m_nValue = 0;
    return;
  }
  (this->*s_pfnSkillCalc[skill.m_nEffect])(result, actor, skill, pTarget);
}

void BattleSkills::ExecSkill(BattleChara& actor, const SkillData& skill, BattleChara&) {
  BattleChara* pTarget = SideUnit(SkillSide(actor, m_nActionType, skill.m_nIndex));
  // The same test as in CalcSkill, needed again because the table call would otherwise get a bad
  // index or a null unit.
  const bool bApplicable = IsKnownEffect(skill.m_nEffect) && (pTarget || !NeedsUnit(skill.m_nEffect));
  const int bOk = bApplicable ? (this->*s_pfnSkillApply[skill.m_nEffect])(actor, skill, pTarget) : 0;
  // A miss or a refused effect returns 0; the setting then decides whether the SP is kept or still
  // spent.
  if (!bOk && GameSystem.m_nKeepSpIneffective) return;
  StatValue& sp = actor.m_stats[STAT_SP];
  // The cost comes off the SP as the effect left it, so a change the skill makes to the actor's
  // own SP counts first. From 12, a cost of 10 leaves 2.
  sp.m_nCurrent = std::clamp(sp.m_nCurrent - skill.m_nSp, 0, std::max(sp.m_nBase, 0));
}

void BattleSkills::CalcPhysicalSkill(ActionResult& result, BattleChara& actor, const SkillData& skill, BattleChara* pTarget) {
  const int nReaction = pTarget->Current(STAT_REACTION);
  result.m_nHit = actor.HitRate(SkillHitBase(actor, skill), nReaction);
  result.m_nCritical = actor.CritRate(skill.m_nCritical, nReaction);
  // The fixed amount is taken off, so a negative HP amount strengthens the hit. The raw value may
  // be below 0 until ClampDamage brings it into 0..999.
  result.m_nValue = CalcDamage(actor.Current(STAT_ATTACK), pTarget->Current(STAT_DEFENCE), skill.m_nPower, skill.m_nAmount[STAT_HP]);
  result.m_nAttribute = skill.m_nAttribute != 0 ? skill.m_nAttribute : actor.WeaponAttribute();
  result.m_nValue = ClampDamage(*pTarget, result.m_nValue, result.m_nAttribute);
}

// Sets magic against resistance and, unlike a physical skill, takes no attribute from the weapon.
// The hit base is still the weapon's when the skill has none.
void BattleSkills::CalcMagicSkill(ActionResult& result, BattleChara& actor, const SkillData& skill, BattleChara* pTarget) {
  const int nReaction = pTarget->Current(STAT_REACTION);
  result.m_nHit = actor.HitRate(SkillHitBase(actor, skill), nReaction);
  result.m_nCritical = actor.CritRate(skill.m_nCritical, nReaction);
  result.m_nValue = CalcDamage(actor.Current(STAT_MAGIC), pTarget->Current(STAT_RESIST), skill.m_nPower, skill.m_nAmount[STAT_HP]);
  result.m_nAttribute = skill.m_nAttribute;
  result.m_nValue = ClampDamage(*pTarget, result.m_nValue, result.m_nAttribute);
}

// The target's reaction plays no part here. m_nValue is left as it was: heal and fixed skills set
// it afterwards, and the time and land functions do not read it.
void BattleSkills::CalcHitOnly(ActionResult& result, BattleChara& actor, const SkillData& skill, BattleChara*) {
  result.m_nHit = SkillHitBase(actor, skill);
  result.m_nCritical = skill.m_nCritical;
  result.m_nAttribute = skill.m_nAttribute;
}

void BattleSkills::ScaleChange(ActionResult& result, BattleChara& target) {
  if (result.m_nValue < 0) {
    result.m_nValue = ScaleHeal(target, result.m_nValue, result.m_nAttribute);
  } else if (result.m_nValue > 0) {
    result.m_nValue = ClampDamage(target, result.m_nValue, result.m_nAttribute);
  }
}

void BattleSkills::CalcHealSkill(ActionResult& result, BattleChara& actor, const SkillData& skill, BattleChara* pTarget) {
  CalcHitOnly(result, actor, skill, pTarget);
  result.m_nValue = -CalcHeal(actor.Current(STAT_MAGIC), skill.m_nPower, skill.m_nAmount[STAT_HP]);
  ScaleChange(result, *pTarget);
}

void BattleSkills::CalcFixedSkill(ActionResult& result, BattleChara& actor, const SkillData& skill, BattleChara* pTarget) {
  CalcHitOnly(result, actor, skill, pTarget);
  // An HP amount of 30 becomes -30 and heals; one of -30 becomes 30 and damages.
  result.m_nValue = -skill.m_nAmount[STAT_HP];
  ScaleChange(result, *pTarget);
}

int BattleSkills::ApplyDamageSkill(BattleChara& actor, const SkillData& skill, BattleChara* pTarget) {
  if (!RollHit(pTarget)) return 0;
  int nValue = m_result.m_nValue;
  if (RollPercent(m_result.m_nCritical)) {
    PlayCriticalSound();
    // A critical hit doubles the HP damage only; the stat changes below keep their size.
    nValue *= 2;
  }
  ApplyDamage(*pTarget, nValue);
  ApplySkillStats(actor, skill, *pTarget);
  return 1;
}

void BattleSkills::ApplyChange(BattleChara& target, int nValue) {
  if (nValue < 0) {
    ApplyHeal(target, nValue);
  } else if (nValue > 0) {
    StatValue& hp = target.m_stats[STAT_HP];
    const int nBefore = hp.m_nCurrent;
    // The floor of 1 prevents a knockout: 50 damage at 20 HP leaves 1.
    hp.m_nCurrent = std::clamp(hp.m_nCurrent - nValue, 1, std::max(hp.m_nBase, 1));
    // Shows the HP really lost, 19 in that case, not the value asked for.
    target.m_damage.Show(nBefore - hp.m_nCurrent, 1);
  }
}

int BattleSkills::ApplyHealSkill(BattleChara& actor, const SkillData& skill, BattleChara* pTarget) {
  if (!RollHit(pTarget)) return 0;
  int nValue = m_result.m_nValue;
  if (RollPercent(m_result.m_nCritical)) nValue *= 2;
  ApplyChange(*pTarget, nValue);
  ApplySkillStats(actor, skill, *pTarget);
  return 1;
}

int BattleSkills::ApplyGuardSkill(BattleChara& actor, const SkillData& skill, BattleChara* pTarget) {
  if (!RollHit(pTarget)) return 0;
  // A critical roll doubles the guard, say from 30 to 60, but not the HP change below. Guards add
  // up until BeginAction clears them.
  const long long nGuard = RollPercent(m_result.m_nCritical) ? 2LL * skill.m_nPower : skill.m_nPower;
  pTarget->m_nGuard = static_cast<int>(std::clamp(pTarget->m_nGuard + nGuard, -2147483648LL, 2147483647LL));
  ApplyChange(*pTarget, m_result.m_nValue);
  ApplySkillStats(actor, skill, *pTarget);
  return 1;
}

int BattleSkills::ApplyTimeSkill(BattleChara& actor, const SkillData& skill, BattleChara*) {
  if (!RollHit(nullptr)) return 0;
  if (!TimeOperation(skill.m_nPower, actor)) return 0;
  actor.m_bQuickUsed = 0;
  if (m_nActionType != ACTION_QUICK) {
    // The action is given back; the one it gives counts as the same action.
    actor.m_nPoints += 1000;
    actor.m_bTimeGiven = 1;
    // The forecast is built from m_nTurn and the points held, so it must follow both the move in
    // time and the refund of the 1000 points that TakeAction charged.
    ScheduleTurns(1);
  } else {
    ScheduleTurns(0);
  }
  return 1;
}

bool BattleSkills::TimeOperation(int nAmount, BattleChara& unit) {
  // At most one time operation per action: a free time skill could otherwise hold the battle
  // in one turn for ever.
  if (unit.m_bTimeUsed) return false;
  const Vector<TurnEffect>& turns = unit.m_turns;
  int nEntry = -1;
  // Searched from the back, so that of several actions in the same turn the latest is taken.
  for (int i = static_cast<int>(turns.size()) - 1; i >= 0; i--) {
    if (turns[i].m_bApplied && turns[i].m_nTurn == m_nTurn) {
      nEntry = i;
      break;
    }
  }
  if (nEntry < 0) {
    DebugErrBox("時間操作失敗！");
    return false;
  }
  // Set only once the entry is found, so a failed search does not use up the operation.
  unit.m_bTimeUsed = 1;
  // The amount counts schedule entries, not turns. With entries at 3, 7 and 12 and the action at
  // 7, -1 leads to turn 3 and +1 to turn 12; -2 falls before the list and gives turn 0, +2 falls
  // past it and gives the limit.
  const long long i = 1LL * nEntry + nAmount;
  if (i <= -1) {
    m_nTurn = 0;
  } else if (i < static_cast<long long>(turns.size())) {
    m_nTurn = turns[static_cast<size_t>(i)].m_nTurn;
  } else {
    m_nTurn = m_nTurnMax;
  }
  const int nTurn = m_nTurn;
  auto forgotten = [nTurn](const TurnEffect& entry) { return entry.m_bApplied && entry.m_nTurn >= nTurn; };
  // The turns from the destination on will be played again, so both units forget their actions
  // there. A move to turn 3 drops actions of turns 3 and 7 and keeps one of turn 2.
  std::erase_if(m_pFirst->m_turns, forgotten);
  std::erase_if(m_pSecond->m_turns, forgotten);
  return true;
}

int BattleSkills::ApplyLandSkill(BattleChara&, const SkillData& skill, BattleChara*) {
  if (!RollHit(nullptr)) return 0;
  // Powers count lands from 1, so 1 means land 0. A number outside the list changes nothing but
  // still returns 1, so ExecSkill spends the SP.
  const long long nLand = skill.m_nPower - 1LL;
  if (nLand < 0 || nLand >= static_cast<long long>(LandList.size())) return 1;
  m_nLand = static_cast<int>(nLand);
  LoadBattleBack();
  m_charaFriend.AddLandBonus(m_nLand, 1);
  m_charaEnemy.AddLandBonus(m_nLand, 1);
  const LandData& land = LandList.At(m_nLand);
  if (land.m_nBattleTimeKind == 1) {
    // Taken from the system's limit, not the current one, so that repeated land changes do not
    // pile up: 50 percent of 60 gives 30 each time.
    m_nTurnMax = PercentOf(GameSystem.m_nTurnLimit, land.m_nBattleTimePercent);
    ScheduleTurns(0);
  } else if (m_nTurnMax != GameSystem.m_nTurnLimit) {
    m_nTurnMax = GameSystem.m_nTurnLimit;
    ScheduleTurns(0);
  }
  return 1;
}

void BattleSkills::ApplySkillStats(BattleChara&, const SkillData& skill, BattleChara& target) {
  // Starts at SP because the HP amount has already gone into the action's value.
  for (int s = STAT_SP; s < STAT_COUNT; s++) {
    const int nAmount = ClampChange(target, skill.m_nAmount[s], m_result.m_nAttribute);
    ChangeStat(target, s, nAmount, s == STAT_SP ? target.Maximum(STAT_SP) : 999);
  }
}

void BattleSkills::ApplyItemStats(BattleChara&, const ItemData& item, BattleChara& target) {
  for (int s = STAT_SP; s < STAT_COUNT; s++) {
    // A percent item works on the target's maximum: 10 percent of 45 is 4.5, rounded to 5.
    const int nRaw = item.m_nPercent ? PercentOf(target.Maximum(s), item.m_nAmount[s]) : item.m_nAmount[s];
    ChangeStat(target, s, ClampChange(target, nRaw, m_result.m_nAttribute), s == STAT_SP ? target.Maximum(STAT_SP) : 999);
  }
}

void BattleSkills::ChangeStat(BattleChara& unit, int nStat, int nAmount, int nCap) {
  if (nAmount == 0) return;
  // std::clamp needs an upper bound that is not below the lower one, so a negative cap counts as
  // 0.
  const int nHigh = std::max(nCap, 0);
  StatValue& stat = unit.m_stats[nStat];
  stat.m_nCurrent = std::clamp(stat.m_nCurrent + nAmount, 0, nHigh);
  if (nAmount > 0) {
    AddMessage(m_messages, "%s の %s + %d", unit.m_strName.c_str(), StatNames[nStat], nAmount);
  } else {
    AddMessage(m_messages, "%s の %s - %d", unit.m_strName.c_str(), StatNames[nStat], -nAmount);
  }
  // The start value moves too, so that a later land change keeps the change.
  if (nStat >= STAT_ATTACK) unit.m_nBase[nStat] = std::clamp(unit.m_nBase[nStat] + nAmount, 0, nHigh);
}

void BattleSkills::CalcItem(ActionResult& result, BattleChara& actor, const ItemData& item) {
  if (item.m_nKind != ITEM_MEDICINE) return;
  result.m_pActor = result.m_pTarget = &actor;
  result.m_nHit = item.m_nHit;
  result.m_nCritical = item.m_nCritical;
  const int nHeal = item.m_nPercent ? PercentOf(actor.Maximum(STAT_HP), item.m_nAmount[STAT_HP]) : item.m_nAmount[STAT_HP];
  result.m_nAttribute = item.m_nAttribute;
  result.m_nValue = ScaleHeal(actor, -nHeal, result.m_nAttribute);
}

void BattleSkills::ExecItem(BattleChara& actor, const ItemData& item, BattleChara& user) {
  // Tested before RollHit, because for other kinds CalcItem leaves m_result alone and the roll
  // would use an earlier action's numbers.
  if (item.m_nKind != ITEM_MEDICINE) return;
  if (!RollHit(&user)) return;
  int nValue = m_result.m_nValue;
  if (RollPercent(m_result.m_nCritical)) nValue *= 2;
  ApplyHeal(*m_result.m_pTarget, nValue);
  ApplyItemStats(actor, item, user);
  // Reached only after a hit, so a miss costs no item.
  Progress.AddItem(item.m_nIndex, -1);
}
