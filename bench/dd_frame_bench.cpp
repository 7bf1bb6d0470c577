// One busy frame of the graphics layer: 600 colour-keyed 32 x 32 sprites drawn through one sprite
// batch onto the back buffer, then one step of a full-screen fade, on each back end and depth.
// Measured against one memcpy of a 640 x 480 x 32-bit frame in the same run (the counter
// x_frame_copy); the present is left out (it belongs to the stand-in's host and is measured there).
#include <benchmark/benchmark.h>

#include <windows.h>

#include "control.h"
#include "frame_copy.h"
#include "platform/dddraw.h"
#include "platform/ddeffect.h"
#include "platform/ddinit.h"

namespace {

HWND FrameWindow() {
  static HWND hWnd = [] {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "DDFrameBench";
    RegisterClassExA(&wc);
    return CreateWindowExA(0, "DDFrameBench", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  }();
  return hWnd;
}

void BM_SpriteFrameWithFade(benchmark::State& state) {
  bool d3d = state.range(0) != 0;
  int bpp = int(state.range(1));
  int windowed = bpp == 8 ? 0 : 1;
  wincontrol::reset_graphics();
  wincontrol::set_headless(true);
  wincontrol::set_desktop_bpp(bpp);
  SURFACEDATA surfaces[2] = {};
  SurfaceLoadInfo table[2] = {};
  if (!DDInit(d3d, FrameWindow(), 640, 480, bpp, 0, windowed, 1, 60, 0, surfaces, table, 2)) {
    state.SkipWithError("the graphics layer did not start");
    return;
  }
  for (int i = 0; i < 256; ++i) DDPalette[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
  SURFACEDATA* sheet = &surfaces[1];
  DDCreateSurface(sheet, 256, 32, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  for (int cell = 0; cell < 8; ++cell) DDFillRect(sheet, cell * 32 + 4, 4, 24, 24, DWORD(10 + cell));
  PALETTEENTRY working[256];
  const benchbase::RunClock clock;
  for (auto _ : state) {
    DDBeginSpriteBatch(0);
    for (int i = 0; i < 600; ++i)
      DDBlt(&BackBuffer, (i * 37) % 608, (i * 53) % 448, 32, 32, sheet, (i % 8) * 32, 0, DDBLT_COLORKEY);
    DDEndSpriteBatch();
    DDFadeOut(working, 0, 255, 0, 0, 0, 10, DDPalette, false);
    DDEndScene();
  }
  benchbase::ReportAgainstFrameCopy(state, clock);
  DDUnInit();
}
BENCHMARK(BM_SpriteFrameWithFade)
    ->ArgNames({"d3d", "bpp"})
    ->Args({1, 32})
    ->Args({1, 16})
    ->Args({0, 32})
    ->Args({0, 16})
    ->Args({0, 8})
    ->Unit(benchmark::kMillisecond);

// The fade step of that frame by itself: DirectDraw at 16 and 32 bpp blends every pixel of the
// screen copy into the back buffer (a weight that changes each step, as a fade's does).
void BM_FadeStep(benchmark::State& state) {
  int bpp = int(state.range(0));
  wincontrol::reset_graphics();
  wincontrol::set_headless(true);
  wincontrol::set_desktop_bpp(bpp);
  SURFACEDATA surfaces[2] = {};
  SurfaceLoadInfo table[2] = {};
  if (!DDInit(false, FrameWindow(), 640, 480, bpp, 0, 1, 1, 60, 0, surfaces, table, 2)) {
    state.SkipWithError("the graphics layer did not start");
    return;
  }
  for (int i = 0; i < 256; ++i) DDPalette[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
  for (int i = 0; i < 64; ++i) DDFillRect(&ScreenCopySD, (i * 37) % 600, (i * 53) % 440, 40, 40, DWORD(i * 3));
  int weight = 0;
  const benchbase::RunClock clock;
  for (auto _ : state) {
    DDFade_UnPal(&BackBuffer, weight, 0, 0, 0, &ScreenCopySD);
    weight = (weight + 7) % 257;
  }
  benchbase::ReportAgainstFrameCopy(state, clock);
  DDUnInit();
}
BENCHMARK(BM_FadeStep)->ArgName("bpp")->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
