// Frame pacing, the frames-per-second count and the frame-sequence animator.
#pragma once
#include <windows.h>

DWORD FrameStart();
DWORD GetFrameTime(bool measure);
int GetFPS(bool count);
// DirectDraw pacing: true when the next frame may start.
bool FrameWait(int rate);
// Direct3D pacing: true when the next frame may be presented.
bool FrameWaitD3D(int rate);

// One entry of a frame sequence. Cells -1 (hold on the entry before), -2 (loop to entry 0) and
// -3 (jump to the sequence numbered by the duration) are control codes.
struct FrameAnimEntry {
  int nCell;
  int nDuration;
  int nReserved;
};

class FrameAnim {
 public:
  void Start(int nSequence);
  int Advance();
  int Cell() const;

  int m_nFrame = 0;
  int m_nTick = 0;
  FrameAnimEntry** m_ppTable = nullptr;  // the owner's table of sequences
  int m_nSequence = 0;
};
