// A small authored game in a temporary folder for the outer scenes: its bitmaps, sound effects
// and records written there and read back by the real loaders, the graphics layer started
// headless on the game surfaces with the three fonts, DirectSound on a silent device that plays
// nothing away (so a test sees which effects were started), and the scene manager with the
// test's own table. Keys are pressed through the stand-in's input script, one frame at a time.
#pragma once
#include <windows.h>
#include <wincrt.h>

#include <set>
#include <string>
#include <vector>

#include "data/database.h"
#include "data/eventdata.h"
#include "data/friend.h"
#include "data/gamedata.h"
#include "data/progress.h"
#include "data/save.h"
#include "data/system.h"
#include "data/worldmapdata.h"
#include "platform/dd_fixture.h"
#include "platform/font.h"
#include "platform/sound.h"
#include "platform/textutil.h"
#include "scene/globals.h"
#include "scene/scene.h"

enum { CLASS_NONE, CLASS_FIGHTER };
enum { ITEM_NOTHING, ITEM_BLADE, ITEM_MAIL, ITEM_HERB };

class OuterWorld : public DDFixture {
 protected:
  void SetUp() override {
    DDFixture::SetUp();
    WriteBitmaps();
    WriteRecords();
    ASSERT_TRUE(LoadSystemData());
    std::string strFailed;
    ASSERT_TRUE(LoadDatabases(strFailed)) << strFailed;
    // The event's commands check their items against the databases as they are written.
    WriteMapAndStartEvent();
    ASSERT_TRUE(LoadWorldMap());
    ASSERT_TRUE(LoadStartEvent());
    StartGraphics();
    StartSound();
    Progress = ProgressData();
    PartyPool.assign(PARTY_SLOTS, FreePartySlot());
    SaveSlots.assign(SAVE_SLOT_COUNT, SaveSlot());
    MenuCursor.Clear();
    Pad& pad = PadList.At(0);
    pad = Pad();
    pad.InitButtonMasks();
    pad.SetRepeat(18, 6);
    DefaultCustomKey(&KeyConfig);
    KeyConfig.bEnable = 0;
    IniSettings[INI_TESTMODE] = 0;
  }

  void TearDown() override {
    SceneMgr.DeleteScenes();
    SceneMgr = SceneManager{};
    for (DSBufferGrope& grope : DSBufferGropes) DSReleaseBufferGrope(&grope);
    DSBufferGropes.clear();
    DSUnInit();
    wincontrol::set_sound_manual(false);
    for (Font& font : GameFont) font.Release();
    for (SURFACEDATA& sd : GameSurface) DDReleaseSurfaceObjects(&sd);
    wincontrol::clear_input_script();
    DDFixture::TearDown();
  }

  // ---- The game's files ----

