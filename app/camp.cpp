/*
 * Runs the preparation menu as a state machine, with m_nPhase choosing the function in m_pfnPhase
 * and m_nStep the choice open inside a command. Load builds the menu, Enter fades it in, MainMenu
 * turns a confirmed row into a command's phase, and Leave fades out once Sortie has named the next
 * scene. MenuCursor holds a stack of cursor records that has to grow and shrink in step with
 * m_nStep. The commands read the pad before they draw, and change Progress and PartyPool directly.
 */
#include "app/camp.h"

#include <algorithm>
#include <utility>

#include "app/outerscene.h"
#include "data/database.h"
#include "data/progress.h"
#include "data/save.h"
#include "data/system.h"
#include "platform/ddeffect.h"
#include "platform/dddraw.h"
#include "platform/ddinit.h"
#include "platform/font.h"
#include "platform/window.h"
#include "scene/partygrid.h"

const char CampMenuNames[CAMP_COMMANDS + 1][32] = {
    "ステータス", "そうび",   "リーダー", "おみせ",     "やとう",   "ふっかつ",     "ほうしゅつ",
    "もちもの",   "セーブ",   "しゅつげき", "なんいど", "しゅうりょう", "そうびをはずす",
};

namespace {

// Phases 2 to 13 belong to the commands: a command's phase is its id plus 2, so PHASE_LEAVE has to
// stay one past CAMP_QUIT + 2. The order must match m_pfnPhase.
enum { PHASE_ENTER = 0, PHASE_MENU = 1, PHASE_LEAVE = 14 };

// Load takes these surfaces and the destructor gives them back. Both pass the count 6 by hand, so
// a change in length has to be made there too.
const int kCampSurfaces[] = {SURFACE_WINDOW, SURFACE_SYMBOL, SURFACE_ACCESSORY, SURFACE_CHARACTER, SURFACE_MAPCHIP,
                             SURFACE_MAPCHARA};

constexpr int kMenuX = 64;
constexpr int kMenuY = 192;
constexpr int kGridX = 208;
constexpr int kGridY = 192;
constexpr int kMoneyX = 16;
constexpr int kMoneyY = 460;
constexpr int kStatusX = 16;
constexpr int kStatusY = 16;
constexpr int kSkillListX = 216;
constexpr int kSkillListY = 240;
constexpr int kChoiceListX = 216;
constexpr int kChoiceListY = 240;
constexpr int kStockListX = 216;
constexpr int kStockListY = 48;
constexpr int kSaveListX = 152;
constexpr int kSaveListY = 32;
constexpr int kDescriptionY = 216;
// A box at this x or y is centred on the window picture.
constexpr int kCentre = 10000;
constexpr DWORD kMenuBorderColour = 189;
constexpr DWORD kBackColour = 16;

// The minimum is taken as size_t, before the narrowing, so a very large size cannot turn into a
// negative row count.
int AtMost(size_t nSize, int nMax) { return static_cast<int>(std::min<size_t>(nSize, size_t(nMax))); }

void ClearScreen() { DDClearSurface(&BackBuffer, kBackColour); }
void DrawMoney() { DrawMoneyBox(&BackBuffer, kMoneyX, kMoneyY); }
void DrawCursorPointer() { DrawPointer(MenuCursor.m_pCur->nX, MenuCursor.m_pCur->nY); }
void DrawPrevHeldRow() {
  if (MenuCursor.m_pPrev) DrawHeldRow(MenuCursor.m_pPrev->nX, MenuCursor.m_pPrev->nY);
}
// A text box centred horizontally at y, with room for the pointer at its left.
void DrawChoiceBox(int y, const char* lpText) { GameFont[0].DrawTextBox(&BackBuffer, kCentre, y, 0, 0, lpText, 16); }

// A negative nDelta pays. The result is held between 0 and MONEY_MAX, so income over the limit is
// lost and a price above the purse would leave 0; HireOrRevive therefore compares the money with
// the price first.
void AddMoney(int nDelta) { Progress.m_nMoney = std::clamp(Progress.m_nMoney + nDelta, 0, MONEY_MAX); }

// The row of the list cursor within the list, or -1 when the list is empty.
int ListRow(size_t nSize) {
  const int nRow = MenuCursor.m_pCur->nRow;
  return nRow >= 0 && static_cast<size_t>(nRow) < nSize ? nRow : -1;
}

// nFirstY is where the first row stands, 16 pixels below the y at which the skill, item and save
// lists are drawn (240 gives 256, 48 gives 64). pSecond is the record of the first pick while
// PickToSwap waits for its second, and null otherwise.
void MoveListCursor(int* pTop, int nFirstY, int nStep, int nX, int nRows, size_t nTotal, bool bPageKeys,
                    CursorPos* pSecond) {
  MenuCursor.MoveList(PadDir(), 1, pTop, nFirstY, nStep, nX, nRows, static_cast<int>(nTotal), bPageKeys ? 1 : 0,
                      pSecond);
  DSPlayOnCursor(PadDir(), 3, SE_CURSOR);
}

// One column of choices with rows 16 pixels apart, so x and y have to match the text drawn beside
// it.
void MoveColumnCursor(int x, int y, int nRows) {
  MenuCursor.MoveGrid(PadDir(), x, y, 0, 16, 1, nRows);
  DSPlayOnCursor(PadDir(), 2, SE_CURSOR);
}

// A command's screen about one character: the status window over the cleared screen.
void DrawCharaScreen(FriendData& chara) {
  ClearScreen();
  DrawMoney();
  chara.DrawStatus(&BackBuffer, kStatusX, kStatusY, true);
}

// An empty list gives row -1, and then no description is drawn.
void DrawSkillDescription(FriendData& chara) {
  const int nRow = ListRow(chara.m_vSkill.size());
  if (nRow >= 0) chara.m_vSkill[nRow].DrawDescription(&BackBuffer, 16, kDescriptionY);
}

void DrawSkillScreen(FriendData& chara, int nTop, int nRows) {
  chara.DrawSkillList(&BackBuffer, kSkillListX, kSkillListY, nTop, nRows);
  DrawSkillDescription(chara);
}

}  // namespace

