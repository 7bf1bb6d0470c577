// Shows a test picture in a real window through the stand-in: the window made by
// CreateWindowExA, the picture drawn through Direct3D 9 and through DirectDraw 7 in the window,
// then through Direct3D 9 in full screen.
// For each it saves the frame the host was handed (frame-d3d9.png, frame-ddraw.png in the
// folder given as the first argument), writes <name>.ready there and waits for <name>.shot, so
// that a script can take a screenshot from the X server meanwhile; origin.txt holds the client
// area's top-left corner on the screen. Exit code 0 when both
// pictures were presented.
#include <d3d9.h>
#include <ddraw.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "control.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr DWORD kStyle = WS_POPUPWINDOW | WS_DLGFRAME | WS_MINIMIZEBOX;

// The test picture: a background, four colour bars, a checkerboard and a framed box.
struct Block {
  RECT r;
  uint32_t color;
};
const Block kPicture[] = {
    {{0, 0, 640, 480}, 0x203060},   {{40, 40, 160, 200}, 0xFF0000},  {{180, 40, 300, 200}, 0x00FF00},
    {{320, 40, 440, 200}, 0x0000FF}, {{460, 40, 600, 200}, 0xFFFFFF}, {{100, 260, 540, 440}, 0xFFFF00},
    {{110, 270, 530, 430}, 0x000000},
};

std::filesystem::path g_out;

void pump_for(int ms) {
  DWORD end = GetTickCount() + DWORD(ms);
  MSG msg;
  while (int32_t(GetTickCount() - end) < 0) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(5);
  }
}

// Keeps the picture on screen until the screenshot was taken (or 20 seconds passed).
void hold(const std::string& name) {
  wincontrol::save_last_frame((g_out / ("frame-" + name + ".png")).string());
  std::FILE* f = std::fopen((g_out / (name + ".ready")).string().c_str(), "w");
  if (f) std::fclose(f);
  for (int waited = 0; waited < 20000 && !std::filesystem::exists(g_out / (name + ".shot")); waited += 50) pump_for(50);
  pump_for(100);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, w, l);
}

bool draw_with_direct3d(HWND window, bool fullscreen) {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return false;
  D3DPRESENT_PARAMETERS p{};
  p.Windowed = fullscreen ? FALSE : TRUE;
  p.BackBufferWidth = fullscreen ? kWidth : 0;
  p.BackBufferHeight = fullscreen ? kHeight : 0;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  IDirect3DDevice9* device = nullptr;
  if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device))) {
    d3d->Release();
    return false;
  }
  IDirect3DTexture9* checker = nullptr;
  device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &checker, nullptr);
  D3DLOCKED_RECT lr;
  checker->LockRect(0, &lr, nullptr, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      static_cast<uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] = ((x + y) % 2) ? 0xFFFF8000 : 0xFF00C0C0;
  checker->UnlockRect(0);
  struct V {
    float x, y, z, rhw;
    D3DCOLOR c;
    float u, v;
  };
  device->BeginScene();
  for (const Block& b : kPicture) {
    D3DRECT r{b.r.left, b.r.top, b.r.right, b.r.bottom};
    device->Clear(1, &r, D3DCLEAR_TARGET, 0xFF000000 | b.color, 1.0f, 0);
  }
  // The checkerboard, 8 x 8 texels stretched to 40 x 40 pixels each, inside the framed box.
  float x0 = 120 - 0.5f, y0 = 280 - 0.5f, x1 = 120 + 320 - 0.5f, y1 = 280 + 140 - 0.5f;
  V quad[4] = {{x0, y0, 0, 1, 0xFFFFFFFF, 0, 0},
               {x0, y1, 0, 1, 0xFFFFFFFF, 0, 3.5f},
               {x1, y0, 0, 1, 0xFFFFFFFF, 8, 0},
               {x1, y1, 0, 1, 0xFFFFFFFF, 8, 3.5f}};
  for (V& v : quad) {
    v.u /= 8;
    v.v /= 8;
  }
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTexture(0, checker);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  IDirect3DVertexBuffer9* vb = nullptr;
  device->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                             D3DPOOL_MANAGED, &vb, nullptr);
  void* data = nullptr;
  vb->Lock(0, 0, &data, 0);
  std::memcpy(data, quad, sizeof quad);
  vb->Unlock();
  device->SetStreamSource(0, vb, 0, sizeof(V));
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  device->EndScene();
  bool ok = SUCCEEDED(device->Present(nullptr, nullptr, nullptr, nullptr));
  pump_for(200);
  hold(fullscreen ? "d3d9-fullscreen" : "d3d9");
  vb->Release();
  checker->Release();
  device->Release();
  d3d->Release();
  return ok;
}

