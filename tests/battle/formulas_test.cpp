// Hit, critical, damage, healing, attribute rates, variance and speed rates.
#include "battle/formulas.h"

#include "battle/battlechara.h"
#include "battle/skills.h"
#include "battle_world.h"

namespace {

// Halves fix the direction: 27 x 50 is 13.5 and must become 14, while -3 x 50 is -1.5 and must
// become -2. Plain integer division would cut both toward zero.
TEST(PercentOfTest, RoundsHalvesAwayFromZero) {
  struct Case {
    int a, p, expected;
  } cases[] = {{27, 50, 14}, {3, 50, 2}, {-3, 50, -2}, {5, -30, -2}, {45, 10, 5}, {45, -10, -5}, {0, 70, 0}, {999, 100, 999}};
  for (const Case& c : cases) EXPECT_EQ(PercentOf(c.a, c.p), c.expected) << c.a << " x " << c.p;
}

// The two units are built once in SetUp, so a test that edits party calls SetupFromFriend again
// before it reads the change from a.
class FormulaTest : public BattleWorld {
 protected:
  void SetUp() override {
    BattleWorld::SetUp();
    a.SetupFromFriend(party);
    b.SetupFromFriend(enemy);
  }
  BattleChara a;
  BattleChara b;
};

TEST_F(FormulaTest, DamageFloorsBeforeTheFixedAmount) {
  // Attack plus power minus defence stops at 0 first, then fixed is subtracted: 10 - 30 becomes 0,
  // and a fixed 4 leaves -4. A negative result is allowed here; ClampDamage brings it back to 0.
  struct Case {
    int attack, defence, power, fixed, expected;
  } cases[] = {{10, 30, 0, 0, 0}, {10, 30, 0, -5, 5}, {30, 10, 0, 3, 17}, {10, 30, 0, 4, -4}, {30, 10, 5, 0, 25}};
  for (const Case& c : cases) EXPECT_EQ(CalcDamage(c.attack, c.defence, c.power, c.fixed), c.expected) << c.attack << "/" << c.defence;

  GameSystem.m_dAttackFactor = 1.5;
  GameSystem.m_dDefenceFactor = 0.5;
  EXPECT_EQ(CalcDamage(11, 7, 0, 0), 13);  // 16.5 - 3.5, truncated
  EXPECT_EQ(CalcHeal(11, 0, 0), 16);       // the magic stat takes the attack factor
}

TEST_F(FormulaTest, HealFloorsBeforeTheFixedAmount) {
  // A heal adds the fixed amount, where damage subtracts it. 0 - 10 stops at 0, so the 20 survives
  // whole.
  EXPECT_EQ(CalcHeal(0, -10, 20), 20);
  EXPECT_EQ(CalcHeal(12, 5, 0), 17);
  EXPECT_EQ(CalcHeal(12, 5, -20), -3);
}

TEST_F(FormulaTest, HitAndCriticalFollowSkillAgainstReaction) {
  party.m_Stat[STAT_SKILL].m_nCurrent = 20;
  a.SetupFromFriend(party);
  // Each point between skill and reaction moves the hit rate by 5, so 90 + (20 - 25) * 5 is 65.
  // The critical rate moves by 1 per point.
  EXPECT_EQ(a.HitRate(90, 25), 65);
  EXPECT_EQ(a.WeaponHit(), 90);  // unarmed
  EXPECT_EQ(a.WeaponCritical(), 0);
  EXPECT_EQ(a.CritRate(10, 10), 20);
  EXPECT_EQ(a.CritRate(0, -900), 0);  // no critical base: never critical

  party.m_Equip[0] = {};
  party.m_Equip[0].m_nItem = ITEM_SWORD;
  party.m_Equip[0].m_nCount = 1;
  a.SetupFromFriend(party);
  EXPECT_EQ(a.WeaponHit(), 80);
  EXPECT_EQ(a.WeaponCritical(), 10);
  // The fraction is kept until the end: 67.5 gives 67, where truncating the penalty alone to 12
  // would give 68.
  GameSystem.m_dHitFactor = 2.5;
  EXPECT_EQ(a.HitRate(80, 25), 67);  // 80 - 12.5, truncated toward zero
}

TEST_F(FormulaTest, SpeedRateSharesAboutTwoHundredPoints) {
  // The rate is the unit's share of both speeds, scaled to 200. The offset is added to both sides:
  // 10 and 0 with offset 10 become 20 and 10, and 20 * 200 / 30 is 133. A negative speed counts as
  // 0, and two zeros give 100.
  struct Case {
    int own, other, offset, ownFactor, otherFactor, expected;
  } cases[] = {{10, 0, 0, 100, 100, 200}, {0, 10, 0, 100, 100, 0},  {0, 0, 0, 100, 100, 100}, {20, 10, 0, 100, 100, 133},
               {10, 20, 0, 100, 100, 66}, {0, 0, 10, 100, 100, 100}, {10, 0, 10, 100, 100, 133}, {10, 10, 0, 200, 100, 133},
               {-5, 5, 0, 100, 100, 0},   {10, -20, 0, 100, 100, 200}};
  for (const Case& c : cases) {
    GameSystem.m_nSpeedOffset = c.offset;
    // The unit with the initiative takes the first factor, the other unit the second.
    GameSystem.m_nSpeedFactor[0] = c.ownFactor;
    GameSystem.m_nSpeedFactor[1] = c.otherFactor;
    a.m_bInitiative = 1;
    a.m_stats[STAT_SPEED].m_nCurrent = c.own;
    EXPECT_EQ(a.SpeedRate(c.other), c.expected) << c.own << " against " << c.other;
    GameSystem.m_nSpeedFactor[0] = c.otherFactor;
    GameSystem.m_nSpeedFactor[1] = c.ownFactor;
    a.m_bInitiative = 0;
    EXPECT_EQ(a.SpeedRate(c.other), c.expected) << c.own << " against " << c.other << " without the initiative";
  }
}

TEST_F(FormulaTest, DamageTakesGuardThenAttributeWithinBounds) {
  // The guard comes off before the cap of 999, so 1200 against 300 gives 900, not 699. A holy hit,
  // at -50 percent, ends at 0 instead of healing. In the last case a plain int subtraction of the
  // guard would overflow, yet the answer must be 0.
  struct Case {
    int damage, guard, attribute, expected;
  } cases[] = {{100, 0, 0, 100},       {100, 0, ATTR_FIRE, 150}, {100, 0, ATTR_HOLY, 0},  {100, 0, ATTR_VOID, 0},
               {15, 20, 0, 0},         {1200, 300, 0, 900},      {1500, 0, 0, 999},       {999, 0, ATTR_FIRE, 999},
               {-50, 0, 0, 0},         {700, 0, ATTR_FIRE, 999}, {-2147483647, 5, 0, 0}};
  for (const Case& c : cases) {
    b.m_nGuard = c.guard;
    EXPECT_EQ(ClampDamage(b, c.damage, c.attribute), c.expected) << c.damage << " guard " << c.guard << " attribute " << c.attribute;
  }
  // AttributeRate alone keeps the sign, so holy damage comes back negative. It also cuts fractions
  // off, unlike PercentOf, which would turn -10.5 into -11.
  EXPECT_EQ(AttributeRate(b, 100, ATTR_HOLY), -50);
  EXPECT_EQ(AttributeRate(b, -7, ATTR_FIRE), -10);  // truncated toward zero
  EXPECT_EQ(ClampChange(b, 800, ATTR_FIRE), 999);
  EXPECT_EQ(ClampChange(b, -800, ATTR_FIRE), -999);
  EXPECT_EQ(ClampChange(b, 20, ATTR_HOLY), -10);
}

TEST_F(FormulaTest, HealScalesByAttributeAndHealPercent) {
  // Heals are negative, and both the attribute and the heal percent of 50 apply: -100 at 150 and
  // 50 percent is -75. A value that is positive, or that holy turns positive, gives 0. Halves
  // round away from zero, so -3 gives -2.
  struct Case {
    int value, attribute, expected;
  } cases[] = {{-300, 0, -150}, {40, 0, 0}, {-3000, 0, -999}, {-100, ATTR_FIRE, -75}, {-100, ATTR_HOLY, 0}, {-3, 0, -2}};
  for (const Case& c : cases) EXPECT_EQ(ScaleHeal(b, c.value, c.attribute), c.expected) << c.value << " attribute " << c.attribute;
}

TEST_F(FormulaTest, VarianceStaysWithinItsBounds) {
  for (int i = 0; i < 200; i++) {
    const int v = RandomizeDamage(100);
    EXPECT_GE(v, 90);
    EXPECT_LE(v, 110);
  }
  // One draw per variance, the percentage being the generator's number mod the span.
  SeedRandom(7);
  const int r = Random();
  SeedRandom(7);
  EXPECT_EQ(RandomizeDamage(50), PercentOf(50, r % 21 + 90));

  // An upper bound below the lower one leaves the lower bound, never a modulo by zero.
  GameSystem.m_nVarianceMin = 120;
  GameSystem.m_nVarianceMax = 100;
  for (int i = 0; i < 20; i++) EXPECT_EQ(RandomizeDamage(50), 60);
  // Now the span, upper - lower + 1, is exactly 0, the case where an unguarded modulo would divide
  // by zero.
  GameSystem.m_nVarianceMax = 119;
  EXPECT_EQ(RandomizeDamage(50), 60);
}

TEST_F(FormulaTest, AppliedDamageIsClampedAndKnocksOut) {
  GameSystem.m_nVarianceMin = GameSystem.m_nVarianceMax = 100;
  b.m_stats[STAT_HP].m_nBase = b.m_stats[STAT_HP].m_nCurrent = 999;
  EXPECT_EQ(ApplyDamage(b, 1998), 999);  // a critical 999, doubled before the variance
  EXPECT_EQ(b.Current(STAT_HP), 0);
  EXPECT_EQ(b.m_nKo, 1);
  EXPECT_EQ(b.m_damage.m_bActive, 1);
  EXPECT_EQ(b.m_damage.m_nValue, 999);
  EXPECT_EQ(b.m_damage.m_nRow, 1);

  EXPECT_EQ(ApplyDamage(a, 20), 20);
  EXPECT_EQ(a.Current(STAT_HP), 30);
  EXPECT_EQ(a.m_nKo, 0);
  EXPECT_EQ(ApplyDamage(a, -5), 0);
  EXPECT_EQ(a.Current(STAT_HP), 30);
}

TEST_F(FormulaTest, AppliedHealStopsAtTheMaximum) {
  a.m_stats[STAT_HP].m_nCurrent = 20;
  ApplyHeal(a, -40);
  EXPECT_EQ(a.Current(STAT_HP), 50);
  EXPECT_EQ(a.m_damage.m_nValue, 40);  // the number shows the heal asked for, not the 30 healed
  EXPECT_EQ(a.m_damage.m_nRow, 3);

  // The untouched b is copied because the number of a is already active from the heal above.
  BattleChara c = b;
  ApplyHeal(c, 0);
  ApplyHeal(c, 25);  // a positive heal is no heal
  EXPECT_EQ(c.Current(STAT_HP), 50);
  EXPECT_EQ(c.m_damage.m_bActive, 0);
}

TEST_F(FormulaTest, AttackUsesTheWeapon) {
  party.m_Equip[0].m_nItem = ITEM_SWORD;
  party.m_Equip[0].m_nCount = 1;
  a.SetupFromFriend(party);
  ActionResult result;
  CalcAttack(result, a, b);
  EXPECT_EQ(result.m_pActor, &a);
  EXPECT_EQ(result.m_pTarget, &b);
  EXPECT_EQ(result.m_nHit, 80 + (20 - 10) * 5);
  EXPECT_EQ(result.m_nCritical, 10 + (20 - 10));
  EXPECT_EQ(result.m_nAttribute, ATTR_FIRE);
  EXPECT_EQ(result.m_nValue, 30);  // 30 - 10, taken at 150 percent

  CalcAttack(result, b, a);  // unarmed: no attribute, no critical
  EXPECT_EQ(result.m_nHit, 90 + (20 - 10) * 5);
  EXPECT_EQ(result.m_nCritical, 0);
  EXPECT_EQ(result.m_nAttribute, 0);
  EXPECT_EQ(result.m_nValue, 20);
}

class AttackTest : public BattleWorld {};

// The attack draws its hit, then its critical, then its variance.
TEST_F(AttackTest, DrawsHitCriticalAndVarianceInOrder) {
  party.m_Equip[0].m_nItem = ITEM_SWORD;
  party.m_Equip[0].m_nCount = 1;
  // Reaction 25 against skill 20 lowers the hit to 80 - 25 and the critical to 10 - 5, so the
  // seeds can produce misses, plain hits and criticals.
  enemy.m_Stat[STAT_REACTION].m_nCurrent = 25;
  BattleSkills battle;
  battle.SetupBattle(party, enemy, LAND_NONE, true, stock);
  battle.m_bPlayerActs = 1;
  battle.m_nActionType = ACTION_ATTACK;
  ActionResult predicted;
  battle.CalcAction(predicted);
  ASSERT_EQ(predicted.m_nHit, 55);
  ASSERT_EQ(predicted.m_nCritical, 5);

  bool sawMiss = false, sawCritical = false, sawPlain = false;
  for (unsigned seed = 1; seed < 1000 && !(sawMiss && sawCritical && sawPlain); seed++) {
    SeedRandom(seed);
    // Replays the draws of the attack. A roll runs from 1 to 100 and succeeds up to and including
    // the rate. Drawing all three even on a miss does no harm, as the seed is set again before
    // ExecAction.
    const bool hit = predicted.m_nHit >= Random() % 100 + 1;
    const bool critical = predicted.m_nCritical >= Random() % 100 + 1;
    const int percent = Random() % 21 + 90;
    battle.m_charaEnemy.m_stats[STAT_HP].m_nCurrent = 50;
    battle.m_charaEnemy.m_damage = {};
    SeedRandom(seed);
    battle.ExecAction();
    const BattleChara& after = battle.m_charaEnemy;
    if (!hit) {
      sawMiss = true;
      EXPECT_EQ(after.Current(STAT_HP), 50);
      EXPECT_EQ(after.m_damage.m_bActive, 1);
      EXPECT_EQ(after.m_damage.m_nValue, 0);
      EXPECT_EQ(after.m_damage.m_nRow, 0);
      continue;
    }
    // The critical doubles before the percentage: 30 becomes 60, and even 90 percent of that is
    // 54, more than the 50 HP, hence the floor at 0 below.
    const int expected = PercentOf(predicted.m_nValue * (critical ? 2 : 1), percent);
    (critical ? sawCritical : sawPlain) = true;
    EXPECT_EQ(after.Current(STAT_HP), std::max(50 - expected, 0)) << "seed " << seed;
    EXPECT_EQ(after.m_damage.m_nRow, 1);
  }
  EXPECT_TRUE(sawMiss && sawCritical && sawPlain);
}

}  // namespace
