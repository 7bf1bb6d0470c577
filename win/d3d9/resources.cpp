/*
 * Resources live and die here around a shared DeviceCore: each checks in with it through track if
 * it sits in the default pool, and checks out in its destructor, which also makes a living device
 * unbind it. Textures pass locking and description on to their single surface, and that surface
 * passes its reference counting back to the texture. Locks give direct pointers into pixel memory,
 * one at a time, and end with UnlockRect.
 */
#include <cstring>

#include "control.h"
#include "d3d9/objects.h"

namespace wind3d {

bool pixel_format(D3DFORMAT format, winpixel::Format& out) {
  switch (format) {
    case D3DFMT_A8R8G8B8: out = winpixel::Format::A8R8G8B8; return true;
    case D3DFMT_X8R8G8B8: out = winpixel::Format::X8R8G8B8; return true;
    case D3DFMT_R5G6B5: out = winpixel::Format::R5G6B5; return true;
    case D3DFMT_A1R5G5B5: out = winpixel::Format::A1R5G5B5; return true;
    case D3DFMT_X1R5G5B5: out = winpixel::Format::X1R5G5B5; return true;
    default: return false;
  }
}

namespace {

// Falls back to X8R8G8B8 for a format the engine lacks, while the surface still reports the format
// asked for. Creators should test with pixel_format first.
winpixel::Format format_of(D3DFORMAT format) {
  winpixel::Format f = winpixel::Format::X8R8G8B8;
  pixel_format(format, f);
  return f;
}

}  // namespace

void DeviceCore::track(Resource* resource) {
  if (resource->pool() != D3DPOOL_DEFAULT) return;
  std::lock_guard lock(mutex);
  default_pool.insert(resource);
}

Resource::Resource(std::shared_ptr<DeviceCore> core, D3DPOOL pool) : core_(std::move(core)), pool_(pool) {}

Resource::~Resource() {
  // The lock covers both steps, so the device pointer cannot change between leaving the pool and
  // being forgotten. The derived parts are already destroyed, so forget may use the pointer only
  // for comparison or through Resource's own members.
  std::lock_guard lock(core_->mutex);
  core_->default_pool.erase(this);
  if (core_->device) core_->device->forget(this);
}

HRESULT Resource::device_of(IDirect3DDevice9** device) {
  if (!device) return D3DERR_INVALIDCALL;
  std::lock_guard lock(core_->mutex);
  *device = core_->device;
  // The null test comes before AddRef because a resource may outlive its device. The reference
  // added belongs to the caller.
  if (!*device) return D3DERR_INVALIDCALL;
  (*device)->AddRef();
  return D3D_OK;
}

Surface::Surface(std::shared_ptr<DeviceCore> core, int width, int height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
                 Texture* container)
    : Resource(std::move(core), pool),
      pixels_(width, height, format_of(format)),
      format_(format),
      usage_(usage),
      container_(container) {}

// A texture's surface shares the texture's reference count, as on the platform.
ULONG Surface::AddRef() { return container_ ? container_->AddRef() : Unknown::AddRef(); }
ULONG Surface::Release() { return container_ ? container_->Release() : Unknown::Release(); }

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format_, D3DRTYPE_SURFACE, usage_, pool(), D3DMULTISAMPLE_NONE, 0, UINT(pixels_.width()),
           UINT(pixels_.height())};
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (!locked || locked_) return D3DERR_INVALIDCALL;
  // A texture level in the default pool needs dynamic usage, and other pools do not. A surface
  // with no texture can be locked in any pool.
  bool lockable = back_buffer ? lockable_back_buffer
                  : container_ ? pool() != D3DPOOL_DEFAULT || (usage_ & D3DUSAGE_DYNAMIC)
                               : true;
  if (!lockable) {
    std::fprintf(stderr, "d3d9: LockRect of a surface that cannot be locked (default pool, no D3DUSAGE_DYNAMIC)\n");
    return D3DERR_INVALIDCALL;
  }
  // Asked only after the checks above, so a lock refused by them does not consult the fault.
  if (wincontrol::take_fault("LockRect")) return D3DERR_INVALIDCALL;
  int left = 0, top = 0;
  if (rect) {
    // The rectangle must lie inside the surface and be at least one pixel each way. Right may
    // equal the width, since it is exclusive.
    if (rect->left < 0 || rect->top < 0 || rect->right > pixels_.width() || rect->bottom > pixels_.height() ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    left = rect->left;
    top = rect->top;
  }
  locked->Pitch = pixels_.pitch();
  // Points at the rectangle's first pixel, not the surface's: for left 10 and top 5 it is ten
  // pixels into row 5. The pitch remains that of the whole surface.
  locked->pBits = pixels_.row(top) + left * pixels_.bytes();
  locked_ = true;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // Writes made through pBits bypass the pixel surface, so it is told here that its content may
  // have changed.
  pixels_.touched();
  return D3D_OK;
}

void Surface::lose_content() { pixels_.clear(0); }

Texture::Texture(std::shared_ptr<DeviceCore> core, int width, int height, D3DFORMAT format, D3DPOOL pool,
                 DWORD usage)
    : Resource(core, pool), level0_(new Surface(core, width, height, format, pool, usage, this)) {}

// The surface's destructor takes the core's mutex and lets it go before the texture's own base
// does the same, so the two never nest.
Texture::~Texture() { delete level0_; }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return level0_->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (level != 0 || !surface) return D3DERR_INVALIDCALL;
  // The surface's count is the texture's, so this is the surface's reference too, and releasing
  // the surface gives it back.
  AddRef();
  *surface = level0_;
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return level0_->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return level0_->UnlockRect();
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage_, pool(), UINT(bytes_.size()), fvf_};
  return D3D_OK;
}

}  // namespace wind3d