CampScene::~CampScene() { ReleaseSceneSurfaces(kCampSurfaces, 6); }

// m_nCommand maps a menu row to a command id. With only the flags 0, 3 and 9 set, rows 0 to 2 hold
// 0, 3 and 9, and m_nCommandCount is 3.
void CampScene::Load() {
  StartSceneMusic(MUSIC_WORLDMAP, Progress.m_strBgm[BGM_WORLDMAP].c_str());
  LoadSceneSurfaces(kCampSurfaces, 6);
  m_nCommandCount = 0;
  const int nFlags = static_cast<int>(GameSystem.m_vCampMenu.size());
  // The flag list may be shorter than the command table; commands beyond its end stay off.
  for (int nId = 0; nId < CAMP_COMMANDS && nId < nFlags; ++nId) {
    if (GameSystem.m_vCampMenu[nId].m_nFlag) m_nCommand[m_nCommandCount++] = nId;
  }
  // MainMenu reads m_nCommand at the cursor's row, so the menu needs at least one row even when no
  // command is enabled.
  if (m_nCommandCount == 0) m_nCommand[m_nCommandCount++] = CAMP_STATUS;
  for (FriendData& chara : PartyPool) chara.ClearMapFlags();
  MenuCursor.Clear();
}

void CampScene::DrawBase() {
  ClearScreen();
  DDDrawWindow(&BackBuffer, kMenuX, kMenuY, 112, 16 * m_nCommandCount, &GameSurface[SURFACE_WINDOW], 1,
               kMenuBorderColour);
  for (int nRow = 0; nRow < m_nCommandCount; ++nRow) {
    GameFont[0].DrawText(&BackBuffer, kMenuX + 16, kMenuY + 16 * nRow, CampMenuNames[m_nCommand[nRow]]);
  }
  DrawPartyGrid(&BackBuffer, kGridX, kGridY, false);
  DrawMoney();
}

// The pad is not read until the fade is finished. The pointer stands at the first row, in keeping
// with the cursor that Load cleared.
void CampScene::Enter() {
  DrawBase();
  DrawPointer(kMenuX, kMenuY);
  if (SceneFadeInStep()) m_nPhase = PHASE_MENU;
}

