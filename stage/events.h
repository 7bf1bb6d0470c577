// The stage's events: which page fires at each of the 22 trigger timings, its target condition,
// the units bound to events, and the interpreter that runs a page's commands on the event-script
// thread. The stage scene derives from StageEvents and calls RunEvents at each timing's place.
#pragma once
#include <windows.h>

#include <cstdint>

#include "data/eventdata.h"
#include "platform/vector.h"
#include "scene/scene.h"
#include "stage/shop.h"

class CharaData;
class StageScene;

// What event commands leave for the stage.
enum { OUTCOME_NONE = 0, OUTCOME_CLEAR = 1, OUTCOME_GAMEOVER = 2 };

// The unit menu's name slot of the special command, its end mark included.
constexpr int COMMAND_NAME_SLOT = 32;

class StageEvents : public BattleHandOver {
 public:
  StageEvents();

  // Runs, event by event, the first page whose conditions hold for the timing, each on the
  // event-script thread while this thread serves its requests; gives m_nEventResult. On an
  // outcome the stage is already in its clear or game-over phase.
  int32_t RunEvents(CharaData* pUnit, int nTiming);
  // Sets m_pEventSet and m_pEventPage to the first page that fires.
  bool FindEventPage(CharaData* pUnit, int nTiming);
  bool CheckPageCondition(const EventPage& page, const EventSet& event);
  bool CheckPageTarget(CharaData* pUnit, EventSet& event, EventPage& page, Vector<CharaData*>* pList);
  // The units of the scope and actor; with a list they are collected into it.
  bool CollectTargets(Vector<CharaData*>* pList, CharaData* pUnit, EventSet& event, int nScope, int nActor,
                      int nGroup);
  // At the attack start: each held event goes to the unit standing on its cell.
  void BindEventHolders();
  // Writes the name of the special command a page offers the unit into the 32-byte slot.
  bool FindSpecialCommand(CharaData* pUnit, char* lpNameSlot);
  // The page that gives the event its map sign, or null.
  EventPage* FirstActivePage(EventSet& event);

  // The body of the event-script thread: runs m_pEventPage's commands, one step a frame.
  void RunEventScript();

  // Command handlers by kind: 0 call again next frame, 1 done.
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

  int32_t m_nCmdStep = 0;
  int32_t m_nTiming = 0;
  EventSet* m_pEventSet = nullptr;
  EventPage* m_pEventPage = nullptr;
  EventAct* m_pEventAct = nullptr;
  int (StageEvents::*m_pfnCommand[EVENT_COMMAND_COUNT])();
  Vector<CharaData*> m_vTargetUnits;
  Shop m_Shop;
  int32_t m_nEventResult = OUTCOME_NONE;
  // The wait command's frame counter and its length.
  int32_t m_nWaitCount = 0;
  double m_dWaitTarget = 0;

 private:
  StageScene& Stage();
  // Serves the page thread's requests until it has ended, then those it left behind.
  void ServeEventThread();
};
