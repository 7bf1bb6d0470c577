// The seven skill effects, stat changes, the time operation, the land change and items.
#include "battle/skills.h"

#include "battle_world.h"

namespace {

// The battle's rules with the screen's two hooks counted.
class CountingBattle : public BattleSkills {
 public:
  int m_nCriticalSounds = 0;
  int m_nBackgrounds = 0;

 protected:
  // Both hooks only count, so a test can tell that the rules called them without a sound being
  // played or a picture loaded.
  void PlayCriticalSound() override { m_nCriticalSounds++; }
  void LoadBattleBack() override { m_nBackgrounds++; }
};

class SkillsTest : public BattleWorld {
 protected:
  void SetUp() override {
    BattleWorld::SetUp();
    GameSystem.m_nVarianceMin = GameSystem.m_nVarianceMax = 100;
  }
  // Kept out of SetUp so that a test can edit party, enemy or stock first. Once the battle is set
  // up, tests change the units through A() and B().
  void Start() { battle.SetupBattle(party, enemy, LAND_NONE, true, stock); }
  BattleChara& A() { return battle.m_charaFriend; }
  BattleChara& B() { return battle.m_charaEnemy; }

  // The party unit (or, with bEnemy, the enemy) uses the skill as its action.
  void Use(int nSkill, bool bEnemy = false, int nType = ACTION_SKILL) {
    // ExecAction runs here without BeginAction, so a guard or a used time operation lasts from one
    // Use to the next until a test calls BeginAction itself.
    battle.m_bPlayerActs = bEnemy ? 0 : 1;
    battle.m_nActionType = nType;
    battle.m_nSkill = nSkill;
    battle.ExecAction();
  }
  ActionResult Predict(int nSkill, bool bEnemy = false, int nType = ACTION_SKILL) {
    battle.m_bPlayerActs = bEnemy ? 0 : 1;
    battle.m_nActionType = nType;
    battle.m_nSkill = nSkill;
    ActionResult result;
    battle.CalcAction(result);
    return result;
  }

