// The event interpreter: the eighteen commands with their effect on the stage and the progress
// record, refusals of numbers outside their lists, and the page's thread against the game thread:
// requests of its last moments, a wait that does not spin, and holds of both threads mid-page.
#include "stage/interpreter.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>

#include "events_world.h"

namespace {

// Tests a command in two ways. Step calls its handler directly, one frame per call, so a test can
// look between frames; RunPage sends the whole page through RunEvents and looks at what is left
// afterwards. In both ways the commands are first appended to the one page that Page hands out.
class InterpreterTest : public EventWorld {
 protected:
  // The page of one event on (0, 0), timing 21, run through RunEvents on this thread.
  EventPage& Page() {
    // The event is added on the first call only, so repeated AddAct(Page(), ...) calls fill one
    // page. EventMap has to run before this: it reserves the event list, which keeps the cached
    // pointer valid when more events follow.
    if (!m_pPage) m_pPage = &AddPage(AddEvent(0, 0), TIMING_STAGE_START);
    return *m_pPage;
  }
  int RunPage() { return scene->RunEvents(nullptr, TIMING_STAGE_START); }

  // Calls a command's handler on this thread as the interpreter would, with the pad's buttons.
  int Step(EventAct& act, uint16_t wButton = 0, uint16_t wDir = 0) {
    // A handler takes no arguments and finds its command through these three scene pointers, so
    // they are set before each call. Event 0 is the one Page creates, provided the test adds no
    // other event first.
    scene->m_pEventSet = &CurrentStage.m_vEvent[0];
    scene->m_pEventPage = &Page();
    scene->m_pEventAct = &act;
    PadList.At(0).m_wButton = wButton;
    PadList.At(0).m_wDir = wDir;
    // The kind indexes the handler table directly, so act must hold a kind the table has. The
    // result is 0 while the command needs another frame and 1 once it is finished. Step leaves
    // m_nCmdStep alone; a test that starts a second command or moves on to a later step sets it
    // itself.
    return (scene.get()->*scene->m_pfnCommand[act.m_nKind])();
  }

  // Null until the first Page call. GoogleTest builds a new fixture object for each test, so no
  // page is carried over.
  EventPage* m_pPage = nullptr;
};

TEST_F(InterpreterTest, APageWithoutCommandsEndsInItsFirstFrame) {
  EventMap({"A"});
  Page();
  EXPECT_EQ(RunPage(), OUTCOME_NONE);
  // The event counts as done even though its page had nothing to run.
  EXPECT_EQ(CurrentStage.m_vEvent[0].m_nDone, 1);
  EXPECT_FALSE(thEvent.IsRunning());
  // The thread must be closed as well as finished once RunEvents returns.
  EXPECT_EQ(thEvent.Handle(), nullptr);
}

TEST_F(InterpreterTest, AMessageWaitsForConfirmAndAsksForItsSound) {
  EventMap({"A"});
  EventAct& message = AddAct(Page(), CMD_MESSAGE, {}, "はじまり");
  EXPECT_EQ(Step(message), 0);
  // Taking the requests also empties the queue, so the single request found below can only come
  // from the confirming call.
  EXPECT_TRUE(thEvent.TakeRequests().empty());
  EXPECT_EQ(Step(message, 1), 1);
  std::vector<ThreadRequest> requests = thEvent.TakeRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].nKind, REQ_SE);
  EXPECT_EQ(requests[0].nValue, SE_MESSAGE);

  // On the thread: confirm held from the first frame ends the message there, and the page goes on.
  AddAct(Page(), CMD_MONEY, {3});
  wincontrol::script_key(0, 'Z', true);
  EXPECT_EQ(RunPage(), OUTCOME_NONE);
  // The money shows that the page went past the message to its second command.
  EXPECT_EQ(Progress.m_nMoney, 3);
}

