// DirectDraw 7 over the pixel engine. A primary surface in a window shows the window's client
// area (its co-ordinates are the screen's); in full screen it is the display itself, with a
// flip chain. Blits to the primary and flips hand the picture to the host; a palette change of
// an 8-bit display shows at once. Video-memory surfaces can be lost with their pixels.
#include <ddraw.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "control.h"
#include "d3d9/unknown.h"
#include "gdi32/objects.h"
#include "host/graphics_control.h"
#include "host/presenter.h"
#include "user32/geometry.h"

const GUID IID_IDirectDraw7 = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

namespace winddraw {
namespace {

class DirectDraw;
class Surface;

// The system palette's twenty static colours: entries 0-9 and 246-255.
constexpr uint32_t kStaticColors[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                        0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
                                        0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// A depth other than 8 or 16 becomes the 32-bit format. CreateSurface and SetDisplayMode let only
// 8, 16 and 32 through, but the desktop's own depth reaches here unchecked.
winpixel::Format format_for_bpp(int bpp) {
  switch (bpp) {
    case 8: return winpixel::Format::P8;
    case 16: return winpixel::Format::R5G6B5;
    default: return winpixel::Format::X8R8G8B8;
  }
}

void describe_format(winpixel::Format f, DDPIXELFORMAT& pf) {
  pf = {};
  pf.dwSize = sizeof pf;
  pf.dwRGBBitCount = DWORD(winpixel::bits_per_pixel(f));
  // A palettised format has no channel masks, so they stay at the zeros set above and the channel
  // table is not consulted.
  if (f == winpixel::Format::P8) {
    pf.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    return;
  }
  // Masks are built by moving a channel's largest value to its place: a 5-bit red at bit 11 gives
  // 31 << 11 = 0xF800.
  const winpixel::Channels& c = winpixel::channels(f);
  pf.dwFlags = DDPF_RGB;
  pf.dwRBitMask = DWORD(c.max_r) << c.shift_r;
  pf.dwGBitMask = DWORD(c.max_g) << c.shift_g;
  pf.dwBBitMask = DWORD(c.max_b) << c.shift_b;
}

class Clipper final : public wincom::Unknown<IDirectDrawClipper> {
 public:
  // The clipper holds a reference on its DirectDraw object so that the owner outlives it; the
  // destructor gives the reference back.
  explicit Clipper(IDirectDraw7* owner) : owner_(owner) { owner_->AddRef(); }
  ~Clipper() override { owner_->Release(); }
  HRESULT WINAPI GetHWnd(HWND* window) override {
    if (!window) return DDERR_INVALIDPARAMS;
    *window = window_;
    return DD_OK;
  }
  HRESULT WINAPI SetHWnd(DWORD, HWND window) override {
    // A fault armed under this name fails the call before the window is stored, so the previous
    // window stays in use. The other take_fault tests in these classes work the same way, leaving
    // state as it was.
    if (wincontrol::take_fault("SetHWnd")) return DDERR_INVALIDOBJECT;
    window_ = window;
    return DD_OK;
  }
  HWND window() const { return window_; }

 private:
  IDirectDraw7* owner_;
  HWND window_ = nullptr;
};

class Palette final : public wincom::Unknown<IDirectDrawPalette> {
 public:
  Palette(DirectDraw* owner, const PALETTEENTRY* entries);
  ~Palette() override;
  HRESULT WINAPI GetEntries(DWORD, DWORD base, DWORD count, LPPALETTEENTRY entries) override {
    // The count is tested against what is left rather than by adding, so a huge count cannot wrap
    // round: base 250 leaves 6, and a count of 7 is refused. Base 256 with a count of 0 passes and
    // copies nothing.
    if (!entries || base > 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
    std::copy(entries_ + base, entries_ + base + count, entries);
    return DD_OK;
  }
  HRESULT WINAPI SetEntries(DWORD, DWORD start, DWORD count, LPPALETTEENTRY entries) override;
  // The colours shown: entries as given, PC_EXPLICIT ones naming system colours in a window.
  void colors(winpixel::Palette& out) const;
  // These pointers hold no references. Surface::SetPalette adds a surface, and it is taken out
  // when its palette changes or it is destroyed. The surface holds a reference on the palette
  // meanwhile, so the list outlives its entries.
  std::vector<Surface*> shown_on;

 private:
  DirectDraw* owner_;
  PALETTEENTRY entries_[256];
};

class Surface final : public wincom::Unknown<IDirectDrawSurface7> {
 public:
  Surface(DirectDraw* owner, int width, int height, winpixel::Format format, DWORD caps, bool holds_owner);
  ~Surface() override;

  HRESULT WINAPI Blt(LPRECT dest, IDirectDrawSurface7* source, LPRECT source_rect, DWORD flags,
                     LPDDBLTFX fx) override;
  HRESULT WINAPI BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, LPRECT source_rect, DWORD flags) override;
  HRESULT WINAPI Flip(IDirectDrawSurface7* target, DWORD flags) override;
  HRESULT WINAPI GetAttachedSurface(LPDDSCAPS2 caps, IDirectDrawSurface7** attached) override;
  HRESULT WINAPI GetColorKey(DWORD flags, LPDDCOLORKEY key) override;
  HRESULT WINAPI GetDC(HDC* dc) override;
  HRESULT WINAPI GetPalette(IDirectDrawPalette** palette) override;
  HRESULT WINAPI GetPixelFormat(LPDDPIXELFORMAT format) override;
  HRESULT WINAPI GetSurfaceDesc(LPDDSURFACEDESC2 desc) override;
  HRESULT WINAPI IsLost() override;
  HRESULT WINAPI Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) override;
  HRESULT WINAPI ReleaseDC(HDC dc) override;
  HRESULT WINAPI Restore() override;
  HRESULT WINAPI SetClipper(IDirectDrawClipper* clipper) override;
  HRESULT WINAPI SetColorKey(DWORD flags, LPDDCOLORKEY key) override;
  HRESULT WINAPI SetPalette(IDirectDrawPalette* palette) override;
  HRESULT WINAPI Unlock(LPRECT rect) override;

  // The role comes from the capabilities given at creation and does not move when Flip exchanges
  // pixels. Back buffers lack this bit, so drawing on them presents nothing.
  bool primary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
  bool video_memory() const { return (caps_ & DDSCAPS_VIDEOMEMORY) != 0; }
  // The pixels are wiped as well as the flag set, so a caller that restores the surface finds
  // zeros and has to draw its picture again.
  void lose() {
    lost_ = true;
    pixels_->clear(0);
  }
  void show(bool new_frame, bool vsync);
  void refresh_palette(const Palette& palette);
  // This pointer owns the reference the back buffer was created with, and the destructor releases
  // it. CreateSurface builds an open line, front to last, so the last surface keeps a null here.
  Surface* back = nullptr;  // the next surface of a flip chain

 private:
  HRESULT usable();
  bool screen_rect(LPRECT rect, winpixel::Rect& out);
  HRESULT after_draw();

  DirectDraw* owner_;
  // Shared because the pixels can be exchanged under a surface: Flip passes them along the chain,
  // and Blt replaces them when the window's client area changes size. Read the pointer afresh
  // after either instead of keeping a copy.
  std::shared_ptr<winpixel::Surface> pixels_;
  DWORD caps_;
  // False for back buffers, which depend on the front surface's reference to the DirectDraw
  // object.
  bool holds_owner_;
  bool lost_ = false;
  bool locked_ = false;
  HDC dc_ = nullptr;
  // Tells whether key_ holds a key in force; key_ may still carry an old value after the key is
  // removed.
  bool keyed_ = false;
  DDCOLORKEY key_{};
  Palette* palette_ = nullptr;
  Clipper* clipper_ = nullptr;
};

class DirectDraw final : public wincom::Unknown<IDirectDraw7> {
 public:
  // Until SetDisplayMode is called the mode is the desktop's, which gives new surfaces their
  // default format and sets the size reported by GetDisplayMode.
  DirectDraw() {
    SIZE desktop = wincore::desktop_size();
    width_ = int(desktop.cx);
    height_ = int(desktop.cy);
    bpp_ = wingfx::desktop_bpp();
  }

  HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualGUID(iid, IID_IDirectDraw7)) {
      AddRef();
      *object = static_cast<IDirectDraw7*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

  HRESULT WINAPI CreateClipper(DWORD, IDirectDrawClipper** clipper, IUnknown* outer) override {
    if (!clipper || outer) return DDERR_INVALIDPARAMS;
    if (wincontrol::take_fault("CreateClipper")) return DDERR_OUTOFMEMORY;
    *clipper = new Clipper(this);
    return DD_OK;
  }

  HRESULT WINAPI CreatePalette(DWORD flags, LPPALETTEENTRY colors, IDirectDrawPalette** palette,
                               IUnknown* outer) override {
    if (!palette || outer || !colors) return DDERR_INVALIDPARAMS;
    // The Palette constructor copies 256 entries whatever the caller supplied, so a smaller
    // palette has to be refused before it is made.
    if (!(flags & DDPCAPS_8BIT)) {
      std::fprintf(stderr, "ddraw: only 256-entry palettes are offered\n");
      return DDERR_UNSUPPORTED;
    }
    if (wincontrol::take_fault("CreatePalette")) return DDERR_OUTOFMEMORY;
    *palette = new Palette(this, colors);
    return DD_OK;
  }

  HRESULT WINAPI CreateSurface(LPDDSURFACEDESC2 desc, IDirectDrawSurface7** surface, IUnknown* outer) override;

  // No picture is moved here; the result only reports whether exclusive mode is held.
  HRESULT WINAPI FlipToGDISurface() override { return exclusive() ? DD_OK : DDERR_NOEXCLUSIVEMODE; }

  HRESULT WINAPI GetAvailableVidMem(LPDDSCAPS2, LPDWORD total, LPDWORD free) override {
    // Fixed figures of 256 MB and 240 MB: creating surfaces does not lower the free amount. Either
    // pointer may be null.
    if (total) *total = 256u << 20;
    if (free) *free = 240u << 20;
    return DD_OK;
  }

  HRESULT WINAPI GetDisplayMode(LPDDSURFACEDESC2 desc) override {
    if (!desc) return DDERR_INVALIDPARAMS;
    // The caller's structure size has to survive the clearing, so it is set aside and put back.
    DWORD size = desc->dwSize;
    *desc = {};
    desc->dwSize = size;
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    desc->dwWidth = DWORD(width_);
    desc->dwHeight = DWORD(height_);
    // The pitch counts bytes with no padding: 1024 pixels at 16 bits give 1024 * 16 / 8 = 2048.
    desc->lPitch = LONG(width_ * bpp_ / 8);
    desc->dwRefreshRate = DWORD(wingfx::refresh_rate());
    describe_format(format_for_bpp(bpp_), desc->ddpfPixelFormat);
    return DD_OK;
  }

  HRESULT WINAPI GetMonitorFrequency(LPDWORD frequency) override {
    if (!frequency) return DDERR_INVALIDPARAMS;
    *frequency = DWORD(wingfx::refresh_rate());
    return DD_OK;
  }

  HRESULT WINAPI RestoreDisplayMode() override {
    // The recorded mode goes back to the desktop's, but the cooperative level stays, so
    // exclusive() gives the same answer as before. Surfaces that already exist keep their size and
    // format.
    SIZE desktop = wincore::desktop_size();
    width_ = int(desktop.cx);
    height_ = int(desktop.cy);
    bpp_ = wingfx::desktop_bpp();
    if (window_) winhost::set_fullscreen(window_, false, 0, 0);
    return DD_OK;
  }

  HRESULT WINAPI SetCooperativeLevel(HWND window, DWORD flags) override {
    // Full screen and exclusive have to come together, and exactly one of full screen and normal
    // must be chosen. NORMAL alone passes, as does EXCLUSIVE with FULLSCREEN; FULLSCREEN alone, or
    // no flag at all, is refused. The display does not change here: that waits for SetDisplayMode.
    bool full = flags & DDSCL_FULLSCREEN;
    if (full != bool(flags & DDSCL_EXCLUSIVE) || (full && (flags & DDSCL_NORMAL)) || (!full && !(flags & DDSCL_NORMAL)))
      return DDERR_INVALIDPARAMS;
    if (wincontrol::take_fault("SetCooperativeLevel")) return DDERR_INVALIDPARAMS;
    window_ = window;
    flags_ = flags;
    return DD_OK;
  }

  HRESULT WINAPI SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refresh, DWORD) override {
    if (!exclusive()) return DDERR_NOEXCLUSIVEMODE;
    static constexpr SIZE kModes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}};
    bool listed = std::any_of(std::begin(kModes), std::end(kModes),
                              [&](SIZE m) { return DWORD(m.cx) == width && DWORD(m.cy) == height; });
    // A refresh rate of 0 means no preference; another value must equal the host's rate. At 800 by
    // 600, 16 bits passes and 24 is refused. The fault tests come last, so they are consulted only
    // for a mode that would otherwise be accepted.
    if (!listed || (bpp != 8 && bpp != 16 && bpp != 32) || (refresh && int(refresh) != wingfx::refresh_rate()) ||
        wincontrol::take_fault("SetDisplayMode") || (refresh && wincontrol::take_fault("SetDisplayMode.RefreshRate")))
      return DDERR_UNSUPPORTEDMODE;
    // CreateSurface reads these fields for the size of a full-screen primary and for default
    // formats, so the mode should be set before surfaces are created. Existing ones are not
    // resized.
    width_ = int(width);
    height_ = int(height);
    bpp_ = int(bpp);
    winhost::set_fullscreen(window_, true, width_, height_);
    return DD_OK;
  }

  HRESULT WINAPI WaitForVerticalBlank(DWORD flags, HANDLE) override {
    // Both accepted flags wait in the same way. The event form is refused, as the handle is
    // ignored.
    if (flags != DDWAITVB_BLOCKBEGIN && flags != DDWAITVB_BLOCKEND) return DDERR_UNSUPPORTED;
    winhost::wait_for_vertical_blank();
    return DD_OK;
  }

  // This decides between the two ways of showing a primary: as a window's client area in screen
  // co-ordinates, or as the whole display. Palette::colors and the surface methods ask it at the
  // time of use, so a change of level takes effect on existing objects.
  bool exclusive() const { return (flags_ & DDSCL_EXCLUSIVE) != 0; }
  HWND window() const { return window_; }
  // Loses every video-memory surface once the fault is armed.
  void check_loss() {
    if (!wincontrol::take_fault("DirectDraw.SurfaceLost")) return;
    // Back buffers are in this list and are created in video memory, so a flip chain is lost
    // together. Surfaces in system memory are passed over and keep their pixels.
    for (Surface* s : surfaces)
      if (s->video_memory()) s->lose();
  }

  // Pointers without references: the Surface constructor adds itself and the destructor takes
  // itself out.
  std::vector<Surface*> surfaces;
  // The surfaces of 8-bit format are all given this one object when constructed. Rewriting its
  // contents in refresh_palette is therefore enough to recolour them, with no pointer to replace.
  std::shared_ptr<winpixel::Palette> screen_palette = std::make_shared<winpixel::Palette>();
  // Holds no reference. It is set when a primary is created and cleared by that surface's
  // destructor, after which another primary may be made.
  Surface* primary = nullptr;

 private:
  HWND window_ = nullptr;
  DWORD flags_ = 0;
  int width_, height_, bpp_;
};

