// Direct3D 9: the Direct3D object, the device and its resources.
#pragma once
#include <d3d9types.h>
#include <d3d9caps.h>
#include <unknwn.h>

// Declares the interfaces a program uses to draw with Direct3D 9, as pure virtual classes that an
// implementation derives from. Control starts at Direct3DCreate9, whose object answers questions
// about adapters and formats and then creates the device. The device creates textures, buffers and
// surfaces, which the program fills between a lock and its matching unlock. Binding calls and
// state calls set up what the draw calls use, draws stand between BeginScene and EndScene, and
// Present shows the result. Objects are reference counted through IUnknown, so an interface
// received through an out pointer must be released by its receiver.
#define D3D_SDK_VERSION 32

#define D3DCREATE_FPU_PRESERVE 0x00000002L
#define D3DCREATE_MULTITHREADED 0x00000004L
// Exactly one of the three vertex processing flags goes into CreateDevice's BehaviorFlags; the
// others here are added with OR. Hardware processing on a device used from several threads is 0x40
// | 0x04 = 0x44.
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020L
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040L
#define D3DCREATE_MIXED_VERTEXPROCESSING 0x00000080L

// The name alone is enough, because Present takes only a pointer to it; this header therefore
// needs no include of wingdi.h.
typedef struct _RGNDATA RGNDATA;
// Declared early because IDirect3D9 and IDirect3DResource9 name the device in their signatures,
// while the device's own definition needs the resource types first.
struct IDirect3DDevice9;
struct IDirect3DSurface9;

// The order of the virtual methods fixes their vtable slots. Inserting or moving one changes the
// layout, so callers and implementers must all be rebuilt against the same declaration.
struct IDirect3D9 : public IUnknown {
  virtual UINT WINAPI GetAdapterCount() = 0;
  virtual HRESULT WINAPI GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) = 0;
  virtual UINT WINAPI GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) = 0;
  virtual HRESULT WINAPI EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) = 0;
  virtual HRESULT WINAPI GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
  virtual HRESULT WINAPI CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                         D3DFORMAT BackBufferFormat, BOOL bWindowed) = 0;
  virtual HRESULT WINAPI CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                           D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) = 0;
  virtual HRESULT WINAPI GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) = 0;
  // The presentation parameters are read and written: a windowed program may leave the back buffer
  // size at 0, and the size taken from the window is stored back into the record.
  virtual HRESULT WINAPI CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                      D3DPRESENT_PARAMETERS* pPresentationParameters,
                                      IDirect3DDevice9** ppReturnedDeviceInterface) = 0;
};

struct IDirect3DResource9 : public IUnknown {
  virtual HRESULT WINAPI GetDevice(IDirect3DDevice9** ppDevice) = 0;
  virtual D3DRESOURCETYPE WINAPI GetType() = 0;
};

struct IDirect3DSurface9 : public IDirect3DResource9 {
  virtual HRESULT WINAPI GetDesc(D3DSURFACE_DESC* pDesc) = 0;
  // Rows are Pitch bytes apart, which may be more than width times pixel size. With 4-byte pixels
  // and a pitch of 1024, pixel (10, 3) lies at 3 x 1024 + 10 x 4 = 3112 bytes from the returned
  // pointer. A null pRect locks the whole surface.
  virtual HRESULT WINAPI LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  virtual HRESULT WINAPI UnlockRect() = 0;
};

struct IDirect3DBaseTexture9 : public IDirect3DResource9 {
  virtual DWORD WINAPI GetLevelCount() = 0;
};

struct IDirect3DTexture9 : public IDirect3DBaseTexture9 {
  virtual HRESULT WINAPI GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
  // The surface is a view of that level's own pixels, not a copy, and comes with a reference the
  // caller must release.
  virtual HRESULT WINAPI GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) = 0;
  virtual HRESULT WINAPI LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  virtual HRESULT WINAPI UnlockRect(UINT Level) = 0;
};

