/*
 * Turns stats, equipment and the game's factors into rates and amounts, and applies the results to
 * a unit's HP. An amount is worked out first, then reduced by guard and attribute, and finally
 * given to the target with its number to show. In the later steps damage is positive and healing
 * negative. The random variation comes in only when damage is applied, so a prediction shows the
 * value without it.
 */
#include "battle/formulas.h"

#include <algorithm>
#include <cstdint>

#include "battle/battlechara.h"
#include "data/database.h"
#include "platform/random.h"

namespace {

// Fractions are cut towards zero, so 82.5 becomes 82 and -0.5 becomes 0.
int Truncate(double dValue) { return static_cast<int>(dValue); }

}  // namespace

int PercentOf(int a, int p) {
  // The product is a 32-bit one, as every percentage of the game.
  const int nProduct = static_cast<int32_t>(static_cast<int64_t>(a) * p);
  return RoundHalfAway(nProduct * 0.01);
}

int CalcDamage(int nAttack, int nDefence, int nPower, int nFixed) {
  const int nRaw = Truncate(nAttack * GameSystem.m_dAttackFactor + nPower - nDefence * GameSystem.m_dDefenceFactor);
  // The fixed part comes off after the floor of 0, so the result can be negative: a raw 0 with 10
  // fixed gives -10, which ClampDamage raises to 0.
  return std::max(0, nRaw) - nFixed;
}

int CalcHeal(int nMagic, int nPower, int nFixed) {
  // Healing is positive here, but ScaleHeal counts positive values as nothing, so the sign must be
  // turned before it.
  return std::max(0, Truncate(nMagic * GameSystem.m_dAttackFactor + nPower)) + nFixed;
}

int BattleChara::WeaponHit() const { return m_pChara->WeaponHit(); }

int BattleChara::WeaponCritical() const { return m_equip[0].m_nItem == 0 ? 0 : ItemList.At(m_equip[0].m_nItem).m_nCritical; }

int BattleChara::WeaponAttribute() const { return m_equip[0].m_nItem == 0 ? 0 : ItemList.At(m_equip[0].m_nItem).m_nAttribute; }

int BattleChara::HitRate(int nBase, int nReaction) const {
  // Not limited to 0 to 100: a large gap in skill can lead beyond either end.
  return Truncate((Current(STAT_SKILL) - nReaction) * GameSystem.m_dHitFactor + nBase);
}

int BattleChara::CritRate(int nBase, int nReaction) const {
  // An action without a critical base can never be critical, however skilled the actor.
  if (nBase == 0) return 0;
  return Truncate((Current(STAT_SKILL) - nReaction) * GameSystem.m_dCriticalFactor + nBase);
}

int BattleChara::SpeedRate(int nOtherSpeed) const {
  const int nOwnFactor = GameSystem.m_nSpeedFactor[m_bInitiative ? 0 : 1];
  const int nOtherFactor = GameSystem.m_nSpeedFactor[m_bInitiative ? 1 : 0];
  const int nOffset = GameSystem.m_nSpeedOffset;
  const int b = Truncate((Current(STAT_SPEED) + nOffset) * nOwnFactor * 0.01);
  const int x = Truncate((nOtherSpeed + nOffset) * nOtherFactor * 0.01);
  // With one side at 0 or below, the share would leave the range or divide by zero. Otherwise 100
  // means equal speed: 30 against 10 gives 30 / 40 * 200 = 150.
  if (b > 0 && x <= 0) return 200;
  if (b <= 0 && x > 0) return 0;
  if (b + x == 0) return 100;
  return Truncate(static_cast<double>(b) / (b + x) * 200.0);
}

int ClassAttributeRate(int nClass, int nValue, int nAttribute) {
  if (nAttribute == 0) return nValue;
  const int nRate = ClassList.At(nClass).m_vAttributeRate.At(nAttribute);
  return static_cast<int>(static_cast<int64_t>(nValue) * nRate / 100);
}

int AttributeRate(const BattleChara& target, int nValue, int nAttribute) {
  return ClassAttributeRate(target.m_nClass, nValue, nAttribute);
}

int ClampDamage(const BattleChara& target, int nDamage, int nAttribute) {
  // Guard comes off before the attribute rate: 120 damage, 20 guard and a rate of 150 give 150,
  // not 160.
  const int nGuarded = static_cast<int>(std::clamp(static_cast<int64_t>(nDamage) - target.m_nGuard, int64_t{0}, int64_t{999}));
  return std::clamp(AttributeRate(target, nGuarded, nAttribute), 0, 999);
}

int ClampChange(const BattleChara& target, int nValue, int nAttribute) {
  return std::clamp(AttributeRate(target, nValue, nAttribute), -999, 999);
}

int RandomizeDamage(int nDamage) {
  const int64_t nLower = GameSystem.m_nVarianceMin;
  // A range that ends below its start has only its lower bound.
  const int64_t nSpan = std::max<int64_t>(GameSystem.m_nVarianceMax - nLower, 0) + 1;
  const double dPercent = static_cast<double>(Random() % nSpan + nLower);
  return RoundHalfAway(nDamage * dPercent * 0.01);
}

int ApplyDamage(BattleChara& target, int nDamage) {
  const int d = std::clamp(RandomizeDamage(nDamage), 0, 999);
  StatValue& hp = target.m_stats[STAT_HP];
  // Clamp needs ordered bounds, hence the maximum of at least 0.
  hp.m_nCurrent = std::clamp(hp.m_nCurrent - d, 0, std::max(hp.m_nBase, 0));
  if (hp.m_nCurrent == 0) target.m_nKo = 1;
  // The number shown and returned is the rolled damage, even when fewer HP were left to lose.
  target.m_damage.Show(d, 1);
  return d;
}

int ScaleHeal(const BattleChara& target, int nValue, int nAttribute) {
  const int nRated = AttributeRate(target, std::min(nValue, 0), nAttribute);
  return std::clamp(RoundHalfAway(nRated * static_cast<double>(GameSystem.m_nHealPercent) * 0.01), -999, 0);
}

void ApplyHeal(BattleChara& target, int nValue) {
  const int v = std::clamp(nValue, -999, 0);
  StatValue& hp = target.m_stats[STAT_HP];
  // Subtracting the negative value adds HP, up to the maximum; the number below still shows the
  // full amount.
  hp.m_nCurrent = std::clamp(hp.m_nCurrent - v, 0, std::max(hp.m_nBase, 0));
  if (hp.m_nCurrent == 0) target.m_nKo = 1;
  if (v != 0) target.m_damage.Show(-v, 3);
}

void CalcAttack(ActionResult& result, BattleChara& actor, BattleChara& target) {
  const int nReaction = target.Current(STAT_REACTION);
  result.m_pActor = &actor;
  result.m_pTarget = &target;
  result.m_nHit = actor.HitRate(actor.WeaponHit(), nReaction);
  result.m_nCritical = actor.CritRate(actor.WeaponCritical(), nReaction);
  result.m_nValue = CalcDamage(actor.Current(STAT_ATTACK), target.Current(STAT_DEFENCE), 0, 0);
  result.m_nAttribute = actor.WeaponAttribute();
  // Needs the attribute set above, and leaves both units unchanged.
  result.m_nValue = ClampDamage(target, result.m_nValue, result.m_nAttribute);
}
