// The stage scene through the real scene manager on a started graphics layer: entry from the
// world map, placement by keys, the hand-over of a fight to the battle scene and the results
// taken back, the enemy phase, turn sequencing, stage clear and game over, and maps that are too
// small, too large, empty or locked in.
#include <ctime>
#include <cstring>
#include <set>

#include "battle/battle.h"
#include "battle/battledraw.h"
#include "data/worldmapdata.h"
#include "platform/dddraw.h"
#include "platform/font.h"
#include "platform/sound.h"
#include "platform/textutil.h"
#include "scene/thread.h"
#include "stage_world.h"

namespace {

// What the battle scene would find and do: it reads the hand-over as the battle does, writes a
// result into the two unit records the test chose, and goes back to the stage.
struct FightRecord {
  FriendData* pFriend = nullptr;
  EnemyData* pEnemy = nullptr;
  // -1 is neither a land nor a phase flag the tests expect, so a fight that never took place
  // cannot pass for one with zeros.
  int nLand = -1;
  int bPlayerPhase = -1;
  int nFights = 0;
};
FightRecord g_Fight;
bool g_bEnemyFalls = true;

// The whole fight takes one Update: the hand-over is copied, one side is knocked out and the scene
// number goes back to the stage. The result travels through the unit records themselves, as the
// hand-over holds pointers to them.
class FightStandIn : public SceneBase {
 public:
  void Update() override {
    BattleHandOver* pStage = SceneMgr.StageHandOver();
    g_Fight.pFriend = pStage->m_pBattleFriend;
    g_Fight.pEnemy = pStage->m_pBattleEnemy;
    g_Fight.nLand = pStage->m_nBattleLand;
    g_Fight.bPlayerPhase = pStage->m_bPlayerPhase;
    g_Fight.nFights++;
    // The two arms have different pointer types, so one of them must be cast to the common base
    // for the conditional to compile.
    CharaData* pLoser = g_bEnemyFalls ? static_cast<CharaData*>(pStage->m_pBattleEnemy) : pStage->m_pBattleFriend;
    pLoser->m_Stat[STAT_HP].m_nCurrent = 0;
    pLoser->m_nKnockedOut = 1;
    SceneMgr.m_bKeepScenes = 0;
    // The stage sees the battle as the scene before it, where SetUp names the world map for a
    // first entry.
    SceneMgr.m_nPrevScene = SCENE_BATTLE;
    SceneMgr.m_nScene = SCENE_STAGE;
  }
};
FightStandIn* g_pFight = nullptr;

// The outer scenes are never entered here.
const SceneOps NoScene = {[](SceneManager&) { return false; }, [](SceneManager&) {},
                          [](const SceneManager&) -> SceneBase* { return nullptr; }};

// The table is indexed by scene number, so the order of the entries matters. Each entry creates
// its scene, deletes it and hands out its pointer.
const SceneOps StageOps[SCENE_COUNT] = {
    NoScene, NoScene, NoScene,
    {[](SceneManager& m) { return (m.m_pStage = new StageScene) != nullptr; },
     [](SceneManager& m) {
       delete m.m_pStage;
       // FramesUntilPhase tests this pointer before it looks at the stage, so it must not keep the
       // address of a deleted scene.
       m.m_pStage = nullptr;
     },
     [](const SceneManager& m) -> SceneBase* { return m.m_pStage; }},
    {[](SceneManager&) { return (g_pFight = new FightStandIn) != nullptr; },
     [](SceneManager&) {
       delete g_pFight;
       g_pFight = nullptr;
     },
     [](const SceneManager&) -> SceneBase* { return g_pFight; }},
};

// The same chain with the real battle scene in the fight's place.
const SceneOps RealBattleOps[SCENE_COUNT] = {
    NoScene, NoScene, NoScene, StageOps[SCENE_STAGE],
    {[](SceneManager& m) { return (m.m_pBattle = new BattleScene) != nullptr; },
     [](SceneManager& m) {
       delete m.m_pBattle;
       m.m_pBattle = nullptr;
     },
     [](const SceneManager& m) -> SceneBase* { return m.m_pBattle; }},
};

// Palette numbers of the stage's pictures, so that a frame tells what lies where.
constexpr int kWindowColour = 30;
// The pictures below are filled with these numbers, and PaletteNumberAt turns a presented pixel
// back into its number.
constexpr int kChipColour = 60;  // + chip number
constexpr int kCursorColour = 50;
constexpr int kOverlayColour = 52;
constexpr int kPointerColour = 51;
constexpr int kUnitColour = 92;
constexpr int kWordColour = 70;

// The tests run the game through SceneMgr.Frame with scripted keys and then look into the stage,
// the progress, the sounds and the presented picture. Some set a phase and step 0 directly to skip
// the play that leads there.
class StageSceneTest : public StageWorld {
 protected:
  void SetUp() override {
    StageWorld::SetUp();
    // Land number and chip number are made equal, so the colour expected on a bare cell is
    // kChipColour plus its land.
    for (int i = 0; i < LAND_COUNT; i++) LandList[i].m_nChip = i;
    // The pictures must lie on disk before StartGraphics loads from them. In the same way the
    // waves are written before their buffers are made, and Enemy.dat before the first frame enters
    // the stage.
    WriteBitmaps();
    StartGraphics();
    StartSound();
    WriteEnemies();
    Pad& pad = PadList.At(0);
    // The pad is global, so a key state left by an earlier test would otherwise count as held
    // here.
    pad = Pad();
    pad.InitButtonMasks();
    pad.SetRepeat(18, 6);
    DefaultCustomKey(&KeyConfig);
    KeyConfig.bEnable = 0;
    // With the automatic turn end off, the only party unit can act and the turn number stays. The
    // one test that needs it switches it on after SetUp.
    GameSystem.m_nAutoTurnEnd = 0;
    g_Fight = FightRecord();
    g_bEnemyFalls = true;
    SceneMgr = SceneManager{};
    SceneMgr.m_pOps = StageOps;
    SceneMgr.SetFrameRate(60);
    // No scene exists yet. These two numbers make the first call of Frame create the stage as if
    // it came from the world map.
    SceneMgr.m_nScene = SCENE_STAGE;
    SceneMgr.m_nPrevScene = SCENE_WORLDMAP;
  }