// The base screen is drawn anew during the fade; only when the fade reports its end does the phase
// go back to -1 and the scene get handed over.
void CampScene::Leave() {
  DrawBase();
  if (!SceneFadeOutStep()) return;
  m_nPhase = -1;
  FinishSceneLeave(SCENE_CAMP);
}

void CampScene::MainMenu() {
  MoveColumnCursor(kMenuX, kMenuY, m_nCommandCount);
  if (PadConfirm()) {
    const int nId = m_nCommand[MenuCursor.m_pCur->nRow];
    // Hiring and revival are refused here while their list is empty, so neither opens on an empty
    // list.
    if ((nId == CAMP_HIRE && Progress.m_vRecruit.empty()) || (nId == CAMP_REVIVE && Progress.m_vFallen.empty())) {
      PlaySe(SE_ERROR);
      return;
    }
    PlaySe(SE_DECIDE);
    // For example, CAMP_HIRE is 4 and gives phase 6, the entry of Hire in m_pfnPhase. Step 0 makes
    // the command set itself up on its first run.
    m_nPhase = nId + 2;
    m_nStep = 0;
    // The menu's record stays underneath with its row, and the command gets a record of its own.
    // BackToMenu pops that one, which puts the pointer back on the row that was chosen.
    MenuCursor.Push(0);
    return;
  }
  if (PadCancel()) {
    PlaySe(SE_CANCEL);
    // Cancel in the menu goes the way of the sortie command, even when that command has no row in
    // the menu.
    m_nPhase = CAMP_SORTIE + 2;
    m_nStep = 0;
    return;
  }
  DrawBase();
  DrawCursorPointer();
}

// Takes off a single record, so a command may call this only when its own first record is on top;
// deeper choices have to be popped before.
void CampScene::BackToMenu() {
  MenuCursor.Pop(1);
  m_nPhase = PHASE_MENU;
  m_nStep = 0;
}

void CampScene::PushToStep(int nPushMode, int nStep) {
  MenuCursor.Push(nPushMode);
  m_nStep = nStep;
}

void CampScene::PopToStep(int nPopMode, int nStep) {
  MenuCursor.Pop(nPopMode);
  m_nStep = nStep;
}

bool CampScene::CancelToMenu() {
  if (!PadCancel()) return false;
  PlaySe(SE_CANCEL);
  BackToMenu();
  return true;
}

// After true the step and the current record are already the outer ones, so the caller has to
// return without using values it read for the inner choice.
bool CampScene::CancelToStep(int nPopMode, int nStep) {
  if (!PadCancel()) return false;
  PlaySe(SE_CANCEL);
  PopToStep(nPopMode, nStep);
  return true;
}

// Step 1 is set at once, so the switch that follows in the caller runs the first choice in the
// same frame.
void CampScene::StartCommand() {
  *MenuCursor.m_pCur = CursorPos{};
  m_nListTop = 0;
  m_nStep = 1;
}

void CampScene::MoveGridCursor() {
  MenuCursor.MoveGrid(PadDir(), kGridX, kGridY, PARTY_GRID_CELL, PARTY_GRID_CELL, PARTY_GRID_COLUMNS,
                      PARTY_GRID_ROWS);
  DSPlayOnCursor(PadDir(), 3, SE_CURSOR);
}

// The slot number is the column plus the row times PARTY_GRID_COLUMNS. An empty slot is returned
// like a filled one, so callers that need a character ask PartyMemberAt first.
FriendData& CampScene::GridChara() {
  const CursorPos& cur = *MenuCursor.m_pCur;
  return PartyPool[cur.nCol + PARTY_GRID_COLUMNS * cur.nRow];
}

void CampScene::DrawGridStep() {
  DrawBase();
  GridChara().DrawStatus(&BackBuffer, kStatusX, kStatusY, true);
  // Record 0 is the menu's own, since MainMenu pushed the command's record on top of it.
  const CursorPos& menu = MenuCursor.m_Records[0];
  DrawHeldRow(menu.nX, menu.nY);
  DrawGridCursor(MenuCursor.m_pCur->nX, MenuCursor.m_pCur->nY);
}