Palette::Palette(DirectDraw* owner, const PALETTEENTRY* entries) : owner_(owner) {
  owner_->AddRef();
  std::copy(entries, entries + 256, entries_);
}

Palette::~Palette() { owner_->Release(); }

void Palette::colors(winpixel::Palette& out) const {
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY& e = entries_[i];
    // In a window an explicit entry carries a system palette index, low byte in peRed and high
    // byte in peGreen. Indices 0 to 9 use slots 0 to 9, and 246 to 255 use slots 10 to 19: index
    // 249 gives slot 13, which is 0xFF0000. Indices 10 to 245 have no static colour and come out
    // black. In exclusive mode the flag is ignored and the bytes are read as a colour.
    if ((e.peFlags & PC_EXPLICIT) && !owner_->exclusive()) {
      int index = e.peRed | e.peGreen << 8;
      int slot = index < 10 ? index : index >= 246 && index < 256 ? index - 236 : -1;
      out[size_t(i)] = slot >= 0 ? kStaticColors[slot] : 0;
    } else {
      // Packed as red, green, blue from the top, the same layout as kStaticColors: 255, 128, 0
      // becomes 0xFF8000.
      out[size_t(i)] = uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
    }
  }
}

HRESULT Palette::SetEntries(DWORD, DWORD start, DWORD count, LPPALETTEENTRY entries) {
  if (!entries || start > 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
  // The entries must be stored before the surfaces are refreshed, because refresh_palette reads
  // them back through colors().
  std::copy(entries, entries + count, entries_ + start);
  for (Surface* s : shown_on) s->refresh_palette(*this);
  return DD_OK;
}

Surface::Surface(DirectDraw* owner, int width, int height, winpixel::Format format, DWORD caps, bool holds_owner)
    : owner_(owner),
      pixels_(std::make_shared<winpixel::Surface>(width, height, format)),
      caps_(caps),
      holds_owner_(holds_owner) {
  // A surface handed to the caller by CreateSurface keeps the DirectDraw object alive. A back
  // buffer takes no reference.
  if (holds_owner_) owner_->AddRef();
  if (format == winpixel::Format::P8) pixels_->set_palette(owner_->screen_palette);
  owner_->surfaces.push_back(this);
}

Surface::~Surface() {
  // The back buffer goes first, while this surface's reference still keeps the owner alive: its
  // destructor uses the owner's surface list but holds no reference of its own.
  if (back) back->Release();
  if (palette_) {
    auto& on = palette_->shown_on;
    // The surface leaves the palette's list before releasing it, since the release may destroy the
    // palette and the list with it.
    on.erase(std::remove(on.begin(), on.end(), this), on.end());
    palette_->Release();
  }
  if (clipper_) clipper_->Release();
  // A DC the caller did not release is deleted here, before the pixels it was made over go.
  if (dc_) wingdi::delete_surface_dc(dc_);
  auto& list = owner_->surfaces;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (owner_->primary == this) owner_->primary = nullptr;
  // This must come last: it may destroy the DirectDraw object, whose list and primary pointer were
  // used just above.
  if (holds_owner_) owner_->Release();
}

// The gate for drawing, locking, flipping and DCs. Armed losses are applied first, so a loss is
// reported by the very call that finds it, and loss takes precedence over busy. An open lock or DC
// makes the surface busy, which also stops Blt from replacing pixels that the caller still points
// into.
HRESULT Surface::usable() {
  owner_->check_loss();
  if (lost_) return DDERR_SURFACELOST;
  if (locked_ || dc_) return DDERR_SURFACEBUSY;
  return DD_OK;
}

// A rectangle of this surface: a window's primary takes screen co-ordinates and holds only
// the client area of the window it is shown in.
bool Surface::screen_rect(LPRECT rect, winpixel::Rect& out) {
  // No rectangle means the whole surface. Its bounds are already the surface's own co-ordinates,
  // so the shift below must not be applied to them.
  if (!rect) {
    out = pixels_->bounds();
    return true;
  }
  out = {rect->left, rect->top, rect->right, rect->bottom};
  if (primary() && !owner_->exclusive()) {
    // With the client area at (100, 50) on the screen, a rectangle from (110, 60) to (210, 160)
    // becomes (10, 10) to (110, 110).
    POINT origin = winhost::client_origin(clipper_ ? clipper_->window() : owner_->window());
    out = {out.left - origin.x, out.top - origin.y, out.right - origin.x, out.bottom - origin.y};
  }
  // Only inverted rectangles fail here. Empty ones pass, and a caller that cannot use them has to
  // test for that, as Blt does for its source.
  return out.left <= out.right && out.top <= out.bottom;
}

void Surface::show(bool new_frame, bool vsync) {
  // The clipper's window is preferred; without a clipper, or when its window is null, the one from
  // SetCooperativeLevel is used.
  HWND window = clipper_ && clipper_->window() ? clipper_->window() : owner_->window();
  winhost::present(window, *pixels_, new_frame, vsync);
}

void Surface::refresh_palette(const Palette& palette) {
  // The shared palette is rewritten before the picture is presented, so the pixels appear in the
  // new colours though none of them changed.
  palette.colors(*owner_->screen_palette);
  if (primary()) show(false, false);
}

// Common ending of the blits: a primary is presented at once without waiting for the vertical
// blank, while other surfaces only keep the result.
HRESULT Surface::after_draw() {
  if (primary()) show(true, false);
  return DD_OK;
}

HRESULT Surface::Blt(LPRECT dest, IDirectDrawSurface7* source, LPRECT source_rect, DWORD flags, LPDDBLTFX fx) {
  // The waiting and asynchronous flags are accepted but change nothing below, as the drawing is
  // carried out within the call.
  constexpr DWORD kOffered = DDBLT_COLORFILL | DDBLT_KEYSRC | DDBLT_WAIT | DDBLT_ASYNC | DDBLT_DONOTWAIT;
  if (flags & ~kOffered) {
    std::fprintf(stderr, "ddraw: Blt flags %08x are not offered\n", flags);
    return DDERR_UNSUPPORTED;
  }
  HRESULT hr = usable();
  if (FAILED(hr)) return hr;
  if (primary() && !owner_->exclusive()) {
    // A window's primary follows the window's client area.
    int w = 0, h = 0;
    HWND window = clipper_ && clipper_->window() ? clipper_->window() : owner_->window();
    // A client area with no width or height, as a minimised window may have, leaves the old pixels
    // in place. On a real change of size the old picture is not copied across; only this blit
    // draws on the new pixels.
    if (winhost::client_size(window, w, h) && (w != pixels_->width() || h != pixels_->height()) && w > 0 && h > 0) {
      auto grown = std::make_shared<winpixel::Surface>(w, h, pixels_->format());
      // The replacement takes over the old pixels' palette, so an 8-bit primary keeps following
      // the screen palette.
      grown->set_palette(pixels_->palette());
      pixels_ = grown;
    }
  }
  winpixel::Rect to;
  if (!screen_rect(dest, to)) return DDERR_INVALIDRECT;
  // With a clipper, or in a window, a destination may reach past the surface and is passed on as
  // it is. Otherwise it must fit completely: on a 640-wide surface, x from 600 to 700 meets the
  // bounds in only 40 of its 100 columns and is refused.
  bool clipped = clipper_ || (primary() && !owner_->exclusive());
  if (!clipped && winpixel::intersect(to, pixels_->bounds()).width() != to.width()) return DDERR_INVALIDRECT;
  if (!clipped && winpixel::intersect(to, pixels_->bounds()).height() != to.height()) return DDERR_INVALIDRECT;
  // A fill takes its colour from fx and ignores the source, so it is finished before the source is
  // looked at.
  if (flags & DDBLT_COLORFILL) {
    if (!fx) return DDERR_INVALIDPARAMS;
    winpixel::fill(*pixels_, to, fx->dwFillColor);
    return after_draw();
  }
  // The cast gives null both for a missing source and for an object that is not this Surface
  // class, so one test covers the two.
  auto* src = dynamic_cast<Surface*>(source);
  if (!src) return DDERR_INVALIDPARAMS;
  // A blit within one surface was already checked by the first usable() call.
  if (src != this) {
    hr = src->usable();
    if (FAILED(hr)) return hr;
  }
  winpixel::Rect from;
  // If the source is a window's primary, its rectangle is in screen co-ordinates too and gets the
  // same shift.
  if (!src->screen_rect(source_rect, from)) return DDERR_INVALIDRECT;
  winpixel::Rect inside = winpixel::intersect(from, src->pixels_->bounds());
  // The source is not clipped: it must be non-empty and lie entirely inside its surface, even when
  // the destination is allowed to reach outside.
  if (inside.width() != from.width() || inside.height() != from.height() || from.empty()) return DDERR_INVALIDRECT;
  // Pixels are not converted between formats, so both surfaces must match.
  if (src->pixels_->format() != pixels_->format()) return DDERR_INVALIDPIXELFORMAT;
  if ((flags & DDBLT_KEYSRC) && !src->keyed_) return DDERR_INVALIDPARAMS;
  winpixel::ColorKey key{src->key_.dwColorSpaceLowValue, src->key_.dwColorSpaceHighValue};
  winpixel::blit(*pixels_, to, *src->pixels_, from, (flags & DDBLT_KEYSRC) ? &key : nullptr);
  return after_draw();
}

HRESULT Surface::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, LPRECT source_rect, DWORD flags) {
  if (flags & ~DWORD(DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT | DDBLTFAST_DONOTWAIT)) return DDERR_UNSUPPORTED;
  // This path does no clipping, so a surface with a clipper attached has to be drawn with Blt.
  if (clipper_) return DDERR_BLTFASTCANTCLIP;
  HRESULT hr = usable();
  if (FAILED(hr)) return hr;
  auto* src = dynamic_cast<Surface*>(source);
  if (!src) return DDERR_INVALIDPARAMS;
  if (src != this && FAILED(hr = src->usable())) return hr;
  winpixel::Rect from = source_rect ? winpixel::Rect{source_rect->left, source_rect->top, source_rect->right,
                                                     source_rect->bottom}
                                    : src->pixels_->bounds();
  // The destination takes the source's size, so nothing is stretched. It must fit completely: a
  // 64-wide source at x = 600 on a 640-wide surface would end at 664 and is refused below. Unlike
  // in Blt, x and y are used as surface co-ordinates without a shift.
  winpixel::Rect to{int(x), int(y), int(x) + from.width(), int(y) + from.height()};
  winpixel::Rect inside_from = winpixel::intersect(from, src->pixels_->bounds());
  winpixel::Rect inside_to = winpixel::intersect(to, pixels_->bounds());
  if (from.empty() || inside_from.width() != from.width() || inside_from.height() != from.height() ||
      inside_to.width() != to.width() || inside_to.height() != to.height())
    return DDERR_INVALIDRECT;
  if (src->pixels_->format() != pixels_->format()) return DDERR_INVALIDPIXELFORMAT;
  if ((flags & DDBLTFAST_SRCCOLORKEY) && !src->keyed_) return DDERR_INVALIDPARAMS;
  winpixel::ColorKey key{src->key_.dwColorSpaceLowValue, src->key_.dwColorSpaceHighValue};
  winpixel::blit(*pixels_, to, *src->pixels_, from, (flags & DDBLTFAST_SRCCOLORKEY) ? &key : nullptr);
  return after_draw();
}

