// The stage world with events: pages and commands built in code, the scene made current for the
// event-script thread, a manual clock so that paced frames pass at once, the report log in the
// test's folder, and a main window that records the music messages sent to it.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "control.h"
#include "data/values.h"
#include "platform/log.h"
#include "platform/window.h"
#include "scene/globals.h"
#include "scene/thread.h"
#include "stage_world.h"

class EventWorld : public StageWorld {
 protected:
  void SetUp() override {
    StageWorld::SetUp();
    wincontrol::reset();
    wincontrol::set_clock(1000);
    ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
    static bool bRegistered = false;
    if (!bRegistered) {
      WNDCLASSEXA wc = {};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = RecordingProc;
      wc.lpszClassName = "EventWorld";
      RegisterClassExA(&wc);
      bRegistered = true;
    }
    hWndMain = CreateWindowExA(0, "EventWorld", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    MusicMessages().clear();
    SceneMgr = SceneManager{};
    SceneMgr.SetFrameRate(60);
    SceneMgr.m_nScene = SCENE_STAGE;
    bAppActive = 1;
    PadList.At(0) = Pad();
    ItemList.assign(6, ItemData());
    for (int i = 0; i < 6; i++) {
      ItemList[i].m_nIndex = i;
      ItemList[i].m_nStackLimit = 99;
      ItemList[i].m_nPrice = 10;
    }
  }

  void TearDown() override {
    thEvent.Exit();
    SceneMgr = SceneManager{};
    DestroyWindow(hWndMain);
    hWndMain = nullptr;
    bAppActive = 0;
    wincontrol::reset();
    Progress = ProgressData();
    StageWorld::TearDown();
  }

  // Makes the map and the scene current; the party units of the map take part.
  void EventMap(const std::vector<std::string>& rows) {
    Map(rows);
    // The tests hold references to the events, pages and commands they build.
    CurrentStage.m_vEvent.reserve(64);
    // The tests' position groups are numbered from 0.
    CurrentStage.m_vPosGroup.clear();
    SceneMgr.m_pStage = scene.get();
    for (FriendData& f : PartyPool)
      if (f.m_nClass) scene->m_vParty.push_back(&f);
  }

  static EventSet& AddEvent(int x, int y) {
    EventSet& event = CurrentStage.m_vEvent.emplace_back();
    event.m_nX = x;
    event.m_nY = y;
    event.m_vPage.clear();
    event.m_vPage.reserve(32);
    return event;
  }
  static EventPage& AddPage(EventSet& event, int nTiming) {
    EventPage& page = event.m_vPage.emplace_back();
    page.m_nTiming = nTiming;
    page.m_vAct.reserve(32);
    return page;
  }
  static EventAct& AddAct(EventPage& page, int nKind, std::initializer_list<int> params = {},
                          const char* lpText = nullptr) {
    EventAct& act = page.m_vAct.emplace_back();
    act.m_nKind = nKind;
    act.FitToKind(nullptr);
    int i = 0;
    for (int v : params) act.m_nValParam.At(i++) = v;
    if (lpText) act.m_vText.At(0).m_strText = lpText;
    return act;
  }

  // The page condition "game variable n == value".
  static void WhenVariable(EventPage& page, int nVar, int nValue) {
    page.m_nGameVar = nVar;
    page.m_nGameVarValue = nValue;
    page.m_nGameVarCompare = CMP_EQUAL;
  }

  std::string ReportText() const { return ReadFile("Report_Game.txt"); }

  // The WM_BGMPLAY messages the main window received, as (wParam, lParam).
  static std::vector<std::pair<WPARAM, LPARAM>>& MusicMessages() {
    static std::vector<std::pair<WPARAM, LPARAM>> messages;
    return messages;
  }

 private:
  static LRESULT CALLBACK RecordingProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_BGMPLAY) {
      MusicMessages().emplace_back(wParam, lParam);
      return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
  }
};