// The length is scaled by the frame rate over 60: 60 x 30 / 60 = 30 frames. The loop counts the
// calls that return 0, so the 31st call ends the wait; the limit of 1000 turns an endless wait
// into a failure.
TEST_F(InterpreterTest, AWaitLastsItsLengthTimesTheFrameScale) {
  EventMap({"A"});
  EventAct& wait = AddAct(Page(), CMD_WAIT, {60});
  SceneMgr.SetFrameRate(30);
  int nFrames = 0;
  while (Step(wait) == 0) ASSERT_LT(++nFrames, 1000);
  EXPECT_EQ(nFrames, 30);
  // Step does not reset the command step, so it is cleared here to let the next wait begin as a
  // new command. A wait of length 0 then finishes on its first call.
  scene->m_nCmdStep = 0;
  EXPECT_EQ(Step(AddAct(Page(), CMD_WAIT, {0})), 1);
}

TEST_F(InterpreterTest, CursorGroupGraphicAndVariableCommandsChangeTheStage) {
  EventMap({"A..", "...", "..."});
  // EventMap emptied the position groups, so this one gets number 0, the number the cursor command
  // below passes.
  PosGroup& group = CurrentStage.m_vPosGroup.emplace_back();
  group.m_nFocusX = 1;
  group.m_nFocusY = 2;
  EventPage& page = Page();
  CurrentStage.m_vEvent[0].m_nVar = 10;
  AddAct(page, CMD_EVENT_VARIABLE, {OPE_PERCENT, 15});  // 10 x 15 % = 1.5, rounded to 2
  AddAct(page, CMD_EVENT_GRAPHIC, {7});
  // Mode 2 puts the cursor on the focus cell of group 0, which is (1, 2).
  AddAct(page, CMD_CURSOR, {2, 0});
  AddAct(page, CMD_VARIABLE, {3, OPE_SET, 1234567});
  EXPECT_EQ(RunPage(), OUTCOME_NONE);
  EXPECT_EQ(CurrentStage.m_vEvent[0].m_nVar, 2);
  EXPECT_EQ(page.m_nIcon, 7);
  EXPECT_EQ(MenuCursor.m_pCur->nCol, 1);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 2);
  // 1234567 is above the limit for a variable and is stored as 999999.
  EXPECT_EQ(Progress.m_vVariable[3], 999999);

  // Mode 3 takes the cell from the last two numbers, here column 2, row 0.
  EventAct& cell = AddAct(page, CMD_CURSOR, {3, 0, 2, 0});
  EXPECT_EQ(Step(cell), 1);
  EXPECT_EQ(MenuCursor.m_pCur->nCol, 2);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 0);
  // Mode 1 goes to the leader's cell. The leader is set by hand because Step runs the handler
  // alone; the column moving from 2 back to 0 shows the jump.
  scene->m_pLeader = &Member(0);
  EXPECT_EQ(Step(AddAct(page, CMD_CURSOR, {1})), 1);
  EXPECT_EQ(MenuCursor.m_pCur->nCol, 0);
}

TEST_F(InterpreterTest, ShowingAGroupPutsItsEnemiesOnTheNearestFreeCell) {
  EventMap({"A.", ".."});
  Enemy(0).m_nEnemyGroup = 2;
  // Only the coordinates are written here, without Stand, so A keeps the grid cell and the show
  // command has to find another one for this enemy.
  Enemy(0).m_nX = 0;  // A's cell
  Enemy(0).m_nY = 0;
  scene->m_vEnemy.push_back(&Enemy(0));
  Enemy(1).m_nEnemyGroup = 0;
  Stand(Enemy(1), 1, 1);
  scene->m_vEnemy.push_back(&Enemy(1));
  EventPage& page = Page();
  AddAct(page, CMD_ENEMY_GROUP, {2, 1});
  AddAct(page, CMD_ENEMY_GROUP, {0, 0});
  EXPECT_EQ(RunPage(), OUTCOME_NONE);
  EXPECT_TRUE(scene->IsPresent(&Enemy(0)));
  EXPECT_EQ(scene->UnitAtCell(0, 0), &Member(0));
  // The unit's own coordinates and the grid must agree after the placing. Which free neighbour was
  // chosen is left open.
  EXPECT_EQ(scene->UnitAtCell(Enemy(0).m_nX, Enemy(0).m_nY), &Enemy(0));
  EXPECT_FALSE(Enemy(0).m_nX == 0 && Enemy(0).m_nY == 0);
  // Hiding group 0 clears its flag only: the enemy stays in the grid and stops counting.
  EXPECT_EQ(scene->m_vGroupVisible[0], 0);
  EXPECT_EQ(scene->m_vCellUnit[MapIndex(1, 1)], &Enemy(1));
  // A grid entry alone does not mean that a unit counts; code reading the grid has to ask
  // IsPresent too.
  EXPECT_FALSE(scene->IsPresent(&Enemy(1)));
}

