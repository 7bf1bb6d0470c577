// Frames of event commands on a started graphics layer with sheets of the test's own: a message
// over the map and units, the same with a 10,000-character text, and an event's shop over the map.
// The frames are written to the test's folder (and to KORV_FRAME_DIR when set) for viewing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "control.h"
#include "data/database.h"
#include "data/progress.h"
#include "platform/dd_fixture.h"
#include "platform/font.h"
#include "scene/globals.h"
#include "stage/stage.h"

namespace {

// Palette indexes painted into the sheets, one for each kind of picture and all different, so a
// single pixel of a frame tells what was drawn there last.
enum { COLOR_GRASS = 40, COLOR_WALL = 41, COLOR_UNIT = 50, COLOR_SIGN = 60, COLOR_POINTER = 70, COLOR_WINDOW = 5 };

// Each test gets a started graphics layer, a 20 by 15 map with one unit and one sign, and an event
// whose commands Step can run.
class EventFrames : public DDFixture {
 protected:
  void SetUp() override {
    DDFixture::SetUp();
    // The table is global; TearDown copies it back, so a change made during one test does not
    // reach the next.
    std::memcpy(savedTable_, SurfaceLoadTable, sizeof savedTable_);
    // The bitmaps have to be on disk before LoadPalette and DDLoadSurfaces below.
    WriteSheets();
    wincontrol::set_desktop_bpp(32);
    ASSERT_TRUE(DDInit(false, hWnd_, 640, 480, 32, 0, 1, 1, 60, 0, GameSurface, SurfaceLoadTable, GAME_SURFACES));
    LoadPalette();
    const int sheets[] = {SURFACE_WINDOW,  SURFACE_SYMBOL,   SURFACE_ACCESSORY, SURFACE_CHARACTER,
                          SURFACE_MAPCHIP, SURFACE_MAPCHARA, SURFACE_EVENT};
    ASSERT_TRUE(DDLoadSurfaces(GameSurface, sheets, 7));
    FontDesc descs[3];
    std::memcpy(descs, FontDescTable, sizeof descs);
    // Changed in the local copy, so FontDescTable itself keeps its values.
    for (FontDesc& desc : descs) desc.nFastFont = 0;
    ASSERT_TRUE(CreateFonts(GameFont, descs, 3));
    SceneMgr = SceneManager{};
    SceneMgr.SetFrameRate(60);
    SceneMgr.m_nScene = SCENE_STAGE;

    GameSystem = SystemData();
    GameSystem.m_nSellRate = 50;
    LandList.assign(2, LandData());
    // Land 1 draws chip 1, the wall in columns 32 to 63 of the chip sheet.
    LandList[1].m_nChip = 1;
    ClassList.assign(2, ClassData());
    ClassList[1].m_nIndex = 1;
    ClassList[1].m_nGraphic = 0;
    ItemList.assign(3, ItemData());
    for (int i = 0; i < 3; i++) {
      ItemList[i].m_nIndex = i;
      ItemList[i].m_nStackLimit = 99;
    }
    ItemList[1].m_strName = "やくそう";
    ItemList[1].m_nPrice = 8;
    ItemList[1].m_strText = "ＨＰを３０回復する。";
    ItemList[2].m_strName = "どうのつるぎ";
    ItemList[2].m_nPrice = 100;
    Progress = ProgressData();
    Progress.m_vItem.assign(3, ItemSlot());
    Progress.m_nMoney = 500;
    PartyPool.assign(PARTY_SLOTS, FreePartySlot());
    CurrentStage = StageData();
    CurrentStage.ResizeMap(20, 15);
    // Cell row 7 becomes wall, which is y 224 to 255 on the screen; the message test samples it at
    // y 7 * 32 + 10 = 234.
    for (int x = 0; x < 20; x++) CurrentStage.m_vCell[MapIndex(x, 7)] = 1;
    EventSet& event = CurrentStage.m_vEvent.emplace_back();
    event.m_nX = 3;
    event.m_nY = 3;
    // A new EventSet already has a page, so none is added here.
    event.m_vPage[0].m_nTiming = TIMING_STAGE_START;

    scene_ = new StageScene;
    SceneMgr.m_pStage = scene_;
    // The unit grid gets one entry for each map cell before PutUnit places a unit.
    scene_->m_vCellUnit.assign(CurrentStage.m_vCell.size(), nullptr);
    FriendData& unit = PartyPool[0];
    unit.m_nClass = 1;
    unit.m_nOnMap = 1;
    scene_->PutUnit(&unit, 5, 5);
    scene_->m_vParty.push_back(&unit);
    // Step calls the handlers directly, without the search that picks an event and its page, so
    // both are set by hand.
    scene_->m_pEventSet = &CurrentStage.m_vEvent[0];
    scene_->m_pEventPage = &CurrentStage.m_vEvent[0].m_vPage[0];
  }

