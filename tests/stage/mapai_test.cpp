// The enemy's choice on the map: each target rule with its action and range, as small maps with
// the acting enemy 'a', and what it ends with: its target, its action and the cell it heads for.
#include "stage_world.h"

namespace {

struct Rule {
  int nTarget;
  int nAction;
  int nRange;
};

struct AiCase {
  const char* name;
  std::vector<std::string> map;
  std::vector<Rule> rules;
  char target;  // the unit's letter, or '-' for none
  int nAction;
  CellPos dest;
};

class MapAiTest : public StageWorld {
 protected:
  void Prepare(const AiCase& c) {
    Map(c.map);
    for (int i = 0; i < 8; i++)
      if (PartyPool[i].m_nClass && PartyPool[i].m_nOnMap) scene->m_vParty.push_back(&PartyPool[i]);
    EnemyData& a = Enemy(0);
    a.m_vAiOrder.clear();
    for (const Rule& r : c.rules) {
      AiOrder order;
      order.m_nTarget = r.nTarget;
      order.m_nAction = r.nAction;
      order.m_nRange = r.nRange;
      order.m_nSkill = heal;
      order.m_pDestination = &group;
      a.m_vAiOrder.push_back(order);
    }
    scene->m_bPlayerPhase = 0;
  }

  CharaData* Decide() {
    EnemyData& a = Enemy(0);
    scene->CalcMoveRange(&a, a.m_nX, a.m_nY);
    scene->CalcReachRange(&a, a.m_nX, a.m_nY);
    scene->CalcAttackRange(&a, a.m_nX, a.m_nY, 1);
    return scene->ChooseAiTarget(&a);
  }

  CharaData* Letter(char c) {
    if (c >= 'A' && c <= 'H') return &Member(c - 'A');
    if (c >= 'a' && c <= 'h') return &Enemy(c - 'a');
    return nullptr;
  }

  // A healing skill of 5 SP in each enemy's first slot.
  void GiveHeal(int nSp) {
    SkillData skill;
    skill.m_nIndex = 1;
    skill.m_nEffect = SKILL_HEAL;
    skill.m_nSp = nSp;
    skill.m_nPower = 10;
    skill.m_nHit = 100;
    skill.m_nTarget = 0;
    SkillList.assign({SkillData(), skill});
    heal = 1;
    for (EnemyData& e : enemies) e.m_vSkill.assign(1, SkillSlot{});
    for (EnemyData& e : enemies) e.m_vSkill[0].m_nSkill = 1;
  }

