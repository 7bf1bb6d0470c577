// The demo game as the generator writes it: every file loads through the program's own loaders,
// every sheet has the size its drawing reads, the palette keeps its roles, the stages' events use
// the whole vocabulary, and two runs give the same bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>

#include "control.h"
#include "data/database.h"
#include "data/enemy.h"
#include "data/eventdata.h"
#include "data/friend.h"
#include "data/gamedata.h"
#include "data/stagedata.h"
#include "data/system.h"
#include "data/worldmapdata.h"
#include "platform/dd_fixture.h"
#include "platform/midi.h"
#include "platform/sound.h"
#include "scene/globals.h"
#include "vox.h"

namespace fs = std::filesystem;

namespace {

int RunDemo(const fs::path& out) {
  const std::string cmd = std::string("'") + DEMO_TOOL + "' '" + out.string() + "' 2>/dev/null";
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

fs::path FreshFolder(const char* lpName) {
  const fs::path dir = fs::temp_directory_path() / (std::string("korv-demo-") + lpName + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

// The game, generated once for the whole test program and removed when it ends.
struct GeneratedGame {
  GeneratedGame() : dir(FreshFolder("game")) { EXPECT_EQ(RunDemo(dir), 0); }
  ~GeneratedGame() { fs::remove_all(dir); }
  fs::path dir;
};

const fs::path& GameDir() {
  static const GeneratedGame game;
  return game.dir;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DemoGame : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(GameDir());
  }
  void TearDown() override { fs::current_path(previous_); }

  // Loads System.dat and the five databases as start-up does.
  void LoadGameData() {
    ASSERT_TRUE(LoadSystemData());
    std::string strFailed;
    ASSERT_TRUE(LoadDatabases(strFailed)) << strFailed;
  }

  // The stage files the world map names, loaded the way its points load them.
  std::vector<StageData> LoadStages() {
    std::vector<StageData> stages;
    for (const char* lpFile : {"data\\stg\\Stage1.stg", "data\\stg\\Stage2.stg", "data\\stg\\Stage3.stg"}) {
      StageData stage;
      std::string chosen;
      EXPECT_TRUE(LoadStageFile(stage, lpFile, &chosen)) << lpFile;
      chosen_.push_back(chosen);
      stages.push_back(stage);
    }
    return stages;
  }

  fs::path previous_;
  std::vector<std::string> chosen_;
};

TEST_F(DemoGame, DatabasesLoadWithTheContentTheGameNeeds) {
  LoadGameData();
  ASSERT_TRUE(LoadWorldMap());
  ASSERT_TRUE(LoadStartEvent());
  Vector<EnemyData> enemies;
  ASSERT_TRUE(LoadDatabase(EnemyDatPath, enemies));

  EXPECT_FALSE(GameSystem.m_strTitle.empty());
  EXPECT_GE(ClassList.size(), 7u);
  std::set<int> effects, itemKinds;
  for (size_t i = 1; i < SkillList.size(); i++) effects.insert(SkillList[i].m_nEffect);
  for (size_t i = 1; i < ItemList.size(); i++) itemKinds.insert(ItemList[i].m_nKind);
  EXPECT_EQ(effects, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(itemKinds, (std::set<int>{ITEM_MEDICINE, ITEM_WEAPON, ITEM_EQUIP, ITEM_TREASURE}));
  int nHirable = 0;
  for (size_t i = 1; i < FriendList.size(); i++) nHirable += FriendList[i].m_nHireAtStart != 0;
  EXPECT_GE(nHirable, 1);

  // The enemies' rules cover every map rule and every battle rule the records offer.
  std::set<int> ranges, targets, mapActions, battleActions, conditionTypes, compares, subjects;
  for (const EnemyData& e : enemies)
    for (const AiAction& a : e.m_vAiAction) {
      battleActions.insert(a.m_nAction);
      for (const AiCondition& c : a.m_vCondition) {
        conditionTypes.insert(c.m_nType);
        compares.insert(c.m_nCompare);
        subjects.insert(c.m_nSubject);
      }
    }
  for (const StageData& stage : LoadStages())
    for (const EnemyPlace& place : stage.m_vEnemyPlace)
      for (const AiOrder& o : place.m_vAiOrder) {
        ranges.insert(o.m_nRange);
        targets.insert(o.m_nTarget);
        mapActions.insert(o.m_nAction);
      }
  EXPECT_EQ(ranges.size(), 3u);
  EXPECT_EQ(targets.size(), 9u);
  EXPECT_EQ(mapActions.size(), 3u);
  EXPECT_EQ(battleActions.size(), 3u);
  EXPECT_EQ(conditionTypes.size(), 15u);
  EXPECT_EQ(compares.size(), 6u);
  EXPECT_EQ(subjects.size(), 2u);
}

TEST_F(DemoGame, StagesLoadThroughTheNewestCopySearchAndGrow) {
  LoadGameData();
  const std::vector<StageData> stages = LoadStages();
  ASSERT_EQ(stages.size(), 3u);
  EXPECT_EQ(chosen_[0], "data\\stg\\Stage1.stg_001");
  EXPECT_EQ(stages[0].m_strName.find("下書き"), std::string::npos);
  EXPECT_LT(stages[0].m_nWidth * stages[0].m_nHeight, stages[1].m_nWidth * stages[1].m_nHeight);
  EXPECT_LT(stages[1].m_nWidth * stages[1].m_nHeight, stages[2].m_nWidth * stages[2].m_nHeight);
  EXPECT_EQ(stages[2].m_nWidth, 40);
  EXPECT_EQ(stages[2].m_nHeight, 30);
  for (const StageData& stage : stages) {
    EXPECT_FALSE(stage.m_vVictory.empty());
    EXPECT_FALSE(stage.m_vDefeat.empty());
    // Every placement names an enemy of Enemy.dat on a cell of the map that a unit may stand on.
    CurrentStage = stage;
    Vector<EnemyData> units;
    Vector<EnemyData*> links;
    ASSERT_EQ(CreateStageEnemies(units, links, CurrentStage), 1);
    EXPECT_EQ(units.size(), stage.m_vEnemyPlace.size());
    for (const EnemyData& e : units) EXPECT_EQ(LandList[GetLandAt(e.m_nX, e.m_nY)].m_nImpassable, 0) << e.m_nX << "," << e.m_nY;
    for (const CellPos& c : stage.m_vPosGroup[stage.m_nPlaceGroup].m_vCell) EXPECT_EQ(LandList[GetLandAt(c.x, c.y)].m_nImpassable, 0);
  }
  // The first stage stays short: two weak enemies beside the party's cells.
  EXPECT_EQ(stages[0].m_vEnemyPlace.size(), 2u);
}

TEST_F(DemoGame, EventsUseEveryTimingAndEveryCommand) {
  LoadGameData();
  std::set<int> timings, kinds;
  for (const StageData& stage : LoadStages())
    for (const EventSet& ev : stage.m_vEvent)
      for (const EventPage& page : ev.m_vPage) {
        timings.insert(page.m_nTiming);
        for (const EventAct& act : page.m_vAct) kinds.insert(act.m_nKind);
      }
  EXPECT_EQ(timings.size(), static_cast<size_t>(EVENT_TIMING_COUNT));
  EXPECT_EQ(kinds.size(), static_cast<size_t>(EVENT_COMMAND_COUNT));
}

// Placement opens where the map cursor stands when the stage-start events end. A start event that
// shows another part of the map must bring the cursor back onto a start cell: the leader, the
// usual way back, is not on the map before placement, so a cursor sent to it stays where it was.
TEST_F(DemoGame, StartEventsLeaveTheCursorOnTheStartCells) {
  LoadGameData();
  const int kCursorOnCell = 3;  // the cursor command's kinds: event cell, leader, group, cell
  for (const StageData& stage : LoadStages())
    for (const EventSet& ev : stage.m_vEvent)
      for (const EventPage& page : ev.m_vPage) {
        if (page.m_nTiming != TIMING_STAGE_START) continue;
        const EventAct* pLast = nullptr;
        for (const EventAct& act : page.m_vAct)
          if (act.m_nKind == CMD_CURSOR) pLast = &act;
        if (!pLast) continue;
        ASSERT_EQ(pLast->m_nValParam[0], kCursorOnCell) << stage.m_strName;
        bool onStartCell = false;
        for (const CellPos& c : stage.m_vPosGroup[stage.m_nPlaceGroup].m_vCell)
          onStartCell = onStartCell || (c.x == pLast->m_nValParam[2] && c.y == pLast->m_nValParam[3]);
        EXPECT_TRUE(onStartCell) << stage.m_strName;
      }
}

TEST_F(DemoGame, StartEventHoldsTheProgressCommandsOfANewGame) {
  LoadGameData();
  ASSERT_TRUE(LoadStartEvent());
  std::set<int> kinds;
  int nPartyAdds = 0;
  for (const EventAct& act : StartEvent.m_vPage[0].m_vAct) {
    kinds.insert(act.m_nKind);
    if (act.m_nKind == CMD_PARTY && act.m_nValParam[1] > 0) nPartyAdds++;
  }
  for (int kind : {CMD_VARIABLE, CMD_BGM, CMD_MONEY, CMD_ITEM, CMD_RECRUIT, CMD_PARTY}) EXPECT_TRUE(kinds.count(kind)) << kind;
  EXPECT_EQ(nPartyAdds, 4);
}

// The cells reachable from a start over cells that `passable` lets through, four ways.
template <class F>
std::set<std::pair<int, int>> Reachable(int x0, int y0, int nWidth, int nHeight, F passable) {
  std::set<std::pair<int, int>> seen = {{x0, y0}};
  std::vector<std::pair<int, int>> todo = {{x0, y0}};
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= nWidth || ny >= nHeight || seen.count({nx, ny}) || !passable(nx, ny)) continue;
      seen.insert({nx, ny});
      todo.push_back({nx, ny});
    }
  }
  return seen;
}

TEST_F(DemoGame, EveryPointAndEveryUnitAndEventCanBeReached) {
  LoadGameData();
  ASSERT_TRUE(LoadWorldMap());
  // On the world map the cursor walks from its start cell to every point (a point's own entry
  // decides its cell; walls are the sealed points, open once their stage is cleared).
  auto open = [](int x, int y) {
    if (WorldMap.FindPoint(x, y)) return true;
    const int n = WorldMap.m_vCell[x + (y << WorldMap.m_nRowShift)];
    return WorldMap.m_vChip[n].m_nImpassable == 0;
  };
  const auto world = Reachable(WorldMap.m_nStartX, WorldMap.m_nStartY, WorldMap.m_nWidth, WorldMap.m_nHeight, open);
  for (const WorldPoint& p : WorldMap.m_vPoint) EXPECT_TRUE(world.count({p.m_nX, p.m_nY})) << p.m_nX << "," << p.m_nY;
  // On each stage the party walks from its placement cells to every enemy and every event cell.
  for (StageData& stage : LoadStages()) {
    CurrentStage = stage;
    const CellPos start = stage.m_vPosGroup[stage.m_nPlaceGroup].m_vCell[0];
    auto walkable = [](int x, int y) { return LandList[GetLandAt(x, y)].m_nImpassable == 0; };
    const auto cells = Reachable(start.x, start.y, stage.m_nWidth, stage.m_nHeight, walkable);
    for (const EnemyPlace& e : stage.m_vEnemyPlace) EXPECT_TRUE(cells.count({e.m_nX, e.m_nY})) << stage.m_strName << " " << e.m_nX << "," << e.m_nY;
    for (const EventSet& ev : stage.m_vEvent) {
      if (ev.m_vPage[0].m_nScope != SCOPE_EVENT_CELL) continue;
      EXPECT_TRUE(cells.count({ev.m_nX, ev.m_nY})) << ev.m_nX << "," << ev.m_nY;
    }
  }
}

TEST_F(DemoGame, CastlePointOpensOnlyAfterTheSecondClear) {
  LoadGameData();
  ASSERT_TRUE(LoadWorldMap());
  ASSERT_GE(WorldMap.m_vPoint.size(), 4u);
  const WorldPoint* pCastle = nullptr;
  for (const WorldPoint& p : WorldMap.m_vPoint)
    for (const WorldPointEntry& e : p.m_vEntry)
      if (e.m_nKind == POINT_STAGE && e.m_nStage == 3) pCastle = &p;
  ASSERT_NE(pCastle, nullptr);
  Vector<int> cleared(1000, 0), variables(256, 0);
  cleared[1] = 1;
  EXPECT_EQ(DecidingEntry(*pCastle, cleared, variables)->m_nKind, POINT_WALL);
  cleared[2] = 1;
  const WorldPointEntry* pOpen = DecidingEntry(*pCastle, cleared, variables);
  ASSERT_NE(pOpen, nullptr);
  EXPECT_EQ(pOpen->m_nKind, POINT_STAGE);
  EXPECT_EQ(pOpen->m_strStageFile, "data\\stg\\Stage3.stg");
}

TEST_F(DemoGame, SoundsAreWavesThePlayerReads) {
  LoadGameData();
  std::set<std::string> files(SystemSoundFiles, SystemSoundFiles + SYSTEM_SOUNDS);
  for (const SkillData& s : SkillList)
    if (!s.m_strSound.empty()) files.insert(s.m_strSound);
  for (const ItemData& it : ItemList)
    if (!it.m_strSound.empty()) files.insert(it.m_strSound);
  EXPECT_GE(files.size(), 20u);
  for (const std::string& file : files) {
    WaveData wave = {};
    ASSERT_TRUE(ReadWaveFile(file.c_str(), &wave)) << file;
    EXPECT_EQ(wave.wfFormat.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_GT(wave.dwSize, 1000u) << file;
    FreeWaveData(&wave);
  }
}

// The length of a piece from its merged image: the ticks up to the end of track, at the tempo
// the piece sets (one tempo for the whole piece).
double PieceSeconds(const Smf& smf) {
  const BYTE* p = smf.Image() + Smf::kFirstEvent;
  const BYTE* pEnd = smf.Image() + smf.ImageEnd();
  const int nDivision = smf.Image()[12] << 8 | smf.Image()[13];
  DWORD dwTicks = 0, dwTempo = 500000;
  while (p < pEnd) {
    DWORD dwDelta = 0;
    p += ReadVLQ(p, pEnd, &dwDelta);
    dwTicks += dwDelta;
    const BYTE status = *p++;
    if (status == 0xFF) {
      const BYTE type = *p++;
      DWORD dwLength = 0;
      p += ReadVLQ(p, pEnd, &dwLength);
      if (type == 0x51) dwTempo = static_cast<DWORD>(p[0] << 16 | p[1] << 8 | p[2]);
      if (type == 0x2F) break;
      p += dwLength;
    } else {
      p += (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    }
  }
  return dwTicks / static_cast<double>(nDivision) * dwTempo / 1e6;
}

TEST_F(DemoGame, MusicLoadsInBothPlayers) {
  LoadGameData();
  // The title's default music is the Ogg piece, which the outside Ogg library loads.
  ASSERT_EQ(GameSystem.m_strBgm[3], "bgm\\Title.ogg");
  HMODULE hVox = LoadLibraryA("Vox.dll");
  ASSERT_NE(hVox, nullptr);
  CREATEVOX create = reinterpret_cast<CREATEVOX>(reinterpret_cast<void (*)()>(GetProcAddress(hVox, "CreateVox")));
  ASSERT_NE(create, nullptr);
  Vox* pVox = create();
  EXPECT_TRUE(pVox->Load("bgm\\Title.ogg"));
  pVox->Delete();
  FreeLibrary(hVox);
  // Every MIDI piece, the other defaults among them, reads into the own player's image and lasts
  // 30 to 60 seconds.
  std::set<std::string> midi = {"bgm\\Title.mid", "bgm\\Boss.mid"};
  for (int i = 0; i < 3; i++) midi.insert(GameSystem.m_strBgm[i]);
  EXPECT_EQ(midi.size(), 5u);
  for (const std::string& file : midi) {
    Smf smf(file.c_str());
    ASSERT_NE(smf.Image(), nullptr) << file;
    const double dSeconds = PieceSeconds(smf);
    EXPECT_GE(dSeconds, 30.0) << file;
    EXPECT_LE(dSeconds, 60.0) << file;
  }
}

// An 8-bit BMP's size and colour table, read from its headers.
struct BmpInfo {
  int width = 0, height = 0, bpp = 0;
  std::string table;
  std::string pixels;  // top row first
  int At(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<size_t>(y) * width + x]); }
};

BmpInfo ReadBmp(const fs::path& path) {
  const std::string b = ReadAll(path);
  BmpInfo info;
  if (b.size() < 54 + 1024) return info;
  auto u32 = [&b](size_t o) { return static_cast<uint32_t>(static_cast<unsigned char>(b[o]) | static_cast<unsigned char>(b[o + 1]) << 8 |
                                                           static_cast<unsigned char>(b[o + 2]) << 16 | static_cast<unsigned char>(b[o + 3]) << 24); };
  info.width = static_cast<int>(u32(18));
  info.height = static_cast<int>(u32(22));
  info.bpp = static_cast<unsigned char>(b[28]);
  info.table = b.substr(54, 1024);
  const size_t off = u32(10), stride = (static_cast<size_t>(info.width) + 3) & ~size_t(3);
  for (int y = info.height - 1; y >= 0; y--) info.pixels += b.substr(off + static_cast<size_t>(y) * stride, info.width);
  return info;
}

struct SheetSize {
  const char8_t* lpFile;
  int nWidth, nHeight;
};

// The least size each drawing reads from its sheet.
const SheetSize Sheets[] = {
    {u8"Palette.bmp", 16, 24},      {u8"Debug.bmp", 128, 160},     {u8"Window.bmp", 640, 480},   {u8"Title.bmp", 640, 480},
    {u8"TitleWord.bmp", 640, 160},  {u8"Symbol.bmp", 416, 16},     {u8"Accessory.bmp", 128, 192}, {u8"Character.bmp", 288, 48},
    {u8"WorldMapChip.bmp", 160, 64}, {u8"WorldEvent.bmp", 64, 96}, {u8"WorldBack.bmp", 640, 480}, {u8"MapChip.bmp", 256, 64},
    {u8"MapChara.bmp", 64, 32},     {u8"Event.bmp", 64, 480},      {u8"Time.bmp", 556, 32},       {u8"Effect.bmp", 128, 48},
    {u8"Number.bmp", 160, 128},     {u8"Word.bmp", 320, 256},      {u8"back/Back_Grass.bmp", 640, 320},
    {u8"back/Back_Forest.bmp", 640, 320}, {u8"back/Back_Castle.bmp", 640, 320}, {u8"back/デフォルト.bmp", 640, 320},
};

TEST(DemoSheets, EverySheetIsAnEightBitPictureOnTheSharedPaletteBigEnoughForItsLayout) {
  const BmpInfo palette = ReadBmp(GameDir() / "bmp/Palette.bmp");
  for (const SheetSize& s : Sheets) {
    const fs::path file = GameDir() / "bmp" / fs::path(s.lpFile);
    const BmpInfo info = ReadBmp(file);
    EXPECT_EQ(info.bpp, 8) << file;
    EXPECT_GE(info.width, s.nWidth) << file;
    EXPECT_GE(info.height, s.nHeight) << file;
    EXPECT_TRUE(info.table == palette.table) << file;
  }
}

TEST(DemoSheets, PaletteKeepsItsRoles) {
  const BmpInfo palette = ReadBmp(GameDir() / "bmp/Palette.bmp");
  auto rgb = [&palette](int n) { return palette.table.substr(static_cast<size_t>(n) * 4, 3); };
  // The transparent colour is the top-left pixel, and the block at row 8 lists the numbers in order.
  EXPECT_EQ(palette.At(0, 0), 0);
  for (int i = 0; i < 16; i++)
    for (int j = 0; j < 16; j++) ASSERT_EQ(palette.At(j, 8 + i), 16 * i + j);
  // Every number has a colour of its own, even at five bits a channel, so that a pixel's colour
  // gives back its number at 16 bits per pixel too.
  std::set<int> colours;
  for (int n = 0; n < 256; n++) {
    const std::string c = rgb(n);
    auto level = [&c](int k) { return static_cast<unsigned char>(c[k]) * 31 / 255; };
    colours.insert(level(0) << 10 | level(1) << 5 | level(2));
  }
  EXPECT_EQ(colours.size(), 256u);
  // Map characters: every colour that the start-up rewrite moves has its acted shade, a darker
  // one, three entries on; the others are the fixed outline and highlight colours.
  auto luma = [&rgb](int n) {
    const std::string c = rgb(n);
    return 0.11 * static_cast<unsigned char>(c[0]) + 0.59 * static_cast<unsigned char>(c[1]) + 0.30 * static_cast<unsigned char>(c[2]);
  };
  const BmpInfo chara = ReadBmp(GameDir() / "bmp/MapChara.bmp");
  std::set<int> used;
  for (unsigned char c : chara.pixels) used.insert(c);
  for (int n : used) {
    if (n == 0 || n <= 6 || n == 43) continue;
    ASSERT_TRUE(n + 3 >= 10 && n + 3 <= 184) << n;
    EXPECT_LT(luma(n + 3), luma(n)) << n;
    EXPECT_EQ(used.count(n + 3), 0u) << n;
  }
  // The six effect ramps run from dark to bright, so that turning them makes the colours flow.
  for (int r = 0; r < 6; r++)
    for (int i = 1; i < 8; i++) EXPECT_GT(luma(192 + 8 * r + i), luma(192 + 8 * r + i - 1)) << r << "," << i;
  // Effects are drawn only in the numbers of the six ramps, which the battle recolours.
  const BmpInfo effect = ReadBmp(GameDir() / "bmp/Effect.bmp");
  for (unsigned char c : effect.pixels) ASSERT_TRUE(c == 0 || (c >= 192 && c <= 239)) << int(c);
  int nRampPixels = 0;
  const BmpInfo numbers = ReadBmp(GameDir() / "bmp/Number.bmp");
  for (unsigned char c : numbers.pixels) nRampPixels += c >= 192 && c <= 239;
  EXPECT_GT(nRampPixels, 1000);
}

// True when the rectangle of the sheet holds at least one drawn (non-transparent) pixel.
bool Drawn(const BmpInfo& sheet, int x, int y, int w, int h) {
  if (x + w > sheet.width || y + h > sheet.height) return false;
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++)
      if (sheet.At(i, j) != 0) return true;
  return false;
}

