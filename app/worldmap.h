// The world map: a walking cursor in the middle of the screen over a scrolling map of chips and
// points; a stage point opens a dialog that loads the stage and hands over to the stage scene.
#pragma once
#include <cstdint>

#include "platform/cursor.h"
#include "scene/scene.h"

class WorldPoint;
class WorldPointEntry;

enum { FACING_DOWN, FACING_UP, FACING_LEFT, FACING_RIGHT };

class WorldMapScene : public SceneBase {
 public:
  int m_nPhase = -1;
  int m_nStep = 0;
  void (WorldMapScene::*m_pfnPhase[4])() = {&WorldMapScene::Enter, &WorldMapScene::Walk,
                                            &WorldMapScene::StageDialog, &WorldMapScene::Leave};
  int32_t m_nCameraX = 0;
  int32_t m_nCameraY = 0;
  WorldPoint* m_pPoint = nullptr;
  const WorldPointEntry* m_pEntry = nullptr;
  int32_t m_nFacing = 0;
  CursorPos m_SavedCursor = {};
  int32_t m_bStageLoaded = 0;

  ~WorldMapScene() override;
  void Update() override { UpdateScene(*this, 3); }
  void Load() override;
  void Enter() override;
  void Leave() override;
  void Walk();
  void StageDialog();
  void MoveCursor();
  void RenderMapPicture();
  void Draw();

 private:
  // A stage point that opens by itself stays shut while the cursor, put back after its dialog,
  // still stands on it; leaving the cell lifts the hold.
  bool m_bAutoOpenHeld = false;
  int32_t m_nHeldX = 0;
  int32_t m_nHeldY = 0;

  void LookUpPoint();
  void SetCamera();
  bool EntryCleared() const;
  bool EntryOpensByItself() const;
  void OpenDialog();
  void BackToMap();
};

// The last camera the map picture was rendered for, and the walking sprite's animation counter.
extern int32_t WorldMapLastCameraX;
extern int32_t WorldMapLastCameraY;
extern int32_t WorldMapAnimeCount;