  int heal = 0;
  PosGroup group;
};

TEST_F(MapAiTest, TargetRulesAndActions) {
  const AiCase cases[] = {
      {"an adjacent unit is fought", {"aA.."}, {{0, AI_BATTLE, 0}}, 'A', AI_BATTLE, {0, 0}},
      // A target beyond reach is walked toward, though the fight does not start.
      {"out of reach: walk toward it", {"a.........A"}, {{0, AI_BATTLE, 0}}, '-', AI_WAIT, {4, 0}},
      {"range 1 leaves out what reach misses", {"a.........A"}, {{0, AI_BATTLE, 1}, {0, AI_WAIT, 0}}, '-', AI_WAIT,
       {4, 0}},
      {"the nearest by path", {"B..a.A"}, {{0, AI_BATTLE, 0}}, 'A', AI_BATTLE, {4, 0}},
      {"the leader", {"A.a.B"}, {{4, AI_BATTLE, 0}}, 'B', AI_BATTLE, {3, 0}},
      {"the lowest HP", {"A.a.B"}, {{3, AI_BATTLE, 0}}, 'B', AI_BATTLE, {3, 0}},
      {"magic needs a magic rule", {"aA"}, {{2, AI_BATTLE, 0}, {3, AI_WAIT, 0}}, '-', AI_WAIT, {0, 0}},
      {"a battle rule on its own side never applies", {"ab.A"}, {{5, AI_BATTLE, 0}}, '-', AI_WAIT, {0, 0}},
      {"only moving toward its own side", {"a...b"}, {{5, AI_WAIT, 0}}, '-', AI_WAIT, {3, 0}},
      {"rule 8 heads for the group", {"a......."}, {{8, AI_WAIT, 0}}, '-', AI_WAIT, {4, 0}},
      {"rule 8 with a fight never applies", {"a......."}, {{8, AI_BATTLE, 0}}, '-', AI_WAIT, {4, 0}},
      {"no rule: stay", {"a..A"}, {}, '-', AI_WAIT, {0, 0}},
  };
  for (const AiCase& c : cases) {
    SCOPED_TRACE(c.name);
    group.m_vCell = {{7, 0}};
    Prepare(c);
    if (std::string(c.name) == "the leader") Member(1).m_nLeader = 1;
    if (std::string(c.name) == "the lowest HP") Member(1).m_Stat[STAT_HP].m_nCurrent = 20;
    CharaData* pTarget = Decide();
    EXPECT_EQ(pTarget, Letter(c.target));
    EXPECT_EQ(scene->m_nAiAction, c.nAction);
    EXPECT_EQ(Enemy(0).m_nAiX, c.dest.x);
    EXPECT_EQ(Enemy(0).m_nAiY, c.dest.y);
  }
}

TEST_F(MapAiTest, HealRules) {
  // The hurt one of its own side, never one at full HP; itself when it is the one hurt.
  Map({"a.b.c"});
  GiveHeal(5);
  AiOrder rule;
  rule.m_nTarget = 6;
  rule.m_nAction = AI_HEAL;
  rule.m_nSkill = 1;
  Enemy(0).m_vAiOrder.assign(1, rule);
  Enemy(2).m_Stat[STAT_HP].m_nCurrent = 10;
  scene->m_bPlayerPhase = 0;
  EXPECT_EQ(Decide(), &Enemy(2)) << "b is at full HP, c is hurt";
  EXPECT_EQ(scene->m_nAiAction, AI_HEAL);
  EXPECT_EQ(scene->m_nSkillSlot, 0);
  EXPECT_EQ(scene->CommitAiAction(&Enemy(0), &Enemy(2)), 0);
  EXPECT_GT(Enemy(2).m_Stat[STAT_HP].m_nCurrent, 10);
  EXPECT_EQ(Enemy(0).m_Stat[STAT_SP].m_nCurrent, 15) << "the heal is paid";

  Enemy(2).m_Stat[STAT_HP].m_nCurrent = Enemy(2).m_Stat[STAT_HP].m_nBase;
  EXPECT_EQ(Decide(), nullptr) << "all at full HP";
  EXPECT_EQ(Enemy(0).m_nAiX, 0);

  rule.m_nTarget = 7;
  rule.m_nRange = 2;
  Enemy(0).m_vAiOrder.assign(1, rule);
  Enemy(0).m_Stat[STAT_HP].m_nCurrent = 5;
  EXPECT_EQ(Decide(), &Enemy(0));

  // A heal it cannot pay for is passed over before any target is looked at.
  Enemy(0).m_Stat[STAT_SP].m_nCurrent = 2;
  AiOrder walk;
  walk.m_nTarget = 5;
  walk.m_nAction = AI_WAIT;
  Enemy(0).m_vAiOrder = {rule, walk};
  EXPECT_EQ(Decide(), nullptr);
  EXPECT_EQ(scene->m_nAiAction, AI_WAIT);
  EXPECT_EQ(Enemy(0).m_nAiX, 1) << "the walk rule moved it toward its own side";

  // A heal rule naming a party rule never applies.
  Map({"aA"});
  GiveHeal(5);
  rule.m_nTarget = 0;
  rule.m_nRange = 0;
  Enemy(0).m_vAiOrder.assign(1, rule);
  scene->m_vParty.push_back(&Member(0));
  scene->m_bPlayerPhase = 0;
  Member(0).m_Stat[STAT_HP].m_nCurrent = 1;
  EXPECT_EQ(Decide(), nullptr);
}

TEST_F(MapAiTest, ABattleHandsOverPartySideFirst) {
  Map({"a*A"});
  scene->m_vParty.push_back(&Member(0));
  scene->m_nAiAction = AI_BATTLE;
  EXPECT_EQ(scene->CommitAiAction(&Enemy(0), &Member(0)), 1);
  EXPECT_EQ(scene->m_pBattleFriend, &Member(0));
  EXPECT_EQ(scene->m_pBattleEnemy, &Enemy(0));
  EXPECT_EQ(scene->m_nBattleLand, LAND_PLAIN) << "the land of the attacked unit's cell";
  scene->m_nAiAction = AI_WAIT;
  EXPECT_EQ(scene->CommitAiAction(&Enemy(0), &Member(0)), 0);
}

TEST_F(MapAiTest, TheDetourLeadsAroundLandItCannotCross) {
  // The mountain ridge costs 6, more than the enemy's 4 points: it heads for the nearest cell
  // on its side of the ridge.
  Map({"a...M.A", "....M..", "....M.."});
  scene->m_vParty.push_back(&Member(0));
  AiOrder rule;
  rule.m_nTarget = 0;
  rule.m_nAction = AI_BATTLE;
  Enemy(0).m_vAiOrder.assign(1, rule);
  scene->m_bPlayerPhase = 0;
  EXPECT_EQ(Decide(), nullptr);
  EXPECT_EQ(Enemy(0).m_nAiX, 3);
  EXPECT_EQ(Enemy(0).m_nAiY, 0);
}

}  // namespace
