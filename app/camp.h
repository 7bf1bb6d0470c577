// The camp: the preparation menu between stages, with the party grid, the money box and the
// commands the authored game enables (status, equipment, leader, shop, hiring, revival,
// dismissal, items, saving, sortie, difficulty, quitting).
#pragma once
#include <cstdint>

#include "data/friend.h"
#include "data/itemslot.h"
#include "scene/scene.h"
#include "stage/shop.h"

enum {
  CAMP_STATUS,
  CAMP_EQUIP,
  CAMP_LEADER,
  CAMP_SHOP,
  CAMP_HIRE,
  CAMP_REVIVE,
  CAMP_DISMISS,
  CAMP_ITEMS,
  CAMP_SAVE,
  CAMP_SORTIE,
  CAMP_DIFFICULTY,
  CAMP_QUIT,
  CAMP_COMMANDS,
};

// The menu names by command id; the last entry is the empty row of the equipment choices.
extern const char CampMenuNames[CAMP_COMMANDS + 1][32];

class CampScene : public SceneBase {
 public:
  int m_nPhase = -1;
  int m_nStep = 0;
  void (CampScene::*m_pfnPhase[15])() = {
      &CampScene::Enter,    &CampScene::MainMenu, &CampScene::Status,  &CampScene::Equip,
      &CampScene::Leader,   &CampScene::ShopMenu, &CampScene::Hire,    &CampScene::Revive,
      &CampScene::Dismiss,  &CampScene::Items,    &CampScene::Save,    &CampScene::Sortie,
      &CampScene::Difficulty, &CampScene::Quit,   &CampScene::Leave};
  int32_t m_nCommandCount = 0;
  int32_t m_nCommand[CAMP_COMMANDS] = {};
  int32_t m_nListTop = 0;
  int32_t m_nSubListTop = 0;
  int32_t m_nListRows = 0;
  FriendData* m_pChara = nullptr;
  Vector<ItemSlot> m_vChoice;
  Shop m_Shop;

  ~CampScene() override;
  void Update() override { UpdateScene(*this, 3); }
  void Load() override;
  void Enter() override;
  void Leave() override;
  void MainMenu();
  void Status();
  void Equip();
  void Leader();
  void ShopMenu();
  void Hire();
  void Revive();
  void Dismiss();
  void Items();
  void Save();
  void Sortie();
  void Difficulty();
  void Quit();
  void DrawBase();

 private:
  // The difficulty in force when the difficulty command opened, put back on cancel.
  int32_t m_nHeldDifficulty = 0;

  // Hiring and revival are one procedure on two lists.
  void HireOrRevive(bool bRevive);
  void BackToMenu();
  // Into a command's sub-choice: its cursor record pushed, the step that runs it.
  void PushToStep(int nPushMode, int nStep);
  // Out of a command's sub-choice, back to one of its steps.
  void PopToStep(int nPopMode, int nStep);
  // Pad cancel with its sound, back to the menu or out of a sub-choice; false when not pressed.
  bool CancelToMenu();
  bool CancelToStep(int nPopMode, int nStep);
  // Step 0 of a command: the cursor record cleared and the list at its top.
  void StartCommand();
  // The grid cursor over the party grid, and the slot it stands on.
  void MoveGridCursor();
  // The first step of a command on one party member: true once a character is chosen (its
  // sub-choice record pushed, step 2).
  bool ChooseMember();
  FriendData& GridChara();
  // The party grid screen of a command's first step: the status window of the cell's
  // character, the menu's held row and the grid cursor.
  void DrawGridStep();
  // A list reordered by two picks, at nPickStep and the step after it: the second pick changes
  // places with the first. False when the frame is done (a pick, or a cancel of the second pick);
  // true leaves the first pick's cancel and the drawing to the caller.
  template <class T>
  bool PickToSwap(Vector<T>& list, int nPickStep, int nMaxRows, int nFirstY, int nX, bool bPageKeys);
  void DrawCostBox(const FriendData& chara, int nCost);
  // The choice box over the screen of a character whose hiring, revival or dismissal costs or
  // pays money.
  void DrawCostChoice(FriendData& chara, int nCost, const char* lpChoices);
};
