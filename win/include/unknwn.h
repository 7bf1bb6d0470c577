// COM basics shared by the DirectX interfaces: GUIDs and IUnknown.
#pragma once
#include <windef.h>

#ifndef KORV_GUID_DEFINED
#define KORV_GUID_DEFINED
// Provides the identifier type and the reference-counted base interface that COM objects build on,
// with identifiers compared by value.
typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID, IID, CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef GUID* LPGUID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  // The eight trailing bytes are compared one by one, and the first difference settles the result,
  // so two separate copies of one identifier still match.
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#endif

#ifndef KORV_IUNKNOWN_DEFINED
#define KORV_IUNKNOWN_DEFINED
struct IUnknown {
  virtual HRESULT WINAPI QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG WINAPI AddRef() = 0;
  virtual ULONG WINAPI Release() = 0;
};
typedef IUnknown* LPUNKNOWN;
#endif