  void TearDown() override {
    delete scene_;
    SceneMgr = SceneManager{};
    CurrentStage = StageData();
    PartyPool.assign(PARTY_SLOTS, FreePartySlot());
    Progress = ProgressData();
    for (Font& font : GameFont) font.Release();
    for (SURFACEDATA& sd : GameSurface) DDReleaseSurfaceObjects(&sd);
    // Cleared only after the release above; done earlier, the pointers to the surface objects
    // would be lost.
    std::memset(GameSurface, 0, sizeof GameSurface);
    std::memcpy(SurfaceLoadTable, savedTable_, sizeof savedTable_);
    MenuCursor.Clear();
    PadList.At(0) = Pad();
    DDFixture::TearDown();
  }

  void WriteSheets() {
    PaletteBitmap();
    IndexedBitmap("bmp/Window.bmp", 640, 200, COLOR_WINDOW);
    IndexedBitmap("bmp/Symbol.bmp", 416, 16, 0);
    // The pointer fills x 66 to 77 and y 2 to 13, the middle of the 16-pixel cell at (64, 0). The
    // shop test therefore samples each pointer 8 pixels in from its corner.
    testbmp::Image accessory = IndexedImage(128, 128, 0);
    for (int y = 2; y < 14; y++)
      for (int x = 64 + 2; x < 64 + 14; x++) accessory.pixels[size_t(y) * 128 + x] = COLOR_POINTER;
    Bitmap("bmp/Accessory.bmp", accessory);
    IndexedBitmap("bmp/Character.bmp", 48, 48, 0);
    testbmp::Image chips = IndexedImage(256, 32, COLOR_GRASS);
    for (int y = 0; y < 32; y++)
      for (int x = 32; x < 64; x++) chips.pixels[size_t(y) * 256 + x] = COLOR_WALL;
    Bitmap("bmp/MapChip.bmp", chips);
    // Only the first 32-pixel cell holds a figure, at 4 to 27 both ways, so the cell's centre at
    // 16 shows the unit and not the ground.
    testbmp::Image units = IndexedImage(64, 32, 0);
    for (int y = 4; y < 28; y++)
      for (int x = 4; x < 28; x++) units.pixels[size_t(y) * 64 + x] = COLOR_UNIT;
    Bitmap("bmp/MapChara.bmp", units);
    testbmp::Image signs = IndexedImage(64, 32, 0);
    for (int y = 8; y < 24; y++)
      for (int x = 8; x < 56; x++) signs.pixels[size_t(y) * 64 + x] = COLOR_SIGN;
    Bitmap("bmp/Event.bmp", signs);
  }

  // Runs one frame of a command through the handler table, indexed by the act's kind. The result
  // is 0 while the command still waits and 1 once it is finished. Both pad fields are overwritten
  // on each call, so leaving the arguments out releases the buttons.
  int Step(EventAct& act, uint16_t wButton = 0, uint16_t wDir = 0) {
    scene_->m_pEventAct = &act;
    PadList.At(0).m_wButton = wButton;
    PadList.At(0).m_wDir = wDir;
    return (scene_->*scene_->m_pfnCommand[act.m_nKind])();
  }

  // Presents the back buffer and keeps the frame as a PNG file.
  void KeepFrame(const std::string& name) {
    // The saved picture is the last one presented, so the flip has to come first.
    FlipScreen();
    EXPECT_TRUE(wincontrol::save_last_frame((dir_ / name).string()));
    if (const char* lpDir = std::getenv("KORV_FRAME_DIR"))
      wincontrol::save_last_frame((std::filesystem::path(lpDir) / name).string());
  }

  DWORD At(int x, int y) { return RgbOf(&BackBuffer, x, y); }

