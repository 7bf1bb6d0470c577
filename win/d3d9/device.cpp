/*
 * Carries out Direct3D 9 device calls on winpixel surfaces: setters record state, draw calls
 * gather vertices from the bound buffers, and the resulting triangles are drawn into the current
 * render target. Drawing is accepted only between BeginScene and EndScene, and Present, which
 * hands the back buffer to the host window, only outside them. A simulated loss takes the status
 * from kOk to kLost, TestCooperativeLevel moves it on to kNotReset, and a successful Reset brings
 * it back to kOk. Bound textures, buffers and the render target are held without a reference, so
 * forget() must clear them before such an object goes away.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "control.h"
#include "d3d9/objects.h"
#include "host/graphics_control.h"
#include "host/presenter.h"

namespace wind3d {
namespace {

// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, while 96 & 95 is
// 64. Zero is excluded by the first test.
bool is_pow2(UINT v) { return v && !(v & (v - 1)); }

// Gives null both for a null pointer and for an object of another class, so callers can turn
// either into D3DERR_INVALIDCALL with one test.
template <class T>
T* ours(IUnknown* object) {
  return dynamic_cast<T*>(object);
}

}  // namespace

// A constructor cannot return an HRESULT, so the outcome of apply_parameters is kept in created_.
// It works on params_ itself, which therefore ends up holding the sizes and format actually
// chosen.
Device::Device(IDirect3D9* d3d, HWND focus, const D3DPRESENT_PARAMETERS& params)
    : d3d_(d3d), focus_(focus), params_(params), core_(std::make_shared<DeviceCore>()) {
  d3d_->AddRef();
  core_->device = this;
  created_ = apply_parameters(params_);
  default_states();
}

Device::~Device() {
  {
    // The pointer back to this device is cleared under the core's mutex before anything is torn
    // down, because the core is shared with the resources and may outlive the device.
    std::lock_guard lock(core_->mutex);
    core_->device = nullptr;
  }
  if (back_buffer_) back_buffer_->Release();
  if (!params_.Windowed) winhost::set_fullscreen(window(), false, 0, 0);
  d3d_->Release();
}

HWND Device::window() const { return params_.hDeviceWindow ? params_.hDeviceWindow : focus_; }

// Sizes, format and window of the swap chain, and a fresh back buffer for them.
HRESULT Device::apply_parameters(D3DPRESENT_PARAMETERS& p) {
  // These requests are turned down before anything is changed. A BackBufferCount of 0 passes and
  // becomes 1 further down.
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE || p.EnableAutoDepthStencil || p.BackBufferCount > 1) {
    std::fprintf(stderr, "d3d9: multisampling, depth buffers and several back buffers are not offered\n");
    return D3DERR_NOTAVAILABLE;
  }
  HWND hwnd = p.hDeviceWindow ? p.hDeviceWindow : focus_;
  // Only a window has missing values filled in. A client area of 800 by 0 gives a back buffer of
  // 800 by 1, since the lower bound of 1 keeps a collapsed window from failing the zero test
  // below. In full-screen mode a zero size or an unknown format is refused.
  if (p.Windowed) {
    int w = 640, h = 480;
    winhost::client_size(hwnd, w, h);
    if (!p.BackBufferWidth) p.BackBufferWidth = UINT(std::max(w, 1));
    if (!p.BackBufferHeight) p.BackBufferHeight = UINT(std::max(h, 1));
    if (p.BackBufferFormat == D3DFMT_UNKNOWN)
      p.BackBufferFormat = wingfx::desktop_bpp() == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
  }
  winpixel::Format format;
  bool usable = p.BackBufferFormat == D3DFMT_X8R8G8B8 || p.BackBufferFormat == D3DFMT_R5G6B5 ||
                p.BackBufferFormat == D3DFMT_A1R5G5B5 || p.BackBufferFormat == D3DFMT_X1R5G5B5;
  if (!usable || !pixel_format(p.BackBufferFormat, format) || !p.BackBufferWidth || !p.BackBufferHeight)
    return D3DERR_INVALIDCALL;
  // A window shows the back buffer on the desktop, which must have the same depth.
  if (p.Windowed && winpixel::bits_per_pixel(format) != wingfx::desktop_bpp()) return D3DERR_NOTAVAILABLE;
  // A refresh rate of 0 leaves the choice open; any other must equal the current one. In windowed
  // mode the field is not looked at.
  if (!p.Windowed && p.FullScreen_RefreshRateInHz && int(p.FullScreen_RefreshRateInHz) != wingfx::refresh_rate())
    return D3DERR_INVALIDCALL;
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  // The old back buffer is let go only after every check has passed, so refused parameters leave
  // it and the render target in place.
  if (back_buffer_) back_buffer_->Release();
  back_buffer_ = new Surface(core_, int(p.BackBufferWidth), int(p.BackBufferHeight), p.BackBufferFormat,
                             D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, nullptr);
  back_buffer_->back_buffer = true;
  back_buffer_->lockable_back_buffer = (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
  // The new back buffer becomes the render target at once, replacing a pointer that may have named
  // the buffer just released.
  render_target_ = back_buffer_;
  winhost::set_fullscreen(hwnd, !p.Windowed, int(p.BackBufferWidth), int(p.BackBufferHeight));
  return D3D_OK;
}

// Used by the constructor and by Reset. Entries not named here become 0, which for alpha blending
// means off. It also unbinds textures and buffers and closes an open scene, but leaves the render
// target that apply_parameters has just set.
void Device::default_states() {
  render_states_.fill(0);
  render_states_[D3DRS_ZENABLE] = D3DZB_FALSE;
  render_states_[D3DRS_FILLMODE] = D3DFILL_SOLID;
  render_states_[D3DRS_SHADEMODE] = 2;  // Gouraud
  render_states_[D3DRS_ZWRITEENABLE] = TRUE;
  render_states_[D3DRS_LASTPIXEL] = TRUE;
  render_states_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  render_states_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  render_states_[D3DRS_CULLMODE] = D3DCULL_CCW;
  render_states_[D3DRS_ZFUNC] = 4;  // less or equal
  render_states_[D3DRS_ALPHAFUNC] = 8;  // always
  render_states_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  render_states_[D3DRS_LIGHTING] = TRUE;
  render_states_[D3DRS_COLORVERTEX] = TRUE;
  render_states_[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  render_states_[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  for (size_t stage = 0; stage < stage_states_.size(); ++stage) {
    auto& s = stage_states_[stage];
    s.fill(0);
    // Stage 0 multiplies texture and current colour but takes alpha from the texture alone; the
    // later stages start disabled, and draw() reads stage 0 only.
    s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    s[D3DTSS_TEXCOORDINDEX] = DWORD(stage);
  }
  for (auto& s : sampler_states_) {
    s.fill(0);
    s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
  }
  textures_.fill(nullptr);
  stream_ = nullptr;
  indices_ = nullptr;
  fvf_ = 0;
  in_scene_ = false;
}

// The setters take no reference, so each place that may still point at the resource is compared
// and cleared. Without this a later draw would follow a dangling pointer. Once the render target
// is forgotten, Clear and the draw calls fail until another is set. The back buffer needs no entry
// of its own, as the device owns a reference to it.
void Device::forget(Resource* resource) {
  if (render_target_ == resource) render_target_ = nullptr;
  for (Texture*& t : textures_)
    if (t == resource) t = nullptr;
  if (stream_ == resource) stream_ = nullptr;
  if (indices_ == resource) indices_ = nullptr;
}

// After Present has lost the device, lost_answers_ is 1: the first call answers D3DERR_DEVICELOST,
// the next moves on to kNotReset and answers D3DERR_DEVICENOTRESET, and so do further calls until
// Reset succeeds.
HRESULT Device::TestCooperativeLevel() {
  if (status_ == kLost) {
    // The fault is asked for only once the counted answers are used up. It can prolong the loss,
    // and the inner test then keeps the counter from going below zero.
    if (lost_answers_ > 0 || wincontrol::take_fault("TestCooperativeLevel.Lost")) {
      if (lost_answers_ > 0) --lost_answers_;
      return D3DERR_DEVICELOST;
    }
    status_ = kNotReset;
  }
  return status_ == kNotReset ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT Device::GetDirect3D(IDirect3D9** d3d) {
  if (!d3d) return D3DERR_INVALIDCALL;
  // The caller receives a reference of its own and has to release it.
  d3d_->AddRef();
  *d3d = d3d_;
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) { return d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, caps); }

HRESULT Device::GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) {
  if (swap_chain != 0) return D3DERR_INVALIDCALL;
  // In full-screen mode the display mode is the back buffer's own size and format. A null mode
  // falls through, leaving the answer to the adapter call.
  if (!params_.Windowed && mode) {
    *mode = {params_.BackBufferWidth, params_.BackBufferHeight, UINT(wingfx::refresh_rate()), params_.BackBufferFormat};
    return D3D_OK;
  }
  return d3d_->GetAdapterDisplayMode(0, mode);
}

HRESULT Device::SetDialogBoxMode(BOOL) {
  // Dialogs over a full-screen device need a lockable back buffer.
  return params_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER ? D3D_OK : D3DERR_INVALIDCALL;
}

// All refusals come before apply_parameters, so a device that still has outstanding resources
// keeps its back buffer and states. On success all states return to their defaults and the
// application has to set them again.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params) return D3DERR_INVALIDCALL;
  // Asking here uses up one counted answer. Right after a loss the first Reset therefore fails
  // with D3DERR_DEVICELOST, and a second one moves the status to kNotReset and goes on, unless the
  // fault prolongs the loss.
  if (status_ == kLost && TestCooperativeLevel() == D3DERR_DEVICELOST) return D3DERR_DEVICELOST;
  if (wincontrol::take_fault("Reset")) return D3DERR_INVALIDCALL;
  {
    std::lock_guard lock(core_->mutex);
    // The application must release its default-pool resources first; the number left is printed to
    // help find them.
    if (!core_->default_pool.empty()) {
      std::fprintf(stderr, "d3d9: Reset refused: %zu default-pool resources are still alive\n",
                   core_->default_pool.size());
      return D3DERR_INVALIDCALL;
    }
  }
  // One reference is the device's own. A higher count means that someone still holds the surface,
  // for instance from GetBackBuffer, and would be left with a buffer no longer in use.
  if (back_buffer_->references() > 1) {
    std::fprintf(stderr, "d3d9: Reset refused: the back buffer is still referenced\n");
    return D3DERR_INVALIDCALL;
  }
  // The filled-in values go to a copy first, so a failure leaves both params_ and the caller's
  // structure as they were. On success both receive the sizes and format chosen.
  D3DPRESENT_PARAMETERS p = *params;
  focus_ = p.hDeviceWindow ? p.hDeviceWindow : focus_;
  HRESULT hr = apply_parameters(p);
  if (FAILED(hr)) return hr;
  params_ = p;
  *params = p;
  default_states();
  status_ = kOk;
  return D3D_OK;
}

HRESULT Device::Present(const RECT* source, const RECT* dest, HWND override_window, const RGNDATA*) {
  if (source || dest) {
    std::fprintf(stderr, "d3d9: Present of part of the back buffer is not offered\n");
    return E_NOTIMPL;
  }
  // Presenting is refused while a scene is open; EndScene has to come first.
  if (in_scene_) return D3DERR_INVALIDCALL;
  wingfx::count_call("Present");
  // Both kLost and kNotReset give the same answer here; the application learns which of them holds
  // from TestCooperativeLevel.
  if (status_ != kOk) return D3DERR_DEVICELOST;
  // A simulated loss strikes instead of showing the frame. Default-pool resources lose their
  // content, and the back buffer is handled separately because it is not in that list: if it were,
  // Reset would always refuse.
  if (wincontrol::take_fault("Present.DeviceLost")) {
    status_ = kLost;
    lost_answers_ = 1;
    std::lock_guard lock(core_->mutex);
    for (Resource* r : core_->default_pool) r->lose_content();
    back_buffer_->lose_content();
    return D3DERR_DEVICELOST;
  }
  // Every interval except the immediate one waits for the display, including the default value of
  // 0.
  bool vsync = params_.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
  winhost::present(override_window ? override_window : window(), back_buffer_->pixels(), true, vsync);
  return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) {
  if (swap_chain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO || !surface) return D3DERR_INVALIDCALL;
  // This extra reference makes Reset refuse until the caller has released the surface.
  back_buffer_->AddRef();
  *surface = back_buffer_;
  return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE* shared) {
  if (!texture || shared) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  winpixel::Format pf;
  if (!width || !height || !pixel_format(format, pf)) return D3DERR_INVALIDCALL;
  // Exactly one level must be asked for. A count of 0, which in Direct3D requests the full mip
  // chain, is refused as well.
  if (levels != 1) {
    std::fprintf(stderr, "d3d9: textures of %u levels are not offered (only 1)\n", levels);
    return E_NOTIMPL;
  }
  wingfx::TextureCaps caps = wingfx::texture_caps();
  // The limits come from the configured caps. With pow2 set, 256 by 64 passes and 256 by 96 does
  // not; with square_only the former fails too.
  if ((caps.pow2 && (!is_pow2(width) || !is_pow2(height))) || (caps.square_only && width != height) ||
      width > UINT(caps.max_width) || height > UINT(caps.max_height))
    return D3DERR_INVALIDCALL;
  // Render targets must live in the default pool, dynamic textures may not be managed, and the
  // scratch pool is not accepted at all.
  if (((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) ||
      ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) || pool == D3DPOOL_SCRATCH)
    return D3DERR_INVALIDCALL;
  // This fault concerns only pools that use video memory, so a system-memory texture neither fails
  // here nor uses the fault up.
  if ((pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED) && wincontrol::take_fault("CreateTexture.OutOfVideoMemory"))
    return D3DERR_OUTOFVIDEOMEMORY;
  if (wincontrol::take_fault("CreateTexture")) return E_OUTOFMEMORY;
  auto* t = new Texture(core_, int(width), int(height), format, pool, usage);
  // The core is told of each new resource; Present and Reset consult its default_pool list.
  core_->track(t);
  *texture = t;
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer9** buffer, HANDLE* shared) {
  if (!buffer || shared || !length) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // The output pointer has already been nulled, so a simulated failure leaves null there, whereas
  // invalid arguments leave it untouched.
  if (wincontrol::take_fault("CreateVertexBuffer")) return D3DERR_OUTOFVIDEOMEMORY;
  auto* b = new VertexBuffer(core_, length, usage, fvf, pool);
  core_->track(b);
  *buffer = b;
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** buffer, HANDLE* shared) {
  // DrawIndexedPrimitive relies on this check: it treats any format other than D3DFMT_INDEX16 as
  // four bytes per index.
  if (!buffer || shared || !length || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (wincontrol::take_fault("CreateIndexBuffer")) return D3DERR_OUTOFVIDEOMEMORY;
  auto* b = new IndexBuffer(core_, length, usage, format, pool);
  core_->track(b);
  *buffer = b;
  return D3D_OK;
}

// Copies from system memory to the default pool without converting or scaling: formats must match,
// and the target rectangle takes its size from the source.
HRESULT Device::UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* target,
                              const POINT* target_point) {
  Surface* s = ours<Surface>(source);
  Surface* t = ours<Surface>(target);
  if (!s || !t || s->pool() != D3DPOOL_SYSTEMMEM || t->pool() != D3DPOOL_DEFAULT || s->format() != t->format())
    return D3DERR_INVALIDCALL;
  winpixel::Rect from = source_rect ? winpixel::Rect{source_rect->left, source_rect->top, source_rect->right,
                                                     source_rect->bottom}
                                    : s->pixels().bounds();
  POINT at = target_point ? *target_point : POINT{0, 0};
  winpixel::Rect to{at.x, at.y, at.x + from.width(), at.y + from.height()};
  // A rectangle lies inside its surface exactly when the intersection keeps its size. On a 64 by
  // 64 source, the range from x 32 to 96 is cut to a width of 32 and the call is refused; nothing
  // is clipped.
  if (from.empty() || winpixel::intersect(from, s->pixels().bounds()).width() != from.width() ||
      winpixel::intersect(from, s->pixels().bounds()).height() != from.height() ||
      winpixel::intersect(to, t->pixels().bounds()).width() != to.width() ||
      winpixel::intersect(to, t->pixels().bounds()).height() != to.height())
    return D3DERR_INVALIDCALL;
  winpixel::blit(t->pixels(), to, s->pixels(), from);
  return D3D_OK;
}

// Reads a render target back into system memory. Equal sizes and formats are required, so the copy
// is one to one. Arguments are checked before the device status, so a wrong call is reported as
// such even on a lost device.
HRESULT Device::GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* target) {
  Surface* s = ours<Surface>(render_target);
  Surface* t = ours<Surface>(target);
  if (!s || !t || !s->is_render_target() || t->pool() != D3DPOOL_SYSTEMMEM || s->format() != t->format() ||
      s->pixels().width() != t->pixels().width() || s->pixels().height() != t->pixels().height())
    return D3DERR_INVALIDCALL;
  if (status_ != kOk) return D3DERR_DEVICELOST;
  winpixel::blit(t->pixels(), t->pixels().bounds(), s->pixels(), s->pixels().bounds());
  return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** surface, HANDLE* shared) {
  winpixel::Format pf;
  // Managed surfaces are refused, while the scratch pool, unlike in CreateTexture, is let through.
  if (!surface || shared || !width || !height || !pixel_format(format, pf) || pool == D3DPOOL_MANAGED)
    return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (wincontrol::take_fault("CreateOffscreenPlainSurface")) return D3DERR_OUTOFVIDEOMEMORY;
  auto* s = new Surface(core_, int(width), int(height), format, pool, 0, nullptr);
  core_->track(s);
  *surface = s;
  return D3D_OK;
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  wingfx::count_call("SetRenderTarget");
  Surface* s = ours<Surface>(surface);
  // A null surface fails here too, so target 0 can be replaced but not unset by this call.
  if (index != 0 || !s || !s->is_render_target()) return D3DERR_INVALIDCALL;
  render_target_ = s;
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (index != 0 || !surface) return D3DERR_INVALIDCALL;
  *surface = render_target_;
  // There is no target after forget() has cleared it; the caller then gets null along with the
  // error.
  if (!render_target_) return D3DERR_NOTFOUND;
  render_target_->AddRef();
  return D3D_OK;
}

HRESULT Device::BeginScene() {
  wingfx::count_call("BeginScene");
  // Scenes do not nest. A pending fault is not used up when the call fails because a scene is
  // already open.
  if (in_scene_ || wincontrol::take_fault("BeginScene")) return D3DERR_INVALIDCALL;
  in_scene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = false;
  return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) {
  if (flags & ~DWORD(D3DCLEAR_TARGET)) return D3DERR_INVALIDCALL;  // there is no depth or stencil buffer
  // The count and the array must agree: 0 with null clears the whole target, while 2 with null, or
  // 0 with an array, is an error.
  if ((count == 0) != (rects == nullptr)) return D3DERR_INVALIDCALL;
  if (!render_target_) return D3DERR_INVALIDCALL;
  // A lost device accepts the call and draws nothing, as draw() and draw_sprites() do; the
  // application notices the loss through Present or TestCooperativeLevel.
  if (status_ != kOk) return D3D_OK;
  winpixel::Surface& target = render_target_->pixels();
  uint32_t raw = winpixel::encode(target.format(), color);
  if (!rects) {
    target.clear(raw);
    return D3D_OK;
  }
  for (DWORD i = 0; i < count; ++i) winpixel::fill(target, {rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}, raw);
  return D3D_OK;
}

// A value that drawing could not honour is refused with a message and the old value stays, so a
// wrong picture does not go unnoticed. D3DBLEND_SRCCOLOR as source blend, for example, gives
// E_NOTIMPL. States outside the switch are stored unchecked, whether or not drawing reads them.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (DWORD(state) >= render_states_.size()) return D3DERR_INVALIDCALL;
  bool drawn_as_asked = true;
  switch (state) {
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_FOGENABLE:
    case D3DRS_SPECULARENABLE: drawn_as_asked = value == FALSE; break;
    case D3DRS_FILLMODE: drawn_as_asked = value == D3DFILL_SOLID; break;
    case D3DRS_BLENDOP: drawn_as_asked = value == D3DBLENDOP_ADD; break;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
      drawn_as_asked = value == D3DBLEND_ZERO || value == D3DBLEND_ONE || value == D3DBLEND_SRCALPHA ||
                       value == D3DBLEND_INVSRCALPHA;
      break;
    default: break;
  }
  if (!drawn_as_asked) {
    std::fprintf(stderr, "d3d9: render state %d = %u is not drawn by the stand-in\n", int(state), value);
    return E_NOTIMPL;
  }
  render_states_[state] = value;
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (!value || DWORD(state) >= render_states_.size()) return D3DERR_INVALIDCALL;
  *value = render_states_[state];
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  if (stage >= textures_.size() || !texture) return D3DERR_INVALIDCALL;
  *texture = textures_[stage];
  // The caller gets a reference even though the binding itself holds none.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  if (stage >= textures_.size()) return D3DERR_INVALIDCALL;
  // Null unbinds the stage, while a non-null object of a foreign class is an error; hence the
  // separate test after the cast.
  Texture* t = texture ? ours<Texture>(texture) : nullptr;
  if (texture && !t) return D3DERR_INVALIDCALL;
  textures_[stage] = t;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (stage >= stage_states_.size() || DWORD(type) >= stage_states_[0].size() || !value) return D3DERR_INVALIDCALL;
  *value = stage_states_[stage][type];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= stage_states_.size() || DWORD(type) >= stage_states_[0].size()) return D3DERR_INVALIDCALL;
  bool drawn_as_asked = true;
  switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP:
      // Stage 0 takes the range from disable through the two select operations to modulate. Later
      // stages can only stay disabled, because draw() does not combine them.
      drawn_as_asked = stage == 0 ? value >= D3DTOP_DISABLE && value <= D3DTOP_MODULATE : value == D3DTOP_DISABLE;
      break;
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG1:
    // Allowed are diffuse, current, texture and the texture factor. Modifier bits such as
    // D3DTA_COMPLEMENT push the value above the limit and are refused with it.
    case D3DTSS_ALPHAARG2: drawn_as_asked = value <= D3DTA_TFACTOR; break;
    default: break;
  }
  if (!drawn_as_asked) {
    std::fprintf(stderr, "d3d9: texture stage %u state %d = %u is not drawn by the stand-in\n", stage, int(type),
                 value);
    return E_NOTIMPL;
  }
  stage_states_[stage][type] = value;
  return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  if (sampler >= sampler_states_.size() || DWORD(type) >= sampler_states_[0].size() || !value)
    return D3DERR_INVALIDCALL;
  *value = sampler_states_[sampler][type];
  return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (sampler >= sampler_states_.size() || DWORD(type) >= sampler_states_[0].size()) return D3DERR_INVALIDCALL;
  bool drawn_as_asked = true;
  switch (type) {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV: drawn_as_asked = value == D3DTADDRESS_WRAP || value == D3DTADDRESS_CLAMP; break;
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
    // Only no filter and point sampling pass; linear filtering is the next higher value.
    case D3DSAMP_MIPFILTER: drawn_as_asked = value <= D3DTEXF_POINT; break;
    default: break;
  }
  if (!drawn_as_asked) {
    std::fprintf(stderr, "d3d9: sampler %u state %d = %u is not drawn by the stand-in\n", sampler, int(type), value);
    return E_NOTIMPL;
  }
  sampler_states_[sampler][type] = value;
  return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf) {
  // Any layout is stored; whether it can be drawn is decided in read_vertex.
  fvf_ = fvf;
  return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf) {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = fvf_;
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  VertexBuffer* b = buffer ? ours<VertexBuffer>(buffer) : nullptr;
  if (buffer && !b) return D3DERR_INVALIDCALL;
  // A null buffer unbinds the stream, after which draws fail. Offset and stride are judged only
  // when vertices are read.
  stream_ = b;
  stream_offset_ = offset;
  stream_stride_ = stride;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* buffer) {
  IndexBuffer* b = buffer ? ours<IndexBuffer>(buffer) : nullptr;
  if (buffer && !b) return D3DERR_INVALIDCALL;
  indices_ = b;
  return D3D_OK;
}

// Vertex layouts of pre-transformed vertices: position and rhw, then optionally diffuse,
// specular and texture co-ordinates, in that order.
HRESULT Device::read_vertex(UINT index, winpixel::Vertex& vertex) const {
  if ((fvf_ & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW || (fvf_ & D3DFVF_NORMAL)) return E_NOTIMPL;
  // Each texture co-ordinate set counts as two floats. Position, diffuse and one set make 16 + 4 +
  // 8 = 28 bytes.
  UINT size = 16 + ((fvf_ & D3DFVF_DIFFUSE) ? 4 : 0) + ((fvf_ & D3DFVF_SPECULAR) ? 4 : 0) +
              8 * ((fvf_ & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  size_t at = size_t(stream_offset_) + size_t(index) * stream_stride_;
  const std::vector<uint8_t>& bytes = stream_->bytes();
  // The stride may exceed the size, leaving padding, but not fall below it. With offset 56, stride
  // 28 and index 3 the vertex starts at byte 140, so the buffer must hold at least 168 bytes.
  if (stream_stride_ < size || at + size > bytes.size()) return D3DERR_INVALIDCALL;
  const uint8_t* p = bytes.data() + at;
  // Copies x, y, z and rhw in one go, which relies on these four floats lying next to each other
  // in Vertex. Copying bytes also avoids any demand on the alignment of the stream.
  std::memcpy(&vertex.x, p, 16);
  p += 16;
  // Without a colour in the stream, opaque white leaves a texture unchanged when multiplied with
  // it.
  vertex.diffuse = 0xFFFFFFFF;
  if (fvf_ & D3DFVF_DIFFUSE) {
    std::memcpy(&vertex.diffuse, p, 4);
    p += 4;
  }
  // Specular is stepped over only to reach the texture co-ordinates; SetRenderState refuses to
  // turn it on.
  if (fvf_ & D3DFVF_SPECULAR) p += 4;
  vertex.u = vertex.v = 0;
  // Only the first set is read, however many the layout declares.
  if (fvf_ & D3DFVF_TEXCOUNT_MASK) {
    std::memcpy(&vertex.u, p, 4);
    std::memcpy(&vertex.v, p + 4, 4);
  }
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) {
  if (!in_scene_ || !stream_ || !render_target_) return D3DERR_INVALIDCALL;
  // A list uses three vertices per triangle, strips and fans share theirs: four triangles need 12
  // or 6.
  UINT needed = type == D3DPT_TRIANGLELIST ? count * 3 : count + 2;
  vertices_.resize(needed);
  for (UINT i = 0; i < needed; ++i) {
    // All vertices are read before any drawing, so a range that runs past the buffer leaves the
    // target untouched.
    HRESULT hr = read_vertex(start + i, vertices_[i]);
    if (FAILED(hr)) return hr;
  }
  return draw(type, count);
}

// Resolves the indices into vertices_ in drawing order, repeating shared vertices, so that draw()
// need not know whether the call was indexed.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT, UINT, UINT start, UINT count) {
  if (!in_scene_ || !stream_ || !indices_ || !render_target_) return D3DERR_INVALIDCALL;
  UINT needed = type == D3DPT_TRIANGLELIST ? count * 3 : count + 2;
  const std::vector<uint8_t>& bytes = indices_->bytes();
  size_t width = indices_->format() == D3DFMT_INDEX16 ? 2 : 4;
  // Two listed triangles from index 6 on, with 16-bit indices, need (6 + 6) * 2 = 24 bytes.
  if ((size_t(start) + needed) * width > bytes.size()) return D3DERR_INVALIDCALL;
  vertices_.resize(needed);
  for (UINT i = 0; i < needed; ++i) {
    uint32_t index = winpixel::load(bytes.data() + (size_t(start) + i) * width, int(width));
    // The base may be negative, so the sum is formed in 64 bits: base -4 with index 10 reads
    // vertex 6, while index 3 would give -1 and is refused.
    int64_t vertex = int64_t(base) + index;
    if (vertex < 0) return D3DERR_INVALIDCALL;
    HRESULT hr = read_vertex(UINT(vertex), vertices_[i]);
    if (FAILED(hr)) return hr;
  }
  return draw(type, count);
}

// Expects vertices_ to hold the vertices of all count triangles in drawing order, and the caller
// to have checked the scene and render target. It turns the device states into a DrawState and the
// vertices into triangles.
HRESULT Device::draw(D3DPRIMITIVETYPE type, UINT count) {
  const std::vector<winpixel::Vertex>& v = vertices_;
  if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN) {
    std::fprintf(stderr, "d3d9: primitive type %d is not drawn by the stand-in\n", int(type));
    return E_NOTIMPL;
  }
  if (status_ != kOk) return D3D_OK;
  Texture* texture = textures_[0];
  if (texture && texture->pool() == D3DPOOL_SYSTEMMEM) {
    std::fprintf(stderr, "d3d9: a system-memory texture cannot be drawn with\n");
    return D3DERR_INVALIDCALL;
  }
  const auto& s0 = stage_states_[0];
  const auto& samp = sampler_states_[0];
  winpixel::DrawState state;
  state.color_op = int(s0[D3DTSS_COLOROP]);
  state.color_arg1 = int(s0[D3DTSS_COLORARG1]);
  state.color_arg2 = int(s0[D3DTSS_COLORARG2]);
  state.alpha_op = int(s0[D3DTSS_ALPHAOP]);
  state.alpha_arg1 = int(s0[D3DTSS_ALPHAARG1]);
  state.alpha_arg2 = int(s0[D3DTSS_ALPHAARG2]);
  // With no texture bound this is null, and the stage arguments still go through unchanged.
  state.texture = texture ? &texture->level0().pixels() : nullptr;
  state.address_u = int(samp[D3DSAMP_ADDRESSU]);
  state.address_v = int(samp[D3DSAMP_ADDRESSV]);
  state.tfactor = render_states_[D3DRS_TEXTUREFACTOR];
  state.blend = render_states_[D3DRS_ALPHABLENDENABLE] != FALSE;
  state.src_blend = int(render_states_[D3DRS_SRCBLEND]);
  state.dst_blend = int(render_states_[D3DRS_DESTBLEND]);
  DWORD cull = render_states_[D3DRS_CULLMODE];
  triangles_.clear();
  for (UINT i = 0; i < count; ++i) {
    // These point into vertices_, which must not be resized before draw_triangles has returned.
    const winpixel::Vertex *a, *b, *c;
    // Triangle 2 uses vertices 6, 7, 8 in a list, 0, 3, 4 in a fan and 2, 3, 4 in a strip;
    // triangle 1 of a strip uses 2, 1, 3.
    if (type == D3DPT_TRIANGLELIST) {
      a = &v[3 * i], b = &v[3 * i + 1], c = &v[3 * i + 2];
    } else if (type == D3DPT_TRIANGLEFAN) {
      a = &v[0], b = &v[i + 1], c = &v[i + 2];
    } else if (i % 2 == 0) {
      a = &v[i], b = &v[i + 1], c = &v[i + 2];
    } else {  // every second triangle of a strip has its winding turned back
      a = &v[i + 1], b = &v[i], c = &v[i + 2];
    }
    // On screen (y down) a positive area is clockwise.
    double area = (double(b->x) - a->x) * (double(c->y) - a->y) - (double(c->x) - a->x) * (double(b->y) - a->y);
    // The corners (0,0), (10,0), (0,10) give an area of 100, clockwise on screen, so they stay
    // under D3DCULL_CCW and go under D3DCULL_CW. Triangles of zero area are not dropped here.
    if ((cull == D3DCULL_CCW && area < 0) || (cull == D3DCULL_CW && area > 0)) continue;
    triangles_.push_back({a, b, c});
  }
  winpixel::draw_triangles(render_target_->pixels(), triangles_.data(), triangles_.size(), state);
  return D3D_OK;
}

// Draws textured quads in the order given, so later ones cover earlier ones. It uses a fixed state
// of its own and neither reads nor changes the application's stage, sampler and render states.
// Each quad must carry a texture.
HRESULT Device::draw_sprites(const std::vector<SpriteQuad>& quads, bool alpha_blend) {
  if (!in_scene_ || !render_target_) return D3DERR_INVALIDCALL;
  if (status_ != kOk) return D3D_OK;
  winpixel::DrawState state;
  state.color_op = winpixel::kOpModulate;
  state.color_arg1 = winpixel::kArgTexture;
  state.color_arg2 = winpixel::kArgDiffuse;
  state.alpha_op = winpixel::kOpModulate;
  state.alpha_arg1 = winpixel::kArgTexture;
  state.alpha_arg2 = winpixel::kArgDiffuse;
  // Clamping keeps a sprite's border from picking up texels from the opposite edge of the texture.
  state.address_u = state.address_v = winpixel::kAddressClamp;
  state.blend = alpha_blend;
  state.src_blend = winpixel::kBlendSrcAlpha;
  state.dst_blend = winpixel::kBlendInvSrcAlpha;
  for (const SpriteQuad& q : quads) {
    winpixel::Surface& tex = q.texture->level0().pixels();
    state.texture = &tex;
    float w = float(q.source.right - q.source.left);
    float h = float(q.source.bottom - q.source.top);
    // Texel positions become fractions of the texture: source columns 64 to 128 of a 256 wide
    // texture give 0.25 and 0.5.
    float u0 = float(q.source.left) / float(tex.width()), u1 = float(q.source.right) / float(tex.width());
    float v0 = float(q.source.top) / float(tex.height()), v1 = float(q.source.bottom) / float(tex.height());
    // Direct3D 9 puts pixel centres at whole co-ordinates. A 64 wide sprite at x 10 therefore
    // spans 9.5 to 73.5 and covers pixels 10 to 73, each matching one texel.
    float x = q.x - 0.5f, y = q.y - 0.5f;
    winpixel::Vertex tl{x, y, 0, 1, q.color, u0, v0}, bl{x, y + h, 0, 1, q.color, u0, v1};
    winpixel::Vertex tr{x + w, y, 0, 1, q.color, u1, v0}, br{x + w, y + h, 0, 1, q.color, u1, v1};
    // The halves share the edge from bottom left to top right and wind in opposite directions,
    // which is harmless because culling happens only in draw().
    const winpixel::Triangle halves[2] = {{&tl, &bl, &tr}, {&bl, &tr, &br}};
    winpixel::draw_triangles(render_target_->pixels(), halves, 2, state);
  }
  return D3D_OK;
}

}  // namespace wind3d
