// The stage scene: one turn-based fight on the grid map of the current stage, from the placement
// of the party through the player and enemy phases, with the hand-over of every fight to the
// battle scene, until the stage is cleared, retreated from or lost.
#pragma once
#include <cstdint>

#include "data/enemy.h"
#include "data/eventdata.h"
#include "data/friend.h"
#include "data/stagedata.h"
#include "platform/vector.h"
#include "scene/scene.h"
#include "stage/shop.h"

struct SURFACEDATA;

// Phases of the stage scene, indices into its handler table.
enum StagePhase {
  PHASE_ENTER = 0,
  PHASE_PLACE_MENU = 1,
  PHASE_PLACE = 2,
  PHASE_SWAP = 3,
  PHASE_REMOVE = 4,
  PHASE_VIEW_MAP = 5,
  PHASE_PLACE_CONDITIONS = 6,
  PHASE_START_ATTACK = 7,
  PHASE_RETREAT = 8,
  PHASE_SELECT = 9,
  PHASE_MOVE = 10,
  PHASE_SPECIAL_COMMAND = 11,
  PHASE_ATTACK = 12,
  PHASE_WAIT = 13,
  PHASE_SKILL = 14,
  PHASE_ITEM = 15,
  PHASE_MAP_MENU = 16,
  PHASE_SEARCH = 17,
  PHASE_MAP_CONDITIONS = 18,
  PHASE_PARTY_ITEMS = 19,
  PHASE_TURN_END = 20,
  PHASE_BEFORE_BATTLE = 21,
  PHASE_ENEMY_TURN = 22,
  PHASE_ENEMY_ACTION = 23,
  PHASE_EVENT_SCRIPT = 24,
  PHASE_STAGE_CLEAR = 27,
  PHASE_GAME_OVER = 28,
  PHASE_LEAVE = 29,
  STAGE_PHASES = 30
};

// What event commands decided about the stage.
enum { OUTCOME_NONE = 0, OUTCOME_CLEAR = 1, OUTCOME_GAMEOVER = 2 };

// The menus' fixed name tables; the unit menu's slot 0 holds the special command's name.
constexpr int MENU_NAME_SIZE = 32;
extern const char PlaceMenuNames[PLACE_MENU_COUNT][MENU_NAME_SIZE];
extern char UnitMenuNames[UNIT_MENU_COUNT][MENU_NAME_SIZE];
extern const char MapMenuNames[MAP_MENU_COUNT][MENU_NAME_SIZE];

// Window positions of the stage (an x of 10000 centres horizontally).
struct StagePoint {
  int x;
  int y;
};
enum {
  LAYOUT_PLACE_MENU,
  LAYOUT_PARTY_GRID,
  LAYOUT_MONEY,
  LAYOUT_UNIT_MENU,
  LAYOUT_MAP_MENU,
  LAYOUT_CONDITIONS,
  LAYOUT_STATUS,
  LAYOUT_SKILL_LIST,
  LAYOUT_ITEM_LIST,
  LAYOUT_PARTY_ITEMS,
  LAYOUT_TERRAIN,
  STAGE_LAYOUTS
};
extern const StagePoint StageLayout[STAGE_LAYOUTS];

// The view: 20 x 15 cells of 32 pixels; the cursor cell is drawn at view cell (9, 7).
enum { VIEW_COLS = 20, VIEW_ROWS = 15, CELL_SIZE = 32, VIEW_CENTER_X = 9, VIEW_CENTER_Y = 7 };

// Rows of the conditions table.
constexpr int CONDITION_ROWS = 18;

class StageScene : public BattleHandOver {
 public:
  StageScene();
  ~StageScene() override;
  StageScene(const StageScene&) = delete;
  StageScene& operator=(const StageScene&) = delete;

  void Update() override;
  void Load() override;
  void Enter() override;
  void Leave() override;

  int32_t m_nPhase = -1;
  int32_t m_nStep = 0;
  int32_t m_nCmdStep = 0;
  int32_t m_nSavedPhase = 0;
  int32_t m_nSavedStep = 0;
  void (StageScene::*m_pfnPhase[STAGE_PHASES])();

  int32_t m_nPlaceCmdCount = 0;
  int32_t m_nPlaceCmd[PLACE_MENU_COUNT] = {};
  int32_t m_nUnitCmdCount = 0;
  int32_t m_nUnitCmd[UNIT_MENU_COUNT] = {};
  Vector<int32_t> m_vUnitCmd;
  int32_t m_nMapCmdCount = 0;
  int32_t m_nMapCmd[MAP_MENU_COUNT] = {};

