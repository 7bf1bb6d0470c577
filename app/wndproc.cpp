/*
 * Handles the main window's messages on one thread while GameThreadProc runs the scene frames on
 * another. Game code asks for music and for closing by messages to this window. Closing saves the
 * placement, raises bShuttingDown, stops the music and closes the event and game threads before
 * the window is destroyed. In test play, F1 to F8 change the shared party, progress and scenes
 * while the game threads are suspended, and the editor's window is told of the start and the end.
 */
#include "app/wndproc.h"

#include <algorithm>
#include <atomic>

#include "app/globals.h"
#include "app/main.h"
#include "app/scenetable.h"
#include "app/settings.h"
#include "data/database.h"
#include "data/friend.h"
#include "data/progress.h"
#include "platform/ddinit.h"
#include "platform/ddrestore.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/window.h"
#include "scene/globals.h"
#include "scene/scene.h"
#include "scene/thread.h"

const char EditorClassName[] = "Korvanth_Editor";
const char EditorWindowName[] = "Korvanth";

namespace {

// Atomic, because the end of the game is reported from the game thread as well as from the
// window's thread.
std::atomic<HWND> hWndNotice{nullptr};
std::atomic<bool> bFailureTold{false};

// The data points at the local nValue, which stays valid because SendMessageA waits until the
// editor has handled it. Without an editor window nothing is sent.
void NotifyEditor(DWORD dwKind, int32_t nValue) {
  HWND hEditor = FindWindowA(EditorClassName, EditorWindowName);
  if (!hEditor) return;
  COPYDATASTRUCT cds{dwKind, sizeof nValue, &nValue};
  SendMessageA(hEditor, WM_COPYDATA, reinterpret_cast<WPARAM>(hWndNotice.load()), reinterpret_cast<LPARAM>(&cds));
}

bool HoldsCharacter(const FriendData& chara) { return chara.m_nClass != 0; }

template <class Fn>
void ForEachPartyMember(Fn fn) {
  for (FriendData& chara : PartyPool)
    if (HoldsCharacter(chara)) fn(chara);
}

void GiveExperience(FriendData& chara) {
  chara.m_nExp = 100;
  chara.LevelUp(false);
}

void TestKey(WPARAM wKey) {
  switch (wKey) {
    case VK_F1:
      if (HoldsCharacter(PartyPool.At(0))) GiveExperience(PartyPool.At(0));
      break;
    case VK_F2:
      ForEachPartyMember(GiveExperience);
      break;
    case VK_F3:
      Progress.m_nMoney = std::clamp(Progress.m_nMoney + 100, 0, MONEY_MAX);
      break;
    case VK_F4:
      // The total stays between 1 and 1000: 995 points become 1000, not 1005.
      Progress.m_nScoutPoints = std::clamp(Progress.m_nScoutPoints + 10, 1, 1000);
      break;
    case VK_F5:
      ForEachPartyMember([](FriendData& chara) { chara.m_nActed = 0; });
      break;
    case VK_F6:
      if (SceneMgr.m_pBattle) {
        RestoreBattleFriend();
      } else {
        ForEachPartyMember([](FriendData& chara) { chara.RestoreHpSp(); });
      }
      break;
    case VK_F7:
      if (SceneMgr.m_pStage && !SceneMgr.m_pBattle) SendStageToClear();
      break;
    case VK_F8: {
      // Entry 0 is left out of both the items and the skills. Each member's skill list is emptied
      // and resized to the database's count before the skills are learned.
      for (int nItem = 1; nItem < static_cast<int>(ItemList.size()); nItem++) Progress.AddItem(nItem, 1);
      int nSkills = static_cast<int>(SkillList.size());
      ForEachPartyMember([nSkills](FriendData& chara) {
        chara.m_vSkill.clear();
        chara.m_vSkill.resize(nSkills);
        for (int nSkill = 1; nSkill < nSkills; nSkill++) chara.LearnSkill(nSkill);
      });
      break;
    }
    default:
      break;
  }
}

void OnKeyDown(HWND hWnd, WPARAM wKey) {
  if (wKey == VK_ESCAPE) {
    PostMessageA(hWnd, WM_CLOSE, 0, 0);
    return;
  }
  if (!bTestPlay || wKey < VK_F1 || wKey > VK_F8 || SceneMgr.m_nScene == SCENE_TITLE) return;
  // The frame and event code uses the same party, progress and scene objects, so the threads are
  // held while a key changes them.
  SuspendGameThreads();
  TestKey(wKey);
  ResumeGameThreads();
}

void PlaySceneMusic(int nSlot, int nNumber) {
  if (!GameBgm.IsInit()) return;
  switch (SceneMgr.m_nScene) {
    case SCENE_TITLE:
      GameBgm.Play(nSlot, nNumber, 0, 0, 1);
      break;
    case SCENE_CAMP:
    case SCENE_WORLDMAP:
      GameBgm.Play(nSlot, nNumber, 1, 0, 0);
      break;
    case SCENE_STAGE:
      // Music starts here while thEvent has a handle or on arrival from the world map. After a
      // battle it is resumed or restarted by kind, and from another scene without an event the
      // request does nothing.
      if (thEvent.Handle() || SceneMgr.m_nPrevScene == SCENE_WORLDMAP) {
        GameBgm.Play(nSlot, nNumber, 1, 1, 1);
      } else if (SceneMgr.m_nPrevScene == SCENE_BATTLE) {
        // Back from a battle, Ogg music goes on where it stopped; MIDI music starts again.
        if (GameBgm.SlotKind(nSlot) == 2) {
          GameBgm.Play(nSlot, nNumber, 1, 1, 1);
        } else {
          GameBgm.Restart(nSlot, nNumber, 1, 1, 1, 1);
        }
      }
      break;
    case SCENE_BATTLE:
      GameBgm.Play(nSlot, nNumber, 1, 0, 1);
      break;
    default:
      break;
  }
}

void StoreWindowPlacement(HWND hWnd) {
  // A minimised window has an off-screen position and an empty client area, which must not replace
  // the last usable placement.
  if (IniSettings[INI_WINDOWMODE] == 0 || !bInitialized || IsIconic(hWnd)) return;
  int x = 0, y = 0;
  MainWindow.GetPosition(&x, &y);
  RECT rcClient;
  GetClientRect(hWnd, &rcClient);
  WindowPlacement.Set(x, y, rcClient.right - rcClient.left, rcClient.bottom - rcClient.top, IsZoomed(hWnd) ? 1 : 0);
  WindowPlacement.Save(WindowDatPath);
}

void OnClose(HWND hWnd) {
  StoreWindowPlacement(hWnd);
  // From here on a game thread that sends to this thread is answered at once, so that it can
  // take its WM_QUIT, and no new event page is started.
  bShuttingDown = true;
  TraceLog("WM_CLOSE 成功！");
  GameBgm.Stop();
  TraceLog("Bgm.Stop()");
  // Both threads are closed while the window still exists, since they send and post messages to
  // it.
  thEvent.Close();
  TraceLog("thEvent.Exit()");
  thGame.Close();
  DestroyWindow(hWnd);
}

}  // namespace