HRESULT Surface::Flip(IDirectDrawSurface7* target, DWORD flags) {
  // Only the front of a chain can flip; a back buffer is not a primary, and a primary made without
  // a chain has no back.
  if (!primary() || !back) return DDERR_NOTFLIPPABLE;
  if (target) {
    std::fprintf(stderr, "ddraw: Flip to a chosen surface is not offered\n");
    return DDERR_UNSUPPORTED;
  }
  HRESULT hr = usable();
  if (FAILED(hr)) return hr;
  // The next picture is about to be shown, so its surface must not be lost, locked or lent to a DC
  // either.
  if (FAILED(hr = back->usable())) return hr;
  wingfx::count_call("Flip");
  // The chain's pictures move one place towards the front.
  std::shared_ptr<winpixel::Surface> front = pixels_;
  // Only the pixel pointers move; the surface objects keep their places, so pointers the caller
  // holds stay valid. With pictures A, B, C from front to last, the loop leaves B, C, C, and the
  // line after it puts the saved A last, giving B, C, A.
  Surface* s = this;
  while (s->back && s->back != this) {
    s->pixels_ = s->back->pixels_;
    s = s->back;
  }
  s->pixels_ = front;
  show(true, !(flags & DDFLIP_NOVSYNC));
  return DD_OK;
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 caps, IDirectDrawSurface7** attached) {
  if (!caps || !attached) return DDERR_INVALIDPARAMS;
  *attached = nullptr;
  // The search goes one step down the chain: asked of the front it finds the first back buffer,
  // asked of that one it finds the second, and the last answers not found.
  if (!(caps->dwCaps & DDSCAPS_BACKBUFFER) || !back || wincontrol::take_fault("GetAttachedSurface"))
    return DDERR_NOTFOUND;
  // The caller gets a reference of its own, separate from the one the chain holds.
  back->AddRef();
  *attached = back;
  return DD_OK;
}

