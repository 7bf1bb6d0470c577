// The records' drawing on both back ends with a small game's bitmaps: entries with their icons,
// item list windows by their options, skill lists in the two font colours, status windows and
// faces, terrain boxes sized to their text, the "none" records drawing nothing; and frames of a
// status window, item lists and a save list for viewing.
#include <gtest/gtest.h>

#include <string>

#include "data/chara.h"
#include "data/database.h"
#include "data/enemy.h"
#include "data/friend.h"
#include "data/itemslot.h"
#include "data/save.h"
#include "platform/font_fixture.h"

namespace {

constexpr int kFaceColor = 60;  // face n is palette number 60 + n

class RecordDrawTest : public FontFixture, public testing::WithParamInterface<FontBackEnd> {
 protected:
  void SetUp() override {
    FontFixture::SetUp();
    StartFonts(GetParam());
    // bmp\Accessory.bmp: the empty-slot icons at (64, 96) and (80, 96).
    testbmp::Image accessory = IndexedImage(128, 128, 0);
    for (int y = 96; y < 112; ++y)
      for (int x = 64; x < 96; ++x) accessory.pixels[size_t(y) * 128 + x] = x < 80 ? 50 : 51;
    std::string path = Bitmap("bmp/Accessory.bmp", accessory);
    ASSERT_EQ(DDCreateSurfaceFromFile(&surfaces_[6], path.c_str(), 1, DDBpp, 0, 0, 0, 0, 0, 0, 0), 0);
    // bmp\Character.bmp, narrow: one column of four 48 x 48 faces.
    testbmp::Image faces = IndexedImage(48, 4 * 48, 0);
    for (int y = 0; y < 4 * 48; ++y)
      for (int x = 0; x < 48; ++x) faces.pixels[size_t(y) * 48 + x] = uint32_t(kFaceColor + y / 48);
    path = Bitmap("bmp/Character.bmp", faces);
    ASSERT_EQ(DDCreateSurfaceFromFile(&surfaces_[7], path.c_str(), 1, DDBpp, 0, 0, 0, 0, 0, 0, 0), 0);

    GameSystem = SystemData();
    GameSystem.m_vSkillType.resize(3);
    GameSystem.m_vSkillType[1].m_nNumber = 2;
    GameSystem.m_vItemType.resize(2);
    GameSystem.m_vItemType[1].m_nNumber = 4;
    ClassList.assign(2, ClassData());
    ClassList[1].m_nIndex = 1;
    ClassList[1].m_nGraphic = 2;
    ClassList[1].m_nMove = 5;
    ClassList[1].m_nMoveType = 1;
    ClassList[1].m_strName = "ナイト";
    ItemList.assign(3, ItemData());
    for (int i = 0; i < 3; ++i) ItemList[i].m_nIndex = i;
    ItemList[1].m_strName = "ポーション";
    ItemList[1].m_nType = 1;
    ItemList[1].m_nPrice = 120;
    ItemList[1].m_strText = "ＨＰを５０回復する。";
    ItemList[2].m_strName = "鋼の剣";
    ItemList[2].m_nPrice = 800;
    ItemList[2].m_nKind = ITEM_WEAPON;
    SkillList.assign(3, SkillData());
    for (int i = 0; i < 3; ++i) SkillList[i].m_nIndex = i;
    SkillList[1].m_strName = "ファイア";
    SkillList[1].m_nType = 1;
    SkillList[1].m_nSp = 6;
    SkillList[2].m_strName = "ヒール";
    SkillList[2].m_nSp = 5;

    unit_.m_nClass = 1;
    unit_.m_strName = "アレン";
    unit_.m_nLevel = 12;
    unit_.m_nExp = 34;
    for (int s = 0; s < STAT_COUNT; ++s) {
      unit_.m_Stat[s].m_nBase = 10 + s;
      unit_.m_Stat[s].m_nCurrent = 20 + s;
    }
    unit_.m_Stat[STAT_SP].m_nCurrent = 5;
    unit_.m_Stat[STAT_SP].m_nBase = 8;
    unit_.m_Equip[0] = Slot(2, 1);
    unit_.m_strText = "王国の騎士。\n剣の腕は確か。";
    unit_.m_vSkill.resize(3);
    unit_.m_vSkill[0].m_nSkill = 1;
    unit_.m_vSkill[1].m_nSkill = 2;

    stock_.resize(4);
    stock_[0] = Slot(1, 3);
    stock_[2] = Slot(2, 1);
  }
  void TearDown() override {
    ClassList.clear();
    ItemList.clear();
    SkillList.clear();
    GameSystem = SystemData();
    FontFixture::TearDown();
  }

