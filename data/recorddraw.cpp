// The records draw themselves: skill and item entries with their icons, name boxes and
// descriptions, terrain boxes, item slots and item list windows, faces, status windows and
// skill lists, save lists, all with the graphics layer's copies and the game fonts.
#include <cstring>

#include "data/chara.h"
#include "data/database.h"
#include "data/enemy.h"
#include "data/friend.h"
#include "data/itemslot.h"
#include "data/save.h"
#include "platform/dddraw.h"
#include "platform/ddinit.h"
#include "platform/font.h"
#include "platform/textutil.h"

namespace {

// Game surfaces the records draw from.
enum { SURFACE_SYMBOL = 5, SURFACE_ACCESSORY = 6, SURFACE_CHARACTER = 7, SURFACE_MAPCHARA = 13, SURFACE_MAPCHARA_SHIFTED = 14 };
constexpr int kLineColor = 189;
constexpr int kRow = 16;

// A game surface: the surfaces handed to the graphics layer's start are the game's.
SURFACEDATA* GameSurfaceAt(int n) { return DDSurfaces && n < DDSurfaceCount ? &DDSurfaces[n] : nullptr; }

// The icons lie side by side along the top of the symbol sheet: column 3 is copied from x 48.
// Without the sheet the icon is left out and the caller's text still appears.
void DrawIcon(SURFACEDATA* lpDest, int x, int y, int column) {
  if (SURFACEDATA* lpSymbol = GameSurfaceAt(SURFACE_SYMBOL))
    DDBlt(lpDest, x, y, 16, 16, lpSymbol, column * 16, 0, DDBLT_COLORKEY);
}

// A unit's 32 x 32 chip: `half` 0 is the party's left half of the class's 64 x 32 cell, 1 the
// enemies' right half; a leader wears the badge at its top right.
void DrawUnitChip(const CharaData& unit, SURFACEDATA* lpDest, int x, int y, bool bShifted, int half) {
  // Free pool slots have class 0, so a caller can pass every slot without testing it first.
  if (unit.m_nClass == 0 || unit.m_nKnockedOut) return;
  SURFACEDATA* lpSheet = GameSurfaceAt(bShifted ? SURFACE_MAPCHARA_SHIFTED : SURFACE_MAPCHARA);
  if (!lpSheet) return;
  int graphic = ClassList.At(unit.m_nClass).m_nGraphic;
  // The sheet stacks 15 classes per column. Graphic 17 is in column 1, row 2, so an enemy's chip
  // is copied from x 64 + 32 = 96, y 64.
  DDBlt(lpDest, x, y, 32, 32, lpSheet, (graphic / 15) * 64 + half * 32, (graphic % 15) * 32, DDBLT_COLORKEY);
  if (unit.m_nLeader)
    if (SURFACEDATA* lpAccessory = GameSurfaceAt(SURFACE_ACCESSORY))
      DDBlt(lpDest, x + 16, y, 16, 16, lpAccessory, 64, 16, DDBLT_COLORKEY);
}

// A name box: a window one cell wider than the name, then the entry drawn over it.
template <class Entry>
void DrawNameWindow(SURFACEDATA* lpDest, int x, int y, const std::string& name, Entry entry) {
  // The extra cell is for the icon, which pushes the name 16 pixels right: a name counted as 4
  // gets a window of 80 pixels.
  GameFont[0].DrawWindow(lpDest, x, y, (CountDisplayChars(name.c_str()) + 1) * kRow, kRow);
  entry();
}

void DrawDescriptionWindow(SURFACEDATA* lpDest, int x, int y, const std::string& text) {
  GameFont[0].DrawWindow(lpDest, x, y, 608, kRow);
  // The text goes through "%s", so that a percent sign in it is printed and not taken as a format.
  Font::DrawTextF(GameFont[0], lpDest, x, y, "%s", text.c_str());
}

// A list window: the frame, a line under its title row, and the title.
void DrawListWindow(SURFACEDATA* lpDest, int x, int y, int w, int nRows, const char* lpTitle) {
  GameFont[0].DrawWindow(lpDest, x, y, w, (nRows + 1) * kRow);
  // The line takes the last pixel row of the title row, y + 15, so the first list row starts
  // directly below it.
  DDFillRect(lpDest, x, y + kRow - 1, w, 1, kLineColor);
  if (lpTitle) GameFont[0].DrawText(lpDest, x, y, lpTitle);
}

}  // namespace

