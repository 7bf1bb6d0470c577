// COM on a thread, the objects it can create, and the automation strings and values.
#include <objbase.h>
#include <dxdiag.h>

#include <cwchar>
#include <new>

#include "ole32/dxdiag_provider.h"

namespace {
// Counts the CoInitialize calls of the current thread that CoUninitialize has not yet undone. Each
// thread has its own count, so CoCreateInstance fails with CO_E_NOTINITIALIZED on a thread that
// never initialised, even while another thread has.
thread_local int comStarts = 0;
}

HRESULT WINAPI CoInitialize(LPVOID) { return comStarts++ == 0 ? S_OK : S_FALSE; }

void WINAPI CoUninitialize() {
  if (comStarts > 0) --comStarts;
}

// The DirectX diagnostics provider is the one class this platform registers.
HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (comStarts == 0) return CO_E_NOTINITIALIZED;
  if (!IsEqualGUID(rclsid, CLSID_DxDiagProvider) || !(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  if (!IsEqualIID(riid, IID_IDxDiagProvider)) return E_NOINTERFACE;
  *ppv = wincom::create_dxdiag_provider();
  return *ppv ? S_OK : E_OUTOFMEMORY;
}

BSTR WINAPI SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  // The count includes the terminator, so the copy below carries it along: "abc" takes 4
  // characters.
  size_t n = std::wcslen(psz) + 1;
  // Array new here must stay paired with the delete[] in SysFreeString; when memory runs out the
  // caller gets null, not an exception.
  BSTR copy = new (std::nothrow) OLECHAR[n];
  if (copy) std::wmemcpy(copy, psz, n);
  return copy;
}

void WINAPI SysFreeString(BSTR bstrString) { delete[] bstrString; }

void WINAPI VariantInit(VARIANT* pvarg) {
  pvarg->vt = VT_EMPTY;
  pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
  pvarg->bstrVal = nullptr;
}

HRESULT WINAPI VariantClear(VARIANT* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  // The string must be freed before VariantInit overwrites its pointer. The value is then
  // VT_EMPTY, so clearing it a second time frees nothing.
  if (pvarg->vt == VT_BSTR) SysFreeString(pvarg->bstrVal);
  VariantInit(pvarg);
  return S_OK;
}
