// Which page fires: page conditions, target conditions with their collected units, event holders,
// the special command's name, the map sign's page, and the trigger timings in the order the stage
// raises them, each page run on the real event-script thread.
#include <gtest/gtest.h>

#include <cstring>

#include "events_world.h"

namespace {

class EventsTest : public EventWorld {};

// One page and the state it is tested against. Each case moves one test away from its neutral
// value, so a wrong result points at that test.
struct ConditionCase {
  const char* lpName;
  // 0 accepts every turn; another value has to equal nSceneTurn.
  int nPageTurn;
  int nSceneTurn;
  int nVarTest;  // the event variable (holding 5) compared with 5 by this comparison, -1 none
  int nGameVar;  // game variable 3 (holding 7) compared with 7 by this comparison, -1 none
  // Blocks the page only together with nReplay; either one alone lets it fire.
  int nSkipOnReplay;
  int nReplay;
  bool bHolds;
};

class PageConditions : public EventsTest, public testing::WithParamInterface<ConditionCase> {};

// The variables hold 5 and 7 in all the cases, and the page compares them only when the case names
// a comparison. The page is the event's only one, so FirstActivePage has to return it exactly when
// CheckPageCondition holds, and null otherwise.
TEST_P(PageConditions, HoldOnlyWhenEveryTestPasses) {
  const ConditionCase& c = GetParam();
  EventMap({"..."});
  EventSet& event = AddEvent(0, 0);
  event.m_nVar = 5;
  EventPage& page = AddPage(event, TIMING_STAGE_START);
  page.m_nTurn = c.nPageTurn;
  if (c.nVarTest >= 0) {
    page.m_nVarTest = 1;
    page.m_nVarValue = 5;
    page.m_nVarCompare = c.nVarTest;
  }
  if (c.nGameVar >= 0) {
    page.m_nGameVar = 3;
    page.m_nGameVarValue = 7;
    page.m_nGameVarCompare = c.nGameVar;
  }
  Progress.m_vVariable[3] = 7;
  page.m_nSkipOnReplay = c.nSkipOnReplay;
  scene->m_bReplay = c.nReplay;
  scene->m_nTurn = c.nSceneTurn;
  EXPECT_EQ(scene->CheckPageCondition(page, event), c.bHolds);
  EXPECT_EQ(scene->FirstActivePage(event), c.bHolds ? &page : nullptr);
}

// The comparisons are made with equal values, where neighbouring operators differ: 7 is at least 7
// but not above 7.
INSTANTIATE_TEST_SUITE_P(
    Events, PageConditions,
    testing::Values(ConditionCase{"AnyTurn", 0, 4, -1, -1, 0, 0, true},
                    ConditionCase{"ItsTurn", 3, 3, -1, -1, 0, 0, true},
                    ConditionCase{"OtherTurn", 3, 4, -1, -1, 0, 0, false},
                    ConditionCase{"EventVariableEqual", 0, 1, CMP_EQUAL, -1, 0, 0, true},
                    ConditionCase{"EventVariableNotEqual", 0, 1, CMP_NOT_EQUAL, -1, 0, 0, false},
                    ConditionCase{"GameVariableAtLeast", 0, 1, -1, CMP_AT_LEAST, 0, 0, true},
                    ConditionCase{"GameVariableAbove", 0, 1, -1, CMP_ABOVE, 0, 0, false},
                    ConditionCase{"SkipOnReplayWhilePlayedAgain", 0, 1, -1, -1, 1, 1, false},
                    ConditionCase{"SkipOnReplayFirstTime", 0, 1, -1, -1, 1, 0, true},
                    ConditionCase{"ReplayWithoutSkip", 0, 1, -1, -1, 0, 1, true}),
    [](const testing::TestParamInfo<ConditionCase>& info) { return info.param.lpName; });

// On turn 2 the first page fails its turn, the second passes its conditions but has another
// timing, and the third fits both. The search therefore has to go on past a page whose conditions
// hold, not stop at the first active one.
TEST_F(EventsTest, AnEventsLaterPageFiresWhenAnEarlierOneFailsItsTurn) {
  EventMap({"..."});
  scene->m_nTurn = 2;
  EventSet& event = AddEvent(0, 0);
  AddPage(event, TIMING_PARTY_TURN_START).m_nTurn = 1;
  AddPage(event, TIMING_ENEMY_TURN_START);  // passes its conditions, wrong timing
  EventPage& second = AddPage(event, TIMING_PARTY_TURN_START);
  second.m_nTurn = 2;
  ASSERT_TRUE(scene->FindEventPage(nullptr, TIMING_PARTY_TURN_START));
  EXPECT_EQ(scene->m_pEventSet, &event);
  EXPECT_EQ(scene->m_pEventPage, &second);
  EXPECT_FALSE(scene->FindEventPage(nullptr, TIMING_STAGE_START));
  // A search that finds nothing clears the page left by the search before it.
  EXPECT_EQ(scene->m_pEventPage, nullptr);
}

// Party A (0, 0), B knocked out (1, 0), C (2, 0); enemies a (0, 1), b of hidden group 2 (1, 1),
// c (2, 1). Position group 0 holds (2, 0) and (2, 1); the event stands on (0, 1).
struct TargetCase {
  const char* lpName;
  // Where to look: the whole map, a position group, the event's own cell, or nowhere. The case
  // with 7 checks that an unknown scope finds nobody.
  int nScope;
  int nActor;
  // When false, CollectTargets gets a null list and has to answer from the search alone.
  bool bWithList;
  bool bFound;
  const char* lpCollected;  // party letters upper case, enemies lower case
};

class CollectTargets : public EventsTest, public testing::WithParamInterface<TargetCase> {};

TEST_P(CollectTargets, PresentUnitsOfTheScopeAndActor) {
  const TargetCase& c = GetParam();
  EventMap({"ABC", "abc"});
  // B and b keep their cells but do not count as present, so no case may collect them.
  Member(1).m_nKnockedOut = 1;
  Enemy(1).m_nEnemyGroup = 2;
  PosGroup& group = CurrentStage.m_vPosGroup.emplace_back();
  group.m_vCell = {{2, 0}, {2, 1}};
  // The leader C and the holder c stand on the two cells of the position group, while the acting
  // unit A stands outside it and off the event's cell.
  scene->m_pLeader = &Member(2);
  EventSet& event = AddEvent(0, 1);
  event.m_pHolder = &Enemy(2);
  Vector<CharaData*> list = {&Member(0)};  // emptied first
  const bool bFound = scene->CollectTargets(c.bWithList ? &list : nullptr, &Member(0), event, c.nScope, c.nActor, 0);
  EXPECT_EQ(bFound, c.bFound);
  // Letters are added in list order, so "ACac" also checks that party units come before enemies.
  std::string collected;
  for (CharaData* p : list) {
    for (int i = 0; i < 3; i++) {
      if (p == &Member(i)) collected += static_cast<char>('A' + i);
      if (p == &Enemy(i)) collected += static_cast<char>('a' + i);
    }
  }
  // Without a list, the local one still holds the A it started with, which shows that it was not
  // touched.
  EXPECT_EQ(collected, c.bWithList ? c.lpCollected : "A");
}

// SCOPE_NONE succeeds with an empty list, while an unknown scope or actor fails. The acting unit A
// at (0, 0) is found on the map but not on the event's cell (0, 1).
INSTANTIATE_TEST_SUITE_P(
    Events, CollectTargets,
    testing::Values(TargetCase{"AnyOnTheMap", SCOPE_MAP, ACTOR_ANY, true, true, "ACac"},
                    TargetCase{"AnyWithoutList", SCOPE_MAP, ACTOR_ANY, false, true, ""},
                    TargetCase{"PartyInTheGroup", SCOPE_POS_GROUP, ACTOR_PARTY, true, true, "C"},
                    TargetCase{"EnemiesInTheGroup", SCOPE_POS_GROUP, ACTOR_ENEMY, true, true, "c"},
                    TargetCase{"AnyOnTheEventCell", SCOPE_EVENT_CELL, ACTOR_ANY, true, true, "a"},
                    TargetCase{"PartyOnTheEventCell", SCOPE_EVENT_CELL, ACTOR_PARTY, true, false, ""},
                    TargetCase{"ActingUnitOnTheMap", SCOPE_MAP, ACTOR_ACTING, true, true, "A"},
                    TargetCase{"ActingUnitOffTheEventCell", SCOPE_EVENT_CELL, ACTOR_ACTING, true, false, ""},
                    TargetCase{"LeaderInTheGroup", SCOPE_POS_GROUP, ACTOR_LEADER, true, true, "C"},
                    TargetCase{"HolderInTheGroup", SCOPE_POS_GROUP, ACTOR_HOLDER, false, true, ""},
                    TargetCase{"UnknownActor", SCOPE_MAP, 9, true, false, ""},
                    TargetCase{"UnknownScope", 7, ACTOR_ANY, true, false, ""},
                    TargetCase{"NoScope", SCOPE_NONE, ACTOR_ENEMY, true, true, ""}),
    [](const testing::TestParamInfo<TargetCase>& info) { return info.param.lpName; });

TEST_F(EventsTest, AnAbsentTargetFiresWithAnEmptyListAndNoScopeKeepsTheLastList) {
  EventMap({"A.", ".a"});
  EventSet& absent = AddEvent(1, 0);
  EventPage& nobody = AddPage(absent, TIMING_PARTY_TURN_START);
  nobody.m_nScope = SCOPE_EVENT_CELL;
  // Turns the target test round: the page fires when nobody fitting stands in the scope, here the
  // empty cell (1, 0).
  nobody.m_nAbsence = 1;
  // Filled beforehand, so the empty list checked below has to come from the search.
  scene->m_vTargetUnits = {&Member(0)};
  ASSERT_TRUE(scene->FindEventPage(nullptr, TIMING_PARTY_TURN_START));
  EXPECT_EQ(scene->m_pEventPage, &nobody);
  EXPECT_TRUE(scene->m_vTargetUnits.empty());

  EventSet& everyone = AddEvent(0, 0);
  EventPage& enemies = AddPage(everyone, TIMING_ENEMY_TURN_START);
  enemies.m_nScope = SCOPE_MAP;
  enemies.m_nActor = ACTOR_ENEMY;
  ASSERT_TRUE(scene->FindEventPage(nullptr, TIMING_ENEMY_TURN_START));
  ASSERT_EQ(scene->m_vTargetUnits.size(), 1u);
  // A page without a scope collects nobody, and FindEventPage leaves the enemy found by the
  // previous search in m_vTargetUnits. CollectTargets called directly with SCOPE_NONE empties its
  // list instead, as the NoScope case shows.
  AddPage(everyone, TIMING_ANY_TURN_START);  // scope 0
  ASSERT_TRUE(scene->FindEventPage(nullptr, TIMING_ANY_TURN_START));
  EXPECT_EQ(scene->m_vTargetUnits, Vector<CharaData*>{&Enemy(0)});

  // With a matching unit the absent page does not fire.
  absent.m_nX = 0;
  // The event now stands on A's cell (0, 0), so its target is no longer absent.
  EXPECT_FALSE(scene->FindEventPage(nullptr, TIMING_PARTY_TURN_START));
}

TEST_F(EventsTest, HoldersAreBoundByCellPartyFirstWhetherPresentOrNot) {
  EventMap({"A.", "B."});
  PosGroup& group = CurrentStage.m_vPosGroup.emplace_back();
  group.m_vCell = {{0, 0}};
  // B is off the map but keeps its coordinates, and binding goes by those, so it still becomes the
  // holder of onB.
  Member(1).m_nOnMap = 0;
  Enemy(0).m_nX = 0;  // stands with A's cell as its own, off the grid
  Enemy(0).m_nY = 0;
  // The map has no enemy letter, so this one is added to the stage's list by hand for the binding
  // to find it.
  scene->m_vEnemy.push_back(&Enemy(0));
  EventSet& onA = AddEvent(0, 0);
  onA.m_nHeld = 1;
  EventSet& onB = AddEvent(0, 1);
  onB.m_nHeld = 1;
  EventSet& loose = AddEvent(1, 1);
  // An old holder on an event that is not held; binding has to clear it.
  loose.m_pHolder = &Member(0);
  scene->BindEventHolders();
  EXPECT_EQ(loose.m_pHolder, nullptr);
  EXPECT_EQ(onB.m_pHolder, &Member(1));
  EXPECT_EQ(Member(1).HeldEvent(), &onB);
  // The enemy on the same cell becomes the holder; the party unit keeps its held event.
  EXPECT_EQ(onA.m_pHolder, &Enemy(0));
  EXPECT_EQ(Enemy(0).HeldEvent(), &onA);
  // The links need not match both ways: the event names one holder, the last one bound, while two
  // units can name the same event.
  EXPECT_EQ(Member(0).HeldEvent(), &onA);
}

// The pages pay 1, 10 and 100, so the digits of the money tell which of them ran: 10 is the second
// event's page alone, 110 adds the first event's battle page.
TEST_F(EventsTest, HolderTimingsFireOnlyForTheEventTheUnitHolds) {
  EventMap({"AB"});
  EventSet& first = AddEvent(0, 0);
  first.m_nHeld = 1;
  AddAct(AddPage(first, TIMING_HOLDER_ACTION_END), CMD_MONEY, {1});
  EventSet& second = AddEvent(1, 0);
  second.m_nHeld = 1;
  AddAct(AddPage(second, TIMING_HOLDER_ACTION_END), CMD_MONEY, {10});
  // Given a class but no event, this unit raises the timing without being a holder, and nothing is
  // paid.
  Member(2).m_nClass = CLASS_WALKER;  // holds nothing
  scene->BindEventHolders();
  EXPECT_EQ(scene->RunEvents(&Member(2), TIMING_HOLDER_ACTION_END), OUTCOME_NONE);
  EXPECT_EQ(Progress.m_nMoney, 0);
  scene->RunEvents(&Member(1), TIMING_HOLDER_ACTION_END);
  EXPECT_EQ(Progress.m_nMoney, 10);

  // Battle holder timings need both fighters and one of them holding the page's event.
  AddAct(AddPage(first, TIMING_HOLDER_BATTLE_WON), CMD_MONEY, {100});
  // Only one fighter is set, so the page may not fire although the unit holds its event.
  scene->m_pBattleFriend = &Member(0);
  EXPECT_EQ(scene->RunEvents(&Member(0), TIMING_HOLDER_BATTLE_WON), OUTCOME_NONE);
  EXPECT_EQ(Progress.m_nMoney, 10);
  scene->m_pBattleEnemy = &Enemy(0);
  scene->RunEvents(&Member(0), TIMING_HOLDER_BATTLE_WON);
  EXPECT_EQ(Progress.m_nMoney, 110);
}

TEST_F(EventsTest, TheSpecialCommandNameIsOfferedAndCutAtACharacterBoundary) {
  EventMap({"AB"});
  EventSet& event = AddEvent(0, 0);
  EventPage& page = AddPage(event, TIMING_HOLDER_SPECIAL);
  // Any unit on the map passes this target test when it acts, so the offer does not depend on who
  // holds the event.
  page.m_nScope = SCOPE_MAP;
  page.m_nActor = ACTOR_ACTING;
  // 31 bytes fit: 15 two-byte characters and one more that would be split.
  page.m_strCommandName = "あいうえおかきくけこさしすせそた";
  char szSlot[MENU_NAME_SIZE];
  // Filled with a visible character, so a missing terminator would make the length below wrong.
  std::memset(szSlot, 'x', sizeof szSlot);
  // Offered to a unit that does not hold the event, but it runs nothing of that page.
  ASSERT_TRUE(scene->FindSpecialCommand(&Member(1), szSlot));
  EXPECT_EQ(std::strlen(szSlot), 30u);
  EXPECT_EQ(std::string(szSlot), page.m_strCommandName.substr(0, 30));
  AddAct(page, CMD_MONEY, {5});
  // The offer and the run follow different rules: the name is shown to B, but a holder timing runs
  // only for the event's holder.
  EXPECT_EQ(scene->RunEvents(&Member(1), TIMING_HOLDER_SPECIAL), OUTCOME_NONE);
  EXPECT_EQ(Progress.m_nMoney, 0);

  // The name stays on the page, but only pages with a special-command timing offer one.
  page.m_nTiming = TIMING_PARTY_TURN_END;
  EXPECT_FALSE(scene->FindSpecialCommand(&Member(1), szSlot));
}

// The waiting event comes first and fails while variable 1 is 0. After the setter's page sets it
// to 1, the search has to look at the earlier events again for the 7 to be paid within the same
// call.
TEST_F(EventsTest, AVariableSetByAPageMakesAnEarlierEventFireInTheSameCall) {
  EventMap({"A"});
  EventPage& waiting = AddPage(AddEvent(0, 0), TIMING_PARTY_TURN_START);
  WhenVariable(waiting, 1, 1);
  AddAct(waiting, CMD_MONEY, {7});
  EventPage& setter = AddPage(AddEvent(0, 0), TIMING_PARTY_TURN_START);
  AddAct(setter, CMD_VARIABLE, {1, OPE_SET, 1});
  EXPECT_EQ(scene->RunEvents(nullptr, TIMING_PARTY_TURN_START), OUTCOME_NONE);
  EXPECT_EQ(Progress.m_nMoney, 7);
  // Each event runs one page a call, even when its page keeps its own condition true.
  AddAct(setter, CMD_MONEY, {1});
  scene->RunEvents(nullptr, TIMING_PARTY_TURN_START);
  // Variable 1 is still 1, so the second call pays 7 from the waiting page and 1 from the setter:
  // 7 + 7 + 1 = 15.
  EXPECT_EQ(Progress.m_nMoney, 15);
}

TEST_F(EventsTest, AnOutcomeStopsTheCallAndSetsTheStagePhase) {
  EventMap({"A"});
  EventPage& clear = AddPage(AddEvent(0, 0), TIMING_ENEMY_TURN_END);
  AddAct(clear, CMD_STAGE_CLEAR);
  AddAct(clear, CMD_MONEY, {5});  // skipped
  AddAct(AddPage(AddEvent(0, 0), TIMING_ENEMY_TURN_END), CMD_MONEY, {50});  // never runs
  // Phase and step start at other values, so the checks below show that the outcome changed both.
  scene->m_nPhase = PHASE_ENEMY_TURN;
  scene->m_nStep = 3;
  EXPECT_EQ(scene->RunEvents(nullptr, TIMING_ENEMY_TURN_END), OUTCOME_CLEAR);
  EXPECT_EQ(scene->m_nPhase, PHASE_STAGE_CLEAR);
  EXPECT_EQ(scene->m_nStep, 0);
  EXPECT_EQ(Progress.m_nMoney, 0);
  EXPECT_EQ(scene->m_nTurn, 1);  // the turn does not grow after an outcome
}

// The timings as the stage raises them: each expected page fires only as the n-th page of the
// chain (game variable 1 counts the pages run), so a missing, extra or reordered timing shows as
// a short count.
struct ChainCase {
  const char* lpName;
  // A plain function pointer, so the lambdas given for it cannot capture; what they need comes in
  // as arguments.
  void (*pfnRaise)(StageScene& stage, FriendData& unit, EnemyData& enemy);
  // The timings in the expected order. A timing's index is the value game variable 1 must have
  // when its page is reached.
  std::vector<int> vTimings;
};

class TimingChains : public EventsTest, public testing::WithParamInterface<ChainCase> {};

// Each page that runs adds 1 to variable 1, which lets the next expected page fire. For
// PartyTurnStart the party page waits for 0 and the any-turn page for 1; raised the other way
// round, the any-turn page would find 0 and stay silent, and the count would end at 1 instead of
// 2.
TEST_P(TimingChains, FireInTheStagesOrder) {
  const ChainCase& c = GetParam();
  EventMap({"Aa"});
  EventSet& held = AddEvent(0, 0);
  held.m_nHeld = 1;
  EventSet& heldByEnemy = AddEvent(1, 0);
  heldByEnemy.m_nHeld = 1;
  scene->BindEventHolders();
  const int nAll = EVENT_TIMING_COUNT;
  for (int nTiming = 0; nTiming < nAll; nTiming++) {
    // Every timing has a page; those expected count on, the others would break the count.
    int nPosition = -1;
    for (size_t k = 0; k < c.vTimings.size(); k++)
      if (c.vTimings[k] == nTiming) nPosition = static_cast<int>(k);
    // Holder timings fire only for the event a unit holds, so their pages go on the event bound to
    // A. The other pages get an event each, because an event runs one page a call. The range test
    // relies on the holder timings being consecutive numbers.
    const bool bHolder = nTiming >= TIMING_HOLDER_ACTION_END && nTiming <= TIMING_HOLDER_BATTLE_LOST;
    EventPage& page = AddPage(bHolder ? held : AddEvent(0, 0), nTiming);
    // A timing outside the chain waits for 1000, a value that adding 1 for each page run does not
    // reach here.
    WhenVariable(page, 1, nPosition < 0 ? 1000 : nPosition);
    AddAct(page, CMD_VARIABLE, {1, OPE_ADD, 1});
    // Variable 2 is in no page's condition; it counts the pages run on its own, as a check on
    // variable 1.
    AddAct(page, CMD_VARIABLE, {2, OPE_ADD, 1});
  }
  c.pfnRaise(*scene, Member(0), Enemy(0));
  EXPECT_EQ(Progress.m_vVariable[1], static_cast<int>(c.vTimings.size()));
  EXPECT_EQ(Progress.m_vVariable[2], static_cast<int>(c.vTimings.size()));
}

// Enter runs its events once the fade-in is complete.
void RunEnter(StageScene& stage) {
  stage.m_nPhase = PHASE_ENTER;
  // The limit of 100 calls ends the loop if the phase never changes; the missing pages then show
  // in the count.
  for (int i = 0; i < 100 && stage.m_nPhase == PHASE_ENTER; i++) stage.Enter();
}

// Makes Enter take the path for a return from battle: the previous scene and both fighters have to
// be set before it runs. The result is read from the units, so a case marks the loser as knocked
// out before calling this.
void AfterBattle(StageScene& stage, FriendData& unit, EnemyData& enemy) {
  SceneMgr.m_nPrevScene = SCENE_BATTLE;
  stage.m_pBattleFriend = &unit;
  stage.m_pBattleEnemy = &enemy;
  stage.m_pSelect = &unit;
  RunEnter(stage);
}

// The lambdas raise events through the stage's own methods and not through RunEvents, so the order
// under test is the stage's.
INSTANTIATE_TEST_SUITE_P(
    Events, TimingChains,
    testing::Values(
        ChainCase{"PartyTurnStart", [](StageScene& s, FriendData&, EnemyData&) { s.RunTurnStartEvents(0); },
                  {TIMING_PARTY_TURN_START, TIMING_ANY_TURN_START}},
        ChainCase{"EnemyTurnStart", [](StageScene& s, FriendData&, EnemyData&) { s.RunTurnStartEvents(1); },
                  {TIMING_ENEMY_TURN_START, TIMING_ANY_TURN_START}},
        ChainCase{"PartyTurnEnd", [](StageScene& s, FriendData&, EnemyData&) { s.EndPhase(0); },
                  {TIMING_PARTY_TURN_END, TIMING_ANY_TURN_END}},
        ChainCase{"EnemyTurnEnd", [](StageScene& s, FriendData&, EnemyData&) { s.EndPhase(1); },
                  {TIMING_ENEMY_TURN_END, TIMING_ANY_TURN_END}},
        ChainCase{"PartyActionEndOfTheHolder",
                  [](StageScene& s, FriendData& u, EnemyData&) { s.RunAfterActionEvents(&u); },
                  {TIMING_PARTY_ACTION_END, TIMING_ANY_ACTION_END, TIMING_HOLDER_ACTION_END}},
        ChainCase{"EnemyActionEnd", [](StageScene& s, FriendData&, EnemyData& e) { s.RunAfterActionEvents(&e); },
                  {TIMING_ENEMY_ACTION_END, TIMING_ANY_ACTION_END}},
        ChainCase{"BeforeBattle",
                  [](StageScene& s, FriendData& u, EnemyData& e) {
                    s.m_pBattleFriend = &u;
                    s.m_pBattleEnemy = &e;
                    s.m_pSelect = &u;
                    // Both fighters are set above, since the holder timing of a battle needs the
                    // two of them.
                    s.PhaseBeforeBattle();
                  },
                  {TIMING_BEFORE_BATTLE, TIMING_HOLDER_BEFORE_BATTLE}},
        ChainCase{"AfterAWonBattle",
                  [](StageScene& s, FriendData& u, EnemyData& e) {
                    // The enemy's knockout is what makes this battle a won one.
                    e.m_nKnockedOut = 1;
                    AfterBattle(s, u, e);
                  },
                  {TIMING_AFTER_BATTLE, TIMING_HOLDER_AFTER_BATTLE, TIMING_BATTLE_WON, TIMING_HOLDER_BATTLE_WON}},
        ChainCase{"AfterALostBattle",
                  [](StageScene& s, FriendData& u, EnemyData& e) {
                    u.m_nKnockedOut = 1;
                    AfterBattle(s, u, e);
                  },
                  {TIMING_AFTER_BATTLE, TIMING_HOLDER_AFTER_BATTLE, TIMING_BATTLE_LOST, TIMING_HOLDER_BATTLE_LOST}},
        ChainCase{"AfterTheLeaderLost",
                  [](StageScene& s, FriendData& u, EnemyData& e) {
                    u.m_nKnockedOut = 1;
                    // The leader's defeat adds its own timing ahead of the ordinary lost-battle
                    // ones, which still follow.
                    u.m_nLeader = 1;
                    AfterBattle(s, u, e);
                  },
                  {TIMING_AFTER_BATTLE, TIMING_HOLDER_AFTER_BATTLE, TIMING_LEADER_LOST, TIMING_BATTLE_LOST,
                   TIMING_HOLDER_BATTLE_LOST}},
        ChainCase{"StageStart",
                  [](StageScene& s, FriendData&, EnemyData&) {
                    // Coming from the world map, Enter starts the stage and raises no battle
                    // timings.
                    SceneMgr.m_nPrevScene = SCENE_WORLDMAP;
                    RunEnter(s);
                  },
                  {TIMING_STAGE_START}}),
    [](const testing::TestParamInfo<ChainCase>& info) { return info.param.lpName; });

}  // namespace
