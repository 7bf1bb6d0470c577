// Direct3D 9 and D3DX over the pixel engine: device creation and its faults, drawing textured
// quads as the graphics layer does, presents read back as frames, device loss and reset with
// the default pool's real loss, texture loading from BMP files, sprites and counters.
#include <gtest/gtest.h>

#include <d3d9.h>
#include <d3dx9.h>
#include <windows.h>

#include <cstring>

#include "control.h"
#include "support/bmpfile.h"
#include "support/tempdir.h"

namespace {

// A made-up, nonzero handle: no window is created here, and the value is only passed on to
// CreateDevice.
HWND test_window() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }

// Width and height stay 0, which for a windowed device means "take the window's size";
// CreateDevice writes the result back into the structure. The lockable flag is what lets a test
// call LockRect on the back buffer.
D3DPRESENT_PARAMETERS windowed_parameters(bool vsync = false) {
  D3DPRESENT_PARAMETERS p{};
  p.Windowed = TRUE;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.PresentationInterval = vsync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  return p;
}

// Matches kFvf field by field: position with rhw (16 bytes), diffuse colour (4), one texture
// coordinate pair (8), 28 bytes in all. Direct3D fixes this order, so a change here needs the
// matching change in kFvf.
struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  float u, v;
};
// XYZRHW says the positions are already in screen pixels, so no matrices have to be set before
// drawing.
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Each test gets a device of its own and a managed vertex buffer that holds one quad. The
// wincontrol resets come before Direct3DCreate9, so the frame and call counts a test checks cover
// only its own device's work.
class D3D9Test : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    wincontrol::reset();
    wincontrol::reset_graphics();
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    params_ = windowed_parameters();
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, test_window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &params_,
                                 &device_),
              D3D_OK);
    ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &quad_,
                                          nullptr),
              D3D_OK);
    // The graphics layer's default states.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // With these three states a pixel becomes source x alpha + destination x (1 - alpha), for the
    // alpha channel as well as the colours.
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }
  // googletest runs this even when an ASSERT stopped SetUp half way, hence the null checks.
  // Objects go in the reverse order of their creation, and the folder last.
  void TearDown() override {
    if (quad_) quad_->Release();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    TempDirTest::TearDown();
  }

  // A w x h quad of `texture` (or none) at (x, y), drawn as the graphics layer draws sprites.
  void DrawQuad(IDirect3DTexture9* texture, float x, float y, float w, float h, D3DCOLOR diffuse = 0xFFFFFFFF,
                float u1 = 1, float v1 = 1) {
    Vertex* v = nullptr;
    // A failed ASSERT returns from this helper only: the calling test is marked as failed but goes
    // on.
    ASSERT_EQ(quad_->Lock(0, 0, reinterpret_cast<void**>(&v), 0), D3D_OK);
    // Direct3D 9 has its pixel centres at whole coordinates, so the shift by half a pixel puts the
    // quad's edges between pixels: x = 100 and w = 8 span 99.5 to 107.5 and cover pixels 100 to
    // 107. The corners run top left, bottom left, top right, bottom right, the order in which a
    // strip makes two triangles of four vertices.
    v[0] = {x - 0.5f, y - 0.5f, 0, 1, diffuse, 0, 0};
    v[1] = {x - 0.5f, y + h - 0.5f, 0, 1, diffuse, 0, v1};
    v[2] = {x + w - 0.5f, y - 0.5f, 0, 1, diffuse, u1, 0};
    v[3] = {x + w - 0.5f, y + h - 0.5f, 0, 1, diffuse, u1, v1};
    quad_->Unlock();
    device_->SetTexture(0, texture);
    device_->SetStreamSource(0, quad_, 0, sizeof(Vertex));
    device_->SetFVF(kFvf);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  }

  // Makes a texture of one level with every pixel set to `color`, alpha included; the caller
  // releases it. The pool has to be one that can be locked, which a plain default-pool texture is
  // not.
  IDirect3DTexture9* FilledTexture(UINT w, UINT h, D3DCOLOR color, D3DPOOL pool = D3DPOOL_MANAGED) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(device_->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, pool, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // Pitch is in bytes and may be larger than w x 4, so rows are Pitch / 4 pixels apart and not
    // w.
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) static_cast<uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] = color;
    t->UnlockRect(0);
    return t;
  }

  // Reads the frame of the last Present, so drawing that has not been presented does not show
  // here. The top byte is dropped because an X8R8G8B8 back buffer gives it no meaning; an index
  // past the end of the pixels makes at() throw.
  uint32_t FramePixel(int x, int y) {
    wincontrol::Frame f = wincontrol::last_presented_frame();
    return f.pixels.at(size_t(y) * f.width + x) & 0xFFFFFF;
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DVertexBuffer9* quad_ = nullptr;
  // Holds the size CreateDevice filled in. Tests hand Reset a copy, since Reset may write to its
  // parameters too.
  D3DPRESENT_PARAMETERS params_{};
};