  CountingBattle battle;
};

TEST_F(SkillsTest, SidesFollowTheActorAndTheTargetKind) {
  Start();
  const int own = AddSkill(SKILL_HEAL, TARGET_PARTY);
  const int other = AddSkill(SKILL_MAGIC, TARGET_ENEMY);
  const int time = AddSkill(SKILL_TIME, TARGET_TIME);
  const int land = AddSkill(SKILL_LAND, TARGET_LAND);
  const int odd = AddSkill(SKILL_HEAL, 7);
  // SIDE_A is the party unit and SIDE_B the enemy, whoever acts, so a TARGET_PARTY skill used by
  // the enemy gives SIDE_B. An item falls on its user, and the unknown target kind 7 is treated
  // like TARGET_ENEMY.
  struct Case {
    bool enemy;
    int type, id, side;
  } cases[] = {{false, ACTION_ATTACK, 0, SIDE_B}, {true, ACTION_ATTACK, 0, SIDE_A}, {false, ACTION_SKILL, own, SIDE_A},
               {true, ACTION_QUICK, own, SIDE_B}, {false, ACTION_SKILL, other, SIDE_B}, {true, ACTION_SKILL, other, SIDE_A},
               {true, ACTION_SKILL, time, SIDE_TIME}, {false, ACTION_SKILL, land, SIDE_LAND}, {true, ACTION_SKILL, odd, SIDE_A},
               {false, ACTION_ITEM, ITEM_POTION, SIDE_A}, {true, ACTION_ITEM, ITEM_POTION, SIDE_B}};
  for (const Case& c : cases) {
    EXPECT_EQ(battle.SkillSide(c.enemy ? B() : A(), c.type, c.id), c.side) << c.type << "/" << c.id << (c.enemy ? " by the enemy" : "");
  }
}

TEST_F(SkillsTest, UsableNeedsARealSkillTheQuickFlagAndEnoughSp) {
  Start();
  const int skill = AddSkill(SKILL_MAGIC, TARGET_ENEMY);
  // The cost equals the 20 SP the unit has, which is still enough. The quick skill's 21 is one too
  // many until the SP is raised.
  SkillList[skill].m_nSp = 20;
  const int quick = AddSkill(SKILL_HEAL, TARGET_PARTY);
  SkillList[quick].m_nQuick = 1;
  SkillList[quick].m_nSp = 21;
  SkillSlot slot;
  EXPECT_FALSE(battle.SkillUsable(A(), slot, 0));  // the empty record
  slot.m_nSkill = skill;
  EXPECT_TRUE(battle.SkillUsable(A(), slot, 0));
  EXPECT_FALSE(battle.SkillUsable(A(), slot, 1));
  slot.m_nSkill = quick;
  EXPECT_FALSE(battle.SkillUsable(A(), slot, 1));
  A().m_stats[STAT_SP].m_nCurrent = A().m_stats[STAT_SP].m_nBase = 21;
  EXPECT_TRUE(battle.SkillUsable(A(), slot, 1));
}

TEST_F(SkillsTest, DamageSkillsTakeTheirStatsAttributeAndWeaponHit) {
  party.m_Equip[0].m_nItem = ITEM_SWORD;
  party.m_Equip[0].m_nCount = 1;
  Start();
  const int slash = AddSkill(SKILL_WEAPON, TARGET_ENEMY, 5);
  // A hit of 0 makes the skill take the weapon's 80. The HP amount of 3 comes off before the
  // attribute applies: 30 + 5 - 10 - 3 is 22, and 150 percent of that is 33.
  SkillList[slash].m_nHit = 0;
  SkillList[slash].m_nAmount[STAT_HP] = 3;
  SkillList[slash].m_nCritical = 4;
  ActionResult r = Predict(slash);
  EXPECT_EQ(r.m_pTarget, &B());
  EXPECT_EQ(r.m_nHit, 80 + (20 - 10) * 5);   // the weapon's hit
  EXPECT_EQ(r.m_nCritical, 4 + (20 - 10));
  EXPECT_EQ(r.m_nAttribute, ATTR_FIRE);      // the weapon's attribute
  EXPECT_EQ(r.m_nValue, (30 + 5 - 10 - 3) * 3 / 2);

  const int bolt = AddSkill(SKILL_MAGIC, TARGET_ENEMY, 6);
  SkillList[bolt].m_nHit = 70;
  r = Predict(bolt);
  EXPECT_EQ(r.m_nHit, 70 + (20 - 10) * 5);
  EXPECT_EQ(r.m_nCritical, 0);
  EXPECT_EQ(r.m_nAttribute, 0);  // no weapon fallback for magic
  EXPECT_EQ(r.m_nValue, 12 + 6 - 8);

  B().m_stats[STAT_HP].m_nCurrent = 50;
  SkillList[bolt].m_nAmount[STAT_DEFENCE] = -4;
  Use(bolt);
  EXPECT_EQ(B().Current(STAT_HP), 40);
  EXPECT_EQ(B().Current(STAT_DEFENCE), 6);
  EXPECT_EQ(B().m_nBase[STAT_DEFENCE], 6);
  ASSERT_EQ(battle.m_messages.size(), 1u);
  EXPECT_EQ(battle.m_messages[0], "スライム の まもり - 4");
  EXPECT_EQ(A().Current(STAT_SP), 20 - SkillList[bolt].m_nSp);
}

TEST_F(SkillsTest, CriticalDamageSkillDoublesAndSounds) {
  Start();
  const int smash = AddSkill(SKILL_WEAPON, TARGET_ENEMY);
  // Rates of 200 stay above 100 once skill and reaction are counted, so both rolls must succeed,
  // and 20 damage doubled leaves 10 of the 50 HP.
  SkillList[smash].m_nHit = 200;
  SkillList[smash].m_nCritical = 200;
  Use(smash);
  EXPECT_EQ(B().Current(STAT_HP), 50 - 40);
  EXPECT_EQ(battle.m_nCriticalSounds, 1);
  EXPECT_EQ(B().m_damage.m_nRow, 1);
}

TEST_F(SkillsTest, HealSkillHitsByItsValueAndCannotKnockOut) {
  Start();
  const int heal = AddSkill(SKILL_HEAL, TARGET_PARTY, 10);
  // Skill 0 against reaction 999 would ruin an ordinary hit rate, so the 100 below shows that a
  // heal takes its hit as it stands.
  A().m_stats[STAT_SKILL].m_nCurrent = 0;
  B().m_stats[STAT_REACTION].m_nCurrent = 999;
  A().m_stats[STAT_HP].m_nCurrent = 10;
  ActionResult r = Predict(heal);
  EXPECT_EQ(r.m_nHit, 100);
  EXPECT_EQ(r.m_nValue, -11);  // (12 + 10) at the heal percent 50
  Use(heal);
  EXPECT_EQ(A().Current(STAT_HP), 21);
  EXPECT_EQ(A().m_damage.m_nRow, 3);
  EXPECT_EQ(battle.m_nCriticalSounds, 0);

  // A fixed amount that turns the heal into damage stops at 1 HP, and shows what was lost.
  SkillList[heal].m_nAmount[STAT_HP] = -100;
  // The heal comes to 12 + 10 - 100, a loss larger than the 30 HP, so the floor at 1 is what
  // limits it to 29.
  A().m_stats[STAT_HP].m_nCurrent = 30;
  Use(heal);
  EXPECT_EQ(A().Current(STAT_HP), 1);
  EXPECT_EQ(A().m_nKo, 0);
  EXPECT_EQ(A().m_damage.m_nValue, 29);
  EXPECT_EQ(A().m_damage.m_nRow, 1);
}

TEST_F(SkillsTest, StatChangesReportTheStatedAmountAndStayWithinBounds) {
  Start();
  const int boost = AddSkill(SKILL_SUPPORT, TARGET_PARTY);
  SkillList[boost].m_nAmount[STAT_ATTACK] = 20;
  SkillList[boost].m_nAmount[STAT_SP] = 50;
  SkillList[boost].m_nAmount[STAT_SPEED] = -30;
  // Only the current attack goes near the top; the start value is still 30. The boost moves that
  // to 50, which is why the land bonus of 1 at the end gives 51 and not 999.
  A().m_stats[STAT_ATTACK].m_nCurrent = 990;
  Use(boost);
  EXPECT_EQ(A().Current(STAT_ATTACK), 999);
  EXPECT_EQ(A().Current(STAT_SP), 20);  // the SP maximum, then nothing paid
  EXPECT_EQ(A().Current(STAT_SPEED), 0);
  EXPECT_EQ(A().m_nBase[STAT_SPEED], 0);
  // Messages follow the order of the stats, not the order they were set in above, and ignore the
  // bounds: attack rises by only 9 but reports 20.
  const Vector<std::string> expected = {"アレス の SP + 50", "アレス の こうげき + 20", "アレス の はやさ - 30"};
  EXPECT_EQ(battle.m_messages, expected);
  EXPECT_EQ(A().m_damage.m_bActive, 0);  // no HP change, no number

  // A later land change keeps the change: the start value moved with it.
  LandList[LAND_PLAIN].m_nModifier[STAT_ATTACK] = 1;
  A().AddLandBonus(LAND_PLAIN, 1);
  EXPECT_EQ(A().Current(STAT_ATTACK), 51);
}

TEST_F(SkillsTest, GuardRaisesByPowerAndEndsWithTheNextAction) {
  Start();
  const int guard = AddSkill(SKILL_GUARD, TARGET_PARTY, 15);
  Use(guard);
  EXPECT_EQ(A().m_nGuard, 15);
  EXPECT_EQ(A().Current(STAT_HP), 50);
  SkillList[guard].m_nCritical = 100;
  // Guards add up until the unit begins an action: 15 from the first use and 30 from this critical
  // one.
  Use(guard);
  EXPECT_EQ(A().m_nGuard, 45);  // the critical doubles the power
  battle.m_bPlayerActs = 0;
  battle.m_nActionType = ACTION_ATTACK;
  ActionResult r;
  battle.CalcAction(r);
  EXPECT_EQ(r.m_nValue, 0);  // 20 damage against a guard of 45
  battle.BeginAction(A());
  EXPECT_EQ(A().m_nGuard, 0);
  battle.CalcAction(r);
  EXPECT_EQ(r.m_nValue, 20);
}

TEST_F(SkillsTest, MissedSkillPaysNoSpUnlessTheSettingIsOff) {
  Start();
  const int bolt = AddSkill(SKILL_MAGIC, TARGET_ENEMY);
  // No roll can succeed at so low a rate. With m_nKeepSpIneffective on, the miss keeps the 5 SP;
  // at 0 the same miss costs them.
  SkillList[bolt].m_nHit = -1000;
  SkillList[bolt].m_nSp = 5;
  Use(bolt);
  EXPECT_EQ(A().Current(STAT_SP), 20);
  EXPECT_EQ(B().m_damage.m_bActive, 1);  // the miss picture
  EXPECT_EQ(B().m_damage.m_nRow, 0);
  GameSystem.m_nKeepSpIneffective = 0;
  Use(bolt);
  EXPECT_EQ(A().Current(STAT_SP), 15);
}

TEST_F(SkillsTest, EffectsWithoutAUnitToActOnDoNothing) {
  Start();
  // Magic aimed at time and the unknown effect kind 9 both count as without effect, so the 5 SP
  // are kept as they are after a miss.
  const int aimless = AddSkill(SKILL_MAGIC, TARGET_TIME);
  const int unknown = AddSkill(9, TARGET_ENEMY);
  for (int skill : {aimless, unknown}) {
    SkillList[skill].m_nSp = 5;
    const ActionResult r = Predict(skill);
    EXPECT_EQ(r.m_nValue, 0);
    Use(skill);
    EXPECT_EQ(A().Current(STAT_SP), 20);
    EXPECT_EQ(B().Current(STAT_HP), 50);
  }
}

class TimeSkillTest : public SkillsTest {
 protected:
  void SetUp() override {
    SkillsTest::SetUp();
    Start();
    battle.m_nTurn = 5;
    // An entry holds a turn and whether its action was taken: the unit is acting now, in turn 5,
    // and is forecast for turn 15.
    A().m_turns = {{5, 1}, {15, 0}};
    A().m_nPoints = 0;
    skill = AddSkill(SKILL_TIME, TARGET_TIME, 1);
    SkillList[skill].m_nSp = 4;
  }
  int skill = 0;
};

TEST_F(TimeSkillTest, MovesTheTurnAlongTheSchedule) {
  // The amount counts steps along the actor's own schedule, not turns, so 1 goes from 5 to the
  // entry at 15. With no earlier entry, -1 goes to turn 0, although the other unit has one at 3,
  // and 5 runs past the end to the limit of 27.
  struct Case {
    int amount, turn;
  } cases[] = {{1, 15}, {-1, 0}, {5, 27}, {0, 5}};
  for (const Case& c : cases) {
    battle.m_nTurn = 5;
    A().m_turns = {{5, 1}, {15, 0}};
    B().m_turns = {{3, 1}, {5, 1}, {7, 0}};
    // Left set by the round before, this flag would make TimeOperation refuse.
    A().m_bTimeUsed = 0;
    EXPECT_TRUE(battle.TimeOperation(c.amount, A()));
    EXPECT_EQ(battle.m_nTurn, c.turn) << "amount " << c.amount;
    // The actions from the new turn on are forgotten by both schedules.
    for (const BattleChara* unit : {&A(), &B()}) {
      for (const TurnEffect& entry : unit->m_turns) EXPECT_FALSE(entry.m_bApplied && entry.m_nTurn >= c.turn);
    }
  }
}

TEST_F(TimeSkillTest, GivesTheActionBackOrStaysForAQuickSkill) {
  Use(skill);
  EXPECT_EQ(battle.m_nTurn, 15);
  EXPECT_EQ(A().m_nPoints, 1000);
  EXPECT_EQ(A().Current(STAT_SP), 16);
  ASSERT_GE(A().m_turns.size(), 2u);
  EXPECT_EQ(A().m_turns[0].m_nTurn, 5);  // the past before the new turn stays
  EXPECT_EQ(A().m_turns[1].m_nTurn, 15);  // acts again at once
  EXPECT_EQ(A().m_turns[1].m_bApplied, 0);
  EXPECT_EQ(A().m_damage.m_bActive, 0);

  SetUp();
  // A quick skill did not spend the action, so no points come back; what it returns is the quick
  // use itself.
  A().m_bQuickUsed = 1;
  Use(skill, false, ACTION_QUICK);
  EXPECT_EQ(battle.m_nTurn, 15);
  EXPECT_EQ(A().m_nPoints, 0);
  EXPECT_EQ(A().m_bQuickUsed, 0);
}

// Without an applied entry for the current turn nothing changes: no points back, no new
// forecast, and the skill counts as without effect.
TEST_F(TimeSkillTest, WithoutTheCurrentActionNothingChanges) {
  // The applied entry is for turn 4 while the battle stands in turn 5, so there is no current
  // action to give back and the SP are kept.
  A().m_turns = {{4, 1}, {15, 0}};
  Use(skill);
  EXPECT_EQ(battle.m_nTurn, 5);
  EXPECT_EQ(A().m_nPoints, 0);
  ASSERT_EQ(A().m_turns.size(), 2u);
  EXPECT_EQ(A().m_turns[1].m_nTurn, 15);
  EXPECT_EQ(A().Current(STAT_SP), 20);
}

// One time operation per action: neither a repeated quick skill nor the action that a time
// operation gives back can move time again; the unit's next own action can.
TEST_F(TimeSkillTest, OneTimeOperationPerAction) {
  // Without a cost, and with power 0 staying in the same turn, only the used flag is left to
  // refuse a second operation.
  SkillList[skill].m_nPower = 0;
  SkillList[skill].m_nSp = 0;
  Use(skill, false, ACTION_QUICK);
  EXPECT_EQ(battle.m_nTurn, 5);
  // The first operation removed the current entry, so it is put back; a second one that went
  // through would remove it again.
  A().m_turns = {{5, 1}};
  Use(skill, false, ACTION_QUICK);
  ASSERT_EQ(A().m_turns.size(), 1u);  // refused: the current action is not forgotten
  EXPECT_FALSE(battle.TimeOperation(0, A()));

  battle.BeginAction(A());
  A().m_turns = {{5, 1}};
  Use(skill);
  EXPECT_EQ(A().m_nPoints, 1000);
  // This call leaves the flag set, because the action was a gift of the time operation. The
  // BeginAction after it clears the flag.
  battle.BeginAction(A());  // the given-back action
  A().m_turns = {{5, 1}};
  Use(skill);
  EXPECT_EQ(A().m_nPoints, 1000);
  battle.BeginAction(A());
  A().m_turns = {{5, 1}};
  EXPECT_TRUE(battle.TimeOperation(0, A()));
}

TEST_F(TimeSkillTest, AFreeTimeSkillCannotHoldTheBattleInOneTurn) {
  SkillList[skill].m_nPower = 0;
  SkillList[skill].m_nSp = 0;
  Start();
  int actions = 0;
  // Both units spend their actions on the free skill. The 1000 steps only stop a runaway test: the
  // turn must reach the limit first, in fewer than 100 actions.
  for (int step = 0; step < 1000; step++) {
    const int r = battle.AdvanceTurn();
    battle.ScheduleTurns(0);
    if (r == TURN_LIMIT) break;
    if (r == TURN_NOBODY) continue;
    BattleChara& actor = r == TURN_PLAYER ? A() : B();
    battle.BeginAction(actor);
    Use(skill, r == TURN_ENEMY);
    actions++;
  }
  EXPECT_EQ(battle.m_nTurn, battle.m_nTurnMax);
  EXPECT_LT(actions, 100);
}

TEST_F(SkillsTest, LandChangeReplacesTheBonusAndTheTurnLimit) {
  Start();
  LandList[LAND_FOREST].m_nModifier[STAT_DEFENCE] = 5;
  LandList[LAND_FOREST].m_nBattleTimeKind = 1;
  LandList[LAND_FOREST].m_nBattleTimePercent = 50;
  // The power is the land plus 1, which leaves 0 to mean no change.
  const int change = AddSkill(SKILL_LAND, TARGET_LAND, LAND_FOREST + 1);
  SkillList[change].m_nSp = 3;
  Use(change);
  EXPECT_EQ(battle.m_nLand, LAND_FOREST);
  EXPECT_EQ(battle.m_nBackgrounds, 1);
  EXPECT_EQ(A().Current(STAT_DEFENCE), 15);
  EXPECT_EQ(B().Current(STAT_DEFENCE), 15);
  // Half of the 27 turns is 13.5, rounded to 14, and forecasts from turn 14 on must be gone.
  EXPECT_EQ(battle.m_nTurnMax, 14);
  EXPECT_EQ(A().Current(STAT_SP), 17);
  for (const TurnEffect& entry : A().m_turns) EXPECT_LT(entry.m_nTurn, 14);

  SkillList[change].m_nPower = LAND_PLAIN + 1;
  Use(change);
  // The forest's 5 is taken off again instead of staying beneath the plain's bonus.
  EXPECT_EQ(A().Current(STAT_DEFENCE), 10);
  EXPECT_EQ(battle.m_nTurnMax, 27);

  // Power 0 (and a land past the list) pays its SP and changes nothing; a miss shows nothing.
  for (int power : {0, 99}) {
    SkillList[change].m_nPower = power;
    Use(change);
    EXPECT_EQ(battle.m_nLand, LAND_PLAIN);
  }
  EXPECT_EQ(A().Current(STAT_SP), 8);
  SkillList[change].m_nHit = -1000;
  Use(change);
  EXPECT_EQ(A().Current(STAT_SP), 8);
  EXPECT_EQ(A().m_damage.m_bActive + B().m_damage.m_bActive, 0);
}

TEST_F(SkillsTest, ItemsHealTheirUserAndAreUsedUp) {
  EXPECT_TRUE(CanUseItem(nullptr, stock[0]));
  ItemSlot gem;
  gem.m_nItem = ITEM_GEM;
  gem.m_nCount = 1;
  EXPECT_FALSE(CanUseItem(nullptr, gem));
  EXPECT_FALSE(CanUseItem(nullptr, ItemSlot()));

  // A maximum of 55 makes both steps round: 30 percent is 16.5 and gives 17, then 50 percent of
  // that is 8.5 and gives 9.
  party.m_Stat[STAT_HP].m_nBase = 55;
  party.m_Stat[STAT_HP].m_nCurrent = 20;
  stock[1].m_nItem = ITEM_TONIC;
  stock[1].m_nCount = 1;
  Start();
  battle.m_bPlayerActs = 1;
  battle.m_nActionType = ACTION_ITEM;
  battle.m_nItem = ITEM_TONIC;
  ActionResult r;
  battle.CalcAction(r);
  EXPECT_EQ(r.m_pTarget, &A());
  EXPECT_EQ(r.m_nValue, -9);  // 30 percent of 55 is 17, at the heal percent 50
  battle.ExecAction();
  EXPECT_EQ(A().Current(STAT_HP), 29);
  EXPECT_EQ(A().Current(STAT_ATTACK), 33);  // 10 percent of 30
  EXPECT_EQ(A().m_damage.m_nRow, 3);
  // The count drops in the caller's own stock, which the battle works on.
  EXPECT_EQ(stock[1].m_nCount, 0);

  battle.m_nItem = ITEM_POTION;
  ItemList[ITEM_POTION].m_nHit = -1000;
  battle.ExecAction();
  EXPECT_EQ(stock[0].m_nCount, 3);  // a miss uses nothing up
  EXPECT_EQ(A().m_damage.m_nValue, 0);
  ItemList[ITEM_POTION].m_nHit = 100;
  battle.ExecAction();
  EXPECT_EQ(A().Current(STAT_HP), 44);
  EXPECT_EQ(stock[0].m_nCount, 2);
}

}  // namespace
