// The world map through the real scene on a map of its own: walking and the camera, walls and
// impassable chips, the map picture, the stage points' opening rules, the stage dialog with the
// newest stage file and the leader check, the retreat restore and leaving.
#include "app/outer_scenes.h"
#include "data/stagedata.h"

namespace {
// Cell values of the test map: kind 0 blocks the walker unless a road point opens it, kind 5 can
// be walked on. A drawn chip's palette number is kChipColour plus its kind.
enum { KIND_BLOCK = 0, KIND_GRASS = 5 };
// Points: the auto stage (stage 1), a confirmed stage that is not replayable (stage 2), a wall
// on grass, a road over a rock, and a stage whose file is missing.
constexpr int kAutoX = 12, kAutoY = 7;
constexpr int kPlainX = 8, kPlainY = 7;
// Placed round the start cell (10, 7): the wall is one step down, the road one step up and the
// rock just right of the road, so single key presses reach them.
constexpr int kWallX = 10, kWallY = 8;
constexpr int kRoadX = 10, kRoadY = 6;
constexpr int kRockX = 11, kRockY = 6;
constexpr int kMissingX = 10, kMissingY = 12;
}  // namespace

// Tests change Progress or WorldMap first and then call OpenMap, because the cursor starts on the
// cell that Progress holds and not on the map's own start cell.
class WorldMapTest : public OuterScenes {
 protected:
  void EditWorldMap(WorldMapData& map) override {
    map.SetDefaults();
    map.ResizeMap(30, 20);
    for (int& cell : map.m_vCell) cell = KIND_GRASS;
    // Rows lie 1 << m_nRowShift cells apart, a power of two, so this 30-wide map cannot be indexed
    // with y * 30.
    map.m_vCell[kRockX + (kRockY << map.m_nRowShift)] = KIND_BLOCK;
    map.m_vCell[kRoadX + (kRoadY << map.m_nRowShift)] = KIND_BLOCK;
    map.m_nStartX = 10;
    map.m_nStartY = 7;
    map.m_nBackColor = 16;
    // Fills entry 0 of a point. With nPass 0 a stage opens on the step, with 1 it waits for
    // confirm; nReplay 0 keeps a stage shut once it is cleared.
    auto point = [&map](int x, int y, int nKind, int nStage, int nPass, int nReplay, const char* lpFile) {
      WorldPoint p;
      p.m_nX = x;
      p.m_nY = y;
      WorldPointEntry& e = p.m_vEntry[0];
      e.m_nKind = nKind;
      e.m_nStage = nStage;
      e.m_nPassFreely = nPass;
      e.m_nReplayable = nReplay;
      e.m_nIcon = 1;
      e.m_strStageFile = lpFile;
      map.m_vPoint.push_back(p);
    };
    point(kAutoX, kAutoY, POINT_STAGE, 1, 0, 1, "data\\stage\\s1.stg");
    point(kPlainX, kPlainY, POINT_STAGE, 2, 1, 0, "data\\stage\\s2.stg");
    point(kWallX, kWallY, POINT_WALL, 0, 1, 1, "");
    point(kRoadX, kRoadY, POINT_ROAD, 0, 1, 1, "");
    point(kMissingX, kMissingY, POINT_STAGE, 3, 1, 1, "data\\stage\\nothing.stg");
    point(40, 3, POINT_WALL, 0, 1, 1, "");  // outside the map: the record drops it
  }

  void SetUp() override {
    OuterScenes::SetUp();
    StageData stage;
    stage.m_strName = "ふるいはじまり";
    ASSERT_TRUE(stage.SaveFile("data\\stage\\s1_000.stg"));
    ASSERT_TRUE(stage.SaveFile("data\\stage\\s1.stg_000"));
    stage.m_strName = "はじまり";
    // The numbering skips 001 and the older files carry another stage name, so picking the wrong
    // file shows in m_strName.
    ASSERT_TRUE(stage.SaveFile("data\\stage\\s1.stg_002"));
    ASSERT_TRUE(stage.SaveFile("data\\stage\\s2.stg_000"));
    CurrentStage.m_strName = "";
    Progress.m_nMapX = WorldMap.m_nStartX;
    Progress.m_nMapY = WorldMap.m_nStartY;
    Member(0).m_nLeader = 1;
  }

  WorldMapScene* OpenMap() { return Open(SCENE_WORLDMAP, &SceneManager::m_pWorldMap); }
  std::pair<int, int> Cell() const { return {MenuCursor.m_pCur->nCol, MenuCursor.m_pCur->nRow}; }
  static std::pair<int, int> At(int x, int y) { return {x, y}; }
};