TEST_F(D3D9Test, WindowedDeviceFillsInItsBackBufferAndPresentsFrames) {
  EXPECT_EQ(params_.BackBufferWidth, 640u);
  EXPECT_EQ(params_.BackBufferHeight, 480u);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  IDirect3DTexture9* red = FilledTexture(8, 8, 0xFFFF0000);
  DrawQuad(red, 100, 50, 8, 8);
  // Alpha from the texture alone (the default stage) ignores the diffuse alpha; modulated it halves.
  DrawQuad(red, 300, 50, 8, 8, 0x80FFFFFF);
  // Stage states stay set until changed, so the quad that needs the default alpha stage, at x =
  // 300, is drawn before this.
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  DrawQuad(red, 200, 50, 8, 8, 0x80FFFFFF);
  device_->EndScene();
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(wincontrol::presented_frame_count(), 1);
  EXPECT_EQ(FramePixel(0, 0), 0x102030u);
  // The quad covers x 100 to 107 and y 50 to 57. Two opposite corners are checked, then the first
  // pixel beyond the right edge and the last before the left one, which would catch a quad that is
  // off by one.
  EXPECT_EQ(FramePixel(100, 50), 0xFF0000u);
  EXPECT_EQ(FramePixel(107, 57), 0xFF0000u);
  EXPECT_EQ(FramePixel(108, 57), 0x102030u);
  EXPECT_EQ(FramePixel(99, 50), 0x102030u);
  // (255 x 128 + 0x10 x 127 + 127) / 255 = 136; (0x20 x 127 + 127) / 255 = 16; 0x30 -> 24.
  EXPECT_EQ(FramePixel(203, 53), 0x881018u);
  EXPECT_EQ(FramePixel(303, 53), 0xFF0000u);
  EXPECT_EQ(wincontrol::graphics_call_count("BeginScene"), 1);
  EXPECT_EQ(wincontrol::graphics_call_count("Present"), 1);
  red->Release();
}

TEST_F(D3D9Test, VerticalSyncPacesPresentsToTheDisplay) {
  D3DPRESENT_PARAMETERS p = windowed_parameters(true);
  IDirect3DDevice9* synced = nullptr;
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, test_window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &synced),
            D3D_OK);
  // The first present uses up any wait for the next refresh, so the six that are timed start on
  // one. They take 6 x 1000 / 60 = 100 ms exactly, which also means that rounding a single wait of
  // 16.67 ms must not add up over the frames.
  wincontrol::set_clock(1000);
  synced->Present(nullptr, nullptr, nullptr, nullptr);
  uint32_t start = timeGetTime();
  for (int i = 0; i < 6; ++i) synced->Present(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(timeGetTime() - start, 100u);  // six refreshes at 60 Hz
  start = timeGetTime();
  for (int i = 0; i < 6; ++i) device_->Present(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(timeGetTime() - start, 0u);  // immediate presents do not wait
  synced->Release();
}

TEST_F(D3D9Test, SceneRulesAreThePlatforms) {
  IDirect3DTexture9* t = FilledTexture(4, 4, 0xFFFFFFFF);
  // All that a draw needs is bound first, so the missing scene is the one reason left for the
  // refusal.
  device_->SetTexture(0, t);
  device_->SetStreamSource(0, quad_, 0, sizeof(Vertex));
  device_->SetFVF(kFvf);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);  // outside a scene
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);  // inside a scene
  device_->EndScene();
  // Without a count the fault is spent on one call. The failed BeginScene opens no scene, so the
  // next one is not nested and succeeds.
  wincontrol::inject_fault("BeginScene");
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  device_->EndScene();
  t->Release();
}