TEST_F(DemoGame, EveryPictureARecordNamesIsDrawn) {
  LoadGameData();
  const BmpInfo faces = ReadBmp("bmp/Character.bmp"), charas = ReadBmp("bmp/MapChara.bmp"), chips = ReadBmp("bmp/MapChip.bmp");
  const BmpInfo effects = ReadBmp("bmp/Effect.bmp"), symbols = ReadBmp("bmp/Symbol.bmp"), signs = ReadBmp("bmp/Event.bmp");
  for (size_t i = 1; i < ClassList.size(); i++) {
    const int g = ClassList[i].m_nGraphic;
    for (int cell = 0; cell < 3; cell++) EXPECT_TRUE(Drawn(faces, 48 * (cell + 3 * (g / 15)), 48 * (g % 15), 48, 48)) << i;
    EXPECT_TRUE(Drawn(charas, (g / 15) * 64, (g % 15) * 32, 32, 32)) << i;
    EXPECT_TRUE(Drawn(charas, (g / 15) * 64 + 32, (g % 15) * 32, 32, 32)) << i;
  }
  for (size_t i = 1; i < LandList.size(); i++) {
    const int n = LandList[i].m_nChip;
    EXPECT_TRUE(Drawn(chips, (n & 7) * 32, (n & ~7) * 4, 32, 32)) << i;
    std::string back = LandList[i].m_strBack;
    for (char& c : back)
      if (c == '\\') c = '/';
    if (back.empty()) continue;
    EXPECT_EQ(ReadBmp(back).width, 640) << back;
  }
  // Both frames of every strip a skill, an item or a weapon plays.
  std::set<int> strips;
  for (size_t i = 1; i < SkillList.size(); i++) strips.insert(SkillList[i].m_nAnime);
  for (size_t i = 1; i < ItemList.size(); i++) strips.insert(ItemList[i].m_nAnime);
  for (int e : strips) {
    EXPECT_TRUE(Drawn(effects, 0, 48 * e, 64, 48)) << e;
    EXPECT_TRUE(Drawn(effects, 64, 48 * e, 64, 48)) << e;
  }
  for (const auto* pList : {&GameSystem.m_vSkillType, &GameSystem.m_vItemType})
    for (const SystemListEntry& type : *pList) EXPECT_TRUE(Drawn(symbols, type.m_nNumber * 16, 0, 16, 16)) << type.m_nNumber;
  // Signs of events that show one, in both frames.
  for (const StageData& stage : LoadStages())
    for (const EventSet& ev : stage.m_vEvent)
      for (const EventPage& page : ev.m_vPage) {
        if (page.m_nIcon == 0) continue;
        const int g = page.m_nIcon;
        EXPECT_TRUE(Drawn(signs, (g / 15) * 64, (g % 15) * 32, 32, 32)) << g;
        EXPECT_TRUE(Drawn(signs, (g / 15) * 64 + 32, (g % 15) * 32, 32, 32)) << g;
      }
}