TEST_F(InterpreterTest, NumbersOutsideTheirListsAreRefusedAndThePageGoesOn) {
  EventMap({"A."});
  EventPage& page = Page();
  AddAct(page, CMD_ENEMY_GROUP, {101, 1});
  AddAct(page, CMD_CURSOR, {2, 5});
  AddAct(page, CMD_MAP_CHIP, {3, -1, 2, 4});
  AddAct(page, CMD_STATUS, {0, SCOPE_POS_GROUP, ACTOR_ANY, 9, 0, -10, 0});
  // AddAct returns the command it built, so its first number can be replaced afterwards with one
  // outside the list. The item list holds six entries, 0 to 5.
  AddAct(page, CMD_ITEM, {1, 1}).m_nValParam[0] = 40;
  AddAct(page, CMD_PARTY, {1, 1}).m_nValParam[0] = -1;
  AddAct(page, CMD_RECRUIT, {1, 1}).m_nValParam[0] = 77;
  // The command is built as CMD_NONE and changed afterwards, because AddAct fits the parameters to
  // the kind it is given.
  AddAct(page, CMD_NONE).m_nKind = EVENT_COMMAND_COUNT + 3;  // a kind the vocabulary lacks
  AddAct(page, CMD_NONE);
  AddAct(page, CMD_MONEY, {9});
  EXPECT_EQ(RunPage(), OUTCOME_NONE);
  // The money command comes last, so 9 proves that none of the refusals before it ended the page.
  EXPECT_EQ(Progress.m_nMoney, 9);
  const std::string report = ReportText();
  for (const char* lpWhat : {"enemy group 101", "position group 5", "position group 4", "position group 9",
                             "item 40", "character -1", "character 77"})
    EXPECT_NE(report.find(lpWhat), std::string::npos) << lpWhat;
  EXPECT_EQ(report.find("Vector"), std::string::npos);
  // The refused status command carried -10; full HP shows that it reached nobody.
  EXPECT_EQ(Member(0).m_Stat[STAT_HP].m_nCurrent, 50);
}

TEST_F(InterpreterTest, MapChipsChangeByAreaAndFromLand) {
  EventMap({"*.*", "..*"});
  PosGroup& group = CurrentStage.m_vPosGroup.emplace_back();
  group.m_vCell = {{0, 0}, {1, 0}};
  EventPage& page = Page();
  AddAct(page, CMD_MAP_CHIP, {3, LAND_FOREST, LAND_HILL, 0});  // only (0, 0) of the group was forest
  // A source land of -1 matches any land. This command runs after the one above, so (0, 0) turns
  // from forest to hill and then to wall.
  AddAct(page, CMD_MAP_CHIP, {2, -1, LAND_WALL, 0});           // the event's cell
  RunPage();
  EXPECT_EQ(GetLandAt(0, 0), LAND_WALL);
  EXPECT_EQ(GetLandAt(1, 0), LAND_PLAIN);
  EXPECT_EQ(GetLandAt(2, 0), LAND_FOREST);
  // Mode 1 covers the whole map, including the wall just made.
  EXPECT_EQ(Step(AddAct(page, CMD_MAP_CHIP, {1, -1, LAND_MOUNTAIN, 0})), 1);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) EXPECT_EQ(GetLandAt(x, y), LAND_MOUNTAIN);
}

