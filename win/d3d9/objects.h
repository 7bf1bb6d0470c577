// The stand-in's Direct3D 9 objects, shared with D3DX: surfaces and textures over the pixel
// engine, vertex and index buffers, the device and the Direct3D object.
#pragma once
#include <d3d9.h>

#include <array>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "d3d9/unknown.h"
#include "pixel/raster.h"
#include "pixel/surface.h"

namespace wind3d {

class Device;
class Texture;

// Returns false and leaves out untouched when the pixel engine has no matching format, so a caller
// that ignores the result must set out beforehand.
bool pixel_format(D3DFORMAT format, winpixel::Format& out);

// What resources know of their device, kept alive by them after the device is released.
struct DeviceCore {
  // Guards device and default_pool. It is not recursive, and Resource's destructor calls
  // Device::forget while holding it, so forget must not lock it again.
  std::mutex mutex;
  // Not owned. Null means there is no device any more: device_of then fails and resource
  // destructors skip forget.
  Device* device = nullptr;
  std::set<class Resource*> default_pool;  // live resources of D3DPOOL_DEFAULT
  // Does nothing for resources of other pools. Resource's constructor does not call it, so
  // registering is a separate step once the object exists; the set makes a repeat harmless.
  void track(Resource* resource);
};

// The half of every surface, texture and buffer that ties it to its device, inherited beside the
// COM interface. It registers nothing on construction but always unregisters on destruction.
class Resource {
 public:
  Resource(std::shared_ptr<DeviceCore> core, D3DPOOL pool);
  virtual ~Resource();
  D3DPOOL pool() const { return pool_; }
  // The device was lost: what video memory held is gone.
  virtual void lose_content() {}

 protected:
  HRESULT device_of(IDirect3DDevice9** device);
  // Shared ownership keeps the mutex and the set valid until the last resource is destroyed, even
  // after the device. It must not be null, since the destructor locks through it unchecked.
  std::shared_ptr<DeviceCore> core_;

 private:
  D3DPOOL pool_;
};

// Lives in one of two ways: on its own, with its own reference count, or as the level of a
// texture, with container_ set, its references counted by the texture and its memory freed by the
// texture's destructor.
class Surface final : public wincom::Unknown<IDirect3DSurface9>, public Resource {
 public:
  Surface(std::shared_ptr<DeviceCore> core, int width, int height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
          Texture* container);

  ULONG WINAPI AddRef() override;
  ULONG WINAPI Release() override;
  HRESULT WINAPI GetDevice(IDirect3DDevice9** device) override { return device_of(device); }
  D3DRESOURCETYPE WINAPI GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT WINAPI GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT WINAPI LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT WINAPI UnlockRect() override;

  // Reaches the pixels without LockRect, so neither the locked flag nor the pool rules apply. The
  // D3DX font and the picture loader write this way.
  winpixel::Surface& pixels() { return pixels_; }
  D3DFORMAT format() const { return format_; }
  DWORD usage() const { return usage_; }
  bool is_render_target() const { return (usage_ & D3DUSAGE_RENDERTARGET) != 0; }
  void lose_content() override;

  // Once this is set, the flag below alone decides whether LockRect may succeed; pool and usage
  // are no longer consulted. Both start false and are set from outside.
  bool back_buffer = false;
  bool lockable_back_buffer = false;

 private:
  winpixel::Surface pixels_;
  D3DFORMAT format_;
  DWORD usage_;
  // Null for a surface on its own. No reference is counted: the texture owns the surface, so it
  // outlives it.
  Texture* container_;
  // Allows one lock at a time, whichever rectangle it covers. A texture's own LockRect passes
  // through this same flag.
  bool locked_ = false;
};

// A texture of exactly one level, whose pixels, description and lock state all sit in the surface
// it owns. Calls that name a level other than 0 are refused.
class Texture final : public wincom::Unknown<IDirect3DTexture9>, public Resource {
 public:
  Texture(std::shared_ptr<DeviceCore> core, int width, int height, D3DFORMAT format, D3DPOOL pool, DWORD usage);
  ~Texture() override;

