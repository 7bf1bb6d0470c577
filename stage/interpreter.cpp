// The event interpreter: a page's commands on the event-script thread, one step a frame, with the
// thread owning the frame (pacing, pad, drawing, present) while the game thread waits.
#include "stage/interpreter.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "data/database.h"
#include "data/friend.h"
#include "data/progress.h"
#include "data/stagedata.h"
#include "data/values.h"
#include "platform/ddinit.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/timer.h"
#include "scene/globals.h"
#include "scene/thread.h"
#include "stage/progresscmds.h"
#include "stage/stage.h"

namespace {

// Bounds handed to OperateValue for an event's own variable. A variable outside the event goes
// through OpVariable, which gets no bounds from here.
constexpr int VARIABLE_MIN = -999999;
constexpr int VARIABLE_MAX = 999999;
constexpr int SHOP_GOODS_COUNT = 99;

// The message window.
constexpr int MESSAGE_X = 80;
constexpr int MESSAGE_Y = 366;
constexpr int MESSAGE_W = 480;
constexpr int MESSAGE_H = 64;

// Values of the cursor command's parameter 0. The group number is then read from parameter 1, the
// cell from parameters 2 and 3.
enum { CURSOR_EVENT_CELL, CURSOR_LEADER, CURSOR_GROUP_FOCUS, CURSOR_CELL };
// Counted from 1, so a parameter of 0 matches no area and repaints nothing.
enum { AREA_WHOLE_MAP = 1, AREA_EVENT_CELL = 2, AREA_POS_GROUP = 3 };
enum { GAUGE_HP, GAUGE_SP };

bool Confirmed() { return (PadList.At(0).m_wButton & 1) != 0; }

// A number the command names outside its list: the command does nothing and the page goes on.
int Refuse(const EventAct& act, const char* lpWhat, int nValue, int nCount) {
  ReportLog("Event : %s refused, %s %d is outside 0..%d\n", CommandInfoTable[act.m_nKind].lpName, lpWhat, nValue,
            nCount - 1);
  // Returning 1 lets a handler end with "return Refuse(...)" and count as done. A 0 would call the
  // refused command again every frame and hang the page.
  return 1;
}

// False, with a report line, when the character number of a recruit or party command names none.
bool NamesCharacter(const EventAct& act) {
  const int nChara = act.m_nValParam.At(0);
  // The cast turns a negative number into a huge one (-1 becomes 4294967295), so one comparison
  // rejects both ends.
  if (static_cast<unsigned>(nChara) < FriendList.size()) return true;
  Refuse(act, "character", nChara, static_cast<int>(FriendList.size()));
  return false;
}

// Null for a number outside the stage's list, negative ones included. The pointer leads into
// CurrentStage's own vector, so it must not be kept across a change of that vector.
const PosGroup* FindPosGroup(int nGroup) {
  return static_cast<unsigned>(nGroup) < CurrentStage.m_vPosGroup.size() ? &CurrentStage.m_vPosGroup[nGroup]
                                                                         : nullptr;
}

// p percent of the maximum, rounded half away from zero, within the 32-bit range.
int32_t PercentOfMaximum(int nMaximum, int nPercent) {
  // The product is taken in 64 bits before it becomes a double. 25 percent of 250 is 62.5 and
  // gives 63; -25 percent gives -63.
  const double dAmount = std::round(static_cast<double>(1LL * nMaximum * nPercent) * 0.01);
  // The clamp must come before the cast, because converting a double beyond the int32_t range is
  // undefined.
  return static_cast<int32_t>(std::clamp(dAmount, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

int32_t AddClamp(int32_t* pValue, int32_t nAdd, int32_t nLow, int32_t nHigh) {
  // Summed in 64 bits: 2000000000 + 2000000000 stays 4000000000 and is cut to nHigh, where a
  // 32-bit sum would overflow.
  long long nSum = 1LL * *pValue + nAdd;
  if (nSum < nLow) {
    nSum = nLow;
  } else if (nSum > nHigh) {
    nSum = nHigh;
  }
  *pValue = static_cast<int32_t>(nSum);
  return *pValue;
}

// Returning ends the thread, whether the page ran through or there was no stage to run it on.
DWORD WINAPI EventScriptProc(LPVOID) {
  SeedRandom(timeGetTime());
  if (StageScene* pStage = SceneMgr.m_pStage) pStage->RunEventScript();
  return 0;
}

void StageScene::RunEventScript() {
  m_nCmdStep = 0;
  size_t i = 0;
  for (;;) {
    MSG msg;
    // Takes one message a pass and starts over, so the queue is empty before a frame begins.
    // WM_QUIT abandons the page where it stands.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        TraceLog("thEvent WM_QUIT");
        return;
      }
      continue;
    }
    thEvent.HoldPoint();
    // While the application is inactive no pad is polled and no handler runs, so a wait command's
    // counter stands still too.
    if (!bAppActive) {
      Sleep(1);
      continue;
    }
    while (!FrameWait(SceneMgr.m_nFrameRate)) Sleep(1);
    PollPads();
    Pad& pad = PadList.At(0);
    pad.Repeat();
    pad.Trigger(3);
    // Checked before the page is indexed, so an empty page ends here without calling a handler.
    if (i >= m_pEventPage->m_vAct.size()) return;
    m_pEventAct = &m_pEventPage->m_vAct[i];
    const int nKind = m_pEventAct->m_nKind;
    // A kind the vocabulary lacks does nothing.
    const bool bKnown = nKind >= 0 && nKind < EVENT_COMMAND_COUNT;
    // The range check short-circuits, so an unknown kind never indexes m_pfnCommand. A handler
    // that gives 0 keeps both i and m_nCmdStep and is called again next frame; one that gives 1
    // hands a step of 0 to the next command.
    if (!bKnown || (this->*m_pfnCommand[nKind])()) {
      // An outcome ends the page at once: the commands after a stage clear or game over are not
      // run.
      if (m_nEventResult != OUTCOME_NONE) return;
      m_nCmdStep = 0;
      i++;
    }
    // A finished command is flipped as well, so ten instant commands in a row take ten frames.
    FlipScreen();
  }
}

int StageScene::CmdNone() { return 1; }

int StageScene::CmdMessage() {
  if (Confirmed()) {
    // The sound is requested from the game thread, which serves thEvent while the page runs,
    // rather than played here.
    thEvent.Request(REQ_SE, SE_MESSAGE, 0);
    return 1;
  }
  DrawMap();
  DrawUnits();
  // Only the first text entry is shown; a command without one gets an empty string.
  const char* lpText = m_pEventAct->m_vText.empty() ? "" : m_pEventAct->m_vText[0].m_strText.c_str();
  GameFont[0].DrawTextBox(&BackBuffer, MESSAGE_X, MESSAGE_Y, MESSAGE_W, MESSAGE_H, lpText, 0);
  return 0;
}

int StageScene::CmdWait() {
  // Step 0 sets up and falls through, so the first call already counts a frame. A length of 30 at
  // a frame scale of 0.5 gives a target of 15: fifteen calls return 0 and the sixteenth returns 1.
  // A length of 0 or less is done on the first call.
  if (m_nCmdStep == 0) {
    m_nWaitCount = 0;
    m_dWaitTarget = m_pEventAct->m_nValParam.At(0);
    m_nCmdStep = 1;
  }
  if (m_dWaitTarget * SceneMgr.m_dFrameScale > m_nWaitCount) {
    m_nWaitCount++;
    DrawMap();
    DrawUnits();
    return 0;
  }
  return 1;
}

int StageScene::CmdMoveCursor() {
  const Vector<int>& p = m_pEventAct->m_nValParam;
  switch (p.At(0)) {
    case CURSOR_EVENT_CELL:
      SetCursorCell(m_pEventSet->m_nX, m_pEventSet->m_nY);
      break;
    case CURSOR_LEADER:
      // With the leader absent the cursor stays where it is and the page goes on.
      if (IsPresent(m_pLeader)) SetCursorCell(m_pLeader->m_nX, m_pLeader->m_nY);
      break;
    case CURSOR_GROUP_FOCUS:
      if (const PosGroup* pGroup = FindPosGroup(p.At(1))) {
        SetCursorCell(pGroup->m_nFocusX, pGroup->m_nFocusY);
      } else {
        Refuse(*m_pEventAct, "position group", p.At(1), static_cast<int>(CurrentStage.m_vPosGroup.size()));
      }
      break;
    case CURSOR_CELL:
      SetCursorCell(p.At(2), p.At(3));
      break;
    default:
      break;
  }
  return 1;
}

int StageScene::CmdEnemyGroup() {
  const int nGroup = m_pEventAct->m_nValParam.At(0);
  const int nVisible = m_pEventAct->m_nValParam.At(1);
  if (static_cast<unsigned>(nGroup) >= m_vGroupVisible.size()) {
    return Refuse(*m_pEventAct, "enemy group", nGroup, static_cast<int>(m_vGroupVisible.size()));
  }
  const int nOld = m_vGroupVisible[nGroup];
  m_vGroupVisible[nGroup] = nVisible;
  // Repeating the current state ends here, so enemies already shown are not placed a second time.
  if (nVisible == nOld) return 1;
  for (EnemyData* pEnemy : m_vEnemy) {
    // Group 0 means no group: its flag can change, but its enemies stay as they are. Knocked-out
    // enemies are not brought back.
    if (pEnemy->m_nKnockedOut || pEnemy->m_nEnemyGroup == 0 || pEnemy->m_nEnemyGroup != nGroup) continue;
    if (!InMap(pEnemy->m_nX, pEnemy->m_nY)) continue;
    if (nVisible) {
      pEnemy->m_nOnMap = 1;
      PlaceUnitNear(pEnemy, pEnemy->m_nX, pEnemy->m_nY);
    } else {
      pEnemy->m_nOnMap = 0;
      RemoveUnitFromGrid(pEnemy);
    }
  }
  return 1;
}

// Works on the event, not the page, so the new value is still there when the page has ended.
int StageScene::CmdEventVariable() {
  OperateValue(&m_pEventSet->m_nVar, m_pEventAct->m_nValParam.At(1), m_pEventAct->m_nValParam.At(0), VARIABLE_MIN,
               VARIABLE_MAX);
  return 1;
}

int StageScene::CmdVariable() { return OpVariable(*m_pEventAct); }

int StageScene::CmdMapChip() {
  const Vector<int>& p = m_pEventAct->m_nValParam;
  const int nFrom = p.At(1);
  const int nTo = p.At(2);
  auto repaint = [&](int x, int y) {
    // A source of -1 matches any land; otherwise only cells holding exactly nFrom change. The
    // reference writes into CurrentStage itself, so later users of the map see the new land.
    int& nLand = CurrentStage.m_vCell.At(MapIndex(x, y));
    if (nFrom == -1 || nLand == nFrom) nLand = nTo;
  };
  switch (p.At(0)) {
    case AREA_WHOLE_MAP:
      for (int y = 0; y < CurrentStage.m_nHeight; y++)
        for (int x = 0; x < CurrentStage.m_nWidth; x++) repaint(x, y);
      break;
    case AREA_EVENT_CELL:
      repaint(m_pEventSet->m_nX, m_pEventSet->m_nY);
      break;
    case AREA_POS_GROUP:
      if (const PosGroup* pGroup = FindPosGroup(p.At(3))) {
        for (const CellPos& cell : pGroup->m_vCell) repaint(cell.x, cell.y);
      } else {
        Refuse(*m_pEventAct, "position group", p.At(3), static_cast<int>(CurrentStage.m_vPosGroup.size()));
      }
      break;
    default:
      break;
  }
  return 1;
}

int StageScene::CmdEventGraphic() {
  // Stored in the running page, so the event's other pages keep their own icons.
  m_pEventPage->m_nIcon = m_pEventAct->m_nValParam.At(0);
  return 1;
}

int StageScene::CmdBgm() {
  OpBgm(*m_pEventAct);
  if (m_pEventAct->m_nValParam.At(0) == BGM_STAGE) thEvent.Request(REQ_BGM, MUSIC_STAGE, 0);
  return 1;
}

int StageScene::CmdStatus() {
  const Vector<int>& p = m_pEventAct->m_nValParam;
  Vector<CharaData*> vUnits;
  if (p.At(0) != 0) {
    // Uses the units already gathered in m_vTargetUnits; a parameter 0 of zero collects a fresh
    // list by scope, actor and group instead.
    vUnits = m_vTargetUnits;
  } else {
    // The group number is checked only for the scope that uses it; for other scopes parameter 3
    // may hold anything.
    if (p.At(1) == SCOPE_POS_GROUP && !FindPosGroup(p.At(3))) {
      return Refuse(*m_pEventAct, "position group", p.At(3), static_cast<int>(CurrentStage.m_vPosGroup.size()));
    }
    CollectTargets(&vUnits, m_pSelect, *m_pEventSet, p.At(1), p.At(2), p.At(3));
  }
  const int nGauge = p.At(4);
  if (nGauge != GAUGE_HP && nGauge != GAUGE_SP) return 1;
  for (CharaData* pUnit : vUnits) {
    StatValue& stat = pUnit->m_Stat[nGauge == GAUGE_HP ? STAT_HP : STAT_SP];
    // The percentage is of the maximum, not of what is left. With 20 of 80 left, -50 percent gives
    // -40; the sum of -20 ends at 1 for HP and at 0 for SP.
    const int32_t nAmount = p.At(6) != 0 ? PercentOfMaximum(stat.m_nBase, p.At(5)) : p.At(5);
    // Never knocked out by an event, never above the maximum.
    AddClamp(&stat.m_nCurrent, nAmount, nGauge == GAUGE_HP ? 1 : 0, stat.m_nBase);
  }
  return 1;
}

int StageScene::CmdMoney() { return OpMoney(*m_pEventAct); }

int StageScene::CmdItem() {
  const int nItem = m_pEventAct->m_nValParam.At(0);
  if (static_cast<unsigned>(nItem) >= ItemList.size()) {
    return Refuse(*m_pEventAct, "item", nItem, static_cast<int>(ItemList.size()));
  }
  return OpItem(*m_pEventAct);
}

int StageScene::CmdShop() {
  // The handler runs every frame while the shop is open, so the cursor push, the goods list and
  // the camp goods belong to this one-time step. The push is matched by the Pop below once Run
  // reports the end.
  if (m_nCmdStep == 0) {
    MenuCursor.Push(0);
    Vector<ItemSlot> vGoods;
    for (const ShopItem& goods : m_pEventAct->m_vGoods) {
      // An entry that names no item is dropped without a report, and the rest of the shop still
      // opens.
      if (static_cast<unsigned>(goods.m_nItem) >= ItemList.size()) continue;
      ItemSlot& slot = vGoods.emplace_back();
      slot.m_nItem = goods.m_nItem;
      slot.m_nCount = SHOP_GOODS_COUNT;
    }
    m_Shop.SetGoods(vGoods);
    if (m_pEventAct->m_nValParam.At(0) != 0) {
      for (const ItemSlot& slot : vGoods) Progress.AddCampGoods(slot);
      Progress.SortCampGoods();
    }
    m_nCmdStep = 1;
  }
  if (!m_Shop.Run()) return 0;
  MenuCursor.Pop(1);
  return 1;
}

int StageScene::CmdHireList() { return NamesCharacter(*m_pEventAct) ? OpHireList(*m_pEventAct) : 1; }

int StageScene::CmdParty() {
  if (!NamesCharacter(*m_pEventAct)) return 1;
  // The slots that the command frees leave the map with their units.
  std::vector<bool> vHeld(PartyPool.size());
  // A class of 0 marks a free slot. The state is noted before OpParty, since afterwards a slot
  // just freed looks like one that was empty all along. vHeld has the pool's earlier size, so
  // OpParty must not lengthen the pool.
  for (size_t i = 0; i < PartyPool.size(); i++) vHeld[i] = PartyPool[i].m_nClass != 0;
  OpParty(*m_pEventAct);
  for (size_t i = 0; i < PartyPool.size(); i++)
    if (vHeld[i] && PartyPool[i].m_nClass == 0) RemoveUnitFromGrid(&PartyPool[i]);
  return 1;
}

int StageScene::CmdStageClear() {
  // Only records the outcome; RunEventScript reads it right after this call and ends the page.
  m_nEventResult = OUTCOME_CLEAR;
  return 1;
}

int StageScene::CmdGameOver() {
  m_nEventResult = OUTCOME_GAMEOVER;
  return 1;
}