  void TearDown() override {
    // The scenes go first, while the sounds, fonts and surfaces are still there and while the
    // manager still knows their pointers, which the next line wipes out.
    SceneMgr.DeleteScenes();
    SceneMgr = SceneManager{};
    // The buffers belong to the sound device, so they are released before DSUnInit closes it.
    for (DSBufferGrope& grope : DSBufferGropes) DSReleaseBufferGrope(&grope);
    DSBufferGropes.clear();
    DSUnInit();
    wincontrol::set_sound_manual(false);
    for (Font& font : GameFont) font.Release();
    for (SURFACEDATA& sd : GameSurface) DDReleaseSurfaceObjects(&sd);
    // A scripted key that has not yet been used would otherwise reach the next test.
    wincontrol::clear_input_script();
    StageWorld::TearDown();
  }

  void WriteBitmaps() {
    PaletteBitmap();
    IndexedBitmap("bmp/Debug.bmp", 128, 128, 1);
    IndexedBitmap("bmp/Window.bmp", 640, 480, kWindowColour);
    IndexedBitmap("bmp/Symbol.bmp", 26 * 16, 16, 0);
    testbmp::Image acc = IndexedImage(128, 128, 0);
    // Fills a cell except for a border of 2 pixels on each side, so the 16 by 16 pointer at (64,
    // 0) is painted from 66 to 77 across. The factor 128 is the width of this sheet and must
    // change with it.
    auto cell = [&acc](int x0, int y0, int w, int h, int n) {
      for (int y = y0 + 2; y < y0 + h - 2; ++y)
        for (int x = x0 + 2; x < x0 + w - 2; ++x) acc.pixels[size_t(y) * 128 + x] = uint32_t(n);
    };
    cell(64, 0, 16, 16, kPointerColour);
    cell(0, 32, 32, 32, kCursorColour);
    // The overlay's two frames only mark the cell's corner, so the unit below stays visible.
    cell(0, 64, 8, 8, kOverlayColour);
    cell(32, 64, 8, 8, kOverlayColour);
    Bitmap("bmp/Accessory.bmp", acc);
    IndexedBitmap("bmp/Character.bmp", 96, 96, 90);
    testbmp::Image chips = IndexedImage(256, 64, 0);
    // The sheet holds two rows of eight chips of 32 by 32 pixels. Pixel (40, 33) lies in column 1
    // of row 1 and gets 60 + 1 + 8 = 69, the colour of chip 9.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 256; ++x) chips.pixels[size_t(y) * 256 + x] = uint32_t(kChipColour + x / 32 + 8 * (y / 32));
    Bitmap("bmp/MapChip.bmp", chips);
    IndexedBitmap("bmp/MapChara.bmp", 640, 480, kUnitColour);
    IndexedBitmap("bmp/Event.bmp", 128, 480, 0);
    IndexedBitmap("bmp/Word.bmp", 320, 256, kWordColour);
  }

  void StartGraphics() {
    wincontrol::set_desktop_bpp(32);
    ASSERT_TRUE(DDInit(1, hWnd_, 640, 480, 32, 0, 1, 1, 60, 0, GameSurface, SurfaceLoadTable, GAME_SURFACES));
    LoadPalette();
    static const int kStartSurfaces[] = {SURFACE_DEBUG, SURFACE_MAPCHARA_ENEMY};
    ASSERT_TRUE(DDLoadSurfaces(GameSurface, kStartSurfaces, 2));
    // The shared font table stays as it is; the changes go into a copy. The copy is a member, so
    // it lives as long as the fonts made from it.
    std::memcpy(descs_, FontDescTable, sizeof descs_);
    descs_[0].nFastFont = descs_[1].nFastFont = 0;
    ASSERT_TRUE(CreateFonts(GameFont, descs_, 3));
  }

  // The eleven system effects as short silent waves under their own names.
  void StartSound() {
    wincontrol::set_sound_manual(true);
    WaveList.clear();
    // The call fails when the folder is left from an earlier test, and that result does not
    // matter.
    CreateDirectoryA("wave", nullptr);
    for (const char* lpName : SystemSoundFiles) {
      WaveEntry entry = {};
      FormatBounded(entry.szFileName, sizeof entry.szFileName, "%s", lpName);
      entry.nCopies = 1;
      // The order of SystemSoundFiles becomes the order of the buffers, so a position in
      // DSBufferGropes can be compared with an SE_ number in Played.
      WaveList.push_back(entry);
      std::string bytes = "RIFF";
      // RIFF numbers are stored with the low byte first: 436 is 0x1B4 and is written as B4 01 00
      // 00.
      auto u32 = [&bytes](uint32_t v) { for (int i = 0; i < 4; ++i) bytes += char(v >> (8 * i) & 0xFF); };
      auto u16 = [&bytes](uint16_t v) { bytes += char(v & 0xFF); bytes += char(v >> 8); };
      // The RIFF size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8
      // for the data header, together 36, and the 400 samples.
      u32(36 + 400);
      bytes += "WAVEfmt ";
      // In order: chunk size 16, PCM, one channel, 22050 samples and 22050 bytes per second, one
      // byte per sample frame, 8 bits.
      u32(16); u16(1); u16(1); u32(22050); u32(22050); u16(1); u16(8);
      bytes += "data";
      u32(400);
      // Samples of 8 bits are unsigned, so silence is the middle value 0x80 and not 0.
      bytes += std::string(400, char(0x80));
      FILE* fp = nullptr;
      ASSERT_EQ(fopen_s(&fp, lpName, "wb"), 0);
      fwrite(bytes.data(), 1, bytes.size(), fp);
      fclose(fp);
    }
    // The final 0 keeps a driver that the environment has already chosen.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_TRUE(DSInit(hWnd_, 22050, 8, 1));
    DSBufferGropes.assign(SYSTEM_SOUNDS, DSBufferGrope{});
    ASSERT_TRUE(DSCreateBufferGropeFromList(&DSBufferGropes, &WaveList, 0));
  }