  HRESULT WINAPI GetDevice(IDirect3DDevice9** device) override { return device_of(device); }
  D3DRESOURCETYPE WINAPI GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD WINAPI GetLevelCount() override { return 1; }
  HRESULT WINAPI GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT WINAPI GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT WINAPI LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT WINAPI UnlockRect(UINT level) override;

  // Adds no reference, so the result is good only while the texture is held. GetSurfaceLevel is
  // the counted way.
  Surface& level0() { return *level0_; }
  void lose_content() override { level0_->lose_content(); }

 private:
  // Owned, but freed with delete and not Release, because the surface's Release would count down
  // the texture itself.
  Surface* level0_;
};

// Vertex and index buffers: plain bytes.
template <class Interface>
class Buffer : public wincom::Unknown<Interface>, public Resource {
 public:
  // The storage is sized once and starts zeroed. Lock hands out pointers into it, so resizing it
  // later would leave them dangling.
  Buffer(std::shared_ptr<DeviceCore> core, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
      : Resource(std::move(core), pool), bytes_(length), usage_(usage), fvf_(fvf) {}
  HRESULT WINAPI GetDevice(IDirect3DDevice9** device) override { return device_of(device); }
  HRESULT WINAPI Lock(UINT offset, UINT size, void** data, DWORD) override {
    // Testing the offset first keeps the subtraction from wrapping. With 100 bytes and offset 60,
    // size 40 passes and 41 fails. Size 0 passes with no range check of its own, and a second Lock
    // before Unlock is refused.
    if (!data || locked_ || offset > bytes_.size() || (size && size > bytes_.size() - offset))
      return D3DERR_INVALIDCALL;
    // The caller writes straight into bytes_, so changes are there before Unlock, which only
    // clears this flag.
    locked_ = true;
    *data = bytes_.data() + offset;
    return D3D_OK;
  }
  HRESULT WINAPI Unlock() override {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 protected:
  std::vector<uint8_t> bytes_;
  DWORD usage_;
  DWORD fvf_;
  bool locked_ = false;
};

// Inherits the constructor unchanged, so creation passes the vertex format, which GetDesc reports
// back.
class VertexBuffer final : public Buffer<IDirect3DVertexBuffer9> {
 public:
  using Buffer::Buffer;
  D3DRESOURCETYPE WINAPI GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT WINAPI GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
};

class IndexBuffer final : public Buffer<IDirect3DIndexBuffer9> {
 public:
  // Index buffers have no vertex format, so the base gets 0 for it, and the index format is kept
  // here.
  IndexBuffer(std::shared_ptr<DeviceCore> core, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : Buffer(std::move(core), length, usage, 0, pool), format_(format) {}
  D3DRESOURCETYPE WINAPI GetType() override { return D3DRTYPE_INDEXBUFFER; }
  D3DFORMAT format() const { return format_; }

 private:
  D3DFORMAT format_;
};

// One textured quad in screen space, as D3DX sprites and fonts draw them: the texture's
// rectangle at (x, y) unscaled, colour x texture, source-alpha blended when asked.
struct SpriteQuad {
  // A plain pointer with no reference taken, so the texture has to stay alive until the batch is
  // drawn or cleared.
  Texture* texture;
  // In texels, with right and bottom exclusive. Source {8, 0, 24, 16} at (100, 50) covers 16 by 16
  // pixels, ending before 116 and 66.
  RECT source;
  // The top-left corner on the target, with the sprite's centre already subtracted.
  float x, y;
  D3DCOLOR color;
};

class Device final : public wincom::Unknown<IDirect3DDevice9> {
 public:
  // Cannot report failure itself: the outcome goes to creation_result, which must be read before
  // the device is handed out. The caller's params are const here, so CreateDevice copies
  // parameters() back after success.
  Device(IDirect3D9* d3d, HWND focus, const D3DPRESENT_PARAMETERS& params);
  ~Device() override;

  HRESULT WINAPI TestCooperativeLevel() override;
  // A constant 268,435,456 bytes, or 256 MB, however much has been created.
  UINT WINAPI GetAvailableTextureMem() override { return 256u << 20; }
  HRESULT WINAPI GetDirect3D(IDirect3D9** d3d) override;
  HRESULT WINAPI GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT WINAPI GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) override;
  HRESULT WINAPI SetDialogBoxMode(BOOL enable) override;
  HRESULT WINAPI Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT WINAPI Present(const RECT*, const RECT*, HWND override_window, const RGNDATA*) override;
  HRESULT WINAPI GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                               IDirect3DSurface9** surface) override;
  HRESULT WINAPI CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                               IDirect3DTexture9** texture, HANDLE* shared) override;
  HRESULT WINAPI CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                    IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
  HRESULT WINAPI CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
  HRESULT WINAPI UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* target,
                               const POINT* target_point) override;
  HRESULT WINAPI GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* target) override;
  HRESULT WINAPI CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                             IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT WINAPI SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT WINAPI GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT WINAPI BeginScene() override;
  HRESULT WINAPI EndScene() override;
  HRESULT WINAPI Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                       DWORD stencil) override;
  HRESULT WINAPI SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT WINAPI GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT WINAPI GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
  HRESULT WINAPI SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT WINAPI GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT WINAPI SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT WINAPI GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
  HRESULT WINAPI SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT WINAPI DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override;
  HRESULT WINAPI DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT min_index, UINT vertices, UINT start,
                                      UINT count) override;
  HRESULT WINAPI SetFVF(DWORD fvf) override;
  HRESULT WINAPI GetFVF(DWORD* fvf) override;
  HRESULT WINAPI SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
  HRESULT WINAPI SetIndices(IDirect3DIndexBuffer9* buffer) override;

  // Whether the present parameters could be met; the parameters as the device completed them.
  HRESULT creation_result() const { return created_; }
  const D3DPRESENT_PARAMETERS& parameters() const { return params_; }
  const std::shared_ptr<DeviceCore>& core() const { return core_; }
  bool in_scene() const { return in_scene_; }
  // True in both states other than kOk, so a device that still waits for its reset counts as lost,
  // and fonts draw nothing on it.
  bool lost() const { return status_ != kOk; }
  // Draws quads onto the current render target with the sprite's own states.
  HRESULT draw_sprites(const std::vector<SpriteQuad>& quads, bool alpha_blend);
  // A resource is going away: the device lets go of it wherever it is bound.
  void forget(Resource* resource);

 private:
  enum Status { kOk, kLost, kNotReset };
  // Takes the parameters by non-const reference, unlike the constructor, so it can fill in values
  // the caller left open.
  HRESULT apply_parameters(D3DPRESENT_PARAMETERS& params);
  void default_states();
  HRESULT draw(D3DPRIMITIVETYPE type, UINT count);  // of vertices_
  HRESULT read_vertex(UINT index, winpixel::Vertex& vertex) const;
  HWND window() const;

  IDirect3D9* d3d_;
  HWND focus_;
  D3DPRESENT_PARAMETERS params_{};
  std::shared_ptr<DeviceCore> core_;
  Surface* back_buffer_ = nullptr;
  Surface* render_target_ = nullptr;
  // Holds states 0 to 255. Indexing a std::array is unchecked, so a number from the application
  // needs a range test first.
  std::array<DWORD, 256> render_states_{};
  // Stage first, then type: stages 0 to 7 and types 0 to 32. The sampler table below has the same
  // shape with types 0 to 13.
  std::array<std::array<DWORD, 33>, 8> stage_states_{};
  std::array<std::array<DWORD, 14>, 8> sampler_states_{};
  // One slot for each of the eight textures the caps report. A texture being destroyed must leave
  // every slot it is bound to, which is what forget is for.
  std::array<Texture*, 8> textures_{};
  VertexBuffer* stream_ = nullptr;
  // Offset and stride belong to the vertex buffer above and mean nothing while it is null.
  UINT stream_offset_ = 0;
  UINT stream_stride_ = 0;
  IndexBuffer* indices_ = nullptr;
  DWORD fvf_ = 0;
  bool in_scene_ = false;
  HRESULT created_ = D3D_OK;
  Status status_ = kOk;
  int lost_answers_ = 0;
  // The vertices and triangles of the draw under way, kept to spare an allocation per draw.
  std::vector<winpixel::Vertex> vertices_;
  std::vector<winpixel::Triangle> triangles_;
};

}  // namespace wind3d
