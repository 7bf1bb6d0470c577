// The enemy's choice of action by its rules, and a whole fight driven by the rules alone.
#include "battle/battleai.h"

#include <climits>
#include <string>
#include <vector>

#include "battle_world.h"

namespace {

// Leaves the condition list empty, and a rule without conditions holds at once, so a test has to
// fill m_vCondition itself when the rule should depend on the battle.
AiAction Rule(int nAction, int nSkill, int nPriority, int nWeight) {
  AiAction rule;
  rule.m_nAction = nAction;
  rule.m_nSkill = nSkill;
  rule.m_nPriority = nPriority;
  rule.m_nWeight = nWeight;
  return rule;
}

// With nPercent set, the value read is first turned into a percentage of its maximum. In the cases
// below nCompare 0 passes on equal values and 3 on at most; 4 passes for 10 against 9 and 5 for
// 33.3 against 34.
AiCondition Condition(int nSubject, int nType, int nCompare, int nValue, int nPercent = 0) {
  AiCondition condition;
  condition.m_nSubject = nSubject;
  condition.m_nType = nType;
  condition.m_nCompare = nCompare;
  condition.m_nValue = nValue;
  condition.m_nPercent = nPercent;
  return condition;
}

// B is the unit that chooses and A its opponent. SetupBattle has already run when a test body
// starts, so the tests change the battle's units through A() and B() and not the records.
class BattleAiTest : public BattleWorld {
 protected:
  void SetUp() override {
    BattleWorld::SetUp();
    battle.SetupBattle(party, enemy, LAND_NONE, false);
  }
  BattleChara& A() { return battle.m_charaFriend; }
  BattleChara& B() { return battle.m_charaEnemy; }

  // The skill the enemy chooses (0 for the attack) after seeding the generator.
  int Choose(unsigned nSeed) {
    // Seeding before the choice makes it repeatable: the same seed and the same rules give the
    // same skill, whatever was drawn earlier.
    SeedRandom(nSeed);
    battle.ChooseEnemyAction(B(), A());
    return battle.m_nActionType == ACTION_ATTACK ? 0 : battle.m_nSkill;
  }
  // The acting unit goes first and the opponent last, so subject 0 of a condition reads B and
  // subject 1 reads A.
  bool Holds(const AiCondition& condition) { return battle.CheckAiConditions(B(), {condition}, A()); }