void SetNoticeWindow(HWND hWnd) { hWndNotice = hWnd; }

void NotifyEditorStart() { NotifyEditor(NOTICE_STARTED, 1); }

// A result of 0 sticks: when the frame loop ends by itself it reports 0, and the 1 that WM_DESTROY
// reports afterwards is then sent as 0 too.
void NotifyEditorEnd(int nResult) {
  if (nResult == 0) bFailureTold = true;
  NotifyEditor(NOTICE_ENDED, bFailureTold ? 0 : nResult);
}

// Each pass handles one message, sleeps while another application is active, or runs one frame.
// WM_QUIT returns at once, without the release below; when Frame returns false, the loop ends, the
// game is released and the window is asked to close.
DWORD WINAPI GameThreadProc(LPVOID) {
  SeedRandom(timeGetTime());
  MSG msg;
  for (;;) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      if (msg.message == MM_MCINOTIFY) {
        DebugErrBox("MM_MCINOTIFY");
      } else {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    } else if (!bAppActive) {
      Sleep(1);
    } else if (!SceneMgr.Frame()) {
      break;
    }
    // Reached between frames, so the thread is not held here with a frame half done.
    thGame.HoldPoint();
  }
  if (bTestPlay) NotifyEditorEnd(0);
  UnInitGame();
  PostMessageA(hWndMain, WM_CLOSE, 0, 0);
  return 0;
}

