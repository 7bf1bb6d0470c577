// The DirectX diagnostics of this platform: the system information and one display device,
// the software pixel engine that Direct3D 9 and DirectDraw draw with.
#pragma once
#include <dxdiag.h>

namespace wincom {

IDxDiagProvider* create_dxdiag_provider();
int dxdiag_providers_created();

}  // namespace wincom
