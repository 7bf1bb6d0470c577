// A frame of text: 40 lines of 30 full-width characters (kana, kanji, digits) drawn with font 0
// onto the back buffer, on each back end and depth, the fonts made as start-up makes them
// (atlases with DirectDraw). Measured against the budget of 2 ms on one core, and against one
// copy of a 640 x 480 x 32-bit frame in the same run.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "control.h"
#include "platform/ddinit.h"
#include "platform/font.h"

namespace {

HWND TextWindow() {
  static HWND hWnd = [] {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "FontBench";
    RegisterClassExA(&wc);
    return CreateWindowExA(0, "FontBench", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  }();
  return hWnd;
}

// Thirty full-width characters per line, preloaded kana and digits mixed with kanji.
constexpr const char* kLines[] = {
    "ステータス画面の文字列を描画します。ＨＰ１２０／１２０です！",
    "こうげき３５まもり２０まりょく１５ていこう１２わざ９はやさ！",
    "所持金は１２３４５Ｓ、スカウトポイントは６７Ｐです。残り！！",
    "アイテム一覧：ポーション、エーテル、毒消し草、聖水、剣と盾！",
};

void BM_TextFrame(benchmark::State& state) {
  bool d3d = state.range(0) != 0;
  int bpp = int(state.range(1));
  wincontrol::reset_graphics();
  wincontrol::set_headless(true);
  wincontrol::set_desktop_bpp(bpp);
  SURFACEDATA surfaces[8] = {};
  SurfaceLoadInfo table[8] = {};
  if (!DDInit(d3d, TextWindow(), 640, 480, bpp, 0, bpp == 8 ? 0 : 1, 1, 60, 0, surfaces, table, 8)) {
    state.SkipWithError("the graphics layer did not start");
    return;
  }
  for (int i = 0; i < 256; ++i) DDPalette[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
  static FontDesc descs[3];
  std::memcpy(descs, FontDescTable, sizeof descs);
  descs[0].nFastFont = descs[1].nFastFont = d3d ? 0 : 1;
  if (!CreateFonts(GameFont, descs, 3)) {
    state.SkipWithError("the fonts were not made");
    DDUnInit();
    return;
  }
  for (auto _ : state) {
    for (int line = 0; line < 40; ++line)
      GameFont[0].DrawText(&BackBuffer, 80, (line * 12) % 464, kLines[line % 4]);
    DDEndScene();
  }
  state.counters["glyphs/s"] = benchmark::Counter(1200.0 * double(state.iterations()), benchmark::Counter::kIsRate);
  for (Font& font : GameFont) font.Release();
  DDUnInit();
}
BENCHMARK(BM_TextFrame)
    ->ArgNames({"d3d", "bpp"})
    ->Args({1, 32})
    ->Args({0, 32})
    ->Args({0, 16})
    ->Args({0, 8})
    ->Unit(benchmark::kMicrosecond);

// The yardstick: one copy of a 640 x 480 x 32-bit frame.
void BM_FrameCopy(benchmark::State& state) {
  std::vector<uint32_t> from(640 * 480, 0x123456), to(640 * 480);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
