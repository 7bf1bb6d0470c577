// The battle scene on a started graphics layer: the game surfaces and fonts as start-up makes
// them from small sheets of the test's own, a stage stand-in that hands over the test's two units,
// and the manager's scene switch driven frame by frame with pad 0's buttons set by the test.
#pragma once
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/battledraw.h"
#include "battle_world.h"
#include "platform/dd_fixture.h"
#include "platform/font.h"

// The stage's side of the fight, as the stage scene holds it.
class StageScene : public BattleHandOver {};

// Palette numbers of the test's sheets.
enum {
  COLOR_WINDOW = 5,
  COLOR_BACK = 7,
  COLOR_DEFAULT_BACK = 8,
  COLOR_FACE = 30,        // + cell + 3 x graphic
  COLOR_GAUGE = 60,
  COLOR_NOTCH = 70,       // + (source x - 512) / 4
  COLOR_DIGIT = 100,      // + digit + 10 x row
  COLOR_EFFECT = 193,     // frame 0, in the first ramp
  COLOR_EFFECT_2 = 226,   // frame 1, in the fifth ramp
  COLOR_CURSOR = 150,
};

struct BattleBackEnd {
  bool d3d;
  int bpp;
  int windowed;
  const char* name;
};
inline const BattleBackEnd kBattleBackEnds[] = {{true, 32, 1, "D3D32"}, {false, 8, 0, "DD8"}, {false, 16, 1, "DD16"}};

class BattleSceneTest : public BattleWorldOn<DDFixture> {
 protected:
  void SetUp() override {
    BattleWorldOn<DDFixture>::SetUp();
    GameSystem.m_nVarianceMin = GameSystem.m_nVarianceMax = 100;
    party.m_nLevel = enemy.m_nLevel = 1;
    party.m_nMaxLevel = enemy.m_nMaxLevel = 10;
    std::memcpy(savedTable_, SurfaceLoadTable, sizeof savedTable_);
    WriteSheets();
  }

  void TearDown() override {
    EndScenes();
    DDReleaseSurfaceObjects(&scratch_);
    for (Font& font : GameFont) font.Release();
    for (SURFACEDATA& sd : GameSurface) DDReleaseSurfaceObjects(&sd);
    std::memset(GameSurface, 0, sizeof GameSurface);
    std::memcpy(SurfaceLoadTable, savedTable_, sizeof savedTable_);
    ScaleBattleSequences(1.0);
    MenuCursor.Clear();
    PadList.At(0) = Pad();
    DDFixture::TearDown();
  }

  void EndScenes() {
    delete SceneMgr.m_pBattle;
    delete SceneMgr.m_pStage;
    SceneMgr = SceneManager{};
  }

  // The sheets of the surface table that the battle and start-up read.
  void WriteSheets() {
    PaletteBitmap();
    IndexedBitmap("bmp/Window.bmp", 640, 200, COLOR_WINDOW);
    IndexedBitmap("bmp/Symbol.bmp", 416, 16, 0);
    testbmp::Image accessory = IndexedImage(128, 128, 0);
    for (int y = 96; y < 128; y++)
      for (int x = 0; x < 32; x++) accessory.pixels[size_t(y) * 128 + x] = COLOR_CURSOR;
    Bitmap("bmp/Accessory.bmp", accessory);
    // Two graphics of three 48 x 48 cells; each cell one colour but its transparent corner.
    testbmp::Image faces = IndexedImage(144, 96, 0);
    for (int y = 0; y < 96; y++)
      for (int x = 0; x < 144; x++) faces.pixels[size_t(y) * 144 + x] = x % 48 == 0 && y % 48 == 0 ? 0 : COLOR_FACE + x / 48 + 3 * (y / 48);
    Bitmap("bmp/Character.bmp", faces);
    testbmp::Image time = IndexedImage(560, 32, COLOR_GAUGE);
    for (int x = 512; x < 560; x++)
      for (int y = 0; y < 32; y++) time.pixels[size_t(y) * 560 + x] = COLOR_NOTCH + (x - 512) / 4;
    Bitmap("bmp/Time.bmp", time);
    // One effect: two 64 x 48 frames.
    testbmp::Image effect = IndexedImage(128, 48, 0);
    for (int y = 0; y < 48; y++)
      for (int x = 8; x < 128; x++) effect.pixels[size_t(y) * 128 + x] = x < 64 ? COLOR_EFFECT : x >= 72 ? COLOR_EFFECT_2 : 0;
    Bitmap("bmp/Effect.bmp", effect);
    testbmp::Image numbers = IndexedImage(160, 128, 0);
    for (int y = 0; y < 128; y++)
      for (int x = 0; x < 160; x++) numbers.pixels[size_t(y) * 160 + x] = x % 16 < 2 ? 0 : COLOR_DIGIT + x / 16 + 10 * (y / 32);
    Bitmap("bmp/Number.bmp", numbers);
    IndexedBitmap("bmp/back/Back_Grass.bmp", 640, 320, COLOR_BACK);
    IndexedBitmap("bmp/back/デフォルト.bmp", 640, 320, COLOR_DEFAULT_BACK);
  }