// One row of the status table. Gauge 0 is HP, 1 is SP and 2 is neither; nPercent 1 reads the
// amount as a percentage of the maximum. The name becomes part of the test's name, so it must be
// unique and free of spaces.
struct StatusCase {
  const char* lpName;
  int nGauge;
  int nAmount;
  int nPercent;
  int nStart;
  int nExpected;
};

class StatusCommand : public InterpreterTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(StatusCommand, StaysBetweenItsFloorAndTheMaximum) {
  const StatusCase& c = GetParam();
  EventMap({"AB"});
  StatValue& gauge = Member(0).m_Stat[c.nGauge == 0 ? STAT_HP : STAT_SP];
  gauge.m_nBase = 50;
  gauge.m_nCurrent = c.nStart;
  // B is on the map and in the party but knocked out, so the command has to pass over it; the last
  // check expects its gauge unchanged.
  Member(1).m_nKnockedOut = 1;
  EventAct& act = AddAct(Page(), CMD_STATUS, {0, SCOPE_MAP, ACTOR_PARTY, 0, c.nGauge, c.nAmount, c.nPercent});
  EXPECT_EQ(Step(act), 1);
  EXPECT_EQ(gauge.m_nCurrent, c.nExpected);
  EXPECT_EQ(Member(1).m_Stat[c.nGauge == 0 ? STAT_HP : STAT_SP].m_nCurrent, c.nGauge == 0 ? 50 : 20);
}

// Halves round away from zero: 25 % of 50 is 12.5, taken as 13, so 10 becomes 23; -25 % is taken
// as -13, so 40 becomes 27. The INT_MAX and INT_MIN rows need a sum wider than int, otherwise 30
// plus the amount would wrap before the clamp.
INSTANTIATE_TEST_SUITE_P(Events, StatusCommand,
                         testing::Values(StatusCase{"HpNeverBelowOne", 0, -100, 0, 30, 1},
                                         StatusCase{"SpNeverBelowZero", 1, -100, 0, 10, 0},
                                         StatusCase{"HealUpToTheMaximum", 0, 100, 0, 30, 50},
                                         StatusCase{"PercentOfTheMaximum", 0, 25, 1, 10, 23},
                                         StatusCase{"NegativePercentRoundsAway", 1, -25, 1, 40, 27},
                                         StatusCase{"HugeAmountDoesNotWrap", 0, INT_MAX, 0, 30, 50},
                                         StatusCase{"HugePercentDoesNotWrap", 0, INT_MAX, 1, 30, 50},
                                         StatusCase{"HugeDamageDoesNotWrap", 0, INT_MIN, 1, 30, 1},
                                         StatusCase{"OtherGaugeNothing", 2, -10, 0, 30, 30}),
                         [](const testing::TestParamInfo<StatusCase>& info) { return info.param.lpName; });

TEST_F(InterpreterTest, StatusOfTheCollectedUnitsUsesThePagesList) {
  EventMap({"AB"});
  // The first parameter 1 selects this collected list instead of a scope, so only B loses 5 HP.
  scene->m_vTargetUnits = {&Member(1)};
  EXPECT_EQ(Step(AddAct(Page(), CMD_STATUS, {1, SCOPE_NONE, 0, 0, 0, -5, 0})), 1);
  EXPECT_EQ(Member(0).m_Stat[STAT_HP].m_nCurrent, 50);
  EXPECT_EQ(Member(1).m_Stat[STAT_HP].m_nCurrent, 45);
}