// The camera is the cursor's cell less (9, 7) and is not held back at the top edge: for (10, 7) it
// is (1, 0), for (9, 0) it is (0, -7). The walker is therefore drawn nine columns and seven rows
// in, at pixel (288, 224).
TEST_F(WorldMapTest, WalksCellByCellWithTheCameraFollowingAndStopsAtTheEdge) {
  WorldMapScene* pMap = OpenMap();
  ASSERT_NE(pMap, nullptr);
  EXPECT_EQ(Cell(), At(10, 7));
  EXPECT_EQ(pMap->m_nCameraX, 1);
  Tap(VK_UP);
  EXPECT_EQ(Played(), Sounds({SE_CURSOR}));
  EXPECT_EQ(Cell(), At(10, 6)) << "a road opens its rock";
  Tap(VK_RIGHT);
  EXPECT_EQ(Cell(), At(10, 6)) << "a rock without a point blocks";
  EXPECT_EQ(pMap->m_nFacing, FACING_RIGHT);
  Tap(VK_DOWN);
  Tap(VK_DOWN);
  EXPECT_EQ(Cell(), At(10, 7)) << "a wall blocks grass";
  Tap(VK_LEFT);
  EXPECT_EQ(Cell(), At(9, 7));
  EXPECT_EQ(pMap->m_nCameraX, 0);
  EXPECT_EQ(pMap->m_nCameraY, 0);
  // The saved cell is the one the last step left: column 10 when the cursor moved on to 9.
  EXPECT_EQ(Progress.m_nSavedX, 10);
  // Seven steps lead from row 7 to row 0; the other two press against the edge.
  Taps(VK_UP, 9);
  EXPECT_EQ(Cell(), At(9, 0));
  EXPECT_EQ(pMap->m_nCameraY, -7);
  Frames(1);
  wincontrol::save_last_frame("/tmp/outer_worldmap_edge.png");
  // Above the map only the background colour; the map's own cells below.
  EXPECT_EQ(PaletteNumberAt(16, 16), 16);
  EXPECT_EQ(PaletteNumberAt(16, 7 * 32 + 16), kChipColour + KIND_GRASS);
  const int nWalker = PaletteNumberAt(288 + 16, 224 + 16);
  EXPECT_TRUE(nWalker >= kWalkerColour && nWalker < kWalkerColour + 8) << "the walker in the middle: " << nWalker;
}

TEST_F(WorldMapTest, MapPictureHoldsChipsAndPointIconsAndFollowsTheCamera) {
  WorldMapScene* pMap = OpenMap();
  ASSERT_NE(pMap, nullptr);
  Frames(1);
  wincontrol::save_last_frame("/tmp/outer_worldmap.png");
  // Centre of a map cell in screen pixels, with the camera read afresh at each call. With the
  // camera at (1, 0) the rock at (11, 6) lands on (336, 208).
  auto screen = [pMap](int x, int y) { return std::pair((x - pMap->m_nCameraX) * 32 + 16, (y - pMap->m_nCameraY) * 32 + 16); };
  auto [rx, ry] = screen(kRockX, kRockY);
  EXPECT_EQ(PaletteNumberAt(rx, ry), kChipColour + KIND_BLOCK);
  auto [ax, ay] = screen(kAutoX, kAutoY);
  EXPECT_EQ(PaletteNumberAt(ax, ay), kIconColour + 2) << "icon row 1, column 0 while not cleared";
  // The map picture is kept between frames, so the mark has to be set before the step that has it
  // rendered again.
  Progress.m_vCleared[2] = 1;
  Tap(VK_LEFT);  // the camera moves: the picture is rendered again
  auto [px, py] = screen(kPlainX, kPlainY);
  EXPECT_EQ(PaletteNumberAt(px, py), kIconColour + 3) << "column 1 once cleared";
  EXPECT_EQ(PaletteNumberAt(px - 20, py), kChipColour + KIND_GRASS);
}

TEST_F(WorldMapTest, BackgroundPictureLiesUnderClearChipsAndMovesWithANegativeCamera) {
  WorldMap.m_nBackPicture = 1;
  WorldMap.m_strBackPicture = "bmp\\WorldBack.bmp";
  for (int x = 0; x < WorldMap.m_nWidth; ++x) WorldMap.m_vCell[x] = kClearChip;
  Progress.m_nMapX = 3;
  Progress.m_nMapY = 0;
  WorldMapScene* pMap = OpenMap();
  ASSERT_NE(pMap, nullptr);
  Frames(1);
  wincontrol::save_last_frame("/tmp/outer_worldmap_back.png");
  EXPECT_EQ(pMap->m_nCameraY, -7);
  // With the camera at row -7, map row 0 begins at pixel 224, so 220, 228 and 260 probe the space
  // above the map, row 0 and row 1.
  EXPECT_EQ(PaletteNumberAt(400, 7 * 32 - 4), 16) << "above the picture";
  EXPECT_EQ(PaletteNumberAt(400, 7 * 32 + 4), kBackPictureColour) << "map row 0: the picture under a clear chip";
  EXPECT_EQ(PaletteNumberAt(400, 8 * 32 + 4), kChipColour + KIND_GRASS);
}

