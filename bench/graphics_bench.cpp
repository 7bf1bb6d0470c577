// The stand-in's graphics costs on the game thread, each against one memcpy of a 640 x 480 x
// 32-bit frame in the same run: a Direct3D present (conversion and hand-over to the host), a
// full-screen textured quad with alpha blending, and a DirectDraw copy of the back buffer to
// a window's primary surface (which presents it).
#include <benchmark/benchmark.h>

#include <d3d9.h>
#include <ddraw.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "control.h"
#include "frame_copy.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// The window class is registered and the window created on the first call only; later calls return
// the same window, which the Direct3D and DirectDraw benchmarks share.
HWND bench_window() {
  static HWND window = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "GraphicsBench";
    RegisterClassExA(&wc);
    return CreateWindowExA(0, "GraphicsBench", "", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                           nullptr);
  }();
  return window;
}

// Owns a Direct3D object and a windowed device. The d3d member is initialised before the
// constructor body uses it, and the destructor releases the device before the object that created
// it.
struct Device {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* device = nullptr;
  explicit Device(int bpp = 32) {
    wincontrol::set_headless(true);
    // Set before the device is created, so that the desktop depth agrees with the back buffer
    // format chosen below. The setting outlives this object.
    wincontrol::set_desktop_bpp(bpp);
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    p.BackBufferFormat = bpp == 16 ? D3DFMT_A1R5G5B5 : D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // Present does not wait for the vertical refresh; otherwise the loop would measure the
    // display's refresh interval instead of the cost of presenting.
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, bench_window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
  }
  ~Device() {
    device->Release();
    d3d->Release();
  }
};

void BM_FrameMemcpy(benchmark::State& state) {
  std::vector<uint32_t> a(kWidth * kHeight, 0x123456), b(kWidth * kHeight);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    // Together with the memory clobber, this keeps the compiler from removing a copy whose result
    // is never read.
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

void BM_Direct3DPresent(benchmark::State& state) {
  Device d;
  d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
  const benchbase::RunClock clock;
  for (auto _ : state) d.device->Present(nullptr, nullptr, nullptr, nullptr);
  benchbase::ReportAgainstFrameCopy(state, clock);
}
BENCHMARK(BM_Direct3DPresent)->Unit(benchmark::kMicrosecond);

// Argument: the depth, 32 (A8R8G8B8 texture onto X8R8G8B8) or 16 (A1R5G5B5 onto A1R5G5B5).
void BM_FullScreenAlphaQuad(benchmark::State& state) {
  const bool wide = state.range(0) == 32;
  Device d(int(state.range(0)));
  IDirect3DTexture9* texture = nullptr;
  d.device->CreateTexture(kWidth, kHeight, 1, 0, wide ? D3DFMT_A8R8G8B8 : D3DFMT_A1R5G5B5, D3DPOOL_MANAGED, &texture,
                          nullptr);
  D3DLOCKED_RECT lr;
  texture->LockRect(0, &lr, nullptr, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Rows are stepped by the pitch in bytes, which may be larger than the width times the texel
      // size.
      uint8_t* row = static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch;
      // Alpha varies from texel to texel, so blending meets mixed values. At x = 5, y = 3 the XOR
      // is 6: the 32-bit texel gets alpha 6 of 255, while the 16-bit one keeps only the lowest
      // bit, 0, and is fully transparent. The 16-bit colour 0x7E08 is red 31, green 16, blue 8.
      if (wide)
        reinterpret_cast<uint32_t*>(row)[x] = uint32_t((x ^ y) & 0xFF) << 24 | 0xFF8040;
      else
        reinterpret_cast<uint16_t*>(row)[x] = uint16_t(((x ^ y) & 1) << 15 | 0x7E08);
    }
  texture->UnlockRect(0);
  // The field order must match kFvf: transformed position, diffuse colour, one texture coordinate
  // pair. Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels
  // up with pixels one to one. The corners go top left, bottom left, top right, bottom right, as a
  // triangle strip needs.
  struct V {
    float x, y, z, rhw;
    D3DCOLOR c;
    float u, v;
  } quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
               {-0.5f, kHeight - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1},
               {kWidth - 0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
               {kWidth - 0.5f, kHeight - 0.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
  IDirect3DVertexBuffer9* vb = nullptr;
  constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  d.device->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &vb, nullptr);
  void* data = nullptr;
  vb->Lock(0, 0, &data, 0);
  std::memcpy(data, quad, sizeof quad);
  vb->Unlock();
  // This strip winds counter-clockwise on the screen, which the default cull mode would discard.
  d.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Texture colour times the white diffuse colour leaves the texture colour unchanged.
  d.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d.device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d.device->SetTexture(0, texture);
  d.device->SetStreamSource(0, vb, 0, sizeof(V));
  d.device->SetFVF(kFvf);
  // The scene is opened once around the whole loop, so the timing holds only the draw calls.
  d.device->BeginScene();
  const benchbase::RunClock clock;
  for (auto _ : state) d.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  benchbase::ReportAgainstFrameCopy(state, clock);
  d.device->EndScene();
  vb->Release();
  texture->Release();
  // Puts back the 32-bit desktop that the 16-bit run changed, for the benchmarks that follow.
  wincontrol::set_desktop_bpp(32);
}
BENCHMARK(BM_FullScreenAlphaQuad)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_DirectDrawWindowPresent(benchmark::State& state) {
  wincontrol::set_headless(true);
  IDirectDraw7* dd = nullptr;
  DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr);
  // DirectDraw requires a cooperative level before any surface can be created.
  dd->SetCooperativeLevel(bench_window(), DDSCL_NORMAL);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* primary = nullptr;
  dd->CreateSurface(&desc, &primary, nullptr);
  // The description is reused for the back surface, which needs an explicit size; the primary
  // takes its size from the desktop.
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = kWidth;
  desc.dwHeight = kHeight;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  IDirectDrawSurface7* back = nullptr;
  dd->CreateSurface(&desc, &back, nullptr);
  POINT origin{0, 0};
  // The primary surface covers the desktop, so the target rectangle must be in screen coordinates,
  // not client ones.
  ClientToScreen(bench_window(), &origin);
  RECT screen{origin.x, origin.y, origin.x + kWidth, origin.y + kHeight};
  const benchbase::RunClock clock;
  // Source and target are both 640 x 480, so nothing is stretched. DDBLT_WAIT retries while the
  // blitter is busy instead of returning at once.
  for (auto _ : state) primary->Blt(&screen, back, nullptr, DDBLT_WAIT, nullptr);
  benchbase::ReportAgainstFrameCopy(state, clock);
  // The surfaces are released before the DirectDraw object that created them.
  back->Release();
  primary->Release();
  dd->Release();
}
BENCHMARK(BM_DirectDrawWindowPresent)->Unit(benchmark::kMicrosecond);

}  // namespace