bool CampScene::ChooseMember() {
  MoveGridCursor();
  if (PadConfirm()) {
    if (!PartyMemberAt(MenuCursor.m_pCur->nCol, MenuCursor.m_pCur->nRow)) {
      PlaySe(SE_ERROR);
      return false;
    }
    PlaySe(SE_DECIDE);
    // The character is taken before the push, because GridChara reads the current record and the
    // push makes a new one current.
    m_pChara = &GridChara();
    PushToStep(0, 2);
    return true;
  }
  if (CancelToMenu()) return false;
  DrawGridStep();
  return false;
}

template <class T>
bool CampScene::PickToSwap(Vector<T>& list, int nPickStep, int nMaxRows, int nFirstY, int nX, bool bPageKeys) {
  // Fixed before the pad is handled, because a confirm changes m_nStep. Both picks use the same
  // m_nListTop, so the second starts with the list scrolled as it was.
  const bool bSecond = m_nStep == nPickStep + 1;
  m_nListRows = AtMost(list.size(), nMaxRows);
  MoveListCursor(&m_nListTop, nFirstY, 16, nX, m_nListRows, list.size(), bPageKeys,
                 bSecond ? MenuCursor.m_pPrev : nullptr);
  if (PadConfirm()) {
    PlaySe(SE_DECIDE);
    if (!bSecond) {
      PushToStep(1, nPickStep + 1);
      return false;
    }
    // The first pick's row is in the previous record and the second's in the current one. Picks on
    // rows 2 and 5 exchange those two entries; two picks on the same row change nothing.
    const int nFirst = MenuCursor.m_pPrev->nRow, nSecond = ListRow(list.size());
    // The first confirm does not test its row, so an empty list can get this far; these range
    // checks keep the swap within the list.
    if (nFirst >= 0 && static_cast<size_t>(nFirst) < list.size() && nSecond >= 0 && nFirst != nSecond) {
      std::swap(list[nFirst], list[nSecond]);
    }
    PopToStep(2, nPickStep);
    return false;
  }
  // A cancel is read here only during the second pick. In the first pick the result is true with
  // the cancel still unread, and the caller decides where it leads.
  return !(bSecond && CancelToStep(2, nPickStep));
}

// Two picks on the grid decide what happens: two different cells exchange their characters, while
// the same cell twice opens that character's skills, which steps 3 and 4 reorder.
void CampScene::Status() {
  if (m_nStep == 0) StartCommand();
  switch (m_nStep) {
    case 1:
      MoveGridCursor();
      // An empty cell is accepted as the first pick, since exchanging it with a filled one moves a
      // character to a free place.
      if (PadConfirm()) {
        PlaySe(SE_DECIDE);
        PushToStep(1, 2);
        return;
      }
      if (CancelToMenu()) return;
      DrawGridStep();
      return;
    case 2: {
      MoveGridCursor();
      const CursorPos& first = *MenuCursor.m_pPrev;
      const CursorPos& cur = *MenuCursor.m_pCur;
      if (PadConfirm()) {
        // The second pick on the first cell means the skills. An empty cell has none, so the error
        // sounds and the choice falls back to step 1.
        if (first.nCol == cur.nCol && first.nRow == cur.nRow) {
          m_nListTop = 0;
          if (PartyMemberAt(cur.nCol, cur.nRow)) {
            PlaySe(SE_DECIDE);
            m_pChara = &GridChara();
            PushToStep(0, 3);
          } else {
            PlaySe(SE_ERROR);
            PopToStep(1, 1);
          }
          return;
        }
        PlaySe(SE_DECIDE);
        SwapChara(PartyPool[first.nCol + PARTY_GRID_COLUMNS * first.nRow], GridChara());
        PopToStep(2, 1);
        return;
      }
      if (CancelToStep(2, 1)) return;
      DrawGridStep();
      DrawHeldCell(first.nX, first.nY);
      return;
    }
    case 3:
    case 4: {
      FriendData& chara = *m_pChara;
      // In step 4 a cancel is used up inside this call, which then returns false. The cancel
      // tested below is therefore the one of step 3.
      if (!PickToSwap(chara.m_vSkill, 3, 10, 256, kSkillListX, true)) return;
      // Out of the skills and out of the second slot choice that opened them.
      if (CancelToStep(1, 1)) {
        // The stack held the menu, the first grid pick, the second grid pick and the skills;
        // CancelToStep took off the skills, and this takes off the second pick to match step 1.
        MenuCursor.Pop(1);
        return;
      }
      DrawCharaScreen(chara);
      DrawSkillScreen(chara, m_nListTop, m_nListRows);
      if (m_nStep == 4) DrawPrevHeldRow();
      DrawCursorPointer();
      return;
    }
  }
}