bool draw_with_directdraw(HWND window) {
  IDirectDraw7* dd = nullptr;
  if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr))) return false;
  dd->SetCooperativeLevel(window, DDSCL_NORMAL);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* primary = nullptr;
  dd->CreateSurface(&d, &primary, nullptr);
  IDirectDrawClipper* clipper = nullptr;
  dd->CreateClipper(0, &clipper, nullptr);
  clipper->SetHWnd(0, window);
  primary->SetClipper(clipper);
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.dwWidth = kWidth;
  d.dwHeight = kHeight;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  IDirectDrawSurface7* back = nullptr;
  dd->CreateSurface(&d, &back, nullptr);
  d.dwWidth = d.dwHeight = 8;
  IDirectDrawSurface7* checker = nullptr;
  dd->CreateSurface(&d, &checker, nullptr);
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  for (const Block& b : kPicture) {
    fx.dwFillColor = b.color;
    RECT r = b.r;
    back->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      RECT r{x, y, x + 1, y + 1};
      fx.dwFillColor = ((x + y) % 2) ? 0xFF8000 : 0x00C0C0;
      checker->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }
  // Stretched to cells of 40 x 40 pixels; the fourth row of cells shows only its upper half.
  RECT to{120, 280, 440, 400}, from{0, 0, 8, 3};
  back->Blt(&to, checker, &from, DDBLT_WAIT, nullptr);
  RECT fix{120, 400, 440, 420}, half{0, 3, 8, 4};
  back->Blt(&fix, checker, &half, DDBLT_WAIT, nullptr);
  RECT client;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT screen{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  bool ok = SUCCEEDED(primary->Blt(&screen, back, nullptr, DDBLT_WAIT, nullptr));
  pump_for(200);
  hold("ddraw");
  checker->Release();
  back->Release();
  clipper->Release();
  primary->Release();
  return dd->Release() == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  g_out = argc > 1 ? argv[1] : ".";
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "WindowCheck";
  if (!RegisterClassExA(&wc)) return 2;
  int w = kWidth + 2 * GetSystemMetrics(SM_CXDLGFRAME);
  int h = kHeight + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
  HWND window = CreateWindowExA(0, "WindowCheck", "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45", kStyle, 40, 30, w, h,
                                nullptr, nullptr, nullptr, nullptr);  // "ウィンドウ" in Shift-JIS
  if (!window) return 3;
  ShowWindow(window, SW_SHOWNORMAL);
  pump_for(300);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  if (std::FILE* f = std::fopen((g_out / "origin.txt").string().c_str(), "w")) {
    std::fprintf(f, "%ld %ld\n", long(origin.x), long(origin.y));
    std::fclose(f);
  }
  bool d3d_ok = draw_with_direct3d(window, false);
  bool dd_ok = draw_with_directdraw(window);
  bool full_ok = draw_with_direct3d(window, true);
  std::printf("window-check: Direct3D 9 %s, DirectDraw 7 %s, Direct3D 9 full screen %s, %d frames presented\n",
              d3d_ok ? "ok" : "FAILED", dd_ok ? "ok" : "FAILED", full_ok ? "ok" : "FAILED",
              wincontrol::presented_frame_count());
  DestroyWindow(window);
  return d3d_ok && dd_ok && full_ok ? 0 : 1;
}