  // Enemy.dat: record 1 a walker of class 1 with the test's map rules set per placement.
  void WriteEnemies() {
    // CreateDirectoryA makes one level at a time, so the outer folder comes before the inner one.
    CreateDirectoryA("data", nullptr);
    CreateDirectoryA("data\\database", nullptr);
    // Record 0 stays blank, so that the walker gets number 1, the number StageMap writes into its
    // placements.
    Vector<EnemyData> list(2);
    MakeUnit(list[1], 1);
    ASSERT_TRUE(SaveDatabase(EnemyDatPath, list));
  }

  // The stage from rows of text: lands as the world's maps; 'a'..'e' enemy placements of
  // Enemy.dat record 1 (group 0) that walk to the nearest party unit and fight it; 'A'..'H' the
  // cells of the placement group, with party members in pool slots 0..7 (slot 0 the leader).
  void StageMap(const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size());
    // The width is taken from the first row, and the loop reads that many characters from each
    // row, so no row may be shorter.
    const int w = h ? static_cast<int>(rows[0].size()) : 0;
    CurrentStage.ResizeMap(w, h);
    // Group 0 stays blank and group 1 takes the start cells. The reference taken below stays good
    // because the list is not resized again here.
    CurrentStage.m_vPosGroup.assign(2, PosGroup());
    CurrentStage.m_nPlaceGroup = 1;
    PosGroup& group = CurrentStage.m_vPosGroup[1];
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        const char c = rows[y][x];
        int land = LAND_PLAIN;
        if (c == '*') land = LAND_FOREST;
        if (c == '#') land = LAND_WALL;
        CurrentStage.m_vCell[MapIndex(x, y)] = land;
        // The letter just marks an enemy; its place in m_vEnemyPlace follows the reading order,
        // row by row from the left. Placements are added to those already there, so a second map
        // needs a fresh CurrentStage first.
        if (c >= 'a' && c <= 'e') {
          EnemyPlace place;
          place.m_nEnemy = 1;
          place.m_nX = x;
          place.m_nY = y;
          AiOrder rule;
          rule.m_nTarget = 0;
          rule.m_nAction = AI_BATTLE;
          place.m_vAiOrder.push_back(rule);
          CurrentStage.m_vEnemyPlace.push_back(place);
        }
        if (c >= 'A' && c <= 'H') {
          // The letter picks the pool slot and marks a start cell, but the member is not put on
          // the map. That happens through the placement keys or PlaceOnStartCell.
          FriendData& f = PartyPool[c - 'A'];
          MakeUnit(f, 0);
          f.m_nLeader = c == 'A';
          group.m_vCell.push_back({x, y});
          // The last letter read wins. In a row "..A.B" the focus is B's cell, so EnterAndStart
          // puts the leader there and not on the cell marked A.
          group.m_nFocusX = x;
          group.m_nFocusY = y;
        }
      }
    }
  }

  // Needs a stage that has been created, so call it after frames have run. The stage is kept
  // through a fight, and a reference taken before the fight still serves after it.
  StageScene& Stage() { return *SceneMgr.m_pStage; }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(SceneMgr.Frame());
  }
  // Frames until the stage stands in the phase (at most 300).
  void FramesUntilPhase(int nPhase) {
    // The pointer is tested first because there is no stage before the first frame. The scene
    // number is tested as well, since during a fight the kept stage still shows a phase of its
    // own. When all of this already holds, no frame is run.
    for (int i = 0; i < 300 && !(SceneMgr.m_pStage && Stage().m_nPhase == nPhase && SceneMgr.m_nScene == SCENE_STAGE);
         i++)
      Frames(1);
    ASSERT_EQ(Stage().m_nPhase, nPhase);
  }
  // One frame with the key down and one with it up, so a tap costs two frames, the next tap of the
  // same key is a new press, and the repeat delay of 18 is not reached.
  void Tap(int vk) {
    wincontrol::script_key(wincontrol::presented_frames(), vk, true);
    Frames(1);
    wincontrol::script_key(wincontrol::presented_frames(), vk, false);
    Frames(1);
  }
  void Confirm() { Tap('Z'); }
  void Cancel() { Tap('X'); }

  // Reading also stops and rewinds every buffer it visits, so the next call reports just the
  // sounds started in between. A call whose result is dropped clears the earlier ones.
  std::set<int> Played() {
    std::set<int> played;
    for (size_t n = 0; n < DSBufferGropes.size(); ++n) {
      DSBufferGrope& grope = DSBufferGropes[n];
      for (int i = 0; i < grope.nCount && grope.lpBuffers[i]; ++i) {
        DWORD status = 0;
        grope.lpBuffers[i]->GetStatus(&status);
        if (status & DSBSTATUS_PLAYING) played.insert(int(n));
        grope.lpBuffers[i]->Stop();
        grope.lpBuffers[i]->SetCurrentPosition(0);
      }
    }
    return played;
  }

  // Gives -1 without a presented frame or for a colour outside the palette, and the lowest number
  // when several entries share the colour. The top byte is masked off because it carries no
  // colour. The position is not checked against the frame.
  int PaletteNumberAt(int x, int y) {
    wincontrol::Frame frame = wincontrol::last_presented_frame();
    if (frame.pixels.empty()) return -1;
    const uint32_t rgb = frame.pixels[size_t(y) * frame.width + x] & 0xFFFFFF;
    for (int i = 0; i < 256; ++i)
      if ((PaletteColour(i) & 0xFFFFFF) == rgb) return i;
    return -1;
  }

  // The message is taken out of the queue, so each close request is reported once. Tests use this
  // both for a wanted close and to show that bad data did not ask for one.
  bool ClosePosted() {
    MSG msg;
    return PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
  }

  // Keeps a frame for looking at, when the environment names a folder.
  void Keep(const char* lpName) {
    if (const char* lpDir = getenv("STAGE_FRAMES")) wincontrol::save_last_frame(std::string(lpDir) + "/" + lpName);
  }

  // Enters from the world map, places the leader and starts the attack, all by keys.
  void EnterAndStart() {
    FramesUntilPhase(PHASE_PLACE_MENU);
    Confirm();  // はいち
    ASSERT_EQ(Stage().m_nPhase, PHASE_PLACE);
    Confirm();  // the leader in slot 0
    ASSERT_EQ(Stage().m_nStep, 2);
    Confirm();  // onto the group's focus cell under the cursor
    // One cancel leaves the choice of a member and the next leaves the placement, back to the menu
    // on its first row. Five steps down from there reach the sixth row.
    Cancel();
    Cancel();
    ASSERT_EQ(Stage().m_nPhase, PHASE_PLACE_MENU);
    for (int i = 0; i < 5; i++) Tap(VK_DOWN);
    Confirm();  // こうりゃくかいし
    ASSERT_EQ(Stage().m_nPhase, PHASE_START_ATTACK);
    // The question opens on the other answer, so confirming without this step would not start the
    // attack.
    Tap(VK_UP);
    Confirm();
    FramesUntilPhase(PHASE_SELECT);
  }

  void UseRealBattle();
  void PlayBattleBackToSelect();

  FontDesc descs_[3];
};

