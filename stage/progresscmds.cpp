/*
 * Carries out event commands by changing Progress and PartyPool. ApplyProgressCommands walks a
 * list in order, uses each command's kind as an index into CommandOpsTable and calls the operation
 * found there, which reads its numbers by position through Param. An operation returns 1 even when
 * it changed nothing, and the loop ignores the result, so a command that names no valid target
 * doesn't hold up the ones after it.
 */
#include "stage/progresscmds.h"

#include <algorithm>

#include "data/friend.h"
#include "data/progress.h"
#include "platform/log.h"
#include "stage/values.h"

namespace {

constexpr int VARIABLE_MIN = -999999;
constexpr int VARIABLE_MAX = 999999;

int Param(EventAct& rEventAct, int n) { return rEventAct.m_nValParam.At(n); }

// The Friend.dat record a command names, or null when the number lies outside the list.
const FriendData* NamedCharacter(int nIndex) {
  // The cast turns a negative number into a huge one (-1 becomes 4294967295), so one comparison
  // rejects both ends.
  return static_cast<unsigned>(nIndex) < FriendList.size() ? &FriendList[nIndex] : nullptr;
}

// Repeats `pass` up to `nTimes` times while it still changes something: once a pass finds
// nothing to do, every later one would find nothing too.
template <class F>
void RepeatWhileDoing(long long nTimes, F pass) {
  for (long long i = 0; i < nTimes && pass(); i++) {
  }
}

}  // namespace

int OpVariable(EventAct& rEventAct) {
  const int nVar = Param(rEventAct, 0);
  // A number outside the variables names none: nothing is written.
  if (static_cast<unsigned>(nVar) >= Progress.m_vVariable.size()) return 1;
  // Parameter 2 is passed ahead of parameter 1, so the order here differs from the order in the
  // command.
  OperateValue(&Progress.m_vVariable[nVar], Param(rEventAct, 2), Param(rEventAct, 1), VARIABLE_MIN, VARIABLE_MAX);
  return 1;
}

int OpBgm(EventAct& rEventAct) {
  Progress.SetBgmName(rEventAct.m_vText.At(0).m_strText.c_str(), Param(rEventAct, 0));
  return 1;
}

int OpMoney(EventAct& rEventAct) {
  // Summed in 64 bits so that the addition can't overflow before the clamp. A negative parameter
  // takes money: 300 with -500 gives -200, which is stored as 0.
  const long long nSum = 1LL * Progress.m_nMoney + Param(rEventAct, 0);
  Progress.m_nMoney = static_cast<int>(std::clamp(nSum, 0LL, 1LL * MONEY_MAX));
  return 1;
}

int OpItem(EventAct& rEventAct) {
  Progress.AddItem(Param(rEventAct, 0), Param(rEventAct, 1));
  return 1;
}

int OpHireList(EventAct& rEventAct) {
  const int nChara = Param(rEventAct, 0);
  // Held in 64 bits so that negating it below is defined even for the lowest int.
  const long long nCount = Param(rEventAct, 1);
  DebugErrBox("rEventAct.m_nValParam[0] = %d", nChara);
  const FriendData* pChara = NamedCharacter(nChara);
  if (!pChara) return 1;
  if (nCount > 0) {
    for (long long i = 0; i < nCount; i++) Progress.AddRecruit(*pChara);
  } else {
    Vector<FriendData>& vRecruit = Progress.m_vRecruit;
    // A count of 0 also lands here and makes no pass. With -3 and two matching recruits, two
    // passes erase one each and the third finds none and stops. Each pass searches from the start
    // again because erase invalidates the iterators.
    RepeatWhileDoing(-nCount, [&] {
      const auto it = std::find_if(vRecruit.begin(), vRecruit.end(),
                                   [&](const FriendData& f) { return f.m_nClass != 0 && f.m_nIndex == nChara; });
      if (it == vRecruit.end()) return false;
      vRecruit.erase(it);
      return true;
    });
  }
  return 1;
}

int OpParty(EventAct& rEventAct) {
  const int nChara = Param(rEventAct, 0);
  const long long nCount = Param(rEventAct, 1);
  const FriendData* pChara = NamedCharacter(nChara);
  if (!pChara) return 1;
  if (nCount > 0) {
    RepeatWhileDoing(nCount, [&] {
      if (!Progress.AddToParty(*pChara)) return false;
      // Only an add that brings the count to one sets the leader flag, on slot 0.
      if (CountPartyMembers(PartyPool) == 1) PartyPool[0].m_nLeader = 1;
      return true;
    });
  } else {
    // The leader is passed over even when the number matches. A removed member's slot is
    // overwritten, not erased, so PartyPool keeps its size and the others keep their indexes.
    RepeatWhileDoing(-nCount, [&] {
      const auto it = std::find_if(PartyPool.begin(), PartyPool.end(), [&](const FriendData& f) {
        return f.m_nClass != 0 && !f.m_nLeader && f.m_nIndex == nChara;
      });
      if (it == PartyPool.end()) return false;
      *it = FreePartySlot();
      return true;
    });
  }
  return 1;
}

// The position is the command kind (OpVariable is 6, OpParty 15), so an entry added or dropped in
// the middle would shift all those after it.
const CommandOp CommandOpsTable[EVENT_COMMAND_COUNT] = {
    nullptr, nullptr, nullptr, nullptr,    nullptr, nullptr, OpVariable, nullptr, nullptr,
    OpBgm,   nullptr, OpMoney, OpItem,     nullptr, OpHireList, OpParty, nullptr, nullptr,
};

void ApplyProgressCommands(Vector<EventAct>& vAct) {
  for (EventAct& act : vAct) {
    if (static_cast<unsigned>(act.m_nKind) >= EVENT_COMMAND_COUNT) continue;
    if (CommandOp op = CommandOpsTable[act.m_nKind]) op(act);
  }
}