LRESULT CALLBACK MainWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return MainWindow.Dispatch(hWnd, uMsg, wParam, lParam);
}

LRESULT GameWindow::WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The handle is taken from the message because WM_CREATE arrives before the window's creation
  // has returned it.
  m_hWnd = hWnd;
  m_bFirstMessage = 1;
  UpdateMouse(MOUSE_ALL);
  switch (uMsg) {
    case WM_CREATE:
      m_bCreated = 1;
      return 0;
    case WM_DESTROY:
      TraceLog("WM_DESTROY");
      // The editor is told while the game's window handle is still known.
      if (bTestPlay) NotifyEditorEnd(1);
      m_hWnd = nullptr;
      hWndMain = nullptr;
      PostQuitMessage(0);
      return 0;
    case WM_MOVE: {
      POINT ptTopLeft{0, 0};
      RECT rc;
      GetClientRect(hWnd, &rc);
      ClientToScreen(hWnd, &ptTopLeft);
      // The client area in screen coordinates: a 640 x 480 client at (100, 50) gives 100, 50, 740,
      // 530.
      DDClientRect = RECT{ptTopLeft.x, ptTopLeft.y, ptTopLeft.x + rc.right, ptTopLeft.y + rc.bottom};
      return 0;
    }
    case WM_SIZE:
      RefreshStyle();
      if (m_hWndChild) SendMessageA(m_hWndChild, WM_SIZE, wParam, lParam);
      return 0;
    case WM_PAINT:
      if (lpDDCon) {
        PAINTSTRUCT ps;
        // Nothing is drawn, but the BeginPaint and EndPaint pair marks the area as valid; without
        // it Windows would keep sending WM_PAINT.
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
      }
      return DefWindowProcA(hWnd, uMsg, wParam, lParam);
    case WM_CLOSE:
      OnClose(hWnd);
      return 0;
    case WM_ACTIVATEAPP:
      bAppActive = static_cast<int32_t>(wParam);
      return 0;
    case WM_GETMINMAXINFO:
      // The window object's size limits hold with either back end.
      OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(hWnd, wParam);
      return 0;
    case WM_COMMAND:
      return 0;
    case WM_PALETTECHANGED:
      // The window's own palette change is passed over, since answering it by setting the palette
      // again could go round without end.
      if (reinterpret_cast<HWND>(wParam) == hWnd) return 0;
      [[fallthrough]];
    case WM_QUERYNEWPALETTE:
      if (lpDDCon) {
        IDirectDrawSurface7* lpPrimary = PrimarySD.lpDDS ? PrimarySD.lpDDS->lpSurface : nullptr;
        if (lpPrimary && lpDDPal) lpPrimary->SetPalette(lpDDPal);
        return 0;
      }
      return DefWindowProcA(hWnd, uMsg, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      return 0;
    case WM_BGMPLAY:
      if (!bShuttingDown) PlaySceneMusic(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case WM_DEVICELOST:
      // The shift belongs to freshly restored pixels, so it follows only a successful restore. It
      // moves number 7 to 10, and a second run over the same pixels would move it on to 13.
      if (!bShuttingDown && DDRestoreSurface()) ShiftPaletteIndices(&GameSurface[SURFACE_MAPCHARA_ENEMY]);
      return 0;
    default:
      return DefWindowProcA(hWnd, uMsg, wParam, lParam);
  }
}