TEST_F(StageSceneTest, EntryLoadsTheStageAndPlacementStartsTheAttack) {
  StageMap({"a....", ".....", "..A.B", "....."});
  CurrentStage.m_vEnemyPlace.push_back(CurrentStage.m_vEnemyPlace[0]);
  CurrentStage.m_vEnemyPlace[1].m_nX = 4;
  CurrentStage.m_vEnemyPlace[1].m_nEnemyGroup = 3;
  EventSet held;
  // The second member enters with a held event and three flags set, as if left over from an
  // earlier stage. The checks below expect the entry to clear them all.
  PartyPool[1].HoldEvent(&held);
  PartyPool[1].m_nOnMap = PartyPool[1].m_nActed = PartyPool[1].m_nKnockedOut = 1;
  FramesUntilPhase(PHASE_PLACE_MENU);
  StageScene& s = Stage();
  Frames(1);
  Keep("placement.png");

  ASSERT_EQ(s.m_vEnemy.size(), 2u);
  EXPECT_EQ(s.UnitAtCell(0, 0), s.m_vEnemy[0]);
  EXPECT_EQ(s.m_vEnemy[1]->m_nOnMap, 0) << "a hidden group's enemy is off the map";
  EXPECT_EQ(s.m_pLeader, &PartyPool[0]);
  EXPECT_EQ(PartyPool[1].HeldEvent(), nullptr);
  EXPECT_EQ(PartyPool[1].m_nOnMap + PartyPool[1].m_nActed + PartyPool[1].m_nKnockedOut, 0);
  // The focus cell is (4, 2), and the window starts 9 cells to its left and 7 above it, which
  // gives (-5, -5).
  EXPECT_EQ(s.m_nCameraX, 4 - 9);
  EXPECT_EQ(s.m_nCameraY, 2 - 7);
  EXPECT_EQ(s.m_nPlaceCmdCount, 7);
  EXPECT_EQ(s.m_nTurn, 1);
  // The map starts at the window's corner cell (-5, -5): chip 0 of cell (0, 0) at pixel 160.
  EXPECT_EQ(PaletteNumberAt(165, 165), kUnitColour) << "the enemy on (0, 0)";
  // Pixel 200 is 40 past the map's edge at 160, so with cells of 32 pixels it lies in cell (1, 0),
  // which has no unit on it.
  EXPECT_EQ(PaletteNumberAt(200, 165), kChipColour + LAND_PLAIN);
  EXPECT_EQ(PaletteNumberAt(8, 8), 16) << "outside the map";

  EnterAndStart();
  ASSERT_EQ(s.m_vParty.size(), 1u);
  EXPECT_EQ(s.m_vParty[0], &PartyPool[0]);
  EXPECT_EQ(s.UnitAtCell(4, 2), &PartyPool[0]) << "placed where the cursor stood";
}

TEST_F(StageSceneTest, PlacementRules) {
  StageMap({"a.A", ".BC", "..."});
  FramesUntilPhase(PHASE_PLACE_MENU);
  StageScene& s = Stage();
  FriendData* a = &PartyPool[0];
  FriendData* b = &PartyPool[1];
  EXPECT_EQ(s.PlaceOnStartCell(a, 0, 0), 0) << "an enemy's cell, outside the group";
  EXPECT_EQ(s.PlaceOnStartCell(a, 1, 0), 0) << "outside the group";
  EXPECT_EQ(s.PlaceOnStartCell(a, 2, 0), 1);
  EXPECT_EQ(s.PlaceOnStartCell(b, 2, 0), 1);
  EXPECT_EQ(a->m_nOnMap, 0) << "placing on a member takes that member off";
  // Member b leaves (2, 0) for (1, 1), while the leader is already off the map. That is the state
  // the notice below needs.
  EXPECT_EQ(s.PlaceOnStartCell(b, 1, 1), 1);
  EXPECT_EQ(s.UnitAtCell(2, 0), nullptr) << "a placed member moves";
  EXPECT_EQ(s.FindPlacedLeader(), -1);

  // Starting without the leader on the map shows the notice, which returns to the menu.
  for (int i = 0; i < 5; i++) Tap(VK_DOWN);
  Confirm();
  Frames(1);
  EXPECT_EQ(s.m_nPhase, PHASE_START_ATTACK);
  EXPECT_EQ(s.m_nStep, 1);
  EXPECT_TRUE(Played().count(SE_ERROR));
  Confirm();
  EXPECT_EQ(s.m_nPhase, PHASE_PLACE_MENU);

  // Swap by keys: the member on (1, 1) and the empty (2, 1)... trade with the empty cell.
  s.PlaceOnStartCell(a, 2, 1);
  // The menu kept its cursor on the sixth row, so four steps up lead to the second.
  Tap(VK_UP);
  Tap(VK_UP);
  Tap(VK_UP);
  Tap(VK_UP);
  Confirm();  // いちこうかん
  ASSERT_EQ(s.m_nPhase, PHASE_SWAP);
  s.SetCursorCell(1, 1);
  Confirm();
  s.SetCursorCell(2, 1);
  Confirm();
  // The members a and b have changed places.
  EXPECT_EQ(s.UnitAtCell(1, 1), a);
  EXPECT_EQ(s.UnitAtCell(2, 1), b);
  s.SetCursorCell(0, 0);
  Confirm();
  EXPECT_EQ(s.m_nStep, 1) << "an enemy's cell is refused";
  Cancel();

  // Retreat: a choice that starts on "やっぱりやめる".
  Tap(VK_UP);
  Tap(VK_UP);
  Confirm();  // ひきかえす
  ASSERT_EQ(s.m_nPhase, PHASE_RETREAT);
  Confirm();
  EXPECT_EQ(s.m_nPhase, PHASE_PLACE_MENU);
  EXPECT_EQ(Progress.m_nRetreated, 0);
  // The menu is still on the same row, so one confirm opens the question again, and this time the
  // step up picks the other answer.
  Confirm();
  Tap(VK_UP);
  Confirm();
  EXPECT_EQ(Progress.m_nRetreated, 1);
  EXPECT_EQ(SceneMgr.m_nNextScene, SCENE_WORLDMAP);
  EXPECT_EQ(s.m_nPhase, PHASE_LEAVE);
}

