/*
 * Draws the party grid and the money box and finds characters in the party pool. A slot whose
 * class is 0 counts as empty throughout. PartyMemberAt and FindLeader refer to the pool's own
 * records, not to copies.
 */
#include "scene/partygrid.h"

#include <utility>

#include "data/progress.h"
#include "data/system.h"
#include "platform/dddraw.h"
#include "platform/ddeffect.h"
#include "platform/font.h"
#include "platform/textutil.h"
#include "scene/globals.h"

namespace {
constexpr DWORD kGridBorderColour = 189;
}

void DrawPartyGrid(SURFACEDATA* lpDest, int x, int y, bool bFlag) {
  DDDrawWindow(lpDest, x, y, PARTY_GRID_COLUMNS * PARTY_GRID_CELL, PARTY_GRID_ROWS * PARTY_GRID_CELL,
               &GameSurface[SURFACE_WINDOW], 1, kGridBorderColour);
  DDBeginSpriteBatch(0);
  const int nSlots = static_cast<int>(PartyPool.size());
  // Bounded by both the grid and the pool, whose size may differ from 64.
  for (int nSlot = 0; nSlot < PARTY_SLOTS && nSlot < nSlots; ++nSlot) {
    FriendData& chara = PartyPool[nSlot];
    if (chara.m_nClass == 0) continue;
    chara.DrawMapChip(lpDest, x + PARTY_GRID_CELL * (nSlot % PARTY_GRID_COLUMNS),
                      y + PARTY_GRID_CELL * (nSlot / PARTY_GRID_COLUMNS), bFlag);
  }
  DDEndSpriteBatch();
}

void DrawMoneyBox(SURFACEDATA* lpDest, int x, int y) {
  char szText[128];
  size_t n = FormatBounded(szText, sizeof szText, "おかね %dS", Progress.m_nMoney);
  if (GameSystem.m_nScouting) {
    // Continues over the first text's end mark, with only the remaining room as its limit.
    FormatBounded(szText + n, sizeof szText - n, "  スカウト %dP", Progress.m_nScoutPoints);
  }
  Font& font = GameFont[0];
  // Sixteen pixels for each character of either width: "おかね 500S" counts 8 and gives 128.
  font.DrawWindow(lpDest, x, y, 16 * CountDisplayChars(szText), 16);
  font.DrawText(lpDest, x, y, szText);
}

FriendData* PartyMemberAt(int nColumn, int nRow) {
  // Checked before the slot is computed, since column 8 of row 0 would otherwise pass as slot 8,
  // the first cell of row 1.
  if (nColumn < 0 || nColumn >= PARTY_GRID_COLUMNS || nRow < 0 || nRow >= PARTY_GRID_ROWS) return nullptr;
  const int nSlot = nColumn + PARTY_GRID_COLUMNS * nRow;
  if (nSlot >= static_cast<int>(PartyPool.size())) return nullptr;
  FriendData& chara = PartyPool[nSlot];
  return chara.m_nClass != 0 ? &chara : nullptr;
}

int FindLeader() {
  const int nSlots = static_cast<int>(PartyPool.size());
  // Searches the whole pool, not just the slots the grid shows.
  for (int nSlot = 0; nSlot < nSlots; ++nSlot) {
    const FriendData& chara = PartyPool[nSlot];
    if (chara.m_nClass != 0 && chara.m_nLeader != 0) return nSlot;
  }
  return -1;
}

void SwapChara(FriendData& a, FriendData& b) {
  if (&a == &b) return;
  FriendData held = std::move(a);
  a = std::move(b);
  b = std::move(held);
}