// Takes one texture through the whole round: drawn into, copied to system memory, changed there by
// the processor, copied back and drawn onto the back buffer.
TEST_F(D3D9Test, RenderTargetTexturesAreReadAndWrittenThroughSystemCopies) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device_, 64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
  D3DSURFACE_DESC desc;
  level->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  // GetRenderTargetData needs a system-memory surface of the same size and format, so both are
  // taken from the level's own description.
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                 nullptr),
            D3D_OK);
  D3DLOCKED_RECT lr;
  EXPECT_EQ(level->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // video memory cannot be locked

  ASSERT_EQ(device_->SetRenderTarget(0, level), D3D_OK);
  // Transparent black adds nothing to the blend, so the values read back below come from the quad
  // alone.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  device_->BeginScene();
  IDirect3DTexture9* green = FilledTexture(4, 4, 0x8000FF00);
  DrawQuad(green, 2, 1, 4, 4);
  device_->EndScene();

  ASSERT_EQ(device_->GetRenderTargetData(level, copy), D3D_OK);
  ASSERT_EQ(copy->LockRect(&lr, nullptr, 0), D3D_OK);
  const uint32_t* px = static_cast<const uint32_t*>(lr.pBits);
  // Blended onto transparent black, the destination's alpha is blended too:
  // alpha (128 x 128 + 127) / 255 = 64, green (255 x 128 + 127) / 255 = 128.
  EXPECT_EQ(px[1 * (lr.Pitch / 4) + 2], 0x40008000u);
  EXPECT_EQ(px[0], 0u);
  // Written back into the texture by UpdateSurface.
  static_cast<uint32_t*>(lr.pBits)[0] = 0xFF0000FF;
  // The surface must be unlocked before UpdateSurface can copy from it. That call goes from system
  // memory to the default pool, the opposite way to GetRenderTargetData.
  copy->UnlockRect();
  ASSERT_EQ(device_->UpdateSurface(copy, nullptr, level, nullptr), D3D_OK);

  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // The texture has to stop being the render target before it is drawn from; Direct3D does not
  // support reading and writing one surface in the same draw.
  device_->SetRenderTarget(0, back);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  device_->BeginScene();
  // Drawn at one texel per pixel: texel (0, 0) lands on (10, 10) and texel (2, 1), the green
  // quad's first, on (12, 11).
  DrawQuad(target, 10, 10, 64, 32);
  device_->EndScene();
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  // The texel written by the processor is opaque blue and replaces the white. Its neighbour still
  // has alpha 0 from the clear, so the white shows through unchanged.
  EXPECT_EQ(FramePixel(10, 10), 0x0000FFu);
  EXPECT_EQ(FramePixel(11, 10), 0xFFFFFFu);
  // 0x40008000 over white: (0 x 64 + 255 x 191 + 127) / 255 = 191, green (128 x 64 + 255 x 191 + 127) / 255 = 223.
  EXPECT_EQ(FramePixel(12, 11), 0xBFDFBFu);
  EXPECT_EQ(device_->SetRenderTarget(0, copy), D3DERR_INVALIDCALL);  // not a render target
  // Refused calls are counted too: the texture's level, the back buffer, and the system-memory
  // copy that was turned down.
  EXPECT_EQ(wincontrol::graphics_call_count("SetRenderTarget"), 3);
  back->Release();
  green->Release();
  copy->Release();
  level->Release();
  target->Release();
}

TEST_F(D3D9Test, LostDeviceRecoversOnlyAfterDefaultPoolIsReleased) {
  IDirect3DTexture9* managed = FilledTexture(4, 4, 0xFF123456, D3DPOOL_MANAGED);
  IDirect3DTexture9* video = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &video, nullptr),
            D3D_OK);
  IDirect3DSurface9* level = nullptr;
  video->GetSurfaceLevel(0, &level);
  device_->SetRenderTarget(0, level);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFABCDEF, 1.0f, 0);
  IDirect3DSurface9* copy = nullptr;
  device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);

  // The fault causes one loss; the second Present fails because the device stays lost, not because
  // of another fault.
  wincontrol::inject_fault("Present.DeviceLost");
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // The first query still answers "lost" and later ones "not reset", so a caller has to keep
  // asking until it hears that Reset may be tried.
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

  D3DPRESENT_PARAMETERS p = params_;
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);  // the default-pool texture is alive
  // A surface from GetSurfaceLevel keeps its texture alive, so both references have to go. The
  // level is still set as the render target, but that binding does not hold up Reset: only the
  // test's own references count.
  level->Release();
  video->Release();
  IDirect3DSurface9* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);  // so is a reference to the back buffer
  back->Release();
  // With nothing left to block it, this Reset fails through the fault alone. A failed attempt
  // leaves the device able to be reset, so the next call succeeds.
  wincontrol::inject_fault("Reset");
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
  // `managed` and `copy` are both alive here: objects outside the default pool do not stand in the
  // way of a Reset.
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

  // Managed and system-memory content survives; a new default-pool texture starts empty.
  D3DLOCKED_RECT lr;
  ASSERT_EQ(managed->LockRect(0, &lr, nullptr, 0), D3D_OK);
  EXPECT_EQ(static_cast<uint32_t*>(lr.pBits)[0], 0xFF123456u);
  managed->UnlockRect(0);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  copy->Release();
  managed->Release();
}