TEST_F(StageSceneTest, PlayerAttackHandsTheFightOverAndTakesTheResultBack) {
  StageMap({".....", "....a", "..*.A", "....."});
  EnterAndStart();
  StageScene& s = Stage();
  EnemyData* pEnemy = s.m_vEnemy[0];
  Confirm();  // the leader on (4, 2)
  ASSERT_EQ(s.m_nPhase, PHASE_MOVE);
  Keep("range.png");
  // Two steps left lead from (4, 2) to the forest on (2, 2). The enemy on (4, 1) is then 3 cells
  // away, so command 1, the attack, is missing from the menu.
  Tap(VK_LEFT);
  Tap(VK_LEFT);
  Confirm();  // onto the forest beside nothing: no attack in the menu
  ASSERT_EQ(s.m_nStep, 2);
  EXPECT_EQ(s.m_vUnitCmd, (Vector<int32_t>{2, 3, 4}));
  Cancel();
  EXPECT_EQ(s.UnitAtCell(4, 2), &PartyPool[0]) << "cancelling the menu puts the unit back";
  Confirm();  // stays on its cell, next to the enemy above
  EXPECT_EQ(s.m_vUnitCmd, (Vector<int32_t>{1, 2, 3, 4}));
  Keep("unitmenu.png");
  Confirm();  // たたかう
  ASSERT_EQ(s.m_nPhase, PHASE_ATTACK);
  Frames(1);
  Confirm();
  EXPECT_EQ(s.m_nPhase, PHASE_ATTACK) << "the unit's own cell is no opponent";
  EXPECT_TRUE(Played().count(SE_ERROR));
  Tap(VK_UP);
  Confirm();
  // The limit keeps a hand-over that never comes from hanging the test; the count checked next
  // then fails.
  for (int i = 0; i < 200 && g_Fight.nFights == 0; i++) Frames(1);
  ASSERT_EQ(g_Fight.nFights, 1);
  EXPECT_EQ(g_Fight.pFriend, &PartyPool[0]);
  EXPECT_EQ(g_Fight.pEnemy, pEnemy);
  EXPECT_EQ(g_Fight.nLand, LAND_PLAIN);
  EXPECT_EQ(g_Fight.bPlayerPhase, 1);

  FramesUntilPhase(PHASE_SELECT);
  EXPECT_EQ(s.UnitAtCell(4, 1), nullptr) << "the fallen enemy leaves the grid";
  EXPECT_EQ(PartyPool[0].m_nActed, 1);
  EXPECT_EQ(s.m_nTurn, 1);
}

TEST_F(StageSceneTest, AWonFightLetsTheUnitActAgain) {
  StageMap({"....a", "....A"});
  GameSystem.m_nActAgain = 1;
  EnterAndStart();
  StageScene& s = Stage();
  Confirm();
  Confirm();
  Confirm();  // たたかう
  Frames(1);
  Tap(VK_UP);
  Confirm();
  for (int i = 0; i < 200 && g_Fight.nFights == 0; i++) Frames(1);
  FramesUntilPhase(PHASE_SELECT);
  EXPECT_EQ(PartyPool[0].m_nActed, 0);
  EXPECT_EQ(s.m_bActAgain, 0);
}

TEST_F(StageSceneTest, TheLastUnitsWaitEndsThePhaseAfterAStillSecond) {
  StageMap({"A......a"});
  // Without orders the enemy does nothing, so its phase passes without a fight and the turn comes
  // straight back.
  CurrentStage.m_vEnemyPlace[0].m_vAiOrder.clear();
  GameSystem.m_nAutoTurnEnd = 1;
  EnterAndStart();
  StageScene& s = Stage();
  Confirm();
  Confirm();
  ASSERT_EQ(s.m_vUnitCmd, (Vector<int32_t>{2, 3, 4}));
  // The clock starts before the wait command, so the measured time covers the still second in
  // full. The 300 frames of FramesUntilPhase at 60 a second leave room for it.
  const DWORD start = GetTickCount();
  Confirm();  // たいき
  FramesUntilPhase(PHASE_SELECT);
  EXPECT_GE(GetTickCount() - start, 1000u);
  EXPECT_EQ(s.m_nTurn, 2);
  EXPECT_EQ(PartyPool[0].m_nActed, 0);
}

