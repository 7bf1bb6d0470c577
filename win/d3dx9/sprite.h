// The D3DX sprite: textured quads gathered between Begin and End and drawn onto the device's
// render target with their own states (colour x texture, source-alpha blending when asked),
// leaving the device's states as they were. Fonts draw their glyphs through it.
#pragma once
#include <d3dx9.h>

#include <vector>

#include "d3d9/objects.h"
#include "d3d9/unknown.h"

namespace wind3dx {

class Sprite final : public wincom::Unknown<ID3DXSprite> {
 public:
  explicit Sprite(IDirect3DDevice9* device);
  ~Sprite() override;

  HRESULT WINAPI GetDevice(LPDIRECT3DDEVICE9* device) override;
  HRESULT WINAPI OnLostDevice() override;
  HRESULT WINAPI OnResetDevice() override;
  HRESULT WINAPI Begin(DWORD flags) override;
  HRESULT WINAPI Draw(LPDIRECT3DTEXTURE9 texture, const RECT* source, const D3DXVECTOR3* center,
                      const D3DXVECTOR3* position, D3DCOLOR color) override;
  HRESULT WINAPI Flush() override;
  HRESULT WINAPI End() override;

 private:
  IDirect3DDevice9* device_;
  std::vector<wind3d::SpriteQuad> quads_;
  DWORD flags_ = 0;
  bool begun_ = false;
  bool lost_ = false;
};

}  // namespace wind3dx
