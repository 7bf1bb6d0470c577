#include "app/scenetable.h"

#include <new>

#include "platform/dddraw.h"
#include "platform/ddinit.h"

namespace {

// Stands for every scene until the scenes themselves are put in: an empty frame, and it stays.
class EmptyScene : public SceneBase {
 public:
  int m_nPhase = -1;
  int m_nStep = 0;
  void (EmptyScene::*m_pfnPhase[1])() = {&EmptyScene::Enter};

  void Update() override { UpdateScene(*this, 3); }
  void Enter() override { DDClearSurface(&BackBuffer, 16); }
};

// The empty scenes are not the classes that the manager's typed pointers name, so they are kept
// here; the manager reaches them only through this table.
SceneBase* EmptyScenes[SCENE_COUNT];

template <int N>
SceneOps EmptySceneOps() {
  return SceneOps{[](SceneManager&) { return (EmptyScenes[N] = new (std::nothrow) EmptyScene) != nullptr; },
                  [](SceneManager&) {
                    delete EmptyScenes[N];
                    EmptyScenes[N] = nullptr;
                  },
                  [](const SceneManager&) { return EmptyScenes[N]; }};
}

}  // namespace

const SceneOps GameSceneOps[SCENE_COUNT] = {EmptySceneOps<SCENE_TITLE>(), EmptySceneOps<SCENE_CAMP>(),
                                            EmptySceneOps<SCENE_WORLDMAP>(), EmptySceneOps<SCENE_STAGE>(),
                                            EmptySceneOps<SCENE_BATTLE>()};

// The empty scenes never set the manager's stage or battle pointer, so neither is called yet.
void RestoreBattleFriend() {}
void SendStageToClear() {}