TEST_F(StageSceneTest, ConditionsSkipTheirHeadingsAndShowTheirTargets) {
  StageMap({"A...", "...."});
  PosSpec cell;
  cell.m_nKind = POSSPEC_CELL;
  cell.m_nX = 3;
  cell.m_nY = 1;
  cell.m_strText = "ここへいけ";
  CurrentStage.m_vVictory.assign(1, cell);
  // The kind is left at its default, so this condition has a text but no target to show.
  PosSpec unset;
  unset.m_strText = "ぜんめつさせる";
  CurrentStage.m_vOther.assign(1, unset);
  FramesUntilPhase(PHASE_PLACE_MENU);
  StageScene& s = Stage();
  for (int i = 0; i < 4; i++) Tap(VK_DOWN);
  Confirm();  // じょうけんをみる
  ASSERT_EQ(s.m_nPhase, PHASE_PLACE_CONDITIONS);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 1) << "the heading row is passed over";
  Keep("conditions.png");
  Tap(VK_UP);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 13) << "up wraps round to the last condition";
  Confirm();
  EXPECT_EQ(s.m_nStep, 1) << "a condition that points at nothing";
  Tap(VK_DOWN);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 1);
  Confirm();
  EXPECT_EQ(s.m_nStep, 3);
  // The map cursor stands on (3, 1), the cell named by the victory condition.
  EXPECT_EQ(MenuCursor.m_pCur->nCol, 3);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 1);
  Cancel();
  Cancel();
  EXPECT_EQ(s.m_nPhase, PHASE_PLACE_MENU) << "back where the view was opened";
}

TEST_F(StageSceneTest, EnemyPhaseFightsAndTheTurnGoesOn) {
  StageMap({"....", "a..A", "...."});
  g_bEnemyFalls = false;
  EnterAndStart();
  StageScene& s = Stage();
  // The map menu's turn end, on an empty cell.
  Tap(VK_LEFT);
  Confirm();
  ASSERT_EQ(s.m_nPhase, PHASE_MAP_MENU);
  Tap(VK_UP);  // from サーチ round to ターンエンド
  Confirm();
  ASSERT_EQ(s.m_nPhase, PHASE_TURN_END);
  Tap(VK_UP);
  Confirm();
  // The two frames of the tap may already have carried the enemy phase into its first action, so
  // either phase is right here.
  ASSERT_TRUE(s.m_nPhase == PHASE_ENEMY_TURN || s.m_nPhase == PHASE_ENEMY_ACTION);
  EXPECT_EQ(s.m_bPlayerPhase, 0);
  for (int i = 0; i < 300 && g_Fight.nFights == 0; i++) {
    Frames(1);
    if (i == 5) Keep("enemyphase.png");
  }
  ASSERT_EQ(g_Fight.nFights, 1);
  EXPECT_EQ(g_Fight.pFriend, &PartyPool[0]);
  EXPECT_EQ(g_Fight.pEnemy, s.m_vEnemy[0]);
  EXPECT_EQ(g_Fight.bPlayerPhase, 0);
  // The sum of the two distances must be 1. The enemy started on (0, 1), 3 cells from its target
  // on (3, 1), so it has to walk before it can fight.
  EXPECT_EQ(std::abs(s.m_vEnemy[0]->m_nX - 3) + std::abs(s.m_vEnemy[0]->m_nY - 1), 1)
      << "the enemy walked up to its target";
  FramesUntilPhase(PHASE_SELECT);
  EXPECT_EQ(s.UnitAtCell(3, 1), nullptr) << "the fallen party unit leaves the grid";
  EXPECT_EQ(s.m_nTurn, 2);
  EXPECT_EQ(s.m_bPlayerPhase, 1);
  EXPECT_EQ(s.m_vEnemy[0]->m_nActed, 0);
}

// The battle's own sheets, and a party unit that ends every fight with its first blow.
void StageSceneTest::UseRealBattle() {
  IndexedBitmap("bmp/Time.bmp", 560, 32, 40);
  IndexedBitmap("bmp/Effect.bmp", 128, 48, 41);
  IndexedBitmap("bmp/Number.bmp", 160, 128, 42);
  IndexedBitmap("bmp/back/Back_Grass.bmp", 640, 320, 43);
  IndexedBitmap("bmp/back/デフォルト.bmp", 640, 320, 43);
  const int sheets[] = {SURFACE_CHARACTER};
  ASSERT_TRUE(DDLoadSurfaces(GameSurface, sheets, 1));
  // The mirrored sheet is set as an alias of the one just loaded and has no picture of its own
  // here.
  GameSurface[SURFACE_CHARACTER_MIRROR].lpAlias = &GameSurface[SURFACE_CHARACTER];
  // The sequences are shared by all tests, so the caller sets the scale back to 1.0 at its end.
  ScaleBattleSequences(SceneMgr.m_dFrameScale);
  // Equal limits leave the variance a single value, so chance does not change the blows.
  GameSystem.m_nVarianceMin = GameSystem.m_nVarianceMax = 100;
  SceneMgr.m_pOps = RealBattleOps;
}

// Frames until the stage is back in its player phase's selection, every question of the battle
// answered with confirm (the attack command, its target, the result lines).
void StageSceneTest::PlayBattleBackToSelect() {
  int nBattleFrames = 0;
  for (int i = 0; i < 3000 && !(SceneMgr.m_nScene == SCENE_STAGE && Stage().m_nPhase == PHASE_SELECT); i++) {
    // The scene number can already say battle before the battle object exists, so both are tested
    // before m_pBattle is read.
    if (SceneMgr.m_nScene != SCENE_BATTLE || !SceneMgr.m_pBattle) {
      Frames(1);
      continue;
    }
    nBattleFrames++;
    const int nPhase = SceneMgr.m_pBattle->m_nPhase;
    if (nPhase == BP_COMMAND || nPhase == BP_ATTACK || nPhase == BP_RESULTS)
      Confirm();
    else
      Frames(1);
  }
  // A stage that never left its selection would satisfy the loop at once; the count proves that a
  // battle took place.
  ASSERT_GT(nBattleFrames, 0) << "the battle ran";
  ASSERT_EQ(Stage().m_nPhase, PHASE_SELECT);
}

