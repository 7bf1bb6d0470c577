// D3DX textures: sizes fitted to the device, and BMP files loaded unscaled at the top-left.
#include <d3dx9.h>

#include <algorithm>
#include <cstdio>

#include "d3d9/objects.h"
#include "gdi32/image_files.h"

namespace {

// The smallest power of two not below v: 300 gives 512, 256 stays 256, and 0 gives 1.
UINT next_pow2(UINT v) {
  UINT p = 1;
  while (p < v) p <<= 1;
  return p;
}

// The size D3DX makes for an asked size: powers of two and squares when the device needs
// them, no side above the device's maximum.
void fit_to_device(IDirect3DDevice9* device, UINT& width, UINT& height) {
  D3DCAPS9 caps{};
  device->GetDeviceCaps(&caps);
  if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
    width = next_pow2(width);
    height = next_pow2(height);
  }
  // Grows the shorter side so that the picture still fits: 300x100 becomes 512x128 by powers of
  // two, then 512x512.
  if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) width = height = std::max(width, height);
  width = std::min<UINT>(width, caps.MaxTextureWidth);
  height = std::min<UINT>(height, caps.MaxTextureHeight);
  // The limits may differ by side and undo the square, so it is restored by shrinking. With limits
  // of 512 and 256, 512x512 is cut to 512x256 and ends as 256x256.
  if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) width = height = std::min(width, height);
}

// The common end of both creation calls. Only a level count of exactly 1 is accepted, so callers
// turn any default into 1 beforehand if they want it to pass.
HRESULT make_texture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                     D3DPOOL pool, IDirect3DTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (levels != 1) {
    std::fprintf(stderr, "d3dx9: textures with mipmaps are not offered (levels %u)\n", levels);
    return E_NOTIMPL;
  }
  if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
  fit_to_device(device, width, height);
  return device->CreateTexture(width, height, 1, usage, format, pool, texture, nullptr);
}

// Describes the picture file for D3DXIMAGE_INFO, not the texture made from it. Depths other than
// 16, 24 and 32 count as palettized.
D3DFORMAT file_format(int bpp) {
  switch (bpp) {
    case 16: return D3DFMT_X1R5G5B5;
    case 24: return D3DFMT_R8G8B8;
    case 32: return D3DFMT_X8R8G8B8;
    default: return D3DFMT_P8;
  }
}

}  // namespace

HRESULT WINAPI D3DXCreateTexture(LPDIRECT3DDEVICE9 device, UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, LPDIRECT3DTEXTURE9* texture) {
  // Zero and the default both mean 256 here, since there is no picture to take a size from.
  if (width == 0 || width == D3DX_DEFAULT) width = 256;
  if (height == 0 || height == D3DX_DEFAULT) height = 256;
  return make_texture(device, width, height, levels, usage, format, pool, texture);
}

HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 device, LPCSTR file, UINT width, UINT height,
                                            UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD, D3DCOLOR color_key, D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                            LPDIRECT3DTEXTURE9* texture) {
  if (!device || !file || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  winpixel::Bitmap bitmap;
  std::string error;
  if (!wingdi::load_bitmap_file(file, bitmap, error)) {
    std::fprintf(stderr, "d3dx9: %s: %s\n", file, error.c_str());
    return D3DXERR_INVALIDDATA;
  }
  UINT w = UINT(bitmap.width), h = UINT(bitmap.height);
  // A default size rounds the picture up, so 300 becomes 512, while the two special values below
  // keep 300. Either result is still fitted to the device in make_texture.
  if (width == 0 || width == D3DX_DEFAULT) width = next_pow2(w);
  if (height == 0 || height == D3DX_DEFAULT) height = next_pow2(h);
  if (width == D3DX_DEFAULT_NONPOW2 || width == D3DX_FROM_FILE) width = w;
  if (height == D3DX_DEFAULT_NONPOW2 || height == D3DX_FROM_FILE) height = h;
  if (levels == D3DX_DEFAULT || levels == 0 || levels == D3DX_FROM_FILE) levels = 1;
  // Kept apart from the caller's pointer, which stays null until the picture is fully loaded.
  IDirect3DTexture9* made = nullptr;
  HRESULT hr = make_texture(device, width, height, levels, usage, format, pool, &made);
  if (FAILED(hr)) return hr;
  auto* t = dynamic_cast<wind3d::Texture*>(made);
  winpixel::Surface& pixels = t->level0().pixels();
  // Compared with the texture as created, which the device limits may have made smaller than
  // asked.
  bool unscaled = int(w) <= pixels.width() && int(h) <= pixels.height();
  // The low byte holds the filter kind and higher bits are options. With D3DX_FILTER_NONE a
  // picture too large is cropped: 600x400 into 512x512 keeps its top-left 512x400. Any other
  // filter would need scaling, so the new texture is released.
  if (!unscaled && (filter & 0xFF) != D3DX_FILTER_NONE) {
    std::fprintf(stderr, "d3dx9: %s: scaling a picture into a smaller texture is not offered\n", file);
    made->Release();
    return E_NOTIMPL;
  }
  // Unscaled at the top-left; the rest transparent black. Texels of the key colour become
  // transparent black, compared as 32-bit ARGB whatever the file's depth.
  pixels.clear(0);
  int cw = std::min<int>(int(w), pixels.width());
  int ch = std::min<int>(int(h), pixels.height());
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      uint32_t argb = bitmap.argb(x, y);
      // A key of 0 turns keying off. Alpha takes part in the comparison, so 0xFFFF00FF matches
      // only opaque magenta.
      if (color_key && argb == color_key) argb = 0;
      // Written pixel by pixel past LockRect, so default-pool textures load too, and each colour
      // is converted to the texture's own format.
      pixels.set_raw(x, y, winpixel::encode(pixels.format(), argb, nullptr, winpixel::Narrowing::kScaled));
    }
  // Reports the picture's own size, even when the texture is larger or the picture was cropped.
  if (info) *info = {w, h, 1, 1, file_format(bitmap.bpp), D3DRTYPE_TEXTURE, D3DXIFF_BMP};
  // All 256 entries are written, with black after the file's last colour; deeper files leave the
  // palette untouched. The colour 0xFF8000 becomes red 255, green 128, blue 0.
  if (palette && bitmap.bpp <= 8)
    for (size_t i = 0; i < 256; ++i) {
      uint32_t c = i < bitmap.colors.size() ? bitmap.colors[i] : 0;
      palette[i] = {BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0xFF};
    }
  *texture = made;
  return D3D_OK;
}
