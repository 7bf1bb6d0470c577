/*
 * Scenes take their surfaces and music through these helpers, step a fade while opening or
 * closing, and hand over once the fade-out reports completion. Pictures sit in the shared
 * GameSurface array under their surface numbers. Input is read from pad 0 of PadList, and the
 * cursor sprites come from a single sheet.
 */
#include "app/outerscene.h"

#include <windows.h>

#include "platform/dddraw.h"
#include "platform/ddeffect.h"
#include "platform/ddinit.h"
#include "platform/window.h"
#include "scene/globals.h"
#include "scene/scene.h"

bool LoadSceneSurfaces(const int* lpNumbers, int nCount) {
  if (DDLoadSurfaces(GameSurface, lpNumbers, nCount)) return true;
  PostMessageA(hWndMain, WM_CLOSE, 0, 0);
  return false;
}

void ReleaseSceneSurfaces(const int* lpNumbers, int nCount) {
  for (int i = 0; i < nCount; ++i) DDReleaseSurface(&GameSurface[lpNumbers[i]]);
}

// The file is set first because SendMessageA returns only after the window procedure has handled
// WM_BGMPLAY, with wParam as slot 0 and lParam as the music number.
void StartSceneMusic(int nNumber, const char* lpFile) {
  GameBgm.SetFile(nNumber, lpFile, 100);
  SendMessageA(hWndMain, WM_BGMPLAY, 0, nNumber);
}

bool SceneFadeInStep() {
  return DDFadeIn(DDBasePalette, 0, 255, 0, 0, 0, SceneMgr.m_nFadeStep, DDPalette, false);
}

bool SceneFadeOutStep() {
  return DDFadeOut(DDBasePalette, 0, 255, 0, 0, 0, SceneMgr.m_nFadeStep, DDPalette, false);
}

// m_nNextScene must already hold the destination; m_nPrevScene later decides how the stage's music
// starts.
void FinishSceneLeave(int nLeavingScene) {
  DDClearSurface(&BackBuffer, 16);
  SceneMgr.m_nPrevScene = nLeavingScene;
  SceneMgr.m_nScene = SceneMgr.m_nNextScene;
}

// Each function tests its own bit, so a button word of 3 makes both PadConfirm and PadCancel true.
bool PadConfirm() { return (PadList.At(0).m_wButton & 1) != 0; }
bool PadCancel() { return (PadList.At(0).m_wButton & 2) != 0; }
bool PadThird() { return (PadList.At(0).m_wButton & 4) != 0; }
const unsigned short* PadDir() { return &PadList.At(0).m_wDir; }

namespace {
void DrawAccessory(int x, int y, int w, int h, int sx, int sy) {
  if (x == CURSOR_HIDDEN || y == CURSOR_HIDDEN) return;
  DDBlt(&BackBuffer, x, y, w, h, &GameSurface[SURFACE_ACCESSORY], sx, sy, DDBLT_COLORKEY);
}
}  // namespace

void DrawPointer(int x, int y) { DrawAccessory(x, y, 16, 16, 64, 0); }
void DrawHeldRow(int x, int y) { DrawAccessory(x, y, 16, 16, 80, 0); }
void DrawLargePointer(int x, int y) { DrawAccessory(x, y, 32, 32, 0, 0); }
void DrawGridCursor(int x, int y) { DrawAccessory(x, y, 32, 32, 0, 32); }
void DrawHeldCell(int x, int y) { DrawAccessory(x, y, 32, 32, 32, 32); }