TEST_F(StageSceneTest, FightsThroughTheRealBattleScene) {
  UseRealBattle();
  StageMap({"....", "a..A", "...."});
  PartyPool[0].m_Stat[STAT_ATTACK].m_nBase = PartyPool[0].m_Stat[STAT_ATTACK].m_nCurrent = 999;
  CurrentStage.m_vEnemyPlace.push_back(CurrentStage.m_vEnemyPlace[0]);
  CurrentStage.m_vEnemyPlace[1].m_nX = 3;
  CurrentStage.m_vEnemyPlace[1].m_nY = 0;
  // The enemy next to the leader gets no orders, so in the enemy phase the one on the left is the
  // one that attacks.
  CurrentStage.m_vEnemyPlace[1].m_vAiOrder.clear();
  EnterAndStart();
  StageScene& s = Stage();
  EnemyData* pNear = s.m_vEnemy[1];
  EnemyData* pFar = s.m_vEnemy[0];

  // The player's fight against the enemy above.
  Confirm();
  Confirm();
  ASSERT_EQ(s.m_vUnitCmd[0], 1);
  Confirm();  // たたかう
  Frames(1);
  Tap(VK_UP);
  Confirm();
  PlayBattleBackToSelect();
  EXPECT_NE(pNear->m_nKnockedOut, 0) << "the battle wrote its result into the enemy's record";
  EXPECT_EQ(s.UnitAtCell(3, 0), nullptr) << "and the stage took it off the grid";
  EXPECT_EQ(PartyPool[0].m_nActed, 1);

  // The enemy's fight: it walks up and attacks, and falls.
  s.m_nPhase = PHASE_TURN_END;
  s.m_nStep = 0;
  Frames(1);
  Tap(VK_UP);
  Confirm();
  PlayBattleBackToSelect();
  EXPECT_NE(pFar->m_nKnockedOut, 0);
  EXPECT_EQ(s.UnitAtCell(pFar->m_nX, pFar->m_nY), nullptr);
  EXPECT_EQ(s.UnitAtCell(3, 1), &PartyPool[0]);
  EXPECT_EQ(s.m_nTurn, 2);
  ScaleBattleSequences(1.0);
}

TEST_F(StageSceneTest, AnOutcomeAtTheEnemyTurnsEndKeepsTheTurn) {
  StageMap({"A.", "..", ".a"});
  CurrentStage.m_vEnemyPlace[0].m_vAiOrder.clear();
  EventSet event;
  EventPage& page = event.m_vPage.emplace_back();
  page.m_nTiming = TIMING_ENEMY_TURN_END;
  EventAct& act = page.m_vAct.emplace_back();
  act.m_nKind = CMD_STAGE_CLEAR;
  // The kind is set first, because the act is fitted to it.
  act.FitToKind(nullptr);
  CurrentStage.m_vEvent.assign(1, event);
  bAppActive = 1;
  EnterAndStart();
  StageScene& s = Stage();
  s.m_nPhase = PHASE_TURN_END;
  s.m_nStep = 0;
  Frames(1);
  Tap(VK_UP);
  Confirm();
  for (int i = 0; i < 300 && s.m_nPhase != PHASE_STAGE_CLEAR; i++) Frames(1);
  EXPECT_EQ(s.m_nPhase, PHASE_STAGE_CLEAR);
  EXPECT_EQ(s.m_nTurn, 1) << "the turn counts on only without an outcome";
  EXPECT_EQ(s.m_bPlayerPhase, 1) << "the side changed before the events ran";
  // The event thread is ended before TearDown deletes the stage.
  thEvent.Exit();
  bAppActive = 0;
}

TEST_F(StageSceneTest, StageClearPaysTheRewardAndGameOverCloses) {
  StageMap({"A."});
  CurrentStage.m_nClearReward = 1000;
  // 999500 + 1000 would be 1000500, above the limit, so the money is expected to stop at
  // MONEY_MAX.
  Progress.m_nMoney = 999500;
  WorldPointEntry entry;
  entry.m_nAfterClear = 1;
  Progress.m_pChosenEntry = &entry;
  const int nCycle = Progress.m_nCycle;
  FramesUntilPhase(PHASE_PLACE_MENU);
  StageScene& s = Stage();
  s.m_nPhase = PHASE_STAGE_CLEAR;
  s.m_nStep = 0;
  Frames(30);
  EXPECT_EQ(Progress.m_nMoney, MONEY_MAX);
  EXPECT_TRUE(Played().count(SE_CLEAR));
  Frames(120);
  Keep("clear.png");
  EXPECT_EQ(PaletteNumberAt(162, 178), kWordColour);
  Confirm();
  EXPECT_EQ(s.m_nPhase, PHASE_LEAVE);
  EXPECT_EQ(SceneMgr.m_nNextScene, SCENE_WORLDMAP);
  EXPECT_EQ(Progress.m_nCycle, nCycle + 1) << "the point starts the next play-through";
  // The entry is a local of this test, so the global must not keep its address.
  Progress.m_pChosenEntry = nullptr;

  // A replay pays the replay share, rounded half away from zero.
  s.m_bReplay = 1;
  CurrentStage.m_nClearReward = 15;
  CurrentStage.m_nReplayRewardPercent = 50;
  Progress.m_nMoney = 0;
  s.m_nPhase = PHASE_STAGE_CLEAR;
  s.m_nStep = 0;
  Frames(1);
  EXPECT_EQ(Progress.m_nMoney, 8);

  s.m_nPhase = PHASE_GAME_OVER;
  s.m_nStep = 0;
  // Empties the queue of earlier close requests, so that the checks below see just those from the
  // game over.
  while (ClosePosted()) {
  }
  Frames(3);
  Confirm();
  Frames(2);
  EXPECT_FALSE(ClosePosted()) << "the first press only stops the wave";
  Confirm();
  EXPECT_TRUE(ClosePosted());
}