TEST_F(WorldMapTest, AStagePointThatDoesNotPassOpensOnTheStepAndCancelPutsTheCursorBack) {
  WorldMapScene* pMap = OpenMap();
  ASSERT_NE(pMap, nullptr);
  Tap(VK_RIGHT);
  Played();
  Tap(VK_RIGHT);  // onto the point
  EXPECT_EQ(pMap->m_nPhase, 2);
  EXPECT_EQ(Played(), Sounds({SE_CURSOR, SE_DECIDE}));
  EXPECT_EQ(CurrentStage.m_strName, "はじまり") << "the newest generation";
  EXPECT_EQ(Progress.m_nMapX, kAutoX);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 1) << "the dialog starts on やっぱりやめる";
  Frames(1);
  wincontrol::save_last_frame("/tmp/outer_worldmap_dialog.png");
  EXPECT_EQ(PaletteNumberAt(80 + 4, 304 + 4), kPointerColour);
  // The row the dialog starts on declines, so this confirm backs out and the cursor returns to the
  // cell it stepped from.
  Confirm();
  EXPECT_EQ(pMap->m_nPhase, 1);
  EXPECT_EQ(Cell(), At(11, 7));
  Frames(3);
  EXPECT_EQ(pMap->m_nPhase, 1) << "the cell before the point does not open it";
}

TEST_F(WorldMapTest, TakingTheStageOnNeedsALeaderAndHandsOverToTheStage) {
  WorldMapScene* pMap = OpenMap();
  ASSERT_NE(pMap, nullptr);
  PartyPool[0].m_nLeader = 0;
  Taps(VK_RIGHT, 2);
  Tap(VK_UP);
  Played();
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_DECIDE, SE_ERROR}));
  EXPECT_EQ(pMap->m_nStep, 2);
  Frames(1);
  wincontrol::save_last_frame("/tmp/outer_worldmap_noleader.png");
  // The refusal waits for one more confirm and then ends like a declined dialog: back on the map,
  // one cell before the point.
  Confirm();
  EXPECT_EQ(pMap->m_nPhase, 1);
  EXPECT_EQ(Cell(), At(11, 7));

  PartyPool[0].m_nLeader = 1;
  Tap(VK_RIGHT);
  Tap(VK_UP);
  Played();
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_DECIDE}));
  EXPECT_EQ(pMap->m_nPhase, 3);
  EXPECT_EQ(Progress.m_nStage, 1);
  ASSERT_NE(Progress.m_pChosenEntry, nullptr);
  EXPECT_EQ(Progress.m_pChosenEntry->m_nStage, 1);
  EXPECT_EQ(Progress.m_nFacing, FACING_RIGHT);
  RunUntilScene(SCENE_STAGE);
  EXPECT_EQ(SceneMgr.m_nPrevScene, SCENE_WORLDMAP);
  EXPECT_EQ(MenuCursor.m_Records.size(), 1u);
}

// Backing out differs by point: one that opened on the step sends the cursor back, one opened by
// confirm leaves it there. Once stage 2 is cleared, confirm does nothing and makes no sound, as
// its entry is not replayable.
TEST_F(WorldMapTest, ConfirmedPointsOpenOnConfirmUnlessClearedAndNotReplayable) {
  Progress.m_nMapX = kPlainX + 1;
  WorldMapScene* pMap = OpenMap();
  ASSERT_NE(pMap, nullptr);
  Tap(VK_LEFT);
  EXPECT_EQ(pMap->m_nPhase, 1) << "a point that passes freely waits for confirm";
  Confirm();
  EXPECT_EQ(pMap->m_nPhase, 2);
  Cancel();
  EXPECT_EQ(pMap->m_nPhase, 1);
  EXPECT_EQ(Cell(), At(kPlainX, kPlainY)) << "it stays on the point";
  Progress.m_vCleared[2] = 1;
  Played();
  Confirm();
  EXPECT_EQ(pMap->m_nPhase, 1);
  EXPECT_EQ(Played(), Sounds({}));
}