TEST_F(InterpreterTest, ProgressCommandsAndThePartyLeavingTheMap) {
  EventMap({"AB"});
  FriendList.assign(3, FriendData());
  for (int i = 0; i < 3; i++) {
    MakeUnit(FriendList[i], 0);
    FriendList[i].m_nIndex = i;
    FriendList[i].m_nRandomName = FriendList[i].m_nRandomGrowth = FriendList[i].m_nRandomSkills = 0;
  }
  Member(0).m_nLeader = 1;
  // The party command below finds its member by this index, not by the slot in the pool.
  Member(1).m_nIndex = 2;
  Progress.m_vItem.assign(4, ItemSlot());
  EventPage& page = Page();
  AddAct(page, CMD_MONEY, {-50});
  AddAct(page, CMD_ITEM, {2, 5});
  AddAct(page, CMD_RECRUIT, {1, 2});
  // The leaving member has to go first: that frees slot 1, which the next command fills with
  // character 1.
  AddAct(page, CMD_PARTY, {2, -1});
  AddAct(page, CMD_PARTY, {1, 1});
  EXPECT_EQ(RunPage(), OUTCOME_NONE);
  EXPECT_EQ(Progress.m_nMoney, 0);
  EXPECT_EQ(Progress.GetItemCount(2), 5);
  EXPECT_EQ(Progress.m_vRecruit.size(), 2u);
  EXPECT_EQ(PartyPool[1].m_nIndex, 1);  // the freed slot takes the new member
  // B's cell is empty because the leaving unit was taken off the grid and the newcomer joins the
  // pool without being placed.
  EXPECT_EQ(scene->UnitAtCell(1, 0), nullptr);
  EXPECT_EQ(scene->UnitAtCell(0, 0), &Member(0));

  // A full pool takes nobody.
  for (FriendData& f : PartyPool)
    if (!f.m_nClass) MakeUnit(f, 0);
  EXPECT_EQ(Step(AddAct(page, CMD_PARTY, {1, 3})), 1);
  EXPECT_EQ(CountPartyMembers(PartyPool), PARTY_SLOTS);
  // The list is global and was filled by this test, so it is emptied here.
  FriendList.clear();
}

TEST_F(InterpreterTest, MusicOfTheLastMomentIsStillPlayedAfterThePageEnds) {
  EventMap({"A"});
  AddAct(Page(), CMD_BGM, {1}, "battle.mid");
  // This is the page's last command, so its request may still be queued when the thread ends.
  // RunEvents has to deliver it before returning.
  AddAct(Page(), CMD_BGM, {0}, "stage.mid");
  EXPECT_EQ(RunPage(), OUTCOME_NONE);
  EXPECT_EQ(Progress.m_strBgm[BGM_BATTLE], "battle.mid");
  EXPECT_EQ(Progress.m_strBgm[BGM_STAGE], "stage.mid");
  // Only the stage slot asks for music, once.
  ASSERT_EQ(MusicMessages().size(), 1u);
  EXPECT_EQ(MusicMessages()[0], (std::pair<WPARAM, LPARAM>{BGM_SLOT_SCENE, MUSIC_STAGE}));
}