  FriendData* m_pLeader = nullptr;
  Vector<FriendData*> m_vParty;
  Vector<EnemyData> m_vEnemyData;
  Vector<EnemyData*> m_vEnemy;
  Vector<CharaData*> m_vCellUnit;
  Vector<int32_t> m_vMoveGrid;
  Vector<int32_t> m_vReachGrid;
  Vector<int32_t> m_vAttackGrid;
  Vector<int32_t> m_vPathGrid;
  Vector<int32_t> m_vPathSeen;
  Vector<int32_t> m_vPathArea;
  Vector<int32_t> m_vFreeGrid;

  int32_t m_nAiAction = 0;
  int32_t m_nSkillSlot = 0;
  int32_t m_nItemSlot = 0;
  int32_t m_nListTop = 0;
  int32_t m_nListRows = 0;
  int32_t m_nCameraX = 0;
  int32_t m_nCameraY = 0;
  int32_t m_nTurn = 1;
  Vector<int32_t> m_vGroupVisible;

  FriendData* m_pPlaceUnit = nullptr;
  CharaData* m_pSelect = nullptr;
  CharaData* m_pTarget = nullptr;
  EnemyData* m_pActEnemy = nullptr;

  // Events (triggering, page choice and the script thread's commands).
  int32_t m_nTiming = 0;
  EventSet* m_pEventSet = nullptr;
  EventPage* m_pEventPage = nullptr;
  EventAct* m_pEventAct = nullptr;
  int (StageScene::*m_pfnCommand[EVENT_COMMAND_COUNT])();
  Vector<CharaData*> m_vTargetUnits;
  Shop m_Shop;
  // The wait command's frame counter and its length.
  int32_t m_nWaitCount = 0;
  double m_dWaitTarget = 0;

  int32_t m_nEventResult = OUTCOME_NONE;
  int32_t m_bActAgain = 0;

  // The work values of the phases that time, fade or scroll their pictures.
  int32_t m_nFrameCount = 0;
  int32_t m_nClearOffset = 0;
  int32_t m_nClearReward = 0;

  // The conditions view: its rows, the row chosen last, and whether the stage has any condition.
  const PosSpec* m_pConditionRow[CONDITION_ROWS] = {};
  const PosSpec* m_pCondition = nullptr;
  int32_t m_bNoCondition = 0;
  // The enemy made from each placement, none for a placement that names no enemy.
  Vector<EnemyData*> m_vPlaceEnemy;

  // Presence and turn of units (every stage module uses them).
  bool IsPresent(const CharaData* pUnit) const;
  bool CanAct(const CharaData* pUnit) const;
  bool IsGroupVisible(int nGroup) const;

  // Turn sequencing: each returns non-zero when an event set an outcome (its phase is then set).
  int EndPhase(int nSide);
  int RunTurnStartEvents(int nSide);
  int RunAfterActionEvents(CharaData* pUnit);

  // Phases of the scene flow, the enemy phase and the ends.
  void PhaseWait();
  void PhaseBeforeBattle();
  void PhaseEnemyTurn();
  void PhaseEnemyAction();
  void PhaseStageClear();
  void PhaseGameOver();
  void PhaseNone();

  // Placement before the attack.
  void PhasePlaceMenu();
  void PhasePlace();
  void PhaseSwap();
  void PhaseRemove();
  void PhaseViewMap();
  void PhaseStartAttack();
  void PhaseRetreat();
  int PlaceOnStartCell(FriendData* pUnit, int x, int y);
  int TakeOffMap(CharaData* pUnit);
  int FindPlacedLeader() const;

  // Player commands.
  void PhaseSelect();
  void PhaseMove();
  void PhaseSpecialCommand();
  void PhaseAttack();
  void PhaseSkill();
  void PhaseItem();
  void PhaseMapMenu();
  void PhaseSearch();
  void PhaseConditions();
  void PhasePartyItems();
  void PhaseTurnEnd();
  void BuildUnitCommands(CharaData* pUnit);
  bool IsOpponent(const CharaData* a, const CharaData* b) const;
  int CanUseMapSkill(const CharaData* pUser, int nSkillSlot) const;
  int CanSkillTarget(const CharaData* pTarget, const CharaData* pUser, int nSkillSlot) const;
  int UseMapSkill(CharaData* pTarget, CharaData* pUser, int nSkillSlot);
  int CanItemTarget(const CharaData* pTarget, const CharaData* pUser, int nStock) const;
  int UseMapItem(CharaData* pTarget, CharaData* pUser, int nStock);
  void ApplyMapHeal(CharaData* pTarget, int nHp, int nSp, int nHit, int nCritical, int nAttribute);

