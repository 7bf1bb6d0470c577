/*
 * Holds the live GDI objects in one process-wide table, keyed by their own addresses, which double
 * as the handles. Creation passes ownership to the table, lookups hand back plain pointers, and
 * deletion destroys the object. Stock objects live outside the table in a set built on first use,
 * and lookups try that set first. A bitmap and the context holding it point at each other, and
 * deletion keeps the two ends consistent.
 */
#include "gdi32/objects.h"

#include <map>
#include <mutex>

namespace wingdi {
namespace {

struct Table {
  // Guards the map only. Pointers from find_object are used after the lock is gone, so an object
  // must not be deleted while another thread works with it.
  std::mutex mutex;
  std::map<const void*, std::unique_ptr<Object>> objects;
};

Table& table() {
  // Never freed, so handles still resolve while other static objects are being destroyed at exit.
  static Table* t = new Table;
  return *t;
}

Object* stock_object(const void* handle);

}  // namespace

HGDIOBJ add_object(std::unique_ptr<Object> object) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  // The address is taken before the move, which leaves the pointer empty.
  const void* key = object.get();
  t.objects[key] = std::move(object);
  return const_cast<void*>(key);
}

Object* find_object(HGDIOBJ handle) {
  if (!handle) return nullptr;
  // Stock addresses are not in the table, so they are matched before it is locked.
  if (Object* s = stock_object(handle)) return s;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(handle);
  return it == t.objects.end() ? nullptr : it->second.get();
}

DcObject* find_dc(HDC hdc) {
  Object* o = find_object(hdc);
  return o && o->kind == Kind::Dc ? static_cast<DcObject*>(o) : nullptr;
}

HDC create_surface_dc(winpixel::Surface* surface) {
  auto dc = std::make_unique<DcObject>();
  dc->surface = surface;
  return static_cast<HDC>(add_object(std::move(dc)));
}

HDC create_window_dc(HWND window) {
  auto dc = std::make_unique<DcObject>();
  dc->window_dc = true;
  dc->window = window;
  return static_cast<HDC>(add_object(std::move(dc)));
}

void delete_surface_dc(HDC hdc) { DeleteDC(hdc); }

// Deletes a device context or a bitmap that no device context holds.
bool delete_object(HGDIOBJ handle) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(handle);
  if (it == t.objects.end()) return false;
  Object* o = it->second.get();
  // A selected bitmap stays, as its context would otherwise be left with a dangling pointer.
  if (o->kind == Kind::Bitmap && static_cast<BitmapObject*>(o)->selected_in) return false;
  if (o->kind == Kind::Dc) {
    auto* dc = static_cast<DcObject*>(o);
    // The bitmap outlives its context; without this it would point at a destroyed one and could
    // not be deleted.
    if (dc->bitmap) dc->bitmap->selected_in = nullptr;
  }
  t.objects.erase(it);
  return true;
}

namespace {

struct Stock {
  Object brushes[6] = {Object(Kind::Brush), Object(Kind::Brush), Object(Kind::Brush),
                       Object(Kind::Brush), Object(Kind::Brush), Object(Kind::Brush)};
  Object pens[3] = {Object(Kind::Pen), Object(Kind::Pen), Object(Kind::Pen)};
  Object font{Kind::Font};
  Object palette{Kind::Palette};
  BitmapObject mono;  // the 1 x 1 bitmap a new memory DC holds
  Stock() {
    for (Object& o : brushes) o.stock = true;
    for (Object& o : pens) o.stock = true;
    font.stock = palette.stock = mono.stock = true;
    mono.dib.width = mono.dib.height = 1;
    mono.dib.bpp = 1;
    // DIB rows are padded to 4 bytes, so even a single 1-bit pixel takes a whole row of 4.
    mono.dib.stride = 4;
    mono.dib.colors = {0, 0xFFFFFF};
    mono.dib.bits.assign(4, 0);
  }
};

Stock& stock() {
  static Stock* s = new Stock;
  return *s;
}

Object* stock_object(const void* handle) {
  Stock& s = stock();
  for (Object& o : s.brushes)
    if (&o == handle) return &o;
  for (Object& o : s.pens)
    if (&o == handle) return &o;
  if (&s.font == handle) return &s.font;
  if (&s.palette == handle) return &s.palette;
  if (&s.mono == handle) return &s.mono;
  return nullptr;
}

}  // namespace

BitmapObject* default_bitmap() { return &stock().mono; }

Object* stock_by_index(int index) {
  Stock& s = stock();
  // Brush indices start at 0 and serve directly; pens follow them, so BLACK_PEN, 7, becomes pen 1.
  if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return &s.brushes[index];
  if (index >= WHITE_PEN && index <= NULL_PEN) return &s.pens[index - WHITE_PEN];
  if (index == SYSTEM_FONT || index == 10 || index == 11 || index == 12 || index == 14 || index == 16 || index == 17)
    return &s.font;  // the fixed, variable and default GUI fonts share one face
  if (index == DEFAULT_PALETTE) return &s.palette;
  return nullptr;
}

}  // namespace wingdi

#include "host/graphics_control.h"

namespace wingdi {
int desktop_bpp_of_display() { return wingfx::desktop_bpp(); }
}  // namespace wingdi