TEST_F(WorldMapTest, AStageFileThatCannotBeLoadedIsReportedAndRefusedSilently) {
  Progress.m_nMapX = kMissingX;
  Progress.m_nMapY = kMissingY;
  // A marker name: finding it again after the failed load shows that the stage held before was not
  // overwritten.
  CurrentStage.m_strName = "まえのステージ";
  WorldMapScene* pMap = OpenMap();
  ASSERT_NE(pMap, nullptr);
  wincontrol::clear_message_box_records();
  Confirm();
  std::vector<wincontrol::MessageBoxRecord> boxes = wincontrol::message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text_utf8.find(Utf8(u8"ステージファイル data\\stage\\nothing.stg が読み込めません！")), std::string::npos)
      << boxes[0].text_utf8;
  EXPECT_EQ(pMap->m_nPhase, 2);
  EXPECT_EQ(CurrentStage.m_strName, "まえのステージ");
  Tap(VK_UP);
  Played();
  // This row normally takes the stage on; with no stage loaded it leads back to the map, phase 1,
  // instead of on to phase 3.
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_DECIDE}));
  EXPECT_EQ(pMap->m_nPhase, 1);
  EXPECT_FALSE(CloseAsked());
}

// Opening the map uses up m_nRetreated, so each round sets it again. Uncleared, the cursor starts
// on the saved cell (11, 7); cleared, it starts on the point (12, 7) itself, and the dialog has to
// stay shut there too.
TEST_F(WorldMapTest, ARetreatFromAnUnclearedStageStartsOnTheCellBeforeThePoint) {
  for (int bCleared : {0, 1}) {
    Progress.m_vCleared[1] = bCleared;
    Progress.m_nMapX = kAutoX;
    Progress.m_nMapY = kAutoY;
    Progress.m_nSavedX = kAutoX - 1;
    Progress.m_nSavedY = kAutoY;
    Progress.m_nRetreated = 1;
    WorldMapScene* pMap = OpenMap();
    ASSERT_NE(pMap, nullptr);
    EXPECT_EQ(Progress.m_nRetreated, 0);
    EXPECT_EQ(Cell(), bCleared ? At(kAutoX, kAutoY) : At(kAutoX - 1, kAutoY)) << bCleared;
    Frames(2);
    EXPECT_EQ(pMap->m_nPhase, 1) << bCleared;
    SceneMgr.DeleteScenes();
  }
}

// When the map opens on the point there is no step to take back, so cancel leaves the cursor
// there. If the dialog then opened again by itself, cancel could not get past it to the camp.
TEST_F(WorldMapTest, AnAutomaticPointTheMapOpensOnIsNotOpenedAgainUntilTheCursorLeavesIt) {
  Progress.m_nMapX = kAutoX;
  Progress.m_nMapY = kAutoY;
  WorldMapScene* pMap = OpenMap();
  ASSERT_NE(pMap, nullptr);
  Frames(1);
  ASSERT_EQ(pMap->m_nPhase, 2) << "standing on it opens it";
  Cancel();
  EXPECT_EQ(Cell(), At(kAutoX, kAutoY));
  Frames(3);
  EXPECT_EQ(pMap->m_nPhase, 1) << "the dialog does not come back while the cursor stays";
  Cancel();  // the way to the camp is open
  EXPECT_EQ(pMap->m_nPhase, 3);
  SceneMgr.DeleteScenes();

  pMap = OpenMap();
  ASSERT_NE(pMap, nullptr);
  Frames(1);
  Cancel();
  Tap(VK_RIGHT);
  Tap(VK_LEFT);  // stepping onto it opens it again
  EXPECT_EQ(pMap->m_nPhase, 2);
}

TEST_F(WorldMapTest, CancelOnTheMapKeepsTheCellAndReturnsToTheCamp) {
  WorldMapScene* pMap = OpenMap();
  ASSERT_NE(pMap, nullptr);
  // The step makes the cell to be kept, (10, 6), differ from the start cell, so a Progress left
  // unchanged would fail.
  Tap(VK_UP);
  Played();
  Cancel();
  EXPECT_EQ(Played(), Sounds({SE_CANCEL}));
  EXPECT_EQ(Progress.m_nMapX, 10);
  EXPECT_EQ(Progress.m_nMapY, 6);
  RunUntilScene(SCENE_CAMP);
}

// Each coordinate is clamped on its own: -4 becomes 0 and 99 becomes 19, the last of 20 rows.
TEST_F(WorldMapTest, ACursorOrGridOutsideTheMapIsBroughtOntoItWithoutClosingTheGame) {
  Progress.m_nMapX = -4;
  Progress.m_nMapY = 99;
  WorldMap.m_vCell[3] = 57;  // a chip kind the map does not have
  WorldMapScene* pMap = OpenMap();
  ASSERT_NE(pMap, nullptr);
  EXPECT_EQ(Cell(), At(0, 19));
  Taps(VK_UP, 19);
  // Four steps from (0, 0) pass over (3, 0), the cell that was given kind 57.
  Taps(VK_RIGHT, 4);
  EXPECT_EQ(Cell(), At(4, 0)) << "a cell of an unknown kind blocks nothing";
  EXPECT_EQ(WorldMap.m_vPoint.size(), 5u);
  EXPECT_FALSE(CloseAsked());
}
