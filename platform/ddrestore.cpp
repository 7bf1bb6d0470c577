/*
 * Brings the surfaces back after video memory was lost, by a route chosen on whether lpDTCon
 * exists. Under Direct3D it drops whatever blocks a device reset, resets with the kept present
 * parameters and makes each entry of SurfaceList again in place. Under DirectDraw it restores the
 * primary, the back buffer and then the DDSurfaces array, copying bitmaps in again. Pixels that
 * came from drawing cannot be recovered, so those surfaces get bContentLost. Both routes finish
 * with the registered font hooks.
 */
#include "platform/ddrestore.h"

#include <cstring>
#include <vector>

#include "platform/ddinit.h"
#include "platform/ddsurface.h"
#include "platform/log.h"

namespace {

DDFontRecovery fontRecovery = {};

void Call(void (*hook)()) {
  if (hook) hook();
}

// "E" is the name DDCreateSurface stores for a surface made without a bitmap.
bool HasFile(const SURFACEDATA* lpSD) {
  return lpSD->szFileName[0] != '\0' && std::strcmp(lpSD->szFileName, "E") != 0;
}

bool IsLost(IDirectDrawSurface7* surface) { return surface && surface->IsLost() == DDERR_SURFACELOST; }

// Makes one listed surface again in place: from its bitmap, or empty with its content marked lost.
void RecreateSurface(SURFACEDATA* lpSD) {
  DTDATA* dt = lpSD->lpDT;
  if (HasFile(lpSD)) {
    char file[260];
    std::strcpy(file, lpSD->szFileName);
    // The final 1 skips BeginD3DSurface, so the surface keeps its serial, its vertex buffer and
    // its place on the list.
    int code = DDCreateSurfaceFromFile(lpSD, file, dt->bColorKey, DDBpp, lpSD->nMemoryKind, dt->MemoryType, 0,
                                       dt->lpIndexMap != nullptr, lpSD->nMirrorW, lpSD->nMirrorH, 1);
    if (code != 0) TraceLog("Err");
    return;
  }
  if (!DDCreateSurface(lpSD, lpSD->nWidth, lpSD->nHeight, dt->bColorKey, lpSD->nMemoryKind, dt->MemoryType, 0, 1))
    TraceLog("Err");
  lpSD->bContentLost = 1;
}

}  // namespace

void DDSetFontRecovery(const DDFontRecovery& recovery) { fontRecovery = recovery; }

bool DDRestoreSurface() {
  TraceLog("Restore In");
  if (!lpDTCon) {
    TraceLog("DDではDDRestoreSurfaceは未対応");
    return true;
  }
  for (SURFACEDATA* lpSD : SurfaceList) {
    // System-memory textures survive a reset, so they stay as they are.
    if (lpSD->lpDT && lpSD->lpDT->MemoryType != DTMEMORYTYPE_SYSTEM) {
      DDReleaseObject(lpSD->lpDT->lpTexture);
      DDReleaseObject(lpSD->lpDT->lpSurface);
    }
  }
  Call(fontRecovery.OnLostDevice);
  // Reset fails while a reference to the back buffer is still held.
  if (BackBuffer.lpDT) DDReleaseObject(BackBuffer.lpDT->lpSurface);

  TraceLog("a-");
  if (lpDevice->TestCooperativeLevel() != D3DERR_DEVICENOTRESET) {
    TraceLog("復旧失敗…リセット可能な状態ではありません…");
    return false;
  }
  TraceLog("a");
  if (FAILED(lpDevice->Reset(&lpDTCon->d3dpp))) return false;
  // A reset drops the open scene and every device state, so the flag is cleared and the states are
  // set again.
  lpDTCon->bInScene = 0;
  DDSetDefaultStates();
  lpDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &BackBuffer.lpDT->lpSurface);

  // A copy: making a mirrored surface adds and removes a helper surface on the list.
  std::vector<SURFACEDATA*> surfaces = SurfaceList;
  for (size_t i = 0; i < surfaces.size(); ++i) {
    SURFACEDATA* lpSD = surfaces[i];
    TraceLogf("i = %d lpSD->szSurfaceType = %s lpSD->szFileName = %s Size = (%d,%d)", int(i), lpSD->szSurfaceType,
              lpSD->szFileName, lpSD->nWidth, lpSD->nHeight);
    RecreateSurface(lpSD);
  }
  DDSelectIdleTarget();
  Call(fontRecovery.OnResetDevice);
  Call(fontRecovery.Restore);
  if (!DDWindowed) ShowWindow(DDhWnd, SW_SHOWNORMAL);
  TraceLog("Restore Out");
  return true;
}

bool DDRestore() {
  if (lpDTCon) {
    TraceLog("D3DではDDRestoreは未対応");
    return true;
  }
  if (!PrimarySD.lpDDS || !IsLost(PrimarySD.lpDDS->lpSurface)) return true;
  // A primary made in another display mode can never come back, so the frame fails and the game
  // ends instead of drawing into a lost screen for good.
  if (PrimarySD.lpDDS->lpSurface->Restore() == DDERR_WRONGMODE) return false;
  if (BackBuffer.lpDDS && IsLost(BackBuffer.lpDDS->lpSurface)) BackBuffer.lpDDS->lpSurface->Restore();
  for (int i = 0; DDSurfaces && i < DDSurfaceCount; ++i) {
    SURFACEDATA* lpSD = &DDSurfaces[i];
    if (!lpSD->lpDDS || !IsLost(lpSD->lpDDS->lpSurface)) continue;
    // Restore gives back the memory but not the pixels.
    lpSD->lpDDS->lpSurface->Restore();
    if (lpSD->nMemoryKind != 0) continue;
    if (HasFile(lpSD))
      DDReloadSurface(lpSD, DDBpp);
    else
      lpSD->bContentLost = 1;
  }
  if (DDBpp == 8 && lpDDPal) lpDDPal->SetEntries(0, 0, 256, DDBasePalette);
  Call(fontRecovery.Restore);
  return true;
}