  // Ranges, paths and unit moves on the grid.
  void CalcMoveRange(CharaData* pUnit, int x, int y);
  void CalcAttackRange(CharaData* pUnit, int x, int y, int bKeepCenter);
  void CalcReachRange(CharaData* pUnit, int x, int y);
  void CalcPathGrid(CharaData* pMover, int nMoverX, int nMoverY, int nGoalX, int nGoalY);
  int PathDistance(CharaData* pMover, int nMoverX, int nMoverY, int nGoalX, int nGoalY, int* pNextX, int* pNextY);
  // The path distance from every cell as a goal to the mover in one search, -1 where there is
  // none; where the mover's default search finds none, PathDistance's detour still applies.
  void PathDistancesFrom(CharaData* pMover, int nMoverX, int nMoverY, Vector<int32_t>& vDistance);
  void ChooseAiCell(CharaData* pMover, int nMoverX, int nMoverY, int nGoalX, int nGoalY);
  void PutUnit(CharaData* pUnit, int x, int y);
  int MoveUnit(CharaData* pUnit, int x, int y, const Vector<int32_t>* pGrid);
  int PlaceUnitNear(CharaData* pUnit, int x, int y);
  void RemoveUnitFromGrid(CharaData* pUnit);
  bool InMap(int x, int y) const;

  // Cursor and view.
  void CenterCamera();
  void CursorToCenter();
  void SetCursorCell(int x, int y);
  void MoveMapCursor();
  CharaData* UnitAtCursor() const;
  CharaData* UnitAtCell(int x, int y) const;

  // Enemy decisions on the map.
  CharaData* ChooseAiTarget(EnemyData* pEnemy);
  bool ChoosePartyTarget(EnemyData* pEnemy, const AiOrder& rule, CharaData** ppTarget);
  bool ChooseOwnSideTarget(EnemyData* pEnemy, const AiOrder& rule, CharaData** ppTarget);
  bool ChooseGroupCell(EnemyData* pEnemy, const AiOrder& rule, CellPos* pCell);
  bool UnitInGrid(const CharaData* pUnit, const Vector<int32_t>& vGrid) const;
  int CommitAiAction(EnemyData* pEnemy, CharaData* pTarget);

  // Drawing.
  void DrawMap();
  void DrawUnits();
  void DrawRange(const Vector<int32_t>& vGrid);
  void DrawCells(const Vector<CellPos>& vCell);
  void DrawMapCursor();
  void DrawPlaceMenu();
  void DrawUnitMenu();
  void DrawMapMenu();
  void DrawConditions();
  void DrawTerrainWindow(Pad& pad);
  void DrawUnitStatus(CharaData* pUnit);
  void DrawPlaceScreen();

  // Events: triggering and page choice.
  int RunEvents(CharaData* pUnit, int nTiming);
  bool FindEventPage(CharaData* pUnit, int nTiming);
  bool CheckPageCondition(const EventPage& page, const EventSet& event);
  bool CheckPageTarget(CharaData* pUnit, EventSet& event, EventPage& page, Vector<CharaData*>* pList);
  bool CollectTargets(Vector<CharaData*>* pList, CharaData* pUnit, EventSet& event, int nScope, int nActor,
                      int nGroup);
  void BindEventHolders();
  bool FindSpecialCommand(CharaData* pUnit, char* lpNameSlot);
  EventPage* FirstActivePage(EventSet& event);

  // Events: the script thread's body and its command handlers (each returns 1 when done).
  void RunEventScript();
  int CmdNone();
  int CmdMessage();
  int CmdWait();
  int CmdMoveCursor();
  int CmdEnemyGroup();
  int CmdEventVariable();
  int CmdVariable();
  int CmdMapChip();
  int CmdEventGraphic();
  int CmdBgm();
  int CmdStatus();
  int CmdMoney();
  int CmdItem();
  int CmdShop();
  int CmdHireList();
  int CmdParty();
  int CmdStageClear();
  int CmdGameOver();

 private:
  // Serves the page thread's requests until it has ended, then those it left behind.
  void ServeEventThread();

  void PlayStageMusic();
  void BuildMenus();
  void MatchPlacements();
  void OpenBattle();
  // Steps that several phases share: a menu's command, the way back, the confirm box, the map
  // cursors and the unit-status view.
  void OpenCommand(int nPhase);
  // Cancel: its sound, the cursor record popped, and the phase and step to go back to.
  void CancelTo(int nPhase, int nStep = 0);
  bool ConfirmBox(const char* lpText, int x, int y, int nBackPhase);
  void StepPlaceCursor();
  void StepUnitCursor();
  void ShowUnitStatusView(CharaData* pUnit);
  void StepStatusView(int nBackStep);
  void OpenStatusView();
  void StepTargetCursor();
  bool TargetInAttackGrid() const;
  // The steps the map skill and the map item share: from the list to the target and back.
  void StepMapList(bool bUsable, int32_t& nSlot);
  void StepMapTarget(int (StageScene::*pfnUse)(CharaData*, CharaData*, int), int nSlot);
  void StepConditions();
  void ShowConditionTarget();
};