// ---- Skills, items, terrain ----

void SkillData::DrawEntry(SURFACEDATA* lpDest, int x, int y, Font& font, bool bShowCost) {
  if (m_nIndex == 0) return;
  // The icon column is the number stored in the type's record, not the type's own index.
  DrawIcon(lpDest, x, y, GameSystem.m_vSkillType.At(m_nType).m_nNumber);
  Font::DrawTextF(font, lpDest, x + 16, y, "%s", m_strName.c_str());
  // The cost column at x + 160 leaves 144 pixels for the name after the icon.
  if (bShowCost) Font::DrawTextF(font, lpDest, x + 160, y, "%2d", m_nSp);
}

void SkillData::DrawNameBox(SURFACEDATA* lpDest, int x, int y) {
  if (m_nIndex == 0) return;
  // The cost is left out, because the box is only as wide as the icon and the name.
  DrawNameWindow(lpDest, x, y, m_strName, [&] { DrawEntry(lpDest, x, y, GameFont[0], false); });
}

void SkillData::DrawDescription(SURFACEDATA* lpDest, int x, int y) {
  if (m_nIndex != 0) DrawDescriptionWindow(lpDest, x, y, m_strText);
}

void ItemData::DrawEntry(SURFACEDATA* lpDest, int x, int y, int nMode) {
  if (m_nIndex == 0) return;
  DrawIcon(lpDest, x, y, GameSystem.m_vItemType.At(m_nType).m_nNumber);
  Font::DrawTextF(GameFont[0], lpDest, x + 16, y, "%s", m_strName.c_str());
  // A mode other than 1 or 2 draws no price. The price begins where a slot's count would otherwise
  // stand, which is why ItemSlot::DrawEntry moves the count in the price modes.
  if (nMode == 1) Font::DrawTextF(GameFont[0], lpDest, x + 160, y, "%6dS", m_nPrice);
  if (nMode == 2) Font::DrawTextF(GameFont[0], lpDest, x + 160, y, "%6dS", SellPrice());
}

void ItemData::DrawNameBox(SURFACEDATA* lpDest, int x, int y) {
  if (m_nIndex == 0) return;
  DrawNameWindow(lpDest, x, y, m_strName, [&] { DrawEntry(lpDest, x, y, 0); });
}

void ItemData::DrawDescription(SURFACEDATA* lpDest, int x, int y) {
  if (m_nIndex != 0) DrawDescriptionWindow(lpDest, x, y, m_strText);
}

void DrawLandMove(LandData& land, SURFACEDATA* lpDest, int x, int y, bool bShowMove) {
  const char* lpName = land.m_strName.c_str();
  const char* lpText = land.m_strText.c_str();
  // Without the movement part the name is dropped as well, leaving the description alone.
  // Impassable land says that movement is impossible in place of a cost.
  if (!bShowMove)
    Font::DrawTextBoxF(GameFont[0], lpDest, x, y, 0, 0, "%s", lpText);
  else if (land.m_nImpassable)
    Font::DrawTextBoxF(GameFont[0], lpDest, x, y, 0, 0, "%s   いどうふかのう\n%s", lpName, lpText);
  else
    Font::DrawTextBoxF(GameFont[0], lpDest, x, y, 0, 0, "%s   いどうりょく-%d\n%s", lpName, land.m_nMoveCost, lpText);
}

// ---- Item slots ----

void ItemSlot::DrawEntry(SURFACEDATA* lpDest, int x, int y, bool bShowCount, int nPriceMode) {
  if (!IsFilled()) return;
  ItemList.At(m_nItem).DrawEntry(lpDest, x, y, nPriceMode);
  // The count stands at x + 160, or at x + 288 when a price takes that column.
  if (bShowCount) Font::DrawTextF(GameFont[0], lpDest, nPriceMode == 0 ? x + 160 : x + 288, y, "%2d", m_nCount);
}

// The count is not looked at here, unlike in DrawEntry, so an item with count 0 can still show its
// description.
void ItemSlot::DrawDescription(SURFACEDATA* lpDest, int x, int y) { ItemList.At(m_nItem).DrawDescription(lpDest, x, y); }