  StageScene* scene_ = nullptr;
  SurfaceLoadInfo savedTable_[GAME_SURFACES];
};

// The kind is set before FitToKind, which prepares the act for it; only then is the first text
// entry written.
EventAct MessageAct(const std::string& text) {
  EventAct act;
  act.m_nKind = CMD_MESSAGE;
  act.FitToKind(nullptr);
  act.m_vText[0].m_strText = text;
  return act;
}

TEST_F(EventFrames, AMessageShowsInItsWindowOverTheMapAndUnits) {
  EventAct act = MessageAct("たびびとよ、よくきた。\nこのさきに　まものが　いる。");
  EXPECT_EQ(Step(act), 0);
  KeepFrame("message.png");
  // The centre of cell (5, 5), pixel (176, 176), where SetUp put the unit.
  EXPECT_EQ(At(5 * 32 + 16, 5 * 32 + 16), PaletteColour(COLOR_UNIT));
  EXPECT_EQ(At(3 * 32 + 16, 3 * 32 + 16), PaletteColour(COLOR_SIGN));
  EXPECT_EQ(At(10, 7 * 32 + 10), PaletteColour(COLOR_WALL));
  EXPECT_EQ(At(10, 10), PaletteColour(COLOR_GRASS));
  // The window's frame covers its rectangle; text lies inside it.
  EXPECT_EQ(At(80 + 240, 366 + 63), PaletteColour(COLOR_WINDOW));
  EXPECT_NE(At(79, 366 + 32), PaletteColour(COLOR_WINDOW));
  // Counts the pixels in the window's top 32 rows that are not plain window colour. Comparing with
  // the background avoids depending on the font's exact shapes or colours.
  int nInk = 0;
  for (int y = 366; y < 366 + 32; y++)
    for (int x = 80; x < 80 + 480; x++) nInk += At(x, y) != PaletteColour(COLOR_WINDOW);
  EXPECT_GT(nInk, 100);
}

TEST_F(EventFrames, AMessageOfTenThousandCharactersDrawsAndEnds) {
  std::string text;
  while (text.size() < 20000) text += "あ";
  // The loop stops at 20,000 bytes, which is 10,000 characters of two bytes each.
  text += "\n";
  EventAct act = MessageAct(text);
  // Only the first step is timed, since that is where the whole text is first handled.
  const DWORD dwStart = timeGetTime();
  EXPECT_EQ(Step(act), 0);
  EXPECT_LT(timeGetTime() - dwStart, 2000u);
  KeepFrame("long_message.png");
  EXPECT_EQ(At(5 * 32 + 16, 5 * 32 + 16), PaletteColour(COLOR_UNIT));  // nothing spills above the window
  // One button press finishes the message, however much of the text did not fit.
  EXPECT_EQ(Step(act, 1), 1);
}

TEST_F(EventFrames, AnEventsShopDrawsOverTheStage) {
  EventAct act;
  act.m_nKind = CMD_SHOP;
  act.FitToKind(nullptr);
  act.m_vGoods.resize(2);
  act.m_vGoods[0].m_nItem = 1;
  act.m_vGoods[1].m_nItem = 2;
  EXPECT_EQ(Step(act), 0);
  KeepFrame("shop_menu.png");
  EXPECT_EQ(At(5 * 32 + 16, 5 * 32 + 16), PaletteColour(COLOR_UNIT));
  // The pointer stands at the menu's first entry, which the next button press chooses.
  EXPECT_EQ(At(296 + 8, 272 + 8), PaletteColour(COLOR_POINTER));
  EXPECT_EQ(Step(act, 1), 0);  // かう
  EXPECT_EQ(Step(act, 0, PAD_DOWN), 0);
  KeepFrame("shop_goods.png");
  // One press down moved the pointer from the first row at y 80 to the second at y 96.
  EXPECT_EQ(At(192 + 8, 80 + 16 + 8), PaletteColour(COLOR_POINTER));
  EXPECT_EQ(Step(act, 1), 0);
  EXPECT_EQ(Step(act, 0, PAD_UP), 0);
  KeepFrame("shop_count.png");
  // The count opens at 1, and one press up makes it 2.
  EXPECT_EQ(scene_->m_Shop.m_nQuantity, 2);
  EXPECT_EQ(At(240 + 8, 176 + 16 * 2 + 8), PaletteColour(COLOR_POINTER));
}

}  // namespace