  BattleAi battle;
};

TEST_F(BattleAiTest, OnlyTheHighestPriorityIsDrawn) {
  const int low = AddSkill(SKILL_MAGIC, TARGET_ENEMY);
  const int high = AddSkill(SKILL_MAGIC, TARGET_ENEMY);
  // The lower rule weighs 100 against 1. If weights counted across priorities, the higher rule
  // would win about one draw in 101, so 49 seeds without a miss show that priority is settled
  // first.
  B().m_aiActions = {Rule(ACTION_SKILL, low, 3, 100), Rule(ACTION_SKILL, high, 5, 1)};
  for (unsigned seed = 1; seed < 50; seed++) EXPECT_EQ(Choose(seed), high);
  EXPECT_EQ(battle.m_nActionType, ACTION_SKILL);
  EXPECT_EQ(battle.m_nItem, 0);
}

TEST_F(BattleAiTest, WeightsShareTheDrawInRuleOrder) {
  const int first = AddSkill(SKILL_MAGIC, TARGET_ENEMY);
  const int second = AddSkill(SKILL_MAGIC, TARGET_ENEMY);
  // The weights add up to 4: remainders 0, 1 and 2 fall to the first rule and 3 to the second.
  B().m_aiActions = {Rule(ACTION_SKILL, first, 1, 3), Rule(ACTION_SKILL, second, 1, 1)};
  bool seen[4] = {};
  for (unsigned seed = 1; seed < 100; seed++) {
    SeedRandom(seed);
    // Choose seeds again with the same number, so its draw repeats this one and the expected rule
    // can be worked out beforehand. An extra Random() call ahead of the draw in ChooseEnemyAction
    // would break the match.
    const int r = Random() % 4;
    seen[r] = true;
    EXPECT_EQ(Choose(seed), r < 3 ? first : second) << "r = " << r;
  }
  // Guards the test itself: only if the seeds produced all four remainders were both sides of the
  // border between 2 and 3 tried.
  EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST_F(BattleAiTest, NothingToDrawFallsBackToTheNormalPassOrTheAttack) {
  const int quick = AddSkill(SKILL_HEAL, TARGET_PARTY);
  SkillList[quick].m_nQuick = 1;
  const int skill = AddSkill(SKILL_MAGIC, TARGET_ENEMY);
  // The quick rule has the best priority but weight 0, so the quick pass has no total to draw
  // from. The choice must go on to the ordinary rules and leave the quick action unspent.
  B().m_aiActions = {Rule(ACTION_QUICK, quick, 9, 0), Rule(ACTION_SKILL, skill, 1, 5)};
  EXPECT_EQ(Choose(1), skill);
  EXPECT_EQ(B().m_bQuickUsed, 0);

  // Only negative priorities: the best starts at 0, so none is kept.
  B().m_aiActions = {Rule(ACTION_SKILL, skill, -1, 5), Rule(ACTION_SKILL, skill, -2, 5)};
  EXPECT_EQ(Choose(1), 0);
  EXPECT_EQ(battle.m_nSkill, 0);
  // Priority 0 equals the starting best and is kept, which makes it the lowest priority that can
  // be chosen.
  B().m_aiActions.push_back(Rule(ACTION_SKILL, skill, 0, 5));
  EXPECT_EQ(Choose(1), skill);

  B().m_aiActions.clear();
  // Leftovers of an earlier action. Falling back to the attack must clear both, or the attack
  // would carry a skill and an item that nobody chose.
  battle.m_nSkill = 4;
  battle.m_nItem = 2;
  EXPECT_EQ(Choose(1), 0);
  EXPECT_EQ(battle.m_nSkill, 0);
  EXPECT_EQ(battle.m_nItem, 0);
}

TEST_F(BattleAiTest, AQuickRuleIsUsedOnceThenTheOthers) {
  const int quick = AddSkill(SKILL_HEAL, TARGET_PARTY);
  SkillList[quick].m_nQuick = 1;
  const int skill = AddSkill(SKILL_MAGIC, TARGET_ENEMY);
  const int notQuick = AddSkill(SKILL_HEAL, TARGET_PARTY);
  // The first rule has priority 9 but names a skill without m_nQuick, so it is passed over. The
  // last one then wins although it only ties with the ordinary rule, because quick rules are tried
  // in a pass of their own before the others.
  B().m_aiActions = {Rule(ACTION_QUICK, notQuick, 9, 5), Rule(ACTION_SKILL, skill, 1, 5), Rule(ACTION_QUICK, quick, 1, 5)};
  EXPECT_EQ(Choose(1), quick);
  EXPECT_EQ(battle.m_nActionType, ACTION_QUICK);
  EXPECT_EQ(B().m_bQuickUsed, 1);
  // No new action begins between the two choices, so m_bQuickUsed is still set and the quick pass
  // is closed.
  EXPECT_EQ(Choose(1), skill);
  EXPECT_EQ(battle.m_nActionType, ACTION_SKILL);
}

TEST_F(BattleAiTest, SkillsNeedOnlyTheirSpNotTheLearnedList) {
  const int skill = AddSkill(SKILL_MAGIC, TARGET_ENEMY);
  // Exactly the unit's full 20 SP: a skill may use up the last point, while at 19 the rule drops
  // out and the attack remains.
  SkillList[skill].m_nSp = 20;
  ASSERT_TRUE(B().m_skills.empty());
  B().m_aiActions = {Rule(ACTION_SKILL, skill, 1, 5)};
  EXPECT_EQ(Choose(1), skill);
  B().m_stats[STAT_SP].m_nCurrent = 19;
  EXPECT_EQ(Choose(1), 0);
  B().m_aiActions = {Rule(ACTION_SKILL, 0, 1, 5)};  // the empty skill record
  EXPECT_EQ(Choose(1), 0);
}

TEST_F(BattleAiTest, ConditionsReadTheirSubjectAndTheBattle) {
  B().m_stats[STAT_HP].m_nCurrent = 25;
  EXPECT_TRUE(Holds(Condition(0, 0, 3, 50, 1)));   // 25 of 50 is at most 50 percent
  // 25 of 51 is about 49.02 percent. A whole-number division would give 49 and let "at most 49"
  // hold, so the fraction must survive until the comparison.
  B().m_stats[STAT_HP].m_nBase = 51;
  EXPECT_FALSE(Holds(Condition(0, 0, 3, 49, 1)));  // 49.01... is above 49
  EXPECT_TRUE(Holds(Condition(0, 0, 3, 50, 1)));
  EXPECT_TRUE(Holds(Condition(0, 0, 0, 25)));
  EXPECT_FALSE(Holds(Condition(1, 0, 0, 25)));       // the opponent has 50
  EXPECT_TRUE(Holds(Condition(2, 0, 0, 12345)));      // no subject: skipped

  // Types 0 to 8 index the stats, so type 2 of A is its attack of 30 and type 7 is 10. Types 13
  // and 14 read the battle and work with any subject: subject 5 is still compared and fails, where
  // a stat condition would be skipped. Land is compared as its id plus 1, so LAND_NONE reads as 1.
  // The unknown type 99 is skipped and counts as held.
  struct Case {
    AiCondition condition;
    bool holds;
  } cases[] = {
      {Condition(1, 2, 0, 30), true},  {Condition(0, 7, 4, 9), true},   {Condition(0, 9, 0, 1), true},
      {Condition(0, 10, 0, 1), true},  {Condition(1, 10, 1, 1), false}, {Condition(0, 11, 0, 0), true},
      {Condition(2, 13, 0, 0), true},  {Condition(2, 14, 0, 1), true},  {Condition(5, 14, 0, 2), false},
      {Condition(0, 13, 0, 0, 1), true}, {Condition(0, 99, 0, 7), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Holds(c.condition), c.holds) << "subject " << c.condition.m_nSubject << " type " << c.condition.m_nType;
  }
  EXPECT_TRUE(battle.CheckAiConditions(B(), {}, A()));
  // The first condition holds and the second fails, since A has 50 HP: the conditions of a list
  // must hold together.
  EXPECT_FALSE(battle.CheckAiConditions(B(), {Condition(0, 0, 0, 25), Condition(1, 0, 0, 25)}, A()));
}

TEST_F(BattleAiTest, TurnConditionsCountActionsAndTheForecast) {
  // Type 11 counts the BeginAction calls of the unit: 0 before the first, 1 during it, 2 after the
  // next. The condition is therefore true for one action only.
  const AiCondition firstAction = Condition(0, 11, 0, 1);
  EXPECT_FALSE(Holds(firstAction));
  battle.BeginAction(B());
  EXPECT_TRUE(Holds(firstAction));
  battle.BeginAction(B());
  EXPECT_FALSE(Holds(firstAction));

  int forecast = 0;
  for (const TurnEffect& entry : B().m_turns) forecast += !entry.m_bApplied;
  // Without a pending entry the comparison below would pass on 0 and prove nothing.
  ASSERT_GT(forecast, 0);
  EXPECT_TRUE(Holds(Condition(0, 12, 0, forecast)));
  // A has taken no turn yet, so the whole length of its list is still forecast.
  EXPECT_TRUE(Holds(Condition(1, 12, 0, static_cast<int>(A().m_turns.size()))));

  battle.m_nTurn = 9;
  EXPECT_TRUE(Holds(Condition(0, 13, 0, 9)));
  EXPECT_TRUE(Holds(Condition(0, 13, 5, 34, 1)));   // 33.3 percent of the 27 turns
  battle.m_nLand = LAND_FOREST;
  // LAND_FOREST is 2 and is compared as 3, by the same shift of one as above.
  EXPECT_TRUE(Holds(Condition(0, 14, 0, 3)));
}

// A percentage of a maximum of 0 or less is 0, never a division by zero.
TEST_F(BattleAiTest, PercentOfNoMaximumIsZero) {
  B().m_stats[STAT_SP].m_nBase = 0;
  B().m_stats[STAT_SP].m_nCurrent = 0;
  EXPECT_TRUE(Holds(Condition(0, 1, 0, 0, 1)));
  // A plain division would make 4 of -3 a negative percentage; the condition must read 0 here as
  // well.
  B().m_stats[STAT_MAGIC].m_nBase = -3;
  B().m_stats[STAT_MAGIC].m_nCurrent = 4;
  EXPECT_TRUE(Holds(Condition(0, 4, 0, 0, 1)));
  battle.m_nTurnMax = 0;
  EXPECT_TRUE(Holds(Condition(0, 13, 0, 0, 1)));
}

// Weights past what one draw reaches, or whose sum overflows 32 bits, keep their shares.
TEST_F(BattleAiTest, HugeWeightsAreDrawnInProportion) {
  const int first = AddSkill(SKILL_MAGIC, TARGET_ENEMY);
  const int second = AddSkill(SKILL_MAGIC, TARGET_ENEMY);
  struct Case {
    int weightFirst, weightSecond;
    double shareFirst;
  } cases[] = {{INT_MAX, INT_MAX, 0.5}, {60000, 30000, 2.0 / 3}, {INT_MAX, INT_MAX / 3, 0.75}, {1 << 30, 1, 1.0}};
  for (const Case& c : cases) {
    // The third rule's weight of -5 must count as nothing. If it entered the total, it would shift
    // the border between the other two or give the second rule a share it should not have.
    B().m_aiActions = {Rule(ACTION_SKILL, first, 1, c.weightFirst), Rule(ACTION_SKILL, second, 1, c.weightSecond), Rule(ACTION_SKILL, second, 1, -5)};
    int firsts = 0;
    const int draws = 4000;
    // Seeded once before the loop and not per draw, so the 4000 choices follow one running
    // sequence and their shares can be measured.
    SeedRandom(3);
    for (int i = 0; i < draws; i++) {
      battle.ChooseEnemyAction(B(), A());
      firsts += battle.m_nSkill == first;
    }
    // At a share of one half the standard deviation over 4000 draws is about 0.008, so 0.03 leaves
    // ample room for chance but not for a wrong proportion.
    EXPECT_NEAR(static_cast<double>(firsts) / draws, c.shareFirst, 0.03) << c.weightFirst << " : " << c.weightSecond;
  }
}

// One fight, driven by the turn order, the enemy's rules and a party unit that always attacks.
struct FightLog {
  std::vector<std::string> lines;
  int turn = 0, partyHp = 0, enemyHp = 0, partyKo = 0, enemyKo = 0;
  // The comparison covers the lines as well as the totals, so two fights that part midway and
  // still end alike count as different.
  bool operator==(const FightLog&) const = default;
};

class FightTest : public BattleWorld {
 protected:
  // Plays one battle to its end without a screen. It appends three skills, so the caller must cut
  // SkillList back to its first record between fights; otherwise the ids in the log would differ
  // from run to run.
  FightLog Fight(unsigned nSeed) {
    // The previous fight wrote its HP and knock-outs into these records, so both units are made
    // anew.
    MakeUnit(party, 0);
    MakeUnit(enemy, 1);
    party.m_Equip[0].m_nItem = ITEM_SWORD;
    party.m_Equip[0].m_nCount = 1;
    const int bolt = AddSkill(SKILL_MAGIC, TARGET_ENEMY, 8);
    SkillList[bolt].m_nSp = 6;
    const int quickHeal = AddSkill(SKILL_HEAL, TARGET_PARTY, 4);
    SkillList[quickHeal].m_nQuick = 1;
    SkillList[quickHeal].m_nSp = 4;
    const int haste = AddSkill(SKILL_TIME, TARGET_TIME, 0);
    AiAction heal = Rule(ACTION_QUICK, quickHeal, 5, 1);
    // The heal is open only at 25 HP or less of 50. The three unconditional rules share one
    // priority with weights 3, 1 and 2, a total of 6 when all of them are usable.
    heal.m_vCondition.push_back(Condition(0, AIC_HP, 3, 50, 1));
    // The enemy heals itself quickly when hurt, casts while it can, now and then moves time.
    enemy.m_vAiAction = {heal, Rule(ACTION_SKILL, bolt, 1, 3), Rule(ACTION_SKILL, haste, 1, 1), Rule(ACTION_ATTACK, 0, 1, 2)};
    // Seeded before SetupBattle so that whatever is drawn from here on, set-up included, belongs
    // to the repeatable sequence.
    SeedRandom(nSeed);
    BattleAi battle;
    battle.SetupBattle(party, enemy, LAND_NONE, true);

    FightLog log;
    // The bound turns a fight that never reaches a knock-out or the turn limit into a finished
    // test instead of a hang.
    for (int step = 0; step < 10000; step++) {
      const int r = battle.AdvanceTurn();
      battle.ScheduleTurns(0);
      if (r == TURN_LIMIT) break;
      if (r == TURN_NOBODY) continue;
      BattleChara& actor = r == TURN_PLAYER ? battle.m_charaFriend : battle.m_charaEnemy;
      // Called once per turn and outside the inner loop: the action after a quick one belongs to
      // the same turn and must not count as a new one.
      battle.BeginAction(actor);
      // A quick action is followed by another choice of the same unit. The loop ends with the
      // first action that is not quick, a knock-out or the turn limit.
      for (;;) {
        if (r == TURN_PLAYER) {
          battle.m_nActionType = ACTION_ATTACK;
        } else {
          battle.ChooseEnemyAction(battle.m_charaEnemy, battle.m_charaFriend);
        }
        battle.ExecAction();
        log.lines.push_back(std::to_string(battle.m_nTurn) + (r == TURN_PLAYER ? " A " : " B ") + std::to_string(battle.m_nActionType) +
                            "/" + std::to_string(battle.m_nSkill) + " " + std::to_string(battle.m_charaFriend.Current(STAT_HP)) + ":" +
                            std::to_string(battle.m_charaEnemy.Current(STAT_HP)));
        if (battle.m_nActionType != ACTION_QUICK || battle.m_charaFriend.m_nKo || battle.m_charaEnemy.m_nKo) break;
        // The turns are forecast anew after the quick action, before the same unit chooses again.
        battle.ScheduleTurns(0);
        if (battle.m_nTurn >= battle.m_nTurnMax) break;
      }
      if (battle.m_charaFriend.m_nKo || battle.m_charaEnemy.m_nKo) break;
      if (battle.m_nTurn >= battle.m_nTurnMax) break;
    }
    for (BattleChara* unit : {&battle.m_charaFriend, &battle.m_charaEnemy}) {
      // Survivors regenerate before the write-back, so the records read below already include it;
      // a fallen unit gets none and keeps its 0 HP.
      if (!unit->m_nKo) unit->Regenerate(battle.m_nLand);
      unit->WriteBack();
    }
    log.turn = battle.m_nTurn;
    log.partyHp = party.m_Stat[STAT_HP].m_nCurrent;
    log.enemyHp = enemy.m_Stat[STAT_HP].m_nCurrent;
    log.partyKo = party.m_nKnockedOut;
    log.enemyKo = enemy.m_nKnockedOut;
    return log;
  }
};

TEST_F(FightTest, TheSameSeedFightsTheSameFightToItsEnd) {
  const FightLog first = Fight(12345);
  // Puts bolt, quickHeal and haste back on ids 1, 2 and 3, the ones the first log holds.
  SkillList.assign(1, SkillData());
  const FightLog again = Fight(12345);
  EXPECT_EQ(first, again);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_TRUE(first.partyKo || first.enemyKo || first.turn >= GameSystem.m_nTurnLimit);
  // Knock-out and 0 HP must go together in the record, in both directions.
  EXPECT_EQ(first.partyKo != 0, first.partyHp == 0);
  EXPECT_EQ(first.enemyKo != 0, first.enemyHp == 0);

  bool differs = false;
  for (unsigned seed = 1; seed < 20 && !differs; seed++) {
    // Without this cut the skill ids alone would make the logs differ, and the test would pass
    // even if the seed had no effect.
    SkillList.assign(1, SkillData());
    differs = !(Fight(seed) == first);
  }
  EXPECT_TRUE(differs);
}

}  // namespace
