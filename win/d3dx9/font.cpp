// The D3DX font: Shift-JIS text drawn with the glyph faces onto the device's current render
// target, inside a scene, as the platform's sprite-drawn glyphs land.
#include <d3dx9.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "d3d9/objects.h"
#include "d3d9/unknown.h"
#include "text/glyphs.h"

namespace wind3dx {
namespace {

// Any other flag makes DrawTextA draw nothing and return 0. DT_LEFT and DT_TOP are zero, so they
// always pass.
constexpr DWORD kSupportedFormats = DT_NOCLIP | DT_CALCRECT | DT_SINGLELINE;

// Holds a reference to the device for its whole life, and shares the face, which stays open as
// long as a font uses it.
class Font final : public wincom::Unknown<ID3DXFont> {
 public:
  Font(IDirect3DDevice9* device, std::shared_ptr<wintext::Face> face) : device_(device), face_(std::move(face)) {
    device_->AddRef();
  }
  ~Font() override { device_->Release(); }

  HRESULT WINAPI GetDevice(LPDIRECT3DDEVICE9* device) override {
    if (!device) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
  }

  INT WINAPI DrawTextA(LPD3DXSPRITE sprite, LPCSTR text, INT count, LPRECT rect, DWORD format,
                       D3DCOLOR color) override {
    // After OnLostDevice even measuring returns 0, until OnResetDevice clears the flag.
    if (!text || lost_) return 0;
    if (format & ~kSupportedFormats) {
      std::fprintf(stderr, "win: ID3DXFont::DrawTextA format 0x%X is not supported\n", unsigned(format));
      return 0;
    }
    // A negative count means the text ends at its null; otherwise exactly count bytes are taken,
    // nulls included.
    std::string_view all(text, count < 0 ? std::strlen(text) : size_t(count));
    RECT box = rect ? *rect : RECT{0, 0, 0, 0};
    int lines = 0, widest = 0;
    // Calls act for each line with its index from 0 and leaves the total in lines, so it may run
    // only once per call. "ab\r\ncd" gives "ab" and "cd"; "ab\n" gives "ab" and an empty second
    // line; empty text still counts as one line.
    auto each_line = [&](auto&& act) {
      size_t start = 0;
      while (true) {
        // With DT_SINGLELINE no break is looked for, so a newline stays inside the one line.
        size_t end = format & DT_SINGLELINE ? std::string_view::npos : all.find('\n', start);
        std::string_view line = all.substr(start, end == std::string_view::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        act(line, lines++);
        if (end == std::string_view::npos) break;
        start = end + 1;
      }
    };
    int height = face_->cell_height();
    // Measuring comes before the device checks, so it works outside a scene. Left and top are
    // kept: two lines of height 16 from top 10 set bottom to 42.
    if (format & DT_CALCRECT) {
      each_line([&](std::string_view line, int) { widest = std::max(widest, face_->text_width(line)); });
      if (rect) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + lines * height;
      }
      return lines * height;
    }

    // Drawing needs the concrete Device for its scene and lost state. Another implementation of
    // the interface gives null and nothing is drawn.
    auto* device = dynamic_cast<wind3d::Device*>(device_);
    if (!device || device->lost() || !device->in_scene()) return 0;
    // What the sprite holds so far lands first, as its batch would draw it before the glyphs.
    if (sprite) sprite->Flush();
    IDirect3DSurface9* target = nullptr;
    // This call adds a reference to the target, which the Release below returns even when the
    // target is not a Surface.
    if (FAILED(device_->GetRenderTarget(0, &target))) return 0;
    auto* surface = dynamic_cast<wind3d::Surface*>(target);
    if (surface) {
      winpixel::Surface& pixels = surface->pixels();
      // Without DT_NOCLIP the caller's rectangle is the clip, so a null rect leaves an empty one.
      // With it the text may spread over the whole target, still starting at the box's corner.
      winpixel::Rect clip = format & DT_NOCLIP ? pixels.bounds()
                                               : winpixel::Rect{box.left, box.top, box.right, box.bottom};
      each_line([&](std::string_view line, int i) {
        face_->draw(pixels, clip, box.left, box.top + i * height, line, color, true);
      });
    }
    target->Release();
    return surface ? lines * height : 0;
  }

  HRESULT WINAPI OnLostDevice() override {
    lost_ = true;
    return D3D_OK;
  }
  HRESULT WINAPI OnResetDevice() override {
    lost_ = false;
    return D3D_OK;
  }

 private:
  IDirect3DDevice9* device_;
  std::shared_ptr<wintext::Face> face_;
  bool lost_ = false;
};

}  // namespace
}  // namespace wind3dx

HRESULT WINAPI D3DXCreateFontIndirectA(LPDIRECT3DDEVICE9 device, const D3DXFONT_DESCA* desc, LPD3DXFONT* font) {
  if (!device || !desc || !font) return D3DERR_INVALIDCALL;
  wintext::FontRequest request;
  // FaceName is a fixed array that may be filled to the end with no null, so the length is capped
  // at its size.
  request.face.assign(desc->FaceName, strnlen(desc->FaceName, LF_FACESIZE));
  request.height = desc->Height;
  request.width = int(desc->Width);
  request.weight = int(desc->Weight);
  request.italic = desc->Italic != FALSE;
  request.charset = desc->CharSet;
  std::shared_ptr<wintext::Face> face = wintext::Face::open(request);
  // On failure the caller's font pointer is left as it was.
  if (!face) {
    std::fprintf(stderr, "win: D3DXCreateFontIndirectA found no font for the face asked\n");
    return E_FAIL;
  }
  *font = new wind3dx::Font(device, std::move(face));
  return D3D_OK;
}