// Step 1 picks the member, step 2 one of two equipment slots, step 3 the item for it. After an
// item is put on, the command goes back to step 2, so the choices are filtered anew the next time
// a slot is opened.
void CampScene::Equip() {
  if (m_nStep == 0) StartCommand();
  switch (m_nStep) {
    case 1:
      ChooseMember();
      return;
    case 2: {
      FriendData& chara = *m_pChara;
      MoveColumnCursor(16, 144, 2);
      const int nSlot = MenuCursor.m_pCur->nRow;
      if (PadConfirm()) {
        PlaySe(SE_DECIDE);
        // The filter number is the slot plus one: slot 0 asks for 1 and slot 1 for 2.
        Progress.FilterItems(m_vChoice, nSlot + 1, true);
        m_nListTop = 0;
        PushToStep(0, 3);
        return;
      }
      if (CancelToStep(1, 1)) return;
      // The third button empties the slot under the cursor and stays in this step; the error
      // sounds when Unequip reports false.
      if (PadThird()) {
        PlaySe(chara.Unequip(nSlot) ? SE_DECIDE : SE_ERROR);
        return;
      }
      DrawCharaScreen(chara);
      ItemList.At(chara.m_Equip[nSlot].m_nItem).DrawDescription(&BackBuffer, 16, kDescriptionY);
      DrawCursorPointer();
      return;
    }
    case 3: {
      FriendData& chara = *m_pChara;
      m_nListRows = AtMost(m_vChoice.size(), 10);
      MoveListCursor(&m_nListTop, 256, 16, kChoiceListX, m_nListRows, m_vChoice.size(), false, nullptr);
      const int nRow = ListRow(m_vChoice.size());
      if (PadConfirm()) {
        // The slot is the row of the previous record, as the current record now belongs to the
        // item list. An empty list gives row -1 and ends in the error sound.
        if (nRow >= 0 && chara.Equip(MenuCursor.m_pPrev->nRow, m_vChoice[nRow])) {
          PlaySe(SE_EQUIP);
          PopToStep(1, 2);
        } else {
          PlaySe(SE_ERROR);
        }
        return;
      }
      if (CancelToStep(1, 2)) return;
      DrawCharaScreen(chara);
      DrawItemList(&BackBuffer, kChoiceListX, kChoiceListY, m_vChoice, m_nListTop, m_nListRows, true, 0, nullptr,
                   CampMenuNames[CAMP_COMMANDS]);
      if (nRow >= 0) m_vChoice[nRow].DrawDescription(&BackBuffer, 16, kDescriptionY);
      DrawPrevHeldRow();
      DrawCursorPointer();
      return;
    }
  }
}

void CampScene::Leader() {
  if (m_nStep == 0) StartCommand();
  MoveGridCursor();
  if (PadConfirm()) {
    PlaySe(SE_DECIDE);
    FriendData* pChara = PartyMemberAt(MenuCursor.m_pCur->nCol, MenuCursor.m_pCur->nRow);
    if (!pChara) {
      PlaySe(SE_ERROR);
      return;
    }
    // The flag is cleared in the whole pool before it is set, so one character holds it
    // afterwards. This comes after the test for an empty cell, so a refused pick leaves the old
    // leader in place.
    for (FriendData& chara : PartyPool) chara.m_nLeader = 0;
    pChara->m_nLeader = 1;
    BackToMenu();
    return;
  }
  if (CancelToMenu()) return;
  DrawGridStep();
}

void CampScene::Items() {
  if (m_nStep == 0) StartCommand();
  Vector<ItemSlot>& stock = Progress.m_vItem;
  // The order of the two tests matters: PickToSwap has to deal with a cancel of the second pick
  // before CancelToMenu may take one as leaving the command.
  if (!PickToSwap(stock, 1, 20, 64, kStockListX, false) || CancelToMenu()) return;
  ClearScreen();
  DrawMoney();
  DrawItemList(&BackBuffer, kStockListX, kStockListY, stock, m_nListTop, m_nListRows, true, 0, nullptr, nullptr);
  const int nRow = ListRow(stock.size());
  if (nRow >= 0) stock[nRow].DrawDescription(&BackBuffer, 16, 24);
  if (m_nStep == 2) DrawPrevHeldRow();
  DrawCursorPointer();
}

