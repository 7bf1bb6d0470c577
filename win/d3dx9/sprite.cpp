/*
 * Quads are queued between Begin and End and drawn together by Flush, which End also calls,
 * through the device's draw_sprites. Draw itself touches only the queue, so errors in drawing
 * appear at Flush or End.
 */
#include "d3dx9/sprite.h"

namespace wind3dx {

Sprite::Sprite(IDirect3DDevice9* device) : device_(device) { device_->AddRef(); }

Sprite::~Sprite() { device_->Release(); }

HRESULT Sprite::GetDevice(LPDIRECT3DDEVICE9* device) {
  if (!device) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *device = device_;
  return D3D_OK;
}

HRESULT Sprite::OnLostDevice() {
  // An open batch is dropped, so a later End fails until OnResetDevice and a new Begin.
  quads_.clear();
  begun_ = false;
  lost_ = true;
  return D3D_OK;
}

HRESULT Sprite::OnResetDevice() {
  lost_ = false;
  return D3D_OK;
}

HRESULT Sprite::Begin(DWORD flags) {
  if (begun_ || lost_) return D3DERR_INVALIDCALL;
  // Refused before anything is stored, so the sprite stays closed.
  if (flags & (D3DXSPRITE_OBJECTSPACE | D3DXSPRITE_BILLBOARD)) return E_NOTIMPL;
  flags_ = flags;
  begun_ = true;
  return D3D_OK;
}

HRESULT Sprite::Draw(LPDIRECT3DTEXTURE9 texture, const RECT* source, const D3DXVECTOR3* center,
                     const D3DXVECTOR3* position, D3DCOLOR color) {
  // Also null for a null texture, which the next test refuses.
  auto* t = dynamic_cast<wind3d::Texture*>(texture);
  if (!begun_ || !t) return D3DERR_INVALIDCALL;
  const winpixel::Surface& pixels = t->level0().pixels();
  RECT r = source ? *source : RECT{0, 0, pixels.width(), pixels.height()};
  // The centre is the point of the picture placed at position: 100 with centre 16 starts at 84.
  float x = (position ? position->x : 0) - (center ? center->x : 0);
  float y = (position ? position->y : 0) - (center ? center->y : 0);
  quads_.push_back({t, r, x, y, color});
  return D3D_OK;
}

// Sorting by texture would only change the order of draws; they are drawn in the order made.
HRESULT Sprite::Flush() {
  if (!begun_) return D3DERR_INVALIDCALL;
  auto* device = dynamic_cast<wind3d::Device*>(device_);
  HRESULT hr = device ? device->draw_sprites(quads_, (flags_ & D3DXSPRITE_ALPHABLEND) != 0) : D3DERR_INVALIDCALL;
  // Emptied even when drawing failed, so no quad is drawn twice. The batch stays open for more.
  quads_.clear();
  return hr;
}

HRESULT Sprite::End() {
  if (!begun_) return D3DERR_INVALIDCALL;
  HRESULT hr = Flush();
  // Closed whatever Flush returned, so Begin works again.
  begun_ = false;
  return hr;
}

}  // namespace wind3dx

HRESULT WINAPI D3DXCreateSprite(LPDIRECT3DDEVICE9 device, LPD3DXSPRITE* sprite) {
  if (!device || !sprite) return D3DERR_INVALIDCALL;
  *sprite = new wind3dx::Sprite(device);
  return D3D_OK;
}