TEST_F(InterpreterTest, TheShopCommandSellsItsKnownGoodsAndStocksTheCamp) {
  EventMap({"A"});
  Progress.m_vItem.assign(4, ItemSlot());
  Progress.m_vCampGoods.clear();
  Progress.m_nMoney = 100;
  EventAct& act = AddAct(Page(), CMD_SHOP, {1});
  // Items 200 and -1 are not in the item list and are dropped. The shop keeps the command's order,
  // 5 then 3, while the camp's goods come out sorted, 3 then 5.
  for (int nItem : {5, 200, 3, -1}) act.m_vGoods.emplace_back().m_nItem = nItem;
  EXPECT_EQ(Step(act), 0);
  ASSERT_EQ(scene->m_Shop.m_vGoods.size(), 2u);
  EXPECT_EQ(scene->m_Shop.m_vGoods[0].m_nItem, 5);
  EXPECT_EQ(scene->m_Shop.m_vGoods[0].m_nCount, 99);
  ASSERT_EQ(Progress.m_vCampGoods.size(), 2u);
  EXPECT_EQ(Progress.m_vCampGoods[0].m_nItem, 3);
  EXPECT_EQ(Progress.m_vCampGoods[1].m_nItem, 5);
  EXPECT_EQ(MenuCursor.m_Records.size(), 2u);
  // Moves the command past its opening step by hand, so that the calls below operate the open shop
  // instead of opening it again.
  scene->m_nCmdStep = 1;
  // Buy one of the first goods, then leave by でる; cancel on the top menu does not leave.
  for (auto [wButton, wDir] : std::vector<std::pair<uint16_t, uint16_t>>{
           {1, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 0}, {0, PAD_DOWN}, {0, PAD_DOWN}})
    EXPECT_EQ(Step(act, wButton, wDir), 0);
  EXPECT_EQ(Progress.GetItemCount(5), 1);
  // One item at the price of 10 set in SetUp: 100 - 10 = 90.
  EXPECT_EQ(Progress.m_nMoney, 90);
  EXPECT_EQ(Step(act, 1), 1);
  // Opening the shop added a cursor record; leaving must take it off again.
  EXPECT_EQ(MenuCursor.m_Records.size(), 1u);
}

TEST_F(InterpreterTest, GameOverEndsThePageAndTheCall) {
  EventMap({"A"});
  AddAct(Page(), CMD_GAME_OVER);
  AddAct(Page(), CMD_MONEY, {1});
  EXPECT_EQ(RunPage(), OUTCOME_GAMEOVER);
  EXPECT_EQ(scene->m_nPhase, PHASE_GAME_OVER);
  // The money command after the game over must not run.
  EXPECT_EQ(Progress.m_nMoney, 0);
}

// The game thread runs the page's call; the main thread holds both game-side threads mid-page.
DWORD WINAPI GameThreadRunsThePage(LPVOID lpScene) {
  // The thread only borrows the scene, so the test must wait for the thread to end before the
  // scene goes away.
  static_cast<StageScene*>(lpScene)->RunEvents(nullptr, TIMING_STAGE_START);
  return 0;
}

TEST_F(InterpreterTest, TheGameThreadWaitsWithoutSpinningAndBothThreadsAnswerHolds) {
  // The manual clock would let the paced frames pass at once, leaving no wait to hold or measure.
  wincontrol::use_real_clock();
  EventMap({"A"});
  AddAct(Page(), CMD_WAIT, {30});
  AddAct(Page(), CMD_VARIABLE, {2, OPE_ADD, 1});
  const std::clock_t cpuStart = std::clock();
  const DWORD dwWallStart = timeGetTime();
  ASSERT_TRUE(thGame.Start(GameThreadRunsThePage, scene.get()));
  // 100 ms is well inside the half-second wait, so the hold falls in the middle of the page.
  Sleep(100);
  SuspendGameThreads();
  // Read while both threads are held; the same count 50 ms later shows that the wait really stands
  // still.
  const int nCount = scene->m_nWaitCount;
  Progress.m_vVariable[2] = 100;  // the main thread's change between frames
  Sleep(50);
  EXPECT_EQ(scene->m_nWaitCount, nCount);
  EXPECT_TRUE(thEvent.IsRunning());
  ResumeGameThreads();
  ASSERT_EQ(WaitForSingleObject(thGame.Handle(), 10000), WAIT_OBJECT_0);
  thGame.Exit();
  const double dWall = (timeGetTime() - dwWallStart) / 1000.0;
  const double dCpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  // The page's add runs after the resume and must see the 100 written during the hold: 100 + 1 =
  // 101.
  EXPECT_EQ(Progress.m_vVariable[2], 101);
  EXPECT_GT(dWall, 0.5);  // 30 frames at 60 a second and the hold
  // A wait that polled without sleeping would use about as much processor time as wall time.
  EXPECT_LT(dCpu, dWall * 0.5);
}

}  // namespace
