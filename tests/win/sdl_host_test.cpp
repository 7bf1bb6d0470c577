// The SDL host on SDL's dummy video driver: real SDL windows and events, turned into the
// window messages of the program (keys, moves by the person, focus, the close button), and
// pictures handed from a present to the window's thread.
#include <gtest/gtest.h>

#include <SDL.h>
#include <d3d9.h>
#include <windows.h>

#include <vector>

#include "control.h"

namespace {

// Filled by Recorder and emptied by taken(), so a step that skips taken() leaves its messages in
// the next step's comparison.
std::vector<MSG> g_messages;

// Records just the kinds the test compares; other window messages go through unrecorded, so they
// cannot upset the exact lists expected below.
LRESULT CALLBACK Recorder(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_MOVE || msg == WM_ACTIVATEAPP || msg == WM_CLOSE ||
      msg == WM_SIZE || msg == WM_QUERYNEWPALETTE)
    g_messages.push_back({hwnd, msg, w, l, 0, {0, 0}});
  if (msg == WM_CLOSE) return 0;  // kept open: the test looks at what came
  return DefWindowProcA(hwnd, msg, w, l);
}

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// Returns the message numbers in order of arrival and clears the list; the parameters are dropped,
// so the tests compare kinds and order only.
std::vector<UINT> taken() {
  std::vector<UINT> v;
  for (const MSG& m : g_messages) v.push_back(m.message);
  g_messages.clear();
  return v;
}

// Tries ids 1 to 255 and keeps the highest live one, which is the newest because SDL hands out
// window ids in rising order.
Uint32 newest_sdl_window() {
  Uint32 found = 0;
  for (Uint32 id = 1; id < 256; ++id)
    if (SDL_GetWindowFromID(id)) found = id;
  return found;
}

// SDL_PushEvent copies the event into the queue, so the local may go out of scope. For a move, a
// and b are the new x and y.
void push_window_event(Uint32 id, Uint8 event, int a = 0, int b = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = event;
  e.window.data1 = a;
  e.window.data2 = b;
  SDL_PushEvent(&e);
}

TEST(SdlHost, EventsBecomeWindowMessagesAndPresentsReachTheWindow) {
  wincontrol::reset();
  wincontrol::reset_graphics();
  wincontrol::set_headless(false);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Recorder;
  wc.lpszClassName = "SdlHostTest";
  ASSERT_TRUE(RegisterClassExA(&wc));
  HWND hwnd = CreateWindowExA(0, "SdlHostTest", "", WS_POPUPWINDOW | WS_DLGFRAME, 100, 100, 646, 505, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  pump();
  Uint32 id = newest_sdl_window();
  ASSERT_NE(id, 0u) << "the host made no SDL window";
  EXPECT_TRUE(SDL_GetWindowFlags(SDL_GetWindowFromID(id)) & SDL_WINDOW_SHOWN);
  // Throws away what creating and showing the window recorded, so the key check starts from an
  // empty list.
  taken();

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = id;
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  SDL_PushEvent(&key);
  key.type = SDL_KEYUP;
  SDL_PushEvent(&key);
  pump();
  ASSERT_EQ(taken(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));

  push_window_event(id, SDL_WINDOWEVENT_MOVED, 300, 200);
  pump();
  ASSERT_EQ(taken(), (std::vector<UINT>{WM_MOVE}));
  // The moved position is that of the client area: client point 0,0 must land on 300,200 although
  // the window style has a frame.
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  EXPECT_EQ(origin.x, 300);
  EXPECT_EQ(origin.y, 200);

  push_window_event(id, SDL_WINDOWEVENT_FOCUS_LOST);
  push_window_event(id, SDL_WINDOWEVENT_FOCUS_GAINED);
  pump();
  std::vector<UINT> focus = taken();
  // Losing the focus gives the first WM_ACTIVATEAPP; gaining it gives the second, followed by
  // WM_QUERYNEWPALETTE.
  ASSERT_EQ(focus, (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATEAPP, WM_QUERYNEWPALETTE}));

  push_window_event(id, SDL_WINDOWEVENT_CLOSE);
  pump();
  EXPECT_EQ(taken(), (std::vector<UINT>{WM_CLOSE}));

  // A present from another thread is shown when the window's thread takes its messages.
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS p{};
  p.Windowed = TRUE;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice9* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
  HANDLE game = CreateThread(
      nullptr, 0, [](LPVOID d) -> DWORD {
        return static_cast<IDirect3DDevice9*>(d)->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK ? 0 : 1;
      },
      device, 0, nullptr);
  // This thread waits without pumping, so a Present that needed the window's thread to finish
  // would run into the five-second limit.
  ASSERT_EQ(WaitForSingleObject(game, 5000), WAIT_OBJECT_0);
  // Starts at 1 so that a failed GetExitCodeThread also reads as failure.
  DWORD code = 1;
  GetExitCodeThread(game, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(game);
  pump();
  EXPECT_EQ(wincontrol::presented_frame_count(), 1);
  // The mask drops the top byte, which has no meaning in an X8R8G8B8 picture.
  EXPECT_EQ(wincontrol::last_presented_frame().pixels.at(0) & 0xFFFFFF, 0x336699u);
  device->Release();
  d3d->Release();
  DestroyWindow(hwnd);
  EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
}

}  // namespace