TEST(DemoFolder, TwoRunsGiveTheSameBytes) {
  const fs::path second = FreshFolder("again");
  ASSERT_EQ(RunDemo(second), 0);
  size_t nFiles = 0;
  for (const auto& entry : fs::recursive_directory_iterator(GameDir())) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), GameDir());
    EXPECT_EQ(ReadAll(entry.path()), ReadAll(second / rel)) << rel;
    nFiles++;
  }
  EXPECT_GT(nFiles, 60u);
  fs::remove_all(second);
}

TEST(DemoFolder, RunsIntoAnExistingFolderKeepingOtherFilesAndRefusesAnUnwritableOne) {
  const fs::path dir = FreshFolder("existing");
  fs::create_directories(dir / "user_data");
  std::ofstream(dir / "user_data/SaveData01.dat") << "kept";
  std::ofstream(dir / "System.ini") << "old";
  ASSERT_EQ(RunDemo(dir), 0);
  EXPECT_EQ(ReadAll(dir / "user_data/SaveData01.dat"), "kept");
  EXPECT_EQ(ReadAll(dir / "System.ini"), ReadAll(GameDir() / "System.ini"));
  // A folder below a plain file cannot be made.
  EXPECT_EQ(RunDemo(dir / "System.ini" / "game"), 1);
  fs::remove_all(dir);
}

