/*
 * Runs the title as four phases: fade in, menu, save list and fade out. Load starts the music,
 * takes the surfaces and fills the menu; after that m_nPhase selects the method that handles input
 * and draws. A new game and a loaded save both set the camp as next scene and go to the leaving
 * phase. The menu and the save list share MenuCursor, the list using a pushed level of it.
 */
#include "app/title.h"

#include "app/outerscene.h"
#include "data/database.h"
#include "data/eventdata.h"
#include "data/progress.h"
#include "data/save.h"
#include "data/system.h"
#include "data/worldmapdata.h"
#include "platform/dddraw.h"
#include "platform/ddinit.h"
#include "platform/window.h"
#include "stage/progresscmds.h"

namespace {

enum { MENU_NEW_GAME, MENU_CONTINUE, MENU_QUIT };
// These values index m_pfnPhase in the class, so the two must keep the same order.
enum { PHASE_ENTER, PHASE_MENU, PHASE_LOAD_MENU, PHASE_LEAVE };

const int kTitleSurfaces[] = {SURFACE_TITLE, SURFACE_TITLEWORD, SURFACE_ACCESSORY, SURFACE_WINDOW};

// The continue list's window; its rows start 16 pixels lower.
constexpr int kListX = 152;
constexpr int kListY = 32;
// Twenty rows of 16 pixels from y 48 end at 368, inside the 480-line picture.
constexpr int kListMaxRows = 20;

}  // namespace

// Releases the same list that Load takes, so a surface added there is released here once the count
// follows.
TitleScene::~TitleScene() { ReleaseSceneSurfaces(kTitleSurfaces, 4); }

void TitleScene::Load() {
  StartSceneMusic(MUSIC_TITLE, GameSystem.m_strBgm[3].c_str());
  LoadSceneSurfaces(kTitleSurfaces, 4);
  m_nMenuCount = 3;
  m_nMenu[0] = MENU_NEW_GAME;
  m_nMenu[1] = MENU_CONTINUE;
  m_nMenu[2] = MENU_QUIT;
  m_nStep = 0;
  MenuCursor.Clear();
}

void TitleScene::Draw() {
  DDBlt(&BackBuffer, 0, 0, 640, 480, &GameSurface[SURFACE_TITLE], 0, 0, DDBLT_OPAQUE);
  DDBlt(&BackBuffer, 0, 16, 640, 64, &GameSurface[SURFACE_TITLEWORD], 0, 0, DDBLT_COLORKEY);
  DDBlt(&BackBuffer, 240, 360, 160, 96, &GameSurface[SURFACE_TITLEWORD], 0, 64, DDBLT_COLORKEY);
}

void TitleScene::Enter() {
  Draw();
  if (SceneFadeInStep()) m_nPhase = PHASE_MENU;
}

// The cursor is cleared and the scene handed over only when the fade is complete; until then each
// call draws the title again and returns.
void TitleScene::Leave() {
  Draw();
  if (!SceneFadeOutStep()) return;
  MenuCursor.Clear();
  FinishSceneLeave(SCENE_TITLE);
}

void TitleScene::Menu() {
  // The cursor's 32-pixel step matches the menu picture, which is 96 pixels high from y 360 for
  // three rows; the third row lies at 424.
  MenuCursor.MoveGrid(PadDir(), 208, 360, 0, 32, 1, m_nMenuCount);
  DSPlayOnCursor(PadDir(), 2, SE_CURSOR);
  if (PadConfirm()) {
    PlaySe(SE_DECIDE);
    switch (m_nMenu[MenuCursor.m_pCur->nRow]) {
      case MENU_NEW_GAME:
        NewGame();
        SceneMgr.m_nNextScene = SCENE_CAMP;
        m_nPhase = PHASE_LEAVE;
        break;
      case MENU_CONTINUE:
        // The list gets its own cursor level, which cancelling pops again to come back to the
        // menu.
        MenuCursor.Push(0);
        m_nPhase = PHASE_LOAD_MENU;
        m_nStep = 0;
        break;
      case MENU_QUIT:
        PostMessageA(hWndMain, WM_CLOSE, 0, 0);
        break;
    }
    return;
  }
  Draw();
  DrawLargePointer(MenuCursor.m_pCur->nX, MenuCursor.m_pCur->nY);
}

void TitleScene::LoadMenu() {
  // Step 0 runs once per opening, so the save files are scanned then and not on each later call.
  if (m_nStep == 0) {
    *MenuCursor.m_pCur = CursorPos{};
    m_nListTop = 0;
    m_nStep = 1;
    ScanSaveSlots(SaveSlots);
  }
  // With 30 slots 20 rows are shown and the list scrolls; with 5 slots only 5 are.
  m_nListRows = static_cast<int>(SaveSlots.size()) < kListMaxRows ? static_cast<int>(SaveSlots.size()) : kListMaxRows;
  MenuCursor.MoveList(PadDir(), 1, &m_nListTop, kListY + 16, 16, kListX, m_nListRows,
                      static_cast<int>(SaveSlots.size()), 1, nullptr);
  DSPlayOnCursor(PadDir(), 3, SE_CURSOR);
  if (PadConfirm()) {
    const int nSlot = MenuCursor.m_pCur->nRow;
    // A slot whose file cannot be read whole is refused like an empty one; the running game
    // keeps what it had.
    if (SaveSlots[nSlot].m_nExists == 0 || !LoadGame(nSlot)) {
      PlaySe(SE_ERROR);
      return;
    }
    PlaySe(SE_DECIDE);
    Progress.m_nLastSave = nSlot;
    SceneMgr.m_nNextScene = SCENE_CAMP;
    m_nPhase = PHASE_LEAVE;
    return;
  }
  if (PadCancel()) {
    PlaySe(SE_CANCEL);
    MenuCursor.Pop(1);
    m_nPhase = PHASE_MENU;
    m_nStep = 0;
    return;
  }
  Draw();
  DrawSaveList(&BackBuffer, kListX, kListY, SaveSlots, m_nListTop, m_nListRows);
  DrawPointer(MenuCursor.m_pCur->nX, MenuCursor.m_pCur->nY);
}

// Class 0 marks a party place as empty. The start event's commands come last, so that they work on
// the reset values instead of being overwritten by them.
void NewGame() {
  for (FriendData& chara : PartyPool) chara.m_nClass = 0;
  Progress.m_nMoney = 0;
  Progress.m_nScoutPoints = 1;
  ResizeList(Progress.m_vItem, static_cast<int>(ItemList.size()));
  Progress.m_nMapX = WorldMap.m_nStartX;
  Progress.m_nMapY = WorldMap.m_nStartY;
  Progress.m_nCycle = 0;
  Progress.ResetRecruits();
  Progress.ResetBgmNames(GameSystem);
  Progress.m_nDifficulty = GameSystem.m_nNewGameDifficulty;
  // A start event without pages has no commands to apply.
  if (!StartEvent.m_vPage.empty()) ApplyProgressCommands(StartEvent.m_vPage[0].m_vAct);
}
