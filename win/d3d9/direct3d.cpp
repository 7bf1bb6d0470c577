// The Direct3D object: one adapter, the software pixel engine behind a HAL device.
#include <cstdio>
#include <cstring>

#include "control.h"
#include "d3d9/objects.h"
#include "host/graphics_control.h"

namespace wind3d {
namespace {

// One entry of the fixed list below. GetAdapterModeCount and EnumAdapterModes both take their
// bound from that list, so a mode added there needs no other change to be counted and listed.
struct Mode {
  UINT width, height;
};
constexpr Mode kModes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}};

// A desktop depth of 16 gives R5G6B5 and every other depth gives X8R8G8B8. The depth is asked for
// anew at each call, so the answer follows the desktop.
D3DFORMAT display_format() { return wingfx::desktop_bpp() == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8; }

// The gate shared by the mode, device-type and format queries. CheckDeviceType picks its
// back-buffer list by testing for X8R8G8B8 alone, so a third display format needs a branch there
// too.
bool display_format_offered(D3DFORMAT f) { return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5; }

class Direct3D final : public wincom::Unknown<IDirect3D9> {
 public:
  UINT WINAPI GetAdapterCount() override { return 1; }

  HRESULT WINAPI GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) override {
    if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
    // Zeroing first leaves the fields not set below at zero, and snprintf cuts each string to its
    // array and terminates it.
    std::memset(id, 0, sizeof *id);
    std::snprintf(id->Driver, sizeof id->Driver, "%s", "korvanth-pixel");
    std::snprintf(id->Description, sizeof id->Description, "%s", "Software pixel engine");
    std::snprintf(id->DeviceName, sizeof id->DeviceName, "%s", "\\\\.\\DISPLAY1");
    // The version is four 16-bit parts from the top down, so 9 in bits 48 to 63 and 1 in the
    // lowest part reads as 9.0.0.1.
    id->DriverVersion.QuadPart = (int64_t(9) << 48) | 1;
    return D3D_OK;
  }

  UINT WINAPI GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
    return adapter == 0 && display_format_offered(format) ? UINT(std::size(kModes)) : 0;
  }

  HRESULT WINAPI EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override {
    // The mode index counts from 0 in table order and is the same for both display formats: 0 is
    // 640x480, 5 is 1920x1080, and 6 is refused.
    if (adapter != 0 || !out || !display_format_offered(format) || mode >= std::size(kModes))
      return D3DERR_INVALIDCALL;
    *out = {kModes[mode].width, kModes[mode].height, UINT(wingfx::refresh_rate()), format};
    return D3D_OK;
  }

  HRESULT WINAPI GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
    if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
    *out = {1920, 1080, UINT(wingfx::refresh_rate()), display_format()};
    return D3D_OK;
  }

  HRESULT WINAPI CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back_buffer,
                                 BOOL windowed) override {
    if (adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    // A window shares the desktop, so its display format must equal the current one, while full
    // screen may take either offered format. On a 16-bit desktop X8R8G8B8 is therefore refused
    // windowed and accepted full screen.
    if (!display_format_offered(display) || (windowed && display != display_format())) return D3DERR_NOTAVAILABLE;
    // The back buffer keeps the display's depth: 32-bit formats go with X8R8G8B8 and 16-bit ones
    // with R5G6B5, never a mix.
    bool ok = display == D3DFMT_X8R8G8B8
                  ? back_buffer == D3DFMT_X8R8G8B8 || back_buffer == D3DFMT_A8R8G8B8
                  : back_buffer == D3DFMT_R5G6B5 || back_buffer == D3DFMT_X1R5G5B5 || back_buffer == D3DFMT_A1R5G5B5;
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT WINAPI CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, DWORD usage,
                                   D3DRESOURCETYPE resource, D3DFORMAT format) override {
    if (adapter != 0 || type != D3DDEVTYPE_HAL || !display_format_offered(display)) return D3DERR_INVALIDCALL;
    if (resource != D3DRTYPE_SURFACE && resource != D3DRTYPE_TEXTURE) return D3DERR_NOTAVAILABLE;
    constexpr DWORD kFormatUsages = D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING |
                                    D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DMAP;
    // Order matters for the answer: a usage bit outside the mask is an invalid call, while a known
    // usage that is not offered, such as a depth stencil, is merely unavailable.
    if (usage & ~kFormatUsages) return D3DERR_INVALIDCALL;
    if (usage & (D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DMAP)) return D3DERR_NOTAVAILABLE;
    // Only the success of the mapping counts here; the mapped value is dropped.
    winpixel::Format f;
    return pixel_format(format, f) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT WINAPI GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
    if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    // Whatever is not filled in below reads as zero, so the capability is reported as absent.
    std::memset(caps, 0, sizeof *caps);
    wingfx::TextureCaps tc = wingfx::texture_caps();
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->Caps2 = D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANRENDERWINDOWED;
    caps->Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    // These flags and the two maximums after them come from the graphics settings, and
    // fit_to_device in the D3DX code sizes its textures by them.
    caps->TextureCaps = D3DPTEXTURECAPS_ALPHA | (tc.pow2 ? D3DPTEXTURECAPS_POW2 : 0) |
                        (tc.square_only ? D3DPTEXTURECAPS_SQUAREONLY : 0);
    caps->MaxTextureWidth = DWORD(tc.max_width);
    caps->MaxTextureHeight = DWORD(tc.max_height);
    // The eight stages here and the eight textures below match the array sizes in Device, and the
    // single stream matches its one stream_ pointer. Change them together.
    caps->MaxTextureBlendStages = 8;
    caps->MaxSimultaneousTextures = 8;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 255;
    caps->NumSimultaneousRTs = 1;
    return D3D_OK;
  }

  HRESULT WINAPI CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* params,
                              IDirect3DDevice9** device) override {
    if (!device || !params) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    if (!focus && !params->hDeviceWindow) return D3DERR_INVALIDCALL;
    // Exactly one of the three processing flags must be set. Hardware and software together equal
    // none of the three values compared below and are refused, as is none at all; other creation
    // flags are not looked at.
    DWORD processing = flags & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing != D3DCREATE_HARDWARE_VERTEXPROCESSING && processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
      return D3DERR_INVALIDCALL;
    if (wincontrol::take_fault("CreateDevice")) return D3DERR_NOTAVAILABLE;
    // A device asking for software processing never reaches this second fault, so a caller that
    // falls back from hardware to software can succeed on the retry.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        wincontrol::take_fault("CreateDevice.HardwareVertexProcessing"))
      return D3DERR_NOTAVAILABLE;
    auto* d = new Device(this, focus, *params);
    // The constructor cannot return an error, so it leaves one to be read here. A failed device is
    // dropped through its one reference, and the caller's params stay as they were.
    HRESULT made = d->creation_result();
    if (FAILED(made)) {
      d->Release();
      return made;
    }
    *params = d->parameters();
    *device = d;
    return D3D_OK;
  }
};

}  // namespace
}  // namespace wind3d

IDirect3D9* WINAPI Direct3DCreate9(UINT sdk_version) {
  // The version is tested first, so a mismatch returns without consulting the fault. The object
  // returned starts with one reference, which the caller owns.
  if (sdk_version != D3D_SDK_VERSION || wincontrol::take_fault("Direct3DCreate9")) return nullptr;
  return new wind3d::Direct3D;
}