TEST_F(D3D9Test, DefaultPoolContentIsGoneOnceTheDeviceIsLost) {
  IDirect3DTexture9* video = nullptr;
  device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &video, nullptr);
  IDirect3DSurface9* level = nullptr;
  video->GetSurfaceLevel(0, &level);
  device_->SetRenderTarget(0, level);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFABCDEF, 1.0f, 0);
  wincontrol::inject_fault("Present.DeviceLost");
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  // Delays the recovery by one query: "lost" is answered twice before "not reset", where a plain
  // loss answers it once.
  wincontrol::inject_fault("TestCooperativeLevel.Lost");
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);  // kept lost once more
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  IDirect3DSurface9* copy = nullptr;
  device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  // Reading back reports the loss instead of handing over the colour cleared before it, so a
  // caller cannot mistake old content for good.
  EXPECT_EQ(device_->GetRenderTargetData(level, copy), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS p = params_;
  level->Release();
  video->Release();
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  // Fetched only after the Reset, because a reference to the back buffer held across it would make
  // it fail.
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(back->LockRect(&lr, nullptr, 0), D3D_OK);
  // Black shows that nothing of the earlier drawing came through the Reset; the unused top byte is
  // left out of the comparison.
  EXPECT_EQ(static_cast<uint32_t*>(lr.pBits)[0] & 0xFFFFFF, 0u);
  back->UnlockRect();
  back->Release();
  copy->Release();
}

// Works without the fixture, whose SetUp would already have made the interface and a device before
// the faults could be set.
TEST(D3D9Creation, RefusalsFollowTheFaultsAndTheDesktop) {
  wincontrol::reset();
  wincontrol::reset_graphics();
  wincontrol::inject_fault("Direct3DCreate9");
  EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS p = windowed_parameters();
  wincontrol::inject_fault("CreateDevice.HardwareVertexProcessing");
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, test_window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3DERR_NOTAVAILABLE);
  // The fault concerns hardware vertex processing only, so the usual second attempt, with software
  // processing, gets its device.
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, test_window(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device),
            D3D_OK);
  device->Release();
  // A count of 2 makes both attempts of the loop fail, the hardware one and the software one after
  // it.
  wincontrol::inject_fault("CreateDevice", 2);
  for (DWORD flags : {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_SOFTWARE_VERTEXPROCESSING})
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, test_window(), flags, &p, &device), D3DERR_NOTAVAILABLE);
  // A window's back buffer must have the desktop's depth.
  wincontrol::set_desktop_bpp(16);
  p = windowed_parameters();
  // The same request that worked on the earlier desktop is refused now: X8R8G8B8 has 32 bits a
  // pixel and the desktop 16. A1R5G5B5 has 16 and is accepted.
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, test_window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3DERR_NOTAVAILABLE);
  p.BackBufferFormat = D3DFMT_A1R5G5B5;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, test_window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
            D3D_OK);
  device->Release();
  // Release returns the references left. Zero shows that each released device gave back its own
  // hold on the interface.
  EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(D3D9Test, TextureCapsAreReportedAndEnforced) {
  // The two flags are "powers of two only" and "square only", followed by the size limits.
  wincontrol::set_texture_caps(true, false, 1024, 1024);
  D3DCAPS9 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_POW2);
  EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
  EXPECT_EQ(caps.MaxTextureWidth, 1024u);
  IDirect3DTexture9* t = nullptr;
  // The device itself refuses 100 x 60, while D3DX adjusts the request: each side goes up to the
  // next power of two, giving 128 x 64. A caller of D3DX must therefore read the real size from
  // the level.
  EXPECT_EQ(device_->CreateTexture(100, 60, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(D3DXCreateTexture(device_, 100, 60, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DSURFACE_DESC desc;
  t->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 128u);
  EXPECT_EQ(desc.Height, 64u);
  t->Release();
  // Now squares are demanded but not powers of two, so the shorter side grows to the longer one
  // and 100 x 60 becomes 100 x 100.
  wincontrol::set_texture_caps(false, true, 1024, 1024);
  ASSERT_EQ(D3DXCreateTexture(device_, 100, 60, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  t->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 100u);
  EXPECT_EQ(desc.Height, 100u);
  t->Release();
  wincontrol::inject_fault("CreateTexture.OutOfVideoMemory");
  EXPECT_EQ(D3DXCreateTexture(device_, 64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t),
            D3DERR_OUTOFVIDEOMEMORY);
  // After video memory has run out, a texture of the same size in system memory can still be made.
  ASSERT_EQ(D3DXCreateTexture(device_, 64, 64, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &t), D3D_OK);
  t->Release();
}

TEST_F(D3D9Test, BitmapTextureSitsUnscaledAtTopLeftWithKeyAndPaddingTransparent) {
  wincontrol::set_texture_caps(true, false, 1024, 1024);
  testbmp::Image image = testbmp::pattern(100, 60, 24);
  // The key is compared with its alpha, and pixels of a 24-bit file count as opaque, so without
  // the 0xFF on top nothing would match.
  uint32_t key = image.pixels[5] | 0xFF000000u;  // the colour of pixel (5, 0)
  // The file is encoded twice, once for its bytes and once for their number. The temporary behind
  // data() lives until the whole statement ends, so the pointer is still valid while the string
  // copies from it.
  WriteFile("bmp/pic.bmp", std::string(reinterpret_cast<const char*>(testbmp::encode(image, false).data()),
                                        testbmp::encode(image, false).size()));
  IDirect3DTexture9* t = nullptr;
  D3DXIMAGE_INFO info;
  // The path is relative to the working folder TempDirTest has set, and has a backslash where
  // WriteFile was given a slash. With no filter the picture is not stretched to the 128 x 64
  // texture; it keeps its size from the top left corner.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device_, "bmp\\pic.bmp", 128, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                         D3DX_FILTER_NONE, D3DX_DEFAULT, key, &info, nullptr, &t),
            D3D_OK);
  // The info describes the picture in the file, the level description below the texture made for
  // it.
  EXPECT_EQ(info.Width, 100u);
  EXPECT_EQ(info.Height, 60u);
  D3DSURFACE_DESC desc;
  t->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 128u);
  EXPECT_EQ(desc.Height, 64u);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  auto at = [&](int x, int y) { return static_cast<const uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x]; };
  EXPECT_EQ(at(0, 0), image.argb(0, 0));
  EXPECT_EQ(at(99, 59), image.argb(99, 59));
  EXPECT_EQ(at(5, 0), 0u);    // the key colour became transparent black
  // The first column to the right of the picture, then the first row below it.
  EXPECT_EQ(at(100, 0), 0u);  // padding
  EXPECT_EQ(at(0, 60), 0u);
  t->UnlockRect(0);
  t->Release();
  // Failed HRESULTs are negative, so this accepts any error code for the missing file.
  EXPECT_LT(D3DXCreateTextureFromFileExA(device_, "bmp\\missing.bmp", 128, 64, 1, 0, D3DFMT_A8R8G8B8,
                                         D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, &t),
            0);
}

