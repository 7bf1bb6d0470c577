// The scene table of the outer scenes' tests: the real title, camp and world map; the stage and
// the battle are only switched to (their scene objects are other rooms' work), so a test sees
// the hand-over in the manager's scene number.
#pragma once
#include <windows.h>

#include "app/camp.h"
#include "app/outer_world.h"
#include "app/title.h"
#include "app/worldmap.h"

inline SceneOps SwitchedToOnly() {
  return SceneOps{[](SceneManager&) { return true; }, [](SceneManager&) {},
                  [](const SceneManager&) -> SceneBase* { return nullptr; }};
}

inline const SceneOps kOuterOps[SCENE_COUNT] = {
    SceneOpsOf<TitleScene, &SceneManager::m_pTitle>(), SceneOpsOf<CampScene, &SceneManager::m_pCamp>(),
    SceneOpsOf<WorldMapScene, &SceneManager::m_pWorldMap>(), SwitchedToOnly(), SwitchedToOnly()};

class OuterScenes : public OuterWorld {
 protected:
  // Starts the scene and runs frames until its fade-in has ended.
  template <class Scene>
  Scene* Open(int nScene, Scene* SceneManager::*pScene) {
    SetScenes(kOuterOps, nScene);
    for (int i = 0; i < 60; ++i) {
      Frames(1);
      Scene* p = SceneMgr.*pScene;
      if (p && p->m_nPhase == 1) {
        Played();
        return p;
      }
    }
    ADD_FAILURE() << "scene " << nScene << " did not open";
    return nullptr;
  }
  // Frames until the current scene has changed, or a limit.
  void RunUntilScene(int nScene) {
    for (int i = 0; i < 60 && SceneMgr.m_nScene != nScene; ++i) Frames(1);
    ASSERT_EQ(SceneMgr.m_nScene, nScene);
  }
  // Whether WM_CLOSE waits for the main window; it is taken from the queue.
  bool CloseAsked() {
    MSG msg;
    bool bClose = false;
    while (PeekMessageA(&msg, hWnd_, 0, 0, PM_REMOVE)) bClose |= msg.message == WM_CLOSE;
    return bClose;
  }
  static std::set<int> Sounds(std::initializer_list<int> n) { return std::set<int>(n); }
};