TEST_F(StageSceneTest, TheMapViewsStatusIsDrawnOverTheMap) {
  StageMap({"a.A", "...", "..."});
  FramesUntilPhase(PHASE_PLACE_MENU);
  StageScene& s = Stage();
  ASSERT_EQ(s.PlaceOnStartCell(&PartyPool[0], 2, 0), 1);
  // Three steps down from the first row reach the fourth.
  for (int i = 0; i < 3; i++) Tap(VK_DOWN);
  Confirm();  // マップをみる
  ASSERT_EQ(s.m_nPhase, PHASE_VIEW_MAP);
  s.SetCursorCell(2, 0);
  Confirm();
  ASSERT_EQ(s.m_nStep, 2);
  // Whatever the last frame left must not show through beside the windows.
  DDClearSurface(&BackBuffer, 5);
  Frames(1);
  EXPECT_EQ(PaletteNumberAt(8, 300), 16) << "the space beside the map is filled again";
}

TEST_F(StageSceneTest, AnEmptyUnitMenuRefuses) {
  StageMap({"A.", ".."});
  for (CommandFlag& flag : GameSystem.m_vUnitMenu) flag.m_nFlag = 0;
  GameSystem.m_vUnitMenu[0].m_nFlag = 1;
  EnterAndStart();
  StageScene& s = Stage();
  Confirm();
  Confirm();
  ASSERT_EQ(s.m_nStep, 2);
  EXPECT_TRUE(s.m_vUnitCmd.empty()) << "no special command: nothing is left";
  // The result is dropped on purpose: the call clears the sounds of the keys so far, so the error
  // found below comes from the next confirm.
  Played();
  Confirm();
  EXPECT_EQ(s.m_nPhase, PHASE_MOVE);
  EXPECT_TRUE(Played().count(SE_ERROR));
  EXPECT_FALSE(ClosePosted());
  Cancel();
  EXPECT_EQ(s.m_nStep, 1);
}

TEST_F(StageSceneTest, NumbersOutsideTheirListsAreRefusedAtLoad) {
  StageMap({"a.A"});
  // StageMap made groups 0 and 1 and Enemy.dat has records 0 and 1, so 9 and 40 both lie past the
  // end of their lists. Each bad number must be named in the report.
  CurrentStage.m_nPlaceGroup = 9;
  CurrentStage.m_vEnemyPlace[0].m_nEnemyGroup = 500;
  EnemyPlace unknown = CurrentStage.m_vEnemyPlace[0];
  unknown.m_nEnemy = 40;
  CurrentStage.m_vEnemyPlace.push_back(unknown);
  FramesUntilPhase(PHASE_PLACE_MENU);
  StageScene& s = Stage();
  EXPECT_FALSE(ClosePosted());
  EXPECT_EQ(s.PlaceOnStartCell(&PartyPool[0], 2, 0), 0) << "no placement group, no start cell";
  EXPECT_EQ(s.m_vEnemy[0]->m_nOnMap, 0);
  s.m_bPlayerPhase = 0;
  s.m_nPhase = PHASE_ENEMY_TURN;
  Frames(2);
  EXPECT_EQ(s.m_nPhase, PHASE_SELECT) << "the enemy of no group never acts";
  EXPECT_FALSE(ClosePosted());
  const std::string report = ReadFile("Report_Game.txt");
  EXPECT_NE(report.find("placement group 9"), std::string::npos) << report;
  EXPECT_NE(report.find("enemy group 500"), std::string::npos);
  EXPECT_NE(report.find("names enemy 40"), std::string::npos);
}

struct BadMap {
  const char* name;
  int w, h;
  bool bWalled;
};

TEST_F(StageSceneTest, BadMapsPlayOn) {
  const BadMap cases[] = {{"one cell", 1, 1, false}, {"larger than the screen", 64, 48, false},
                          {"the largest", 255, 255, false}, {"everyone walled in", 12, 10, true}};
  for (const BadMap& c : cases) {
    SCOPED_TRACE(c.name);
    // Deleting the old stage makes the next frame create a new one for this map, and the fresh
    // CurrentStage drops the placements of the case before.
    SceneMgr.DeleteScenes();
    SceneMgr.m_nScene = SCENE_STAGE;
    SceneMgr.m_nPrevScene = SCENE_WORLDMAP;
    CurrentStage = StageData();
    PartyPool.assign(PARTY_SLOTS, FreePartySlot());
    std::vector<std::string> rows(c.h, std::string(c.w, c.bWalled ? '#' : '.'));
    if (c.w > 1) {
      // The enemies go to (1, 0) and (4, 1). The map of one cell is left out and stays without
      // units.
      for (int i = 0; i < 2; i++) rows[i % c.h][(i * 3 + 1) % c.w] = static_cast<char>('a' + i);
      rows[c.h - 1][c.w - 1] = 'A';
    }
    StageMap(rows);
    // StageMap puts plain land under the letters, so the walls are laid over the whole map
    // afterwards, the cells of the units included.
    if (c.bWalled)
      for (int32_t& land : CurrentStage.m_vCell) land = LAND_WALL;
    FramesUntilPhase(PHASE_PLACE_MENU);
    StageScene& s = Stage();
    if (c.w > 1) {
      ASSERT_EQ(s.PlaceOnStartCell(&PartyPool[0], c.w - 1, c.h - 1), 1);
      // The test skips the start of the attack, so it enters the leader in the party list itself.
      s.m_vParty.push_back(&PartyPool[0]);
    }
    s.m_bPlayerPhase = 0;
    s.m_nPhase = PHASE_ENEMY_TURN;
    const std::clock_t start = std::clock();
    for (int i = 0; i < 2000 && s.m_nPhase != PHASE_SELECT; i++) {
      Frames(1);
      if (SceneMgr.m_nScene != SCENE_STAGE) Frames(3);
    }
    EXPECT_EQ(s.m_nPhase, PHASE_SELECT);
    // std::clock counts processor time, so the limit is on the work done and not on waiting
    // between frames.
    EXPECT_LT(std::clock() - start, 20 * CLOCKS_PER_SEC);
    EXPECT_FALSE(ClosePosted());
  }
}

}  // namespace
