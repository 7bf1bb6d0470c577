/*
 * Runs one game frame from pacing to present and keeps the scene objects that frames work on.
 * SceneManager reaches scenes only through m_pOps, so without that table none is made or found. A
 * text or standard exception thrown while a scene is made or loaded stops all later updates,
 * though frames are still presented.
 */
#include "scene/scene.h"

#include <exception>

#include "platform/dddraw.h"
#include "platform/ddinit.h"
#include "platform/ddrestore.h"
#include "platform/log.h"
#include "platform/pad.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "scene/globals.h"

SceneManager SceneMgr;
int32_t bPresentByCopy;

namespace {

// Set once a scene's set-up threw: the program is closing and no scene runs again.
bool bSceneLoadThrew = false;

// A text thrown out of a scene's set-up closes the program through the trace log.
template <class Fn>
bool RunGuarded(Fn fn) {
  // Only these two kinds of exception are handled; others pass on to the caller.
  try {
    fn();
    return true;
  } catch (const char* lpText) {
    TraceLogExit(hWndMain, "%s", lpText);
  } catch (const std::exception& e) {
    TraceLogExit(hWndMain, "%s", e.what());
  }
  return false;
}

void PresentDirectDraw() {
  IDirectDrawSurface7* lpPrimary = PrimarySD.lpDDS ? PrimarySD.lpDDS->lpSurface : nullptr;
  IDirectDrawSurface7* lpBack = BackBuffer.lpDDS ? BackBuffer.lpDDS->lpSurface : nullptr;
  if (!lpDD || !lpPrimary || !lpBack) return;
  if (DDWindowed) {
    // Above 60 frames per second the wait is left out, as waiting for the display's refresh could
    // hold the rate down.
    if (SceneMgr.m_nFrameRate <= 60) lpDD->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
    lpPrimary->Blt(&DDClientRect, lpBack, nullptr, DDBLT_WAIT, nullptr);
  } else if (bPresentByCopy == 0 && SceneMgr.m_nFrameRate <= 60) {
    lpPrimary->Flip(nullptr, DDFLIP_WAIT);
  } else {
    DDBlt(&PrimarySD, 0, 0, 640, 480, &BackBuffer, 0, 0, 0);
  }
}

}  // namespace

// At 30 the frame scale is 0.5, the step scale 2.0 and the fade step 20; at 60 they are 1, 1 and
// 10. The rate must not be 0, which it divides by.
void SceneManager::SetFrameRate(int nFrameRate) {
  m_nFrameRate = nFrameRate;
  m_dFrameScale = nFrameRate * (1.0 / 60);
  m_dStepScale = 60.0 / nFrameRate;
  m_nFadeStep = static_cast<int32_t>(m_dStepScale * 10);
}

SceneBase* SceneManager::Scene(int nScene) const {
  if (!m_pOps || nScene < 0 || nScene >= SCENE_COUNT) return nullptr;
  return m_pOps[nScene].Get(*this);
}

BattleHandOver* SceneManager::StageHandOver() const {
  // The downcast relies on the stage's row returning an object derived from BattleHandOver; a null
  // pointer stays null.
  return static_cast<BattleHandOver*>(Scene(SCENE_STAGE));
}

bool SceneManager::Frame() {
  WaitNextFrame();
  FrameStart();
  if (!DDUseD3D && DDStarted && !DDRestore()) return false;
  PollPads();
  if (!RunGuarded([this] { SwitchScene(m_nScene); })) bSceneLoadThrew = true;
  // Looked up after the switch, which may have deleted or created objects; it is null for a number
  // outside the table.
  SceneBase* pScene = Scene(m_nScene);
  if (pScene && !bSceneLoadThrew) pScene->Update();
  int nFps = GetFPS(true);
  if (IniSettings[INI_TESTMODE] == 1) {
    DDTextOutf(&BackBuffer, 576, 460, 8, 16, &GameSurface[SURFACE_DEBUG], "FPS %2d", nFps);
  }
  FlipScreen();
  return true;
}

// The other scenes are deleted before the new one is made, so they do not occupy memory together
// unless m_bKeepScenes is set.
void SceneManager::SwitchScene(int nScene) {
  if (!m_pOps) return;
  if (!m_bKeepScenes) {
    static const int kDeleteOrder[] = {SCENE_TITLE, SCENE_CAMP, SCENE_WORLDMAP, SCENE_STAGE, SCENE_BATTLE};
    for (int n : kDeleteOrder) {
      if (n != nScene && Scene(n)) m_pOps[n].Delete(*this);
    }
  }
  // An existing scene is kept as it is, so calling this every frame creates it only once.
  if (nScene < 0 || nScene >= SCENE_COUNT || Scene(nScene)) return;
  if (!m_pOps[nScene].Create(*this)) MemoryErr();
}

void SceneManager::DeleteScenes() {
  if (!m_pOps) return;
  static const int kDeleteOrder[] = {SCENE_TITLE, SCENE_CAMP, SCENE_STAGE, SCENE_BATTLE, SCENE_WORLDMAP};
  for (int n : kDeleteOrder) {
    if (Scene(n)) m_pOps[n].Delete(*this);
  }
}

bool SceneLoadGuarded(SceneBase* pScene) {
  if (!RunGuarded([pScene] { pScene->Load(); })) bSceneLoadThrew = true;
  // The flag is shared and never cleared, so after one throw this stays false even for a Load that
  // succeeds.
  return !bSceneLoadThrew;
}

void PollPads() {
  Pad& pad = PadList.At(0);
  if (KeyConfig.bEnable == 0) {
    pad.Poll(0, PAD_SOURCE_JOYSTICK | PAD_SOURCE_KEYBOARD, 60);
  } else {
    pad.PollCustom(1, 60);
  }
}

void WaitNextFrame() {
  // Direct3D is not paced here, since DDPresent receives the frame rate itself.
  if (DDUseD3D || !DDStarted) return;
  while (!FrameWait(SceneMgr.m_nFrameRate)) Sleep(1);
}

void FlipScreen() {
  if (!DDStarted) return;
  if (DDUseD3D) {
    // The send returns only once the window procedure has handled the loss, so this thread starts
    // no new frame before that.
    if (!DDPresent(SceneMgr.m_nFrameRate)) SendMessageA(hWndMain, WM_DEVICELOST, 0, 0);
  } else {
    PresentDirectDraw();
  }
}