void CampScene::Sortie() {
  SceneMgr.m_nNextScene = SCENE_WORLDMAP;
  m_nStep = 0;
  m_nPhase = PHASE_LEAVE;
}

// The arrows change Progress.m_nDifficulty itself, so confirm has nothing left to store and cancel
// has to put the held value back.
void CampScene::Difficulty() {
  if (m_nStep == 0) {
    *MenuCursor.m_pCur = CursorPos{};
    m_nHeldDifficulty = Progress.m_nDifficulty;
    m_nStep = 1;
  }
  const int nMax = GameSystem.m_nMaxDifficulty;
  int& nDifficulty = Progress.m_nDifficulty;
  const uint16_t wDir = *PadDir();
  // Up and down go by 1, right and left by 10, and wrapping happens only from the end itself. With
  // a maximum of 25, right goes from 20 to 30, which is cut to 25, and from there to 0; left goes
  // from 5 to 0 and then to 25.
  if (wDir & PAD_UP) {
    nDifficulty = nDifficulty >= nMax ? 0 : nDifficulty + 1;
  } else if (wDir & PAD_DOWN) {
    nDifficulty = nDifficulty <= 0 ? nMax : nDifficulty - 1;
  } else if (wDir & PAD_LEFT) {
    nDifficulty = nDifficulty <= 0 ? nMax : nDifficulty - 10;
  } else if (wDir & PAD_RIGHT) {
    nDifficulty = nDifficulty >= nMax ? 0 : nDifficulty + 10;
  }
  // The upper bound is kept at 0 or more because std::clamp requires bounds in order. Without a
  // direction pressed the value is left alone.
  if (wDir) nDifficulty = std::clamp(nDifficulty, 0, std::max(nMax, 0));
  if (PadConfirm()) {
    PlaySe(SE_DECIDE);
    BackToMenu();
    return;
  }
  if (CancelToMenu()) {
    nDifficulty = m_nHeldDifficulty;
    return;
  }
  ClearScreen();
  Font::DrawTextBoxF(GameFont[0], &BackBuffer, kCentre, kCentre, 0, 0, "なんいどのへんこう\n　　　　%d", nDifficulty);
  DrawPointer(296, 240);
}

void CampScene::Quit() {
  if (m_nStep == 0) {
    // The cursor starts on the second row, which goes back, so a confirm pressed too quickly does
    // not end the game.
    MenuCursor.m_pCur->nRow = 1;
    m_nStep = 1;
  }
  MoveColumnCursor(240, 224, 2);
  if (PadConfirm()) {
    PlaySe(SE_DECIDE);
    if (MenuCursor.m_pCur->nRow == 0) {
      // The message is posted, so this call returns without waiting for the window procedure.
      PostMessageA(hWndMain, WM_CLOSE, 0, 0);
    } else {
      BackToMenu();
    }
    return;
  }
  if (CancelToMenu()) return;
  ClearScreen();
  GameFont[0].DrawTextBox(&BackBuffer, kCentre, kCentre, 0, 0, "ゲームしゅうりょう\nやっぱりやめる", 16);
  DrawCursorPointer();
}

// ---- Money, characters entering and leaving the party, and the save slots ----

void CampScene::DrawCostBox(const FriendData& chara, int nCost) {
  // Class 0 is what Dismiss leaves in an emptied slot, so no price is shown for it.
  if (chara.m_nClass != 0) Font::DrawTextBoxF(GameFont[0], &BackBuffer, 264, 181, 0, 0, "%d S", nCost);
}

void CampScene::DrawCostChoice(FriendData& chara, int nCost, const char* lpChoices) {
  DrawCharaScreen(chara);
  DrawCostBox(chara, nCost);
  DrawChoiceBox(320, lpChoices);
  DrawCursorPointer();
}

void CampScene::Hire() { HireOrRevive(false); }
void CampScene::Revive() { HireOrRevive(true); }