TEST_F(D3D9Test, SpriteDrawsTexturesAtTheirPositionAndLeavesStates) {
  ID3DXSprite* sprite = nullptr;
  ASSERT_EQ(D3DXCreateSprite(device_, &sprite), D3D_OK);
  IDirect3DTexture9* blue = FilledTexture(4, 4, 0xFF0000FF);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // Begin is accepted with no scene open; the missing scene comes to light only when End draws
  // what was collected.
  EXPECT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
  D3DXVECTOR3 at(20, 30, 0);
  // Right and bottom are exclusive: the part is 2 x 3 texels, so at (20, 30) it covers x 20 to 21
  // and y 30 to 32. The pixels at x = 22 and y = 33 must stay black although the texture itself is
  // 4 x 4.
  RECT part{0, 0, 2, 3};
  sprite->Draw(blue, &part, nullptr, &at, 0xFFFFFFFF);
  EXPECT_EQ(sprite->End(), D3DERR_INVALIDCALL);  // outside a scene
  device_->BeginScene();
  sprite->Begin(D3DXSPRITE_ALPHABLEND);
  sprite->Draw(blue, &part, nullptr, &at, 0xFFFFFFFF);
  EXPECT_EQ(sprite->End(), D3D_OK);
  device_->EndScene();
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(FramePixel(20, 30), 0x0000FFu);
  EXPECT_EQ(FramePixel(21, 32), 0x0000FFu);
  EXPECT_EQ(FramePixel(22, 30), 0u);
  EXPECT_EQ(FramePixel(20, 33), 0u);
  DWORD blend;
  // The blend factor set in SetUp must still be in force after End.
  device_->GetRenderState(D3DRS_SRCBLEND, &blend);
  EXPECT_EQ(blend, DWORD(D3DBLEND_SRCALPHA));
  blue->Release();
  sprite->Release();
}

}  // namespace