void DrawItemList(SURFACEDATA* lpDest, int x, int y, Vector<ItemSlot>& list, int nFirst, int nRows, bool bShowCount,
                  int nPriceMode, const char* lpTitle, const char* lpEmptyText) {
  // With counts the window ends 32 pixels past the start of the count column, whose rows are
  // indented by 16: 16 + 160 + 32 = 208, or 16 + 288 + 32 = 336 with prices. A change to the
  // columns in DrawEntry must be matched here.
  int w = bShowCount ? (nPriceMode == 0 ? 208 : 336) : (nPriceMode == 0 ? 160 : 288);
  DrawListWindow(lpDest, x, y, w, nRows, lpTitle ? lpTitle : "    もちもの");
  // A negative nFirst ends the loop at once, leaving only the frame and title. Rows past the end
  // of the list stay blank, without the empty text, which is for slots that exist but are not
  // filled.
  for (int i = 0; i < nRows && nFirst + i >= 0 && size_t(nFirst + i) < list.size(); i++) {
    int rowY = y + kRow + kRow * i;
    ItemSlot& slot = list[size_t(nFirst + i)];
    if (slot.IsFilled())
      slot.DrawEntry(lpDest, x + 16, rowY, bShowCount, nPriceMode);
    else if (lpEmptyText)
      Font::DrawTextF(GameFont[0], lpDest, x, rowY, " %s", lpEmptyText);
  }
}

// ---- Characters ----

void SkillSlot::DrawDescription(SURFACEDATA* lpDest, int x, int y) {
  SkillList.At(m_nSkill).DrawDescription(lpDest, x, y);
}

void CharaData::DrawFace(SURFACEDATA* lpDest, int x, int y) {
  SURFACEDATA* lpFaces = GameSurfaceAt(SURFACE_CHARACTER);
  if (m_nClass == 0 || !lpFaces) return;
  int graphic = ClassList.At(m_nClass).m_nGraphic;
  // A narrow sheet holds one column of faces; a wide one columns of 15, 144 pixels apart.
  int sx = lpFaces->nWidth < 288 ? 0 : (graphic / 15) * 144;
  // Graphic 17 is at x 144, y 96 on a wide sheet and at x 0, y 816 on a narrow one.
  int sy = lpFaces->nWidth < 288 ? graphic * 48 : (graphic % 15) * 48;
  DDBlt(lpDest, x, y, 48, 48, lpFaces, sx, sy, DDBLT_COLORKEY);
}

void CharaData::DrawStatus(SURFACEDATA* lpDest, int x, int y, bool bShowBase) {
  if (m_nClass == 0) return;
  const ClassData& cls = ClassList.At(m_nClass);
  Font& font = GameFont[0];
  font.DrawWindow(lpDest, x, y, 608, 160);
  DrawFace(lpDest, x, y - 4);
  Font::DrawTextF(font, lpDest, x + 2, y + 48, "%s\n%s\nLV %3d\nEX %3d\nいどうりょく %2d", m_strName.c_str(),
                  cls.m_strName.c_str(), m_nLevel, m_nExp, cls.m_nMove);
  if (cls.m_nMoveType != 0) font.DrawText(lpDest, x + 146, y + 112, "F");
  // The values must keep the order of the labels: HP, SP, then attack, defence, magic, resistance,
  // skill, reaction and speed from stats 2 to 8.
  Font::DrawTextF(font, lpDest, x + 200, y,
                  "HP   %3d / %3d\nSP   %3d / %3d\nこうげき %3d\nまもり  %3d\nまりょく %3d\nていこう %3d\nわざ   %3d\n"
                  "はんのう %3d\nはやさ  %3d\n",
                  m_Stat[STAT_HP].m_nCurrent, m_Stat[STAT_HP].m_nBase, m_Stat[STAT_SP].m_nCurrent,
                  m_Stat[STAT_SP].m_nBase, m_Stat[2].m_nCurrent, m_Stat[3].m_nCurrent, m_Stat[4].m_nCurrent,
                  m_Stat[5].m_nCurrent, m_Stat[6].m_nCurrent, m_Stat[7].m_nCurrent, m_Stat[8].m_nCurrent);
  // The base values start two rows down, at y + 32, because the HP and SP rows already show
  // theirs.
  if (bShowBase)
    Font::DrawTextF(font, lpDest, x + 360, y + 32, "(%3d)\n(%3d)\n(%3d)\n(%3d)\n(%3d)\n(%3d)\n(%3d)\n",
                    m_Stat[2].m_nBase, m_Stat[3].m_nBase, m_Stat[4].m_nBase, m_Stat[5].m_nBase, m_Stat[6].m_nBase,
                    m_Stat[7].m_nBase, m_Stat[8].m_nBase);
  if (!m_strText.empty()) {
    // Counting starts at 1, as text without a line break still fills a row; two breaks give 3 rows
    // and a box 48 pixels high.
    int lines = 1;
    for (char c : m_strText) lines += c == '\n';
    Font::DrawTextBoxF(font, lpDest, x - 2, y + 168, 610, kRow * lines, "%s", m_strText.c_str());
  }
  // An empty slot shows its kind's icon (weapon, other equipment) and a dashed line.
  const int iconX[2] = {64, 80};
  for (int slot = 0; slot < 2; slot++) {
    // The two equipment rows, at y + 128 and y + 144, are the last ones of the 160-pixel window.
    int rowY = y + 128 + kRow * slot;
    if (m_Equip[slot].IsFilled()) {
      m_Equip[slot].DrawEntry(lpDest, x + 16, rowY, false, 0);
      continue;
    }
    if (SURFACEDATA* lpAccessory = GameSurfaceAt(SURFACE_ACCESSORY))
      DDBlt(lpDest, x + 16, rowY, 16, 16, lpAccessory, iconX[slot], 96, DDBLT_COLORKEY);
    font.DrawText(lpDest, x + 32, rowY, "--------");
  }
}

