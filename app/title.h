// The title: the picture with the game's title word and the three-entry menu (new game,
// continue from one of the save slots, quit), and the preparation of a new game.
#pragma once
#include <cstdint>

#include "scene/scene.h"

class TitleScene : public SceneBase {
 public:
  int m_nPhase = -1;
  int m_nStep = 0;
  void (TitleScene::*m_pfnPhase[4])() = {&TitleScene::Enter, &TitleScene::Menu, &TitleScene::LoadMenu,
                                         &TitleScene::Leave};
  int32_t m_nMenuCount = 0;
  int32_t m_nMenu[3] = {};
  int32_t m_nListTop = 0;
  int32_t m_nListRows = 0;

  ~TitleScene() override;
  void Update() override { UpdateScene(*this, 3); }
  void Load() override;
  void Enter() override;
  void Leave() override;
  void Menu();
  void LoadMenu();
  void Draw();
};

// Resets the progress and the party for a new game and applies the start event's commands.
void NewGame();
