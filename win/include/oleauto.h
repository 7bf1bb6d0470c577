// OLE automation values: the VARIANT and BSTR that COM properties are read as.
#pragma once
#include <windef.h>

typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;
typedef WORD VARTYPE;
typedef short VARIANT_BOOL;

enum VARENUM {
  VT_EMPTY = 0,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_UI4 = 19,
};

typedef struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    ULONG ulVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
  };
} VARIANT, *LPVARIANT;

BSTR WINAPI SysAllocString(const OLECHAR* psz);
void WINAPI SysFreeString(BSTR bstrString);
void WINAPI VariantInit(VARIANT* pvarg);
HRESULT WINAPI VariantClear(VARIANT* pvarg);