// Step 1 picks a character from the list, step 2 offers skills, hiring or revival, and return, and
// step 3 shows the skills. The list and the price are the only rules that bRevive changes before
// the final call to Progress.
void CampScene::HireOrRevive(bool bRevive) {
  Vector<FriendData>& list = bRevive ? Progress.m_vFallen : Progress.m_vRecruit;
  auto cost = [bRevive](const FriendData& chara) { return bRevive ? chara.ReviveCost() : chara.HireCost(); };
  if (m_nStep == 0) StartCommand();
  switch (m_nStep) {
    case 1: {
      // Two characters are shown at a time, 200 pixels apart: the pointer stands at 128 or 328,
      // beside status windows drawn at 64 and 264.
      MoveListCursor(&m_nListTop, 128, 200, 0, 2, list.size(), true, nullptr);
      if (PadConfirm()) {
        const int nRow = ListRow(list.size());
        if (nRow < 0) {
          PlaySe(SE_ERROR);
          return;
        }
        PlaySe(SE_DECIDE);
        m_pChara = &list[nRow];
        PushToStep(0, 2);
        return;
      }
      if (CancelToMenu()) return;
      ClearScreen();
      // The list may have become shorter, or empty, after a character was taken from it, so each
      // place is checked against its present size.
      for (int i = 0; i < 2 && m_nListTop + i >= 0 && static_cast<size_t>(m_nListTop + i) < list.size(); ++i) {
        FriendData& chara = list[m_nListTop + i];
        chara.DrawStatus(&BackBuffer, 24, 64 + 200 * i, true);
        if (chara.m_nClass != 0) {
          Font::DrawTextBoxF(GameFont[0], &BackBuffer, kCentre, 229 + 200 * i, 0, 0, "%d S", cost(chara));
        }
      }
      GameFont[0].DrawTextBox(&BackBuffer, kCentre, 16, 0, 0,
                              bRevive ? "ふっかつさせたいなかまをえらんでください" : "やといたいなかまをえらんでください",
                              0);
      DrawMoney();
      DrawLargePointer(MenuCursor.m_pCur->nX, MenuCursor.m_pCur->nY);
      return;
    }
    case 2: {
      FriendData& chara = *m_pChara;
      const int nCost = cost(chara);
      MoveColumnCursor(264, 320, 3);
      if (PadConfirm()) {
        switch (MenuCursor.m_pCur->nRow) {
          case 0:
            PlaySe(SE_DECIDE);
            // The skills scroll with m_nSubListTop, so m_nListTop still holds the place in the
            // character list on the way back.
            m_nSubListTop = 0;
            PushToStep(0, 3);
            return;
          case 1:
            // Both the price and a free place in the party are needed; otherwise the choice stays
            // open and nothing is changed.
            if (Progress.m_nMoney < nCost || CountPartyMembers(PartyPool) >= PARTY_SLOTS) {
              PlaySe(SE_ERROR);
              return;
            }
            // The list operation takes the character out of its list, so the cost is read first.
            if (!(bRevive ? Progress.Revive(&chara) : Progress.Hire(&chara))) return;
            // The pointer led into the list the character has just left, so it must not be used
            // again; step 1 sets a new one.
            m_pChara = nullptr;
            AddMoney(-nCost);
            PlaySe(SE_CLEAR);
            PopToStep(1, 1);
            return;
          default:
            PlaySe(SE_DECIDE);
            PopToStep(1, 1);
            return;
        }
      }
      if (CancelToStep(1, 1)) return;
      DrawCostChoice(chara, nCost, bRevive ? "スキルをみる\nふっかつ\nもどる" : "スキルをみる\nやとう\nもどる");
      return;
    }
    case 3: {
      FriendData& chara = *m_pChara;
      const size_t nSkills = chara.m_vSkill.size();
      const int nRows = AtMost(nSkills, 10);
      MoveListCursor(&m_nSubListTop, 256, 16, kSkillListX, nRows, nSkills, true, nullptr);
      // The skills are only for reading here, so confirm makes its sound and changes nothing.
      if (PadConfirm()) {
        PlaySe(SE_DECIDE);
        return;
      }
      if (CancelToStep(1, 2)) return;
      DrawCharaScreen(chara);
      DrawCostBox(chara, cost(chara));
      DrawSkillScreen(chara, m_nSubListTop, nRows);
      DrawCursorPointer();
      return;
    }
  }
}

