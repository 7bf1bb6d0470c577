// The stage's events: the page that fires at a trigger timing, its conditions and target units,
// the binding of held events to units, and the game thread's side of a running page.
#include <windows.h>

#include "data/progress.h"
#include "data/stagedata.h"
#include "data/values.h"
#include "platform/textutil.h"
#include "platform/window.h"
#include "scene/globals.h"
#include "scene/thread.h"
#include "stage/interpreter.h"
#include "stage/stage.h"

namespace {

// A call that keeps finding pages stops here, whatever the pages do to one another.
constexpr int MAX_PAGES_PER_CALL = 100000;

bool IsUnitHolderTiming(int nTiming) {
  return nTiming == TIMING_HOLDER_ACTION_END || nTiming == TIMING_HOLDER_SPECIAL;
}

bool IsBattleHolderTiming(int nTiming) {
  // Tests a range, so the battle timings must stay next to each other in the enumeration, with
  // these two as its ends.
  return nTiming >= TIMING_HOLDER_BEFORE_BATTLE && nTiming <= TIMING_HOLDER_BATTLE_LOST;
}

// Compares addresses, so event has to be the element of CurrentStage.m_vEvent itself and not a
// copy.
bool HoldsEvent(const CharaData* pUnit, const EventSet& event) { return pUnit && pUnit->HeldEvent() == &event; }

bool OnCell(const CharaData* pUnit, int x, int y) { return pUnit->m_nX == x && pUnit->m_nY == y; }

// Carries out what the page thread asked of the game thread, in order.
void ServeRequests() {
  // TakeRequests empties the queue in one go, so the queue lock is not held while sounds are
  // played, and a request that arrives meanwhile waits for the next call.
  for (const ThreadRequest& r : thEvent.TakeRequests()) {
    if (r.nKind == REQ_SE) {
      PlaySe(r.nValue);
    } else if (r.nKind == REQ_BGM) {
      // The file comes from Progress, not from the request's values, and is set before the window
      // is told to play it. SendMessage waits until the window's thread has handled the message.
      GameBgm.SetFile(MUSIC_STAGE, Progress.m_strBgm[BGM_STAGE].c_str(), 100);
      SendMessageA(hWndMain, WM_BGMPLAY, BGM_SLOT_SCENE, MUSIC_STAGE);
    }
  }
}

}  // namespace

int StageScene::RunEvents(CharaData* pUnit, int nTiming) {
  m_nTiming = nTiming;
  // Holder timings return 0 early when no unit concerned holds an event, before any done flag is
  // reset.
  if (IsUnitHolderTiming(nTiming) && !(pUnit && pUnit->HeldEvent())) return 0;
  if (IsBattleHolderTiming(nTiming)) {
    if (!m_pBattleFriend || !m_pBattleEnemy) return 0;
    if (!m_pBattleFriend->HeldEvent() && !m_pBattleEnemy->HeldEvent()) return 0;
  }
  // The flags last for one call: an event that has run a page is passed over until the next
  // RunEvents.
  for (EventSet& event : CurrentStage.m_vEvent) event.m_nDone = 0;
  // The search starts again after each page, so variables changed by one page can make another
  // event's page fire in the same call.
  for (int nPages = 0; nPages < MAX_PAGES_PER_CALL && FindEventPage(pUnit, nTiming); nPages++) {
    // If the thread cannot be started, the page is not run, but its event is still marked done
    // below, so the loop moves on.
    if (thEvent.Start(EventScriptProc, nullptr)) ServeEventThread();
    if (m_nEventResult == OUTCOME_CLEAR) {
      m_nPhase = PHASE_STAGE_CLEAR;
      m_nStep = 0;
      break;
    }
    if (m_nEventResult == OUTCOME_GAMEOVER) {
      m_nPhase = PHASE_GAME_OVER;
      m_nStep = 0;
      break;
    }
    m_pEventSet->m_nDone = 1;
  }
  return m_nEventResult;
}

void StageScene::ServeEventThread() {
  // The page thread runs the frames; this thread only waits, answers holds and serves requests.
  const HANDLE hThread = thEvent.Handle();
  // Waits up to 1 ms per round. HoldPoint lets this thread be held as well; without it
  // SuspendGameThreads would wait on thGame for as long as the page runs.
  while (WaitForSingleObject(hThread, 1) == WAIT_TIMEOUT) {
    ServeRequests();
    thGame.HoldPoint();
  }
  // What the page asked for in its last moments.
  ServeRequests();
  // Exit closes the handle that hThread refers to, so it comes after the last wait. Requests are
  // served before this point because the next Start clears the queue.
  thEvent.Exit();
}

bool StageScene::FindEventPage(CharaData* pUnit, int nTiming) {
  m_nTiming = nTiming;
  // Cleared first, so that a search without a match leaves no page from an earlier one behind.
  m_pEventPage = nullptr;
  // The first match in stage order wins, so the order of events, and of pages within an event, is
  // their priority.
  for (EventSet& event : CurrentStage.m_vEvent) {
    if (event.m_nDone) continue;
    for (EventPage& page : event.m_vPage) {
      if (!CheckPageCondition(page, event) || page.m_nTiming != nTiming) continue;
      if (IsUnitHolderTiming(nTiming) && !HoldsEvent(pUnit, event)) continue;
      if (IsBattleHolderTiming(nTiming) && !HoldsEvent(m_pBattleFriend, event) &&
          !HoldsEvent(m_pBattleEnemy, event)) {
        continue;
      }
      // Tested last because it may rewrite m_vTargetUnits; after a match with a scope, the list
      // belongs to the page that is returned.
      if (!CheckPageTarget(pUnit, event, page, &m_vTargetUnits)) continue;
      m_pEventSet = &event;
      m_pEventPage = &page;
      return true;
    }
  }
  return false;
}