  // The graphics layer, the sheets start-up loads and the three fonts.
  void StartGraphics(const BattleBackEnd& backEnd) {
    if (!backEnd.d3d || backEnd.windowed) wincontrol::set_desktop_bpp(backEnd.bpp);
    ASSERT_TRUE(DDInit(backEnd.d3d, hWnd_, 640, 480, backEnd.bpp, 0, backEnd.windowed, 1, 60, 0, GameSurface, SurfaceLoadTable,
                       GAME_SURFACES));
    LoadPalette();
    const int startup[] = {SURFACE_WINDOW, SURFACE_SYMBOL, SURFACE_ACCESSORY, SURFACE_CHARACTER};
    ASSERT_TRUE(DDLoadSurfaces(GameSurface, startup, 4));
    if (backEnd.d3d) GameSurface[SURFACE_CHARACTER_MIRROR].lpAlias = &GameSurface[SURFACE_CHARACTER];
    FontDesc descs[3];
    std::memcpy(descs, FontDescTable, sizeof descs);
    for (FontDesc& desc : descs) desc.nFastFont = 0;
    ASSERT_TRUE(CreateFonts(GameFont, descs, 3));
  }

  // The stage that asked for the fight, kept alive while the battle runs.
  void StartBattle(bool bPlayerPhase = true, int nLand = LAND_NONE, int bReplay = 0) {
    // The outer scenes never exist in a fight.
    static const SceneOps none = {[](SceneManager&) { return false; }, [](SceneManager&) {},
                                  [](const SceneManager&) -> SceneBase* { return nullptr; }};
    static const SceneOps ops[SCENE_COUNT] = {
        none, none, none, SceneOpsOf<StageScene, &SceneManager::m_pStage>(), SceneOpsOf<BattleScene, &SceneManager::m_pBattle>()};
    EndScenes();
    SceneMgr.m_pOps = ops;
    SceneMgr.SetFrameRate(frameRate_);
    ScaleBattleSequences(SceneMgr.m_dFrameScale);
    SceneMgr.m_pStage = new StageScene;
    SceneMgr.m_pStage->m_pBattleFriend = &party;
    SceneMgr.m_pStage->m_pBattleEnemy = &enemy;
    SceneMgr.m_pStage->m_nBattleLand = nLand;
    SceneMgr.m_pStage->m_bPlayerPhase = bPlayerPhase;
    SceneMgr.m_pStage->m_bReplay = bReplay;
    SceneMgr.m_bKeepScenes = 1;
    SceneMgr.m_nScene = SCENE_BATTLE;
    phases_.clear();
  }

  // One frame of the manager with pad 0's buttons (1 confirm, 2 cancel) and directions.
  void Frame(uint16_t wButtons = 0, uint16_t wDir = 0) {
    Pad& pad = PadList.At(0);
    pad.m_wButton = wButtons;
    pad.m_wDir = wDir;
    SceneMgr.SwitchScene(SceneMgr.m_nScene);
    if (SceneBase* pScene = SceneMgr.Scene(SceneMgr.m_nScene)) pScene->Update();
    if (Battle() && (phases_.empty() || phases_.back() != Battle()->m_nPhase)) phases_.push_back(Battle()->m_nPhase);
  }
  // A press and the frame in which it is let go, so that the next press counts again.
  void Press(uint16_t wButtons, uint16_t wDir = 0) {
    Frame(wButtons, wDir);
    Frame();
  }
  // Frames without input until the battle stands in the phase; false when it never does.
  bool RunTo(int nPhase, int nMaxFrames = 2000) {
    for (int i = 0; i < nMaxFrames; i++) {
      if (Battle() && Battle()->m_nPhase == nPhase) return true;
      Frame();
    }
    return false;
  }
  // The battle played on until it stands in the phase (or, with kHandedBack, until it has
  // handed back): every command is こうげき, every target and result message confirmed.
  static constexpr int kHandedBack = -100;
  bool PlayTo(int nPhase, int nMaxFrames = 20000) {
    for (int i = 0; i < nMaxFrames && SceneMgr.m_nScene == SCENE_BATTLE; i++) {
      const int nNow = Battle() ? Battle()->m_nPhase : -1;
      if (nNow == nPhase && Battle()) return true;
      const bool bAsks = nNow == BP_COMMAND || nNow == BP_ATTACK || nNow == BP_RESULTS;
      bAsks ? Press(1) : Frame();
    }
    return nPhase == kHandedBack && SceneMgr.m_nScene == SCENE_STAGE;
  }
  bool PlayToEnd() { return PlayTo(kHandedBack); }
  BattleScene* Battle() const { return SceneMgr.m_pBattle; }
  // A palette number's colour as a surface of the screen's depth holds it.
  DWORD Color(int n) {
    if (!scratch_.lpDT && !scratch_.lpDDS) DDCreateSurface(&scratch_, 16, 16, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0);
    DDFillRect(&scratch_, 0, 0, 1, 1, DWORD(n));
    return RgbOf(&scratch_, 0, 0);
  }
  // The presented frame written to the system's temporary folder, for a look at the screen.
  void SaveFrame(const std::string& name) {
    FlipScreen();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "battle_frames";
    std::filesystem::create_directories(folder);
    wincontrol::save_last_frame((folder / (name + ".png")).string());
  }
  bool ClosePosted() {
    MSG msg;
    return PeekMessageA(&msg, hWnd_, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
  }
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : wincontrol::message_boxes()) texts.push_back(box.text_utf8);
    return texts;
  }

  SURFACEDATA scratch_ = {};
  int frameRate_ = 60;
  std::vector<int> phases_;  // the battle's phases in the order they were entered
  SurfaceLoadInfo savedTable_[GAME_SURFACES];
};
