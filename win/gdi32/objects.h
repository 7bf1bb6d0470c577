// GDI objects of the stand-in: DIB-section bitmaps, device contexts over bitmaps, DirectDraw
// surfaces or windows, and the stock objects. Handles are the objects' addresses, checked
// against the table of live objects before use.
#pragma once
#include <windows.h>

#include <memory>

#include "pixel/bmp.h"
#include "pixel/surface.h"

namespace wingdi {

enum class Kind { Bitmap, Dc, Brush, Pen, Font, Palette };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
};

struct BitmapObject : Object {
  BitmapObject() : Object(Kind::Bitmap) {}
  winpixel::Bitmap dib;  // bits bottom-up, as a DIB section keeps them
  struct DcObject* selected_in = nullptr;
};

struct DcObject : Object {
  DcObject() : Object(Kind::Dc) {}
  bool window_dc = false;                // a window's DC (GetDC, BeginPaint); no window: the desktop
  HWND window = nullptr;
  winpixel::Surface* surface = nullptr;  // a DirectDraw surface's DC
  BitmapObject* bitmap = nullptr;        // a memory DC's selected bitmap (null: the 1 x 1 default)
  HGDIOBJ font = nullptr, brush = nullptr, pen = nullptr, palette = nullptr;
  COLORREF text_color = 0;
  int background_mode = 2;  // OPAQUE
  COLORREF background_color = 0xFFFFFF;
};

// Registers a new object and hands out its handle.
HGDIOBJ add_object(std::unique_ptr<Object> object);
// The live object of a handle (or a stock object), or null.
Object* find_object(HGDIOBJ handle);
DcObject* find_dc(HDC hdc);

// A device context over a DirectDraw surface's pixels, for GetDC / ReleaseDC of the surface.
HDC create_surface_dc(winpixel::Surface* surface);
void delete_surface_dc(HDC hdc);
// A device context of a window (the desktop for null), for GetDC and BeginPaint.
HDC create_window_dc(HWND window);

}  // namespace wingdi

namespace wingdi {
bool delete_object(HGDIOBJ handle);
Object* stock_by_index(int index);
BitmapObject* default_bitmap();
}  // namespace wingdi

namespace wingdi {
// The display's colour depth as window device contexts report it.
int desktop_bpp_of_display();
}  // namespace wingdi