void CharaData::DrawSkillList(SURFACEDATA* lpDest, int x, int y, int nFirst, int nRows) {
  // No title is passed, because the SP line goes into the title row. A character of class 0 still
  // gets the empty frame.
  DrawListWindow(lpDest, x, y, 208, nRows, nullptr);
  if (m_nClass == 0) return;
  const StatValue& sp = m_Stat[STAT_SP];
  Font::DrawTextF(GameFont[0], lpDest, x, y, "SP %d / %d", sp.m_nCurrent, sp.m_nBase);
  for (int i = 0; i < nRows && nFirst + i >= 0 && size_t(nFirst + i) < m_vSkill.size(); i++) {
    int nSkill = m_vSkill[size_t(nFirst + i)].m_nSkill;
    // An empty skill slot leaves its row blank, so that each row keeps matching its place in the
    // list.
    if (nSkill == 0) continue;
    SkillData& skill = SkillList.At(nSkill);
    // A skill that costs more than the current SP is drawn in the second font; having exactly the
    // cost is enough for the first.
    Font& font = sp.m_nCurrent >= skill.m_nSp ? GameFont[0] : GameFont[1];
    skill.DrawEntry(lpDest, x + 16, y + kRow + kRow * i, font, true);
  }
}

// ---- Save slots ----

void SaveSlot::Draw(SURFACEDATA* lpDest, int x, int y) {
  // Fill sets m_nExists to 1. For a slot without a save, only the number from DrawSaveList
  // appears.
  if (m_nExists == 1) Font::DrawTextF(GameFont[0], lpDest, x, y, "%dS %dP", m_nMoney, m_nScoutPoints);
}

void DrawSaveList(SURFACEDATA* lpDest, int x, int y, Vector<SaveSlot>& list, int nFirst, int nRows) {
  constexpr int w = 320;
  DrawListWindow(lpDest, x, y, w, nRows, "    セーブデータ");
  for (int i = 0; i < nRows; i++) {
    int rowY = y + kRow + kRow * i;
    if (i != nRows - 1) DDFillRect(lpDest, x, rowY + kRow - 1, w, 1, kLineColor);
    if (nFirst + i < 0 || size_t(nFirst + i) >= list.size()) break;
    // Numbers are shown from 1, as in the file names: slot 0 is listed as 1 and saved as
    // SaveData01.dat.
    Font::DrawTextF(GameFont[0], lpDest, x + 16, rowY, "%d", nFirst + i + 1);
    list[size_t(nFirst + i)].Draw(lpDest, x + 64, rowY);
  }
}

void FriendData::DrawMapChip(SURFACEDATA* lpDest, int x, int y, bool bFlag) {
  // The flag picks the field that selects the shifted sheet: m_nOnMap when it is set, m_nActed
  // otherwise.
  DrawUnitChip(*this, lpDest, x, y, bFlag ? m_nOnMap != 0 : m_nActed != 0, 0);
}

void EnemyData::DrawMapChip(SURFACEDATA* lpDest, int x, int y, bool) {
  // The last parameter is ignored, so only m_nActed selects the sheet for an enemy.
  DrawUnitChip(*this, lpDest, x, y, m_nActed != 0, 1);
}