  // Every picture of the surface load table, each in palette numbers of its own, so that a frame
  // tells which picture lies where.
  void WriteBitmaps() {
    PaletteBitmap();
    IndexedBitmap("bmp/Debug.bmp", 128, 128, 1);
    IndexedBitmap("bmp/Window.bmp", 640, 480, kWindowColour);
    IndexedBitmap("bmp/Title.bmp", 640, 480, kTitleColour);
    testbmp::Image word = IndexedImage(640, 160, 0);
    for (int y = 0; y < 64; ++y)
      for (int x = 100; x < 540; ++x) word.pixels[size_t(y) * 640 + x] = kTitleWordColour;
    for (int y = 64; y < 160; ++y)
      for (int x = 8; x < 152; ++x) word.pixels[size_t(y) * 640 + x] = kTitleMenuColour;
    Bitmap("bmp/TitleWord.bmp", word);
    IndexedBitmap("bmp/Symbol.bmp", 26 * 16, 16, 0);
    // Accessory cells carry their own colour: the pointers, tags, grid cursors and the walker.
    testbmp::Image acc = IndexedImage(128, 192, 0);
    auto cell = [&acc](int x0, int y0, int w, int h, int n) {
      for (int y = y0 + 2; y < y0 + h - 2; ++y)
        for (int x = x0 + 2; x < x0 + w - 2; ++x) acc.pixels[size_t(y) * 128 + x] = uint32_t(n);
    };
    cell(0, 0, 32, 32, kLargePointerColour);
    cell(64, 0, 16, 16, kPointerColour);
    cell(80, 0, 16, 16, kHeldRowColour);
    cell(0, 32, 32, 32, kGridCursorColour);
    cell(32, 32, 32, 32, kHeldCellColour);
    for (int f = 0; f < 4; ++f) {
      cell((f % 2) * 64, 128 + (f / 2) * 32, 32, 32, kWalkerColour + f);
      cell((f % 2) * 64 + 32, 128 + (f / 2) * 32, 32, 32, kWalkerColour + 4 + f);
    }
    Bitmap("bmp/Accessory.bmp", acc);
    IndexedBitmap("bmp/Character.bmp", 96, 96, 90);
    IndexedBitmap("bmp/MapChip.bmp", 320, 320, 91);
    IndexedBitmap("bmp/MapChara.bmp", 640, 480, kMapCharaColour);
    testbmp::Image chips = IndexedImage(160, 64, 0);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 160; ++x) {
        const int n = x / 32 + 5 * (y / 32);
        chips.pixels[size_t(y) * 160 + x] = n == kClearChip ? 0 : uint32_t(kChipColour + n);
      }
    Bitmap("bmp/WorldMapChip.bmp", chips);
    testbmp::Image icons = IndexedImage(64, 96, 0);
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 64; ++x)
        if (x % 32 > 4 && x % 32 < 28 && y % 32 > 4 && y % 32 < 28)
          icons.pixels[size_t(y) * 64 + x] = uint32_t(kIconColour + x / 32 + 2 * (y / 32));
    Bitmap("bmp/WorldEvent.bmp", icons);
    IndexedBitmap("bmp/WorldBack.bmp", 1280, 960, kBackPictureColour);
  }

  // System.dat and the databases through the records' own writers.
  void WriteRecords() {
    CreateDirectoryA("data", nullptr);
    CreateDirectoryA("data\\database", nullptr);
    CreateDirectoryA("user_data", nullptr);
    CreateDirectoryA("data\\stage", nullptr);
    SystemData sys;
    sys.m_nHireCostBase = 100;
    sys.m_nHireCostPerLevel = 10;
    sys.m_nReviveCostBase = 50;
    sys.m_nReviveCostPerLevel = 5;
    sys.m_nDismissCostBase = 30;
    sys.m_nDismissCostPerLevel = 3;
    sys.m_nMaxDifficulty = 3;
    sys.m_nNewGameDifficulty = 1;
    sys.m_strBgm[0] = "bgm\\stage.mid";
    sys.m_strBgm[1] = "bgm\\battle.mid";
    sys.m_strBgm[2] = "bgm\\world.mid";
    sys.m_strBgm[3] = "bgm\\title.mid";
    EditSystem(sys);
    ASSERT_TRUE(sys.SaveFile(SystemDatPath));

    Vector<LandData> lands(2);
    ASSERT_TRUE(SaveDatabase(LandDatPath, lands));
    Vector<SkillData> skills(3);
    skills[1].m_strName = "ファイア";
    skills[2].m_strName = "ヒール";
    ASSERT_TRUE(SaveDatabase(SkillDatPath, skills));
    Vector<ItemData> items(4);
    items[ITEM_BLADE].m_nKind = ITEM_WEAPON;
    items[ITEM_BLADE].m_strName = "つるぎ";
    items[ITEM_BLADE].m_nPrice = 100;
    items[ITEM_MAIL].m_nKind = ITEM_EQUIP;
    items[ITEM_MAIL].m_strName = "よろい";
    items[ITEM_MAIL].m_nPrice = 80;
    items[ITEM_HERB].m_nKind = ITEM_MEDICINE;
    items[ITEM_HERB].m_strName = "やくそう";
    items[ITEM_HERB].m_nPrice = 10;
    ASSERT_TRUE(SaveDatabase(ItemDatPath, items));
    Vector<ClassData> classes(2);
    classes[CLASS_FIGHTER].m_strName = "せんし";
    ASSERT_TRUE(SaveDatabase(ClassDatPath, classes));
    Vector<FriendData> friends(4);
    const char* names[] = {"", "アレス", "ベル", "カイ"};
    for (int i = 1; i < 4; ++i) {
      friends[i].m_nClass = CLASS_FIGHTER;
      friends[i].m_strName = names[i];
      friends[i].m_nLevel = i;
      friends[i].m_nStaysHirable = 0;
      friends[i].m_vSkill.assign(2, SkillSlot());
      friends[i].m_vSkill[0].m_nSkill = 1;
      friends[i].m_vSkill[1].m_nSkill = 2;
    }
    friends[1].m_nHireAtStart = 1;
    friends[2].m_nHireAtStart = 1;
    friends[3].m_nHireAtStart = 0;
    ASSERT_TRUE(SaveDatabase(FriendDatPath, friends));
  }

  void WriteMapAndStartEvent() {
    WorldMapData map;
    EditWorldMap(map);
    ASSERT_TRUE(map.SaveFile(WorldMapDatPath));
    EventSet start;
    EditStartEvent(start);
    ASSERT_TRUE(start.SaveFile(StartEventDatPath));
  }

  // Hooks for a test's own game before its files are written.
  virtual void EditSystem(SystemData&) {}
  virtual void EditWorldMap(WorldMapData& map) { map.SetDefaults(); }
  virtual void EditStartEvent(EventSet&) {}

  void StartGraphics() {
    wincontrol::set_desktop_bpp(32);
    ASSERT_TRUE(DDInit(1, hWnd_, 640, 480, 32, 0, 1, 1, 60, 0, GameSurface, SurfaceLoadTable, GAME_SURFACES));
    LoadPalette();
    static const int kStartSurfaces[] = {SURFACE_DEBUG, SURFACE_MAPCHARA_ENEMY};
    ASSERT_TRUE(DDLoadSurfaces(GameSurface, kStartSurfaces, 2));
    std::memcpy(descs_, FontDescTable, sizeof descs_);
    descs_[0].nFastFont = descs_[1].nFastFont = 0;
    ASSERT_TRUE(CreateFonts(GameFont, descs_, 3));
    GameFont[0].m_bIcons = 1;
    GameFont[0].m_bCenter = 0;
  }

  // The eleven system effects as short waves under their own names.
  void StartSound() {
    wincontrol::set_sound_manual(true);
    WaveList.clear();
    for (const char* lpName : SystemSoundFiles) {
      WaveEntry entry = {};
      FormatBounded(entry.szFileName, sizeof entry.szFileName, "%s", lpName);
      entry.nCopies = 1;
      WaveList.push_back(entry);
      WriteWave(lpName);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_TRUE(DSInit(hWnd_, 22050, 8, 1));
    DSBufferGropes.assign(SYSTEM_SOUNDS, DSBufferGrope{});
    ASSERT_TRUE(DSCreateBufferGropeFromList(&DSBufferGropes, &WaveList, 0));
    for (const DSBufferGrope& grope : DSBufferGropes) ASSERT_NE(grope.lpBuffers, nullptr) << grope.szName;
  }

  // Written through the runtime's own open, which takes the Shift-JIS name.
  void WriteWave(const char* lpWindowsName) {
    CreateDirectoryA("wave", nullptr);
    const uint32_t samples = 4000;
    std::string bytes = "RIFF";
    auto u32 = [&bytes](uint32_t v) { for (int i = 0; i < 4; ++i) bytes += char(v >> (8 * i) & 0xFF); };
    auto u16 = [&bytes](uint16_t v) { bytes += char(v & 0xFF); bytes += char(v >> 8); };
    u32(36 + samples);
    bytes += "WAVEfmt ";
    u32(16); u16(1); u16(1); u32(22050); u32(22050); u16(1); u16(8);
    bytes += "data";
    u32(samples);
    for (uint32_t i = 0; i < samples; ++i) bytes += char(i % 20 < 10 ? 0xC0 : 0x40);
    FILE* fp = nullptr;
    ASSERT_EQ(fopen_s(&fp, lpWindowsName, "wb"), 0);
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
  }

  // ---- Running frames ----

  void SetScenes(const SceneOps* pOps, int nScene) {
    SceneMgr = SceneManager{};
    SceneMgr.m_pOps = pOps;
    SceneMgr.SetFrameRate(60);
    SceneMgr.m_nScene = nScene;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(SceneMgr.Frame());
  }
  // One frame with the key held, then one with it released.
  void Tap(int vk) {
    wincontrol::script_key(wincontrol::presented_frames(), vk, true);
    Frames(1);
    wincontrol::script_key(wincontrol::presented_frames(), vk, false);
    Frames(1);
  }
  void Taps(int vk, int n) {
    for (int i = 0; i < n; ++i) Tap(vk);
  }
  void Confirm() { Tap('Z'); }
  void Cancel() { Tap('X'); }

  // The effects started since the last call; all are stopped, so the next call sees new ones.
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

  // The palette number a presented pixel shows, or -1.
  int PaletteNumberAt(int x, int y) {
    wincontrol::Frame frame = wincontrol::last_presented_frame();
    if (frame.pixels.empty()) return -1;
    uint32_t rgb = frame.pixels[size_t(y) * frame.width + x] & 0xFFFFFF;
    for (int i = 0; i < 256; ++i)
      if ((PaletteColour(i) & 0xFFFFFF) == rgb) return i;
    return -1;
  }

  // Party-pool slot n made a character of class 1 named after its slot.
  FriendData& Member(int nSlot, const char* lpName = "ダン", int nLevel = 1) {
    FriendData& chara = PartyPool[nSlot];
    chara = FriendList[1];
    chara.m_nClass = CLASS_FIGHTER;
    chara.m_strName = lpName;
    chara.m_nLevel = nLevel;
    return chara;
  }

  static constexpr int kWindowColour = 30;
  static constexpr int kTitleColour = 40;
  static constexpr int kTitleWordColour = 41;
  static constexpr int kTitleMenuColour = 42;
  static constexpr int kLargePointerColour = 50;
  static constexpr int kPointerColour = 51;
  static constexpr int kHeldRowColour = 52;
  static constexpr int kGridCursorColour = 53;
  static constexpr int kHeldCellColour = 54;
  static constexpr int kWalkerColour = 100;  // + 0..3 standing frames, + 4..7 the stepping ones
  static constexpr int kMapCharaColour = 92;
  static constexpr int kChipColour = 60;     // + picture number
  static constexpr int kClearChip = 9;       // the chip picture that lets the background through
  static constexpr int kIconColour = 120;    // + column + 2 x row
  static constexpr int kBackPictureColour = 80;

  FontDesc descs_[3];
};