// Every row of the program's surface load table loads from the game, with the row's own settings,
// at each depth the program runs at; so do the battle backgrounds outside the table.
class DemoSurfaces : public DDFixture, public ::testing::WithParamInterface<int> {};

TEST_P(DemoSurfaces, EveryRowOfTheLoadTableLoads) {
  const int bpp = GetParam();
  const bool bDirect3D = bpp != 8;
  wincontrol::set_desktop_bpp(bpp);
  SURFACEDATA surfaces[GAME_SURFACES] = {};
  ASSERT_TRUE(DDInit(bDirect3D, hWnd_, 640, 480, bpp, 0, bDirect3D, 1, 60, 0, surfaces, SurfaceLoadTable, GAME_SURFACES));
  fs::current_path(GameDir());
  ASSERT_TRUE(DDLoadPaletteFromFile(DDPalette, SurfaceLoadTable[SURFACE_PALETTE].szFile));
  ASSERT_TRUE(DDSetTransmit(SurfaceLoadTable[SURFACE_PALETTE].szFile));
  int numbers[GAME_SURFACES];
  for (int i = 0; i < GAME_SURFACES; i++) numbers[i] = i;
  EXPECT_TRUE(DDLoadSurfaces(surfaces, numbers, GAME_SURFACES));
  for (int i = 0; i < GAME_SURFACES; i++) EXPECT_GT(surfaces[i].nWidth, 0) << SurfaceLoadTable[i].szFile;
  const SurfaceLoadInfo& back = SurfaceLoadTable[SURFACE_BATTLEBACK];
  for (const char* lpFile : {"bmp\\back\\Back_Forest.bmp", "bmp\\back\\Back_Castle.bmp", "bmp\\back\\デフォルト.bmp"}) {
    SURFACEDATA surface = {};
    EXPECT_EQ(DDCreateSurfaceFromFile(&surface, lpFile, back.bKeyed, bpp, back.nMemoryKind, back.nMemoryType, 0, 0, 0, 0, 0), 0)
        << lpFile;
    DDReleaseSurface(&surface);
  }
  // The second map-character sheet keeps the palette number of every drawn pixel, for the acted
  // shades (a keyed pixel reads as black at 32 bits, which the shift leaves alone).
  if (bDirect3D) {
    const BmpInfo sheet = ReadBmp("bmp/MapChara.bmp");
    const SURFACEDATA& enemy = surfaces[SURFACE_MAPCHARA_ENEMY];
    ASSERT_NE(enemy.lpDT->lpIndexMap, nullptr);
    int nWrong = 0;
    for (int y = 0; y < sheet.height; y++)
      for (int x = 0; x < sheet.width; x++)
        nWrong += sheet.At(x, y) != 0 && enemy.lpDT->lpIndexMap[y * enemy.nTexWidth + x] != sheet.At(x, y);
    EXPECT_EQ(nWrong, 0);
  }
  for (SURFACEDATA& surface : surfaces) DDReleaseSurface(&surface);
}

INSTANTIATE_TEST_SUITE_P(Depths, DemoSurfaces, ::testing::Values(8, 16, 32));

}  // namespace
