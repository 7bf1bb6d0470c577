// The stage's event members until the events land with their own module: no page ever fires.
// Delete this file when stage/events.cpp and stage/interpreter.cpp come in.
#include "stage/stage.h"

// Keeps the timing in m_nTiming but reports no outcome, so the caller carries on as it does when
// no page has ended the stage.
int StageScene::RunEvents(CharaData*, int nTiming) {
  m_nTiming = nTiming;
  return OUTCOME_NONE;
}
// This search and the checks below fail without writing anything: m_pEventSet, m_pEventPage and
// the target lists stay as they were.
bool StageScene::FindEventPage(CharaData*, int) { return false; }
bool StageScene::CheckPageCondition(const EventPage&, const EventSet&) { return false; }
bool StageScene::CheckPageTarget(CharaData*, EventSet&, EventPage&, Vector<CharaData*>*) { return false; }
bool StageScene::CollectTargets(Vector<CharaData*>*, CharaData*, EventSet&, int, int, int) { return false; }
void StageScene::BindEventHolders() {}
// The name buffer is left untouched, so its contents mean nothing after a false result.
bool StageScene::FindSpecialCommand(CharaData*, char*) { return false; }
EventPage* StageScene::FirstActivePage(EventSet&) { return nullptr; }
void StageScene::RunEventScript() {}
void StageScene::ServeEventThread() {}
// A handler returns 1 when its command is finished and 0 to be called again, so none of these can
// hold up a script.
int StageScene::CmdNone() { return 1; }
int StageScene::CmdMessage() { return 1; }
int StageScene::CmdWait() { return 1; }
int StageScene::CmdMoveCursor() { return 1; }
int StageScene::CmdEnemyGroup() { return 1; }
int StageScene::CmdEventVariable() { return 1; }
int StageScene::CmdVariable() { return 1; }
int StageScene::CmdMapChip() { return 1; }
int StageScene::CmdEventGraphic() { return 1; }
int StageScene::CmdBgm() { return 1; }
int StageScene::CmdStatus() { return 1; }
int StageScene::CmdMoney() { return 1; }
int StageScene::CmdItem() { return 1; }
int StageScene::CmdShop() { return 1; }
int StageScene::CmdHireList() { return 1; }
int StageScene::CmdParty() { return 1; }
int StageScene::CmdStageClear() { return 1; }
int StageScene::CmdGameOver() { return 1; }
Shop::Shop() {}