struct IDirect3DVertexBuffer9 : public IDirect3DResource9 {
  // Offset and size count bytes, not vertices, and 0 for both locks the whole buffer.
  virtual HRESULT WINAPI Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
  virtual HRESULT WINAPI Unlock() = 0;
  virtual HRESULT WINAPI GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

struct IDirect3DIndexBuffer9 : public IDirect3DResource9 {
  virtual HRESULT WINAPI Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
  virtual HRESULT WINAPI Unlock() = 0;
};

struct IDirect3DDevice9 : public IUnknown {
  // A program polls this after a lost device: D3DERR_DEVICELOST means wait, D3DERR_DEVICENOTRESET
  // means Reset can now be called.
  virtual HRESULT WINAPI TestCooperativeLevel() = 0;
  virtual UINT WINAPI GetAvailableTextureMem() = 0;
  virtual HRESULT WINAPI GetDirect3D(IDirect3D9** ppD3D9) = 0;
  virtual HRESULT WINAPI GetDeviceCaps(D3DCAPS9* pCaps) = 0;
  virtual HRESULT WINAPI GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) = 0;
  virtual HRESULT WINAPI SetDialogBoxMode(BOOL bEnableDialogs) = 0;
  // Resources in D3DPOOL_DEFAULT must be released before this call and created again after it; a
  // reference still held on one makes the reset fail.
  virtual HRESULT WINAPI Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
  virtual HRESULT WINAPI Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                 const RGNDATA* pDirtyRegion) = 0;
  virtual HRESULT WINAPI GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                       IDirect3DSurface9** ppBackBuffer) = 0;
  virtual HRESULT WINAPI CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                       D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) = 0;
  virtual HRESULT WINAPI CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                            IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) = 0;
  // Length is in bytes and Format gives the index width, so six indices take 12 bytes as
  // D3DFMT_INDEX16 and 24 as D3DFMT_INDEX32.
  virtual HRESULT WINAPI CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                           IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) = 0;
  virtual HRESULT WINAPI UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                       IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) = 0;
  virtual HRESULT WINAPI GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) = 0;
  virtual HRESULT WINAPI CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                     IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) = 0;
  virtual HRESULT WINAPI SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) = 0;
  virtual HRESULT WINAPI GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) = 0;
  virtual HRESULT WINAPI BeginScene() = 0;
  virtual HRESULT WINAPI EndScene() = 0;
  virtual HRESULT WINAPI Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                               DWORD Stencil) = 0;
  virtual HRESULT WINAPI SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
  virtual HRESULT WINAPI GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
  virtual HRESULT WINAPI GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) = 0;
  // Taking the base type lets one call bind any kind of texture; null unbinds the stage.
  virtual HRESULT WINAPI SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) = 0;
  virtual HRESULT WINAPI GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;
  virtual HRESULT WINAPI SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
  virtual HRESULT WINAPI GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) = 0;
  virtual HRESULT WINAPI SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) = 0;
  // The count is of primitives, not vertices: two triangles read 6 vertices as a triangle list but
  // 4 as a strip.
  virtual HRESULT WINAPI DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) = 0;
  // BaseVertexIndex is added to each index read from the index buffer, so index 3 with base 100
  // fetches vertex 103. MinVertexIndex and NumVertices describe the range of vertices used,
  // counted from that base.
  virtual HRESULT WINAPI DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                              UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                                              UINT primCount) = 0;
  virtual HRESULT WINAPI SetFVF(DWORD FVF) = 0;
  virtual HRESULT WINAPI GetFVF(DWORD* pFVF) = 0;
  // Stride is the distance in bytes from one vertex to the next and has to agree with the layout
  // chosen by SetFVF.
  virtual HRESULT WINAPI SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                         UINT Stride) = 0;
  virtual HRESULT WINAPI SetIndices(IDirect3DIndexBuffer9* pIndexData) = 0;
};

typedef IDirect3D9* LPDIRECT3D9;
typedef IDirect3D9* PDIRECT3D9;
typedef IDirect3DDevice9* LPDIRECT3DDEVICE9;
typedef IDirect3DDevice9* PDIRECT3DDEVICE9;
typedef IDirect3DSurface9* LPDIRECT3DSURFACE9;
typedef IDirect3DSurface9* PDIRECT3DSURFACE9;
typedef IDirect3DBaseTexture9* LPDIRECT3DBASETEXTURE9;
typedef IDirect3DTexture9* LPDIRECT3DTEXTURE9;
typedef IDirect3DTexture9* PDIRECT3DTEXTURE9;
typedef IDirect3DVertexBuffer9* LPDIRECT3DVERTEXBUFFER9;
typedef IDirect3DIndexBuffer9* LPDIRECT3DINDEXBUFFER9;

// Callers pass D3D_SDK_VERSION and must check for null, which is the only failure signal, as there
// is no HRESULT.
IDirect3D9* WINAPI Direct3DCreate9(UINT SDKVersion);