void CampScene::Dismiss() {
  if (m_nStep == 0) StartCommand();
  switch (m_nStep) {
    case 1:
      // ChooseMember has just pushed the choice's record; it is set to the second row, so a
      // repeated confirm goes back and does not dismiss.
      if (ChooseMember()) MenuCursor.m_pCur->nRow = 1;
      return;
    case 2: {
      FriendData& chara = *m_pChara;
      MoveColumnCursor(272, 320, 2);
      if (PadConfirm()) {
        if (MenuCursor.m_pCur->nRow == 0) {
          // A character with this flag cannot be dismissed; the choice stays open after the error
          // sound.
          if (chara.m_nNoDismiss) {
            PlaySe(SE_ERROR);
            return;
          }
          PlaySe(SE_CLEAR);
          // The payment and the equipment are settled before Reset, since both come from the
          // record that Reset works on. Class 0 afterwards marks the slot as empty.
          AddMoney(chara.DismissCost());
          chara.UnequipAll();
          chara.Reset();
          chara.m_nClass = 0;
        } else {
          PlaySe(SE_DECIDE);
        }
        PopToStep(1, 1);
        return;
      }
      if (CancelToStep(1, 1)) return;
      DrawCostChoice(chara, chara.DismissCost(), "ほうしゅつ\nもどる");
      return;
    }
  }
}

void CampScene::Save() {
  if (m_nStep == 0) {
    *MenuCursor.m_pCur = CursorPos{};
    // The list opens on the slot used last, with that slot at its top: for slot 7 both the row and
    // m_nListTop are 7. Rows count from the start of the list, not from the visible part.
    MenuCursor.m_pCur->nRow = Progress.m_nLastSave;
    ScanSaveSlots(SaveSlots);
    m_nListRows = AtMost(SaveSlots.size(), 20);
    m_nListTop = Progress.m_nLastSave;
    m_nStep = 1;
  }
  // Taken once, because the pad handling below may change m_nStep while the rest still has to know
  // which choice this frame began in.
  const bool bChoice = m_nStep == 2;
  if (!bChoice) {
    MoveListCursor(&m_nListTop, kSaveListY + 16, 16, kSaveListX, m_nListRows, SaveSlots.size(), true, nullptr);
  } else {
    MoveColumnCursor(272, 400, 2);
  }
  if (PadConfirm()) {
    if (!bChoice) {
      PlaySe(SE_DECIDE);
      PushToStep(0, 2);
      // The question starts on the second row, so overwriting a slot takes a deliberate move
      // upwards.
      MenuCursor.m_pCur->nRow = 1;
      return;
    }
    if (MenuCursor.m_pCur->nRow == 0) {
      // The slot goes into the progress record before writing, so that the file holds it; a
      // failed write leaves the record as it was.
      const int nOldSlot = Progress.m_nLastSave;
      // The slot is the row of the previous record; the current one holds the answer to the
      // question.
      Progress.m_nLastSave = MenuCursor.m_pPrev->nRow;
      if (SaveGame(Progress.m_nLastSave)) {
        PlaySe(SE_CLEAR);
      } else {
        Progress.m_nLastSave = nOldSlot;
        PlaySe(SE_ERROR);
      }
    } else {
      PlaySe(SE_DECIDE);
    }
    PopToStep(1, 1);
    return;
  }
  if (bChoice ? CancelToStep(1, 1) : CancelToMenu()) return;
  ClearScreen();
  DrawMoney();
  DrawSaveList(&BackBuffer, kSaveListX, kSaveListY, SaveSlots, m_nListTop, m_nListRows);
  if (bChoice) {
    DrawChoiceBox(400, "セーブする\nもどる");
    DrawPrevHeldRow();
  }
  DrawCursorPointer();
}

void CampScene::ShopMenu() {
  if (m_nStep == 0) {
    StartCommand();
    // The goods are handed over once, on opening. After that the shop runs its own choices each
    // frame until Run reports that it is finished.
    m_Shop.SetGoods(Progress.m_vCampGoods);
  }
  if (m_Shop.Run()) BackToMenu();
}
