// The numbers of a fight: hit and critical chances, damage and healing with attributes and
// variance, and the rounded percentage used all over the game. Inside the battle a change of HP
// is positive for damage and negative for healing; damage stays within 0..999 and healing within
// -999..0 at every step.
#pragma once

class BattleChara;

// The computed action, shown before it is confirmed and computed again when it is carried out.
struct ActionResult {
  BattleChara* m_pActor = nullptr;
  BattleChara* m_pTarget = nullptr;  // null for actions on the time bar or the land
  int m_nHit = 0;
  int m_nCritical = 0;
  int m_nValue = 0;
  int m_nAttribute = 0;
};

// a x p x 0.01, rounded half away from zero.
int PercentOf(int a, int p);
// Floored at 0 before the fixed amount is taken off, so the result may be negative.
int CalcDamage(int nAttack, int nDefence, int nPower, int nFixed);
int CalcHeal(int nMagic, int nPower, int nFixed);

// The value scaled by the rate that the class takes of the attribute (0: none); also for a unit
// on the map, which has no battle unit.
int ClassAttributeRate(int nClass, int nValue, int nAttribute);
// The value scaled by the rate that the target's class takes of the attribute (0: none).
int AttributeRate(const BattleChara& target, int nValue, int nAttribute);
// Damage after the target's guard and its attribute rate, within 0..999.
int ClampDamage(const BattleChara& target, int nDamage, int nAttribute);
// An SP or stat amount of a skill or item after the attribute rate, within -999..999.
int ClampChange(const BattleChara& target, int nValue, int nAttribute);
// The damage varied by a percentage drawn between the settings' bounds.
int RandomizeDamage(int nDamage);
// Varies and deals the damage, shown in the damage row; HP 0 knocks the target out. Returns the
// damage dealt.
int ApplyDamage(BattleChara& target, int nDamage);
// A heal (value <= 0) after the attribute rate and the heal percent, within -999..0.
int ScaleHeal(const BattleChara& target, int nValue, int nAttribute);
// Heals, shown in the healing row when anything is healed.
void ApplyHeal(BattleChara& target, int nValue);

// The plain attack with the actor's weapon, which is no skill.
void CalcAttack(ActionResult& result, BattleChara& actor, BattleChara& target);