  static ItemSlot Slot(int item, int count) {
    ItemSlot s;
    s.m_nItem = item;
    s.m_nCount = count;
    return s;
  }
  // Text pixels of palette number n in a rectangle of the back buffer.
  int TextInk(int n, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) count += SameShown(RgbOf(&BackBuffer, x, y), n);
    return count;
  }

  CharaData unit_;
  Vector<ItemSlot> stock_;
};

INSTANTIATE_TEST_SUITE_P(BackEnds, RecordDrawTest, testing::Values(kFontBackEnds[0], kFontBackEnds[1]),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(RecordDrawTest, MapChipsTakeTheirHalfSheetAndBadge) {
  // bmp\MapChara.bmp and its shifted copy: class graphic 2 is the cell at (0, 64); each half of
  // each sheet in its own colour.
  for (int sheet = 0; sheet < 2; ++sheet) {
    testbmp::Image chara = IndexedImage(64, 15 * 32, 0);
    for (int y = 64; y < 96; ++y)
      for (int x = 0; x < 64; ++x) chara.pixels[size_t(y) * 64 + x] = uint32_t(70 + 2 * sheet + (x >= 32));
    std::string path = Bitmap(sheet ? "bmp/MapChara2.bmp" : "bmp/MapChara.bmp", chara);
    ASSERT_EQ(DDCreateSurfaceFromFile(&surfaces_[13 + sheet], path.c_str(), 1, DDBpp, 0, 0, 0, 0, 0, 0, 0), 0);
  }
  testbmp::Image accessory = IndexedImage(128, 128, 0);
  for (int y = 16; y < 32; ++y)
    for (int x = 64; x < 80; ++x) accessory.pixels[size_t(y) * 128 + x] = 52;
  std::string path = Bitmap("bmp/Badge.bmp", accessory);
  DDReleaseSurface(&surfaces_[6]);
  ASSERT_EQ(DDCreateSurfaceFromFile(&surfaces_[6], path.c_str(), 1, DDBpp, 0, 0, 0, 0, 0, 0, 0), 0);

  struct Case {
    bool enemy;
    bool flag;
    int onMap, acted, knockedOut, leader;
    int color;  // 0: nothing drawn
  } cases[] = {
      {false, true, 1, 0, 0, 0, 72}, {false, true, 0, 1, 0, 0, 70},  {false, false, 1, 0, 0, 0, 70},
      {false, false, 0, 1, 0, 0, 72}, {true, true, 1, 0, 0, 0, 71},  {true, false, 0, 1, 0, 0, 73},
      {false, true, 1, 0, 1, 0, 0},   {true, false, 0, 0, 1, 0, 0},  {false, false, 0, 0, 0, 1, 70},
      {true, false, 0, 0, 0, 1, 71},
  };
  for (const Case& c : cases) {
    DDClearSurface(&BackBuffer, kBackground);
    FriendData ally;
    EnemyData foe;
    CharaData& unit = c.enemy ? static_cast<CharaData&>(foe) : ally;
    unit.m_nClass = 1;
    unit.m_nOnMap = c.onMap;
    unit.m_nActed = c.acted;
    unit.m_nKnockedOut = c.knockedOut;
    unit.m_nLeader = c.leader;
    unit.DrawMapChip(&BackBuffer, 100, 100, c.flag);
    SCOPED_TRACE(testing::Message() << "enemy " << c.enemy << " flag " << c.flag << " map " << c.onMap << " acted "
                                    << c.acted << " down " << c.knockedOut << " leader " << c.leader);
    EXPECT_EQ(RgbOf(&BackBuffer, 104, 120), Shown(c.color ? c.color : kBackground));
    EXPECT_EQ(RgbOf(&BackBuffer, 131, 131), Shown(c.color ? c.color : kBackground));
    EXPECT_EQ(RgbOf(&BackBuffer, 132, 100), Shown(kBackground));
    EXPECT_EQ(RgbOf(&BackBuffer, 124, 104), Shown(c.leader ? 52 : c.color ? c.color : kBackground));
  }
}

TEST_P(RecordDrawTest, EntriesShowTheirTypesIconAndTheNoneRecordDrawsNothing) {
  DDClearSurface(&BackBuffer, kBackground);
  ItemList[1].DrawEntry(&BackBuffer, 10, 10, 1);
  EXPECT_EQ(RgbOf(&BackBuffer, 15, 15), Shown(kIconColor + 4)) << "item type 1: icon column 4";
  EXPECT_GT(TextInk(190, 26, 10, 170, 26), 20) << "the name in font 0";
  EXPECT_GT(TextInk(190, 170, 10, 266, 26), 10) << "the price";
  SkillList[1].DrawEntry(&BackBuffer, 10, 40, GameFont[1], false);
  EXPECT_EQ(RgbOf(&BackBuffer, 15, 45), Shown(kIconColor + 2)) << "skill type 1: icon column 2";
  EXPECT_GT(TextInk(191, 26, 40, 170, 56), 20) << "the name in the given font";
  EXPECT_EQ(TextInk(191, 170, 40, 266, 56), 0) << "no cost asked";

  DDClearSurface(&BackBuffer, kBackground);
  Ink empty = InkOf(0, 0, 640, 479);
  ItemList[0].DrawEntry(&BackBuffer, 10, 10, 1);
  ItemList[0].DrawNameBox(&BackBuffer, 10, 40);
  SkillList[0].DrawDescription(&BackBuffer, 10, 70);
  ItemSlot().DrawEntry(&BackBuffer, 10, 100, true, 1);
  CharaData none;
  none.m_nClass = 0;
  none.DrawStatus(&BackBuffer, 10, 200, true);
  none.DrawFace(&BackBuffer, 10, 200);
  EXPECT_EQ(InkOf(0, 0, 640, 479), empty);
  // The skill list of a unit without a class is the empty frame.
  none.DrawSkillList(&BackBuffer, 10, 10, 0, 3);
  EXPECT_EQ(RgbOf(&BackBuffer, 10, 10), Shown(kWindowColor));
  EXPECT_EQ(RgbOf(&BackBuffer, 100, 25), Shown(189)) << "the line under the title row";
  EXPECT_EQ(RgbOf(&BackBuffer, 218, 10), Shown(189)) << "the border right of 208 pixels";
  EXPECT_EQ(TextInk(190, 10, 10, 218, 74), 0);

  ItemList[1].DrawNameBox(&BackBuffer, 300, 300);  // ポーション: 5 cells + 1
  EXPECT_EQ(RgbOf(&BackBuffer, 300 + 95, 300), Shown(kWindowColor));
  EXPECT_EQ(RgbOf(&BackBuffer, 300 + 96, 315), Shown(189));
}

struct ListCase {
  bool count;
  int mode;
  int width;
};

TEST_P(RecordDrawTest, ItemListWidthsByOptionsAndRowsUpToTheListsEnd) {
  for (ListCase c : {ListCase{false, 0, 160}, ListCase{false, 1, 288}, ListCase{true, 0, 208}, ListCase{true, 2, 336}}) {
    DDClearSurface(&BackBuffer, kBackground);
    DrawItemList(&BackBuffer, 20, 20, stock_, 0, 6, c.count, c.mode, nullptr, nullptr);
    EXPECT_EQ(RgbOf(&BackBuffer, 20 + c.width - 1, 20), Shown(kWindowColor)) << c.width;
    EXPECT_EQ(RgbOf(&BackBuffer, 20 + c.width, 20), Shown(189)) << c.width;
    EXPECT_EQ(RgbOf(&BackBuffer, 20, 20 + 7 * 16), Shown(189)) << "7 rows high";
  }
  // The title "    もちもの" is in the title row, four cells in.
  EXPECT_GT(TextInk(190, 84, 20, 148, 35), 10);
  EXPECT_EQ(TextInk(190, 20, 20, 84, 35), 0);
  // Slot 0 and slot 2 are filled; slot 1 is empty; the list has 4 rows of 6.
  DDClearSurface(&BackBuffer, kBackground);
  DrawItemList(&BackBuffer, 20, 20, stock_, 0, 6, true, 0, "ITEMS", "-----");
  auto rowInk = [&](int row) { return TextInk(190, 20, 36 + 16 * row, 228, 52 + 16 * row); };
  EXPECT_EQ(RgbOf(&BackBuffer, 41, 41), Shown(kIconColor + 4)) << "row 0: the potion's icon";
  EXPECT_GT(rowInk(0), 40);
  EXPECT_GT(rowInk(1), 10) << "the empty-row text";
  EXPECT_GT(rowInk(2), 40);
  EXPECT_GT(rowInk(3), 10);
  EXPECT_EQ(rowInk(4), 0) << "past the list's end";
  // First slot past the end draws the frame only.
  DDClearSurface(&BackBuffer, kBackground);
  DrawItemList(&BackBuffer, 20, 20, stock_, 3, 6, false, 0, "", nullptr);
  EXPECT_EQ(rowInk(0), 0) << "slot 3 is empty and no text was given";
}

TEST_P(RecordDrawTest, SkillCostsAboveTheCurrentSpDrawInTheSecondFont) {
  DDClearSurface(&BackBuffer, kBackground);
  unit_.DrawSkillList(&BackBuffer, 100, 100, 0, 4);
  // Row 0: ファイア costs 6 with 5 SP left; row 1: ヒール costs 5.
  EXPECT_GT(TextInk(191, 132, 116, 308, 132), 20);
  EXPECT_EQ(TextInk(190, 132, 116, 308, 132), 0);
  EXPECT_GT(TextInk(190, 132, 132, 308, 148), 20);
  EXPECT_EQ(TextInk(191, 132, 132, 308, 148), 0);
  EXPECT_GT(TextInk(190, 100, 100, 308, 115), 20) << "SP 5 / 8";
  EXPECT_EQ(TextInk(190, 100, 148, 308, 164) + TextInk(191, 100, 148, 308, 164), 0) << "an empty slot";
}

TEST_P(RecordDrawTest, StatusWindowFaceAndEquipment) {
  DDClearSurface(&BackBuffer, kBackground);
  unit_.DrawStatus(&BackBuffer, 16, 40, true);
  // Face 2 of the narrow sheet at (x, y - 4), 48 x 48.
  EXPECT_EQ(RgbOf(&BackBuffer, 16, 36), Shown(kFaceColor + 2));
  EXPECT_EQ(RgbOf(&BackBuffer, 63, 83), Shown(kFaceColor + 2));
  EXPECT_EQ(RgbOf(&BackBuffer, 64, 40), Shown(kWindowColor));
  // The weapon slot holds the sword (item type 0: icon column 0); the other slot is empty.
  EXPECT_EQ(RgbOf(&BackBuffer, 37, 173), Shown(kIconColor + 0));
  EXPECT_EQ(RgbOf(&BackBuffer, 37, 189), Shown(51));
  // "F": the class moves every cell for 1.
  EXPECT_GT(TextInk(190, 162, 152, 178, 168), 5);
  // The description box: 610 wide, two lines high, under the window.
  EXPECT_EQ(RgbOf(&BackBuffer, 14, 208), Shown(kWindowColor));
  EXPECT_EQ(RgbOf(&BackBuffer, 14 + 609, 208 + 31), Shown(kWindowColor));
  EXPECT_EQ(RgbOf(&BackBuffer, 14 + 610, 208), Shown(189));
  // The base values only when asked.
  EXPECT_GT(TextInk(190, 376, 72, 456, 184), 40);
  DDClearSurface(&BackBuffer, kBackground);
  unit_.DrawStatus(&BackBuffer, 16, 40, false);
  EXPECT_EQ(TextInk(190, 376, 72, 456, 184), 0);
}

TEST_P(RecordDrawTest, TerrainBoxIsSizedToItsText) {
  LandData land;
  land.m_strName = "平地";
  land.m_nMoveCost = 1;
  land.m_strText = "見通しのよい平原。";
  DDClearSurface(&BackBuffer, kBackground);
  DrawLandMove(land, &BackBuffer, 100, 100, true);  // "平地   いどうりょく-1" is 13 cells
  EXPECT_EQ(RgbOf(&BackBuffer, 100 + 13 * 16 - 1, 131), Shown(kWindowColor));
  EXPECT_EQ(RgbOf(&BackBuffer, 100 + 13 * 16, 100), Shown(189));
  EXPECT_EQ(RgbOf(&BackBuffer, 100, 132), Shown(189)) << "two lines";
  land.m_nImpassable = 1;
  DDClearSurface(&BackBuffer, kBackground);
  DrawLandMove(land, &BackBuffer, 100, 100, false);  // the description alone: 9 cells, one line
  EXPECT_EQ(RgbOf(&BackBuffer, 100 + 9 * 16, 100), Shown(189));
  EXPECT_EQ(RgbOf(&BackBuffer, 100, 116), Shown(189));
}

// A list of 99 summaries from slot 96 on with 8 rows: slots 96 to 99, then the row after the
// last slot keeps its separator line and the drawing stops.
TEST_P(RecordDrawTest, SaveListStopsAfterTheLastSlot) {
  Vector<SaveSlot> slots(SAVE_SLOT_COUNT);
  slots[96].m_nExists = 1;
  slots[96].m_nMoney = 12345;
  slots[96].m_nScoutPoints = 67;
  DDClearSurface(&BackBuffer, kBackground);
  DrawSaveList(&BackBuffer, 100, 40, slots, 95, 8);
  EXPECT_EQ(RgbOf(&BackBuffer, 419, 40), Shown(kWindowColor)) << "320 wide";
  EXPECT_EQ(RgbOf(&BackBuffer, 420, 40), Shown(189));
  EXPECT_EQ(RgbOf(&BackBuffer, 100, 40 + 9 * 16), Shown(189)) << "nine rows high";
  auto line = [&](int row) { return RgbOf(&BackBuffer, 300, 40 + 16 + 16 * row + 15) == Shown(189); };
  auto ink = [&](int row, int x0, int x1) { return TextInk(190, x0, 56 + 16 * row, x1, 72 + 16 * row); };
  for (int row = 0; row < 4; ++row) EXPECT_GT(ink(row, 116, 164), 5) << "slot number of row " << row;
  EXPECT_GT(ink(1, 164, 420), 40) << "slot 97 exists: its money and scout points";
  EXPECT_EQ(ink(0, 164, 420), 0) << "slot 96 does not exist";
  EXPECT_TRUE(line(3));
  EXPECT_TRUE(line(4)) << "the row without a slot keeps its line";
  EXPECT_FALSE(line(5)) << "then the drawing stops";
  EXPECT_EQ(ink(4, 100, 420), 0);
  // The title row: "    セーブデータ", four cells in.
  EXPECT_GT(TextInk(190, 164, 40, 260, 55), 20);
  EXPECT_EQ(TextInk(190, 100, 40, 164, 55), 0);
}

TEST_P(RecordDrawTest, FramesOfAStatusWindowAndItemListsForViewing) {
  DDClearSurface(&BackBuffer, 40);
  unit_.DrawStatus(&BackBuffer, 16, 24, true);
  DrawItemList(&BackBuffer, 16, 240, stock_, 0, 4, true, 1, nullptr, "からっぽ");
  unit_.DrawSkillList(&BackBuffer, 380, 240, 0, 4);
  stock_[0].DrawDescription(&BackBuffer, 16, 340);
  LandData land;
  land.m_strName = "森";
  land.m_nMoveCost = 2;
  land.m_strText = "木々が視界をさえぎる。";
  DrawLandMove(land, &BackBuffer, 16, 380, true);
  Vector<SaveSlot> slots(SAVE_SLOT_COUNT);
  slots[1].m_nExists = 1;
  slots[1].m_nMoney = 4800;
  slots[1].m_nScoutPoints = 12;
  DrawSaveList(&BackBuffer, 300, 360, slots, 0, 4);
  ASSERT_TRUE(PresentFrame());
  std::string path = testing::TempDir() + "records_frame_" + GetParam().name + ".png";
  ASSERT_TRUE(wincontrol::save_last_frame(path));
  std::printf("frame: %s\n", path.c_str());
}

}  // namespace