bool StageScene::CheckPageCondition(const EventPage& page, const EventSet& event) {
  // Turn 0 stands for any turn; another number must equal the current turn exactly.
  if (page.m_nTurn != 0 && page.m_nTurn != m_nTurn) return false;
  if (page.m_nVarTest && !CompareValue(event.m_nVar, page.m_nVarValue, page.m_nVarCompare)) return false;
  // Variable 0 means that the page has no game variable test.
  if (page.m_nGameVar != 0 &&
      !CompareValue(Progress.m_vVariable.At(page.m_nGameVar), page.m_nGameVarValue, page.m_nGameVarCompare)) {
    return false;
  }
  return !(page.m_nSkipOnReplay && m_bReplay);
}

bool StageScene::CheckPageTarget(CharaData* pUnit, EventSet& event, EventPage& page, Vector<CharaData*>* pList) {
  // Without a scope the page passes and pList is left untouched.
  if (page.m_nScope == SCOPE_NONE) return true;
  const bool bFound = CollectTargets(pList, pUnit, event, page.m_nScope, page.m_nActor, page.m_nPosGroup);
  // Absence turns the result round: the page passes when nobody fits, and its target list is then
  // empty.
  if (page.m_nAbsence == 1) {
    if (pList) pList->clear();
    return !bFound;
  }
  return bFound;
}

bool StageScene::CollectTargets(Vector<CharaData*>* pList, CharaData* pUnit, EventSet& event, int nScope,
                                int nActor, int nGroup) {
  if (pList) pList->clear();
  if (nScope == SCOPE_NONE) return true;
  // A group number the stage lacks has no cells: nothing stands in it.
  const bool bGroupKnown = static_cast<unsigned>(nGroup) < CurrentStage.m_vPosGroup.size();
  auto passes = [&](const CharaData* pChara) {
    if (!IsPresent(pChara)) return false;
    switch (nScope) {
      case SCOPE_MAP:
        return true;
      case SCOPE_EVENT_CELL:
        return OnCell(pChara, event.m_nX, event.m_nY);
      case SCOPE_POS_GROUP:
        // The known-group test comes first, so an unknown number is never used as an index.
        return bGroupKnown && CellInList(pChara->m_nX, pChara->m_nY, CurrentStage.m_vPosGroup[nGroup].m_vCell);
      default:
        return false;
    }
  };
  auto collect = [&](const auto& vUnits) {
    bool bAny = false;
    for (CharaData* pChara : vUnits) {
      if (!passes(pChara)) continue;
      // Without a list the first fit settles the answer; with one, every fitting unit is gathered.
      if (!pList) return true;
      pList->push_back(pChara);
      bAny = true;
    }
    return bAny;
  };
  auto single = [&](CharaData* pChara) {
    if (!passes(pChara)) return false;
    if (pList) pList->push_back(pChara);
    return true;
  };
  switch (nActor) {
    case ACTOR_ANY: {
      const bool bParty = collect(m_vParty);
      // When a list is wanted the enemies are searched even if party members were found, and they
      // follow them in it.
      if (bParty && !pList) return true;
      const bool bEnemy = collect(m_vEnemy);
      return bParty || bEnemy;
    }
    case ACTOR_PARTY:
      return collect(m_vParty);
    case ACTOR_ENEMY:
      return collect(m_vEnemy);
    case ACTOR_ACTING:
      // The unit handed to RunEvents or FindSpecialCommand.
      return single(pUnit);
    case ACTOR_LEADER:
      return single(m_pLeader);
    case ACTOR_HOLDER:
      return single(event.m_pHolder);
    default:
      return false;
  }
}

void StageScene::BindEventHolders() {
  for (EventSet& event : CurrentStage.m_vEvent) event.m_pHolder = nullptr;
  // Links both ways: HoldsEvent reads the unit's side of the link, ACTOR_HOLDER the event's. The
  // first unit in the list standing on the event's cell is taken.
  auto bind = [](EventSet& event, const auto& vUnits) {
    for (CharaData* pChara : vUnits) {
      if (!OnCell(pChara, event.m_nX, event.m_nY)) continue;
      pChara->HoldEvent(&event);
      event.m_pHolder = pChara;
      return;
    }
  };
  for (EventSet& event : CurrentStage.m_vEvent)
    if (event.m_nHeld) bind(event, m_vParty);
  // Runs after the party, so an enemy standing on the event's cell replaces a party holder in
  // m_pHolder.
  for (EventSet& event : CurrentStage.m_vEvent)
    if (event.m_nHeld) bind(event, m_vEnemy);
}

bool StageScene::FindSpecialCommand(CharaData* pUnit, char* lpNameSlot) {
  for (EventSet& event : CurrentStage.m_vEvent) {
    for (EventPage& page : event.m_vPage) {
      if (!CheckPageCondition(page, event)) continue;
      if (page.m_nTiming != TIMING_PARTY_SPECIAL && page.m_nTiming != TIMING_HOLDER_SPECIAL) continue;
      // Passes no list, so building the unit menu leaves m_vTargetUnits alone.
      if (!CheckPageTarget(pUnit, event, page, nullptr)) continue;
      // The slot must have room for MENU_NAME_SIZE; it keeps its old text when no page is found.
      CopyBounded(lpNameSlot, page.m_strCommandName.c_str(), MENU_NAME_SIZE);
      return true;
    }
  }
  return false;
}

// Looks at the page conditions alone, not at timing or targets; null when no page meets them.
EventPage* StageScene::FirstActivePage(EventSet& event) {
  for (EventPage& page : event.m_vPage)
    if (CheckPageCondition(page, event)) return &page;
  return nullptr;
}
