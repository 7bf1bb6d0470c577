// Recovery of the graphics layer after video memory was lost: the Direct3D device reset with
// every texture made again, and the DirectDraw restore of lost surfaces at the start of a frame.
#pragma once
#include <windows.h>

// What the fonts do around a recovery; the font code registers its own, since the graphics layer
// sits below it.
struct DDFontRecovery {
  void (*OnLostDevice)();   // before the reset: the fonts' device objects let go of video memory
  void (*OnResetDevice)();  // after the reset: they take it again
  void (*Restore)();        // every font restores and redraws its own surfaces
};
void DDSetFontRecovery(const DDFontRecovery& recovery);

// Direct3D, on message 1124: true when the device was reset and the surfaces made again, or when
// Direct3D is not running.
bool DDRestoreSurface();
// DirectDraw, at the start of every frame; false only when the primary surface was made in
// another display mode and can never be restored.
bool DDRestore();
