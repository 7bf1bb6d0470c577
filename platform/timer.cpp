/*
 * Paces frames against the millisecond clock, publishes a frame count about once a second and
 * steps through frame-sequence tables. FrameStart must run before a measuring GetFrameTime, which
 * takes the time since it. The two pacers only answer whether a frame is due and never sleep, so a
 * caller polls them; each sets its own clock on first use.
 */
#include "platform/timer.h"

#include "platform/ddinit.h"

namespace {

DWORD frameStartTime = 0;
DWORD frameTime = 0;

bool fpsStarted = false;
DWORD fpsWindowStart = 0;
int fpsCount = 0;
int fpsPublished = 0;

bool waitStarted = false;
DWORD nextFrameTime = 0;

bool d3dStarted = false;
DWORD dwTime_OneSec = 0;
int nFrameCt_OneSec = 0;

// Times are compared by their difference, so the 49-day wrap of the millisecond clock is harmless.
bool IsEarlier(DWORD a, DWORD b) { return static_cast<int32_t>(a - b) < 0; }

}  // namespace

DWORD FrameStart() {
  frameStartTime = timeGetTime();
  return frameStartTime;
}

DWORD GetFrameTime(bool measure) {
  if (measure) frameTime = timeGetTime() - frameStartTime;
  return frameTime;
}

int GetFPS(bool count) {
  if (!count) return fpsPublished;
  DWORD now = timeGetTime();
  if (!fpsStarted) {
    fpsStarted = true;
    fpsWindowStart = now;
  }
  // A window lasts at least 1,000 ms, and the call that closes it publishes the count without
  // adding itself.
  if (now - fpsWindowStart > 999) {
    fpsWindowStart = now;
    fpsPublished = fpsCount;
    fpsCount = 0;
  } else {
    ++fpsCount;
  }
  return fpsPublished;
}

bool FrameWait(int rate) {
  DWORD now = timeGetTime();
  if (!waitStarted) {
    waitStarted = true;
    nextFrameTime = now;
  }
  if (rate == 0) return true;
  if (IsEarlier(now, nextFrameTime)) return false;
  // Whole milliseconds counted from now: 60 gives 16, and a late frame is not caught up.
  nextFrameTime = now + 1000u / static_cast<unsigned>(rate);
  return true;
}

bool FrameWaitD3D(int rate) {
  if (!lpDTCon || rate == 0) return true;
  DWORD now = timeGetTime();
  if (!d3dStarted) {
    d3dStarted = true;
    dwTime_OneSec = now;
  }
  // Counted from the group's start with fractions kept, so rounding does not add up: at 60, frame
  // 30 is due at 500 ms.
  double due = 1000.0 / rate * nFrameCt_OneSec;
  if (due > static_cast<double>(now - dwTime_OneSec)) return false;
  if (++nFrameCt_OneSec >= rate) {
    nFrameCt_OneSec = 0;
    dwTime_OneSec = now;
  }
  return true;
}

void FrameAnim::Start(int nSequence) {
  m_nTick = 0;
  m_nFrame = 0;
  m_nSequence = nSequence;
}

int FrameAnim::Advance() {
  if (++m_nTick >= m_ppTable[m_nSequence][m_nFrame].nDuration) {
    m_nTick = 0;
    ++m_nFrame;
    const FrameAnimEntry& entry = m_ppTable[m_nSequence][m_nFrame];
    if (entry.nCell == -3) Start(entry.nDuration);
    else if (entry.nCell == -2) m_nFrame = 0;
    else if (entry.nCell == -1) --m_nFrame;
  }
  return Cell();
}

int FrameAnim::Cell() const { return m_ppTable[m_nSequence][m_nFrame].nCell; }