HRESULT Surface::GetColorKey(DWORD flags, LPDDCOLORKEY key) {
  if (flags != DDCKEY_SRCBLT || !key) return DDERR_INVALIDPARAMS;
  if (!keyed_) return DDERR_NOTFOUND;
  *key = key_;
  return DD_OK;
}

HRESULT Surface::GetDC(HDC* dc) {
  if (!dc) return DDERR_INVALIDPARAMS;
  // Tested before usable(), which would report an open DC merely as busy.
  if (dc_) return DDERR_DCALREADYCREATED;
  HRESULT hr = usable();
  if (FAILED(hr)) return hr;
  // The DC is made over the pixel object itself. While dc_ is set, usable() turns away other
  // drawing on this surface.
  dc_ = wingdi::create_surface_dc(pixels_.get());
  *dc = dc_;
  return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC dc) {
  if (!dc_ || dc != dc_) return DDERR_INVALIDPARAMS;
  wingdi::delete_surface_dc(dc_);
  dc_ = nullptr;
  // Drawing through the DC does not pass through after_draw(), so a primary is presented when the
  // DC comes back.
  if (primary()) show(false, false);
  return DD_OK;
}

HRESULT Surface::GetPalette(IDirectDrawPalette** palette) {
  if (!palette) return DDERR_INVALIDPARAMS;
  *palette = palette_;
  if (!palette_) return DDERR_NOTFOUND;
  palette_->AddRef();
  return DD_OK;
}

HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT format) {
  if (!format) return DDERR_INVALIDPARAMS;
  describe_format(pixels_->format(), *format);
  return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  // The size field is kept across the clearing; Lock relies on this method to fill its description
  // too.
  DWORD size = desc->dwSize;
  *desc = {};
  desc->dwSize = size;
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = DWORD(pixels_->width());
  desc->dwHeight = DWORD(pixels_->height());
  desc->lPitch = pixels_->pitch();
  desc->ddsCaps.dwCaps = caps_;
  describe_format(pixels_->format(), desc->ddpfPixelFormat);
  if (keyed_) {
    desc->dwFlags |= DDSD_CKSRCBLT;
    desc->ddckCKSrcBlt = key_;
  }
  return DD_OK;
}

HRESULT Surface::IsLost() {
  owner_->check_loss();
  return lost_ ? DDERR_SURFACELOST : DD_OK;
}

HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD, HANDLE) {
  // The caller must fill in dwSize beforehand, because the description is written according to it.
  if (!desc || (desc->dwSize != sizeof(DDSURFACEDESC2) && desc->dwSize != 124)) return DDERR_INVALIDPARAMS;
  HRESULT hr = usable();
  if (FAILED(hr)) return hr;
  if (wincontrol::take_fault("Lock")) return DDERR_SURFACEBUSY;
  winpixel::Rect r = pixels_->bounds();
  if (rect) {
    r = {rect->left, rect->top, rect->right, rect->bottom};
    winpixel::Rect inside = winpixel::intersect(r, pixels_->bounds());
    if (r.empty() || inside.width() != r.width() || inside.height() != r.height()) return DDERR_INVALIDRECT;
  }
  // The description covers the whole surface even when only a part is locked, so its pitch is the
  // step between rows of the locked part as well.
  GetSurfaceDesc(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  // The address is that of the rectangle's top left pixel: with left = 10 and 2-byte pixels it
  // lies 20 bytes into the row.
  desc->lpSurface = pixels_->row(r.top) + r.left * pixels_->bytes();
  locked_ = true;
  return DD_OK;
}

HRESULT Surface::Unlock(LPRECT) {
  if (!locked_) return DDERR_NOTLOCKED;
  locked_ = false;
  // The caller wrote straight to memory, so this is the first moment a primary's new picture can
  // be shown. The rectangle is ignored and the whole surface presented.
  if (primary()) show(false, false);
  return DD_OK;
}

HRESULT Surface::Restore() {
  // The display mode changed under the surface: it stays lost.
  if (wincontrol::take_fault("Restore.WrongMode")) return DDERR_WRONGMODE;
  // The flag is cleared here and on the surfaces further down the chain, but not on those in
  // front. The pixels stay as lose() left them.
  lost_ = false;
  for (Surface* s = back; s && s != this; s = s->back) s->lost_ = false;
  return DD_OK;
}

HRESULT Surface::SetClipper(IDirectDrawClipper* clipper) {
  if (wincontrol::take_fault("SetClipper")) return DDERR_NOCLIPPERATTACHED;
  auto* c = clipper ? dynamic_cast<Clipper*>(clipper) : nullptr;
  if (clipper && !c) return DDERR_INVALIDPARAMS;
  // The new reference is taken before the old one is released, so setting the same clipper again
  // cannot destroy it in between. A null clipper simply detaches the present one.
  if (c) c->AddRef();
  if (clipper_) clipper_->Release();
  clipper_ = c;
  return DD_OK;
}

HRESULT Surface::SetColorKey(DWORD flags, LPDDCOLORKEY key) {
  if (flags != DDCKEY_SRCBLT) {
    std::fprintf(stderr, "ddraw: only source colour keys are offered\n");
    return DDERR_UNSUPPORTED;
  }
  // A null key removes the colour key; keyed blits from this surface then fail until another is
  // set.
  keyed_ = key != nullptr;
  if (key) key_ = *key;
  return DD_OK;
}

HRESULT Surface::SetPalette(IDirectDrawPalette* palette) {
  if (pixels_->format() != winpixel::Format::P8) return DDERR_INVALIDPIXELFORMAT;
  if (wincontrol::take_fault("SetPalette")) return DDERR_INVALIDPARAMS;
  auto* p = palette ? dynamic_cast<Palette*>(palette) : nullptr;
  if (palette && !p) return DDERR_INVALIDPARAMS;
  if (palette_) {
    auto& on = palette_->shown_on;
    // Leaving the old palette's list stops later SetEntries calls on it from refreshing this
    // surface.
    on.erase(std::remove(on.begin(), on.end(), this), on.end());
    palette_->Release();
  }
  palette_ = p;
  if (p) {
    p->AddRef();
    p->shown_on.push_back(this);
    // The new colours are copied to the screen palette at once, and a primary is presented with
    // them. Detaching with null skips this, so the last colours remain.
    refresh_palette(*p);
  }
  return DD_OK;
}

HRESULT DirectDraw::CreateSurface(LPDDSURFACEDESC2 desc, IDirectDrawSurface7** surface, IUnknown* outer) {
  if (!desc || !surface || outer || !(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  DWORD caps = desc->ddsCaps.dwCaps;
  if (wincontrol::take_fault("CreateSurface")) return DDERR_OUTOFMEMORY;
  if (caps & DDSCAPS_PRIMARYSURFACE) {
    if (primary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    // A flip chain needs exclusive mode and the COMPLEX capability, with one or two back buffers.
    // A missing back buffer count is taken as 0 and refused.
    bool chain = caps & DDSCAPS_FLIP;
    if (chain && (!exclusive() || !(caps & DDSCAPS_COMPLEX))) return DDERR_NOEXCLUSIVEMODE;
    DWORD backs = chain ? ((desc->dwFlags & DDSD_BACKBUFFERCOUNT) ? desc->dwBackBufferCount : 0) : 0;
    if (chain && (backs < 1 || backs > 2)) return DDERR_INVALIDPARAMS;
    int w = width_, h = height_;
    // In a window the primary starts at the client area's size. The 1 by 1 minimum below covers an
    // empty client area, and Blt fits the size later.
    if (!exclusive()) winhost::client_size(window_, w, h);
    winpixel::Format f = format_for_bpp(bpp_);
    auto* p = new Surface(this, std::max(w, 1), std::max(h, 1), f,
                          caps | DDSCAPS_VIDEOMEMORY | DDSCAPS_FRONTBUFFER, true);
    Surface* last = p;
    for (DWORD i = 0; i < backs; ++i) {
      // Back buffers take no reference on the DirectDraw object. They hang from the front surface,
      // which passes true.
      auto* b = new Surface(this, w, h, f, DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY,
                            false);
      last->back = b;
      last = b;
    }
    primary = p;
    *surface = p;
    return DD_OK;
  }
  // Other surfaces must be plain off-screen ones that state both width and height, from 1 to
  // 16384.
  if (!(caps & DDSCAPS_OFFSCREENPLAIN) || (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) ||
      !desc->dwWidth || !desc->dwHeight || desc->dwWidth > 16384 || desc->dwHeight > 16384)
    return DDERR_INVALIDPARAMS;
  // Without a pixel format the surface takes the display's, which lets it be blitted to the
  // primary. When a format is given only its bit count is read, not its masks.
  winpixel::Format f = format_for_bpp(bpp_);
  if (desc->dwFlags & DDSD_PIXELFORMAT) {
    DWORD bits = desc->ddpfPixelFormat.dwRGBBitCount;
    if (bits != 8 && bits != 16 && bits != 32) return DDERR_INVALIDPIXELFORMAT;
    f = format_for_bpp(int(bits));
  }
  bool system = caps & DDSCAPS_SYSTEMMEMORY;
  // The video memory fault is consulted only if system memory was not asked for. A caller that
  // insisted on video memory gets the error.
  if (!system && wincontrol::take_fault("CreateSurface.VideoMemory")) {
    if (caps & DDSCAPS_VIDEOMEMORY) return DDERR_OUTOFVIDEOMEMORY;
    system = true;  // without a placement asked, a full video memory puts the surface in system memory
  }
  // The caller's placement bits are replaced by the placement chosen, so a request naming only
  // OFFSCREENPLAIN is recorded as local video memory. GetSurfaceDesc reports these bits and
  // check_loss() uses them to pick the surfaces to lose.
  DWORD placed = (caps & ~DWORD(DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY | DDSCAPS_LOCALVIDMEM)) |
                 (system ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM);
  auto* s = new Surface(this, int(desc->dwWidth), int(desc->dwHeight), f, placed, true);
  if (desc->dwFlags & DDSD_CKSRCBLT) s->SetColorKey(DDCKEY_SRCBLT, &desc->ddckCKSrcBlt);
  *surface = s;
  return DD_OK;
}

}  // namespace
}  // namespace winddraw

// Only the version 7 interface on the default display can be had, and aggregation is refused. The
// caller receives the object's first reference; clippers, palettes and the surfaces handed out by
// CreateSurface add their own, so the object can outlive the caller's release.
HRESULT WINAPI DirectDrawCreateEx(GUID* guid, LPVOID* dd, REFIID iid, IUnknown* outer) {
  if (!dd || outer) return DDERR_INVALIDPARAMS;
  *dd = nullptr;
  if (guid) return DDERR_INVALIDPARAMS;  // only the primary display driver
  if (!IsEqualGUID(iid, IID_IDirectDraw7)) return E_NOINTERFACE;
  if (wincontrol::take_fault("DirectDrawCreateEx")) return DDERR_GENERIC;
  *dd = static_cast<IDirectDraw7*>(new winddraw::DirectDraw);
  return DD_OK;
}
