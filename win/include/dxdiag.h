// DirectX diagnostics: a tree of named containers holding named properties.
#pragma once
#include <objbase.h>

// Gives access to system diagnostics by walking from a provider down to single values. The
// provider must be initialized with DXDIAG_INIT_PARAMS, which carries this version number, before
// GetRootContainer is called. Children and properties are counted, named by index and then fetched
// by name.
#define DXDIAG_DX9_SDK_VERSION 111

typedef struct _DXDIAG_INIT_PARAMS {
  DWORD dwSize;
  DWORD dwDxDiagHeaderVersion;
  BOOL bAllowWHQLChecks;
  LPVOID pReserved;
} DXDIAG_INIT_PARAMS;

struct IDxDiagContainer : public IUnknown {
  virtual HRESULT WINAPI GetNumberOfChildContainers(DWORD* pdwCount) = 0;
  virtual HRESULT WINAPI EnumChildContainerNames(DWORD dwIndex, LPWSTR pwszContainer, DWORD cchContainer) = 0;
  virtual HRESULT WINAPI GetChildContainer(LPCWSTR pwszContainer, IDxDiagContainer** ppInstance) = 0;
  virtual HRESULT WINAPI GetNumberOfProps(DWORD* pdwCount) = 0;
  virtual HRESULT WINAPI EnumPropNames(DWORD dwIndex, WCHAR* pwszPropName, DWORD cchPropName) = 0;
  // Fills a VARIANT whose vt tells which union member is valid; the caller ends with VariantClear,
  // which frees a string value.
  virtual HRESULT WINAPI GetProp(LPCWSTR pwszPropName, VARIANT* pvarProp) = 0;
};

struct IDxDiagProvider : public IUnknown {
  virtual HRESULT WINAPI Initialize(DXDIAG_INIT_PARAMS* pParams) = 0;
  virtual HRESULT WINAPI GetRootContainer(IDxDiagContainer** ppInstance) = 0;
};

inline constexpr CLSID CLSID_DxDiagProvider = {0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
inline constexpr IID IID_IDxDiagProvider = {0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD0}};
inline constexpr IID IID_IDxDiagContainer = {0x7D0F462F, 0x4064, 0x4862, {0xBC, 0x7F, 0x93, 0x3E, 0x50, 0x58, 0xC1, 0x0F}};
