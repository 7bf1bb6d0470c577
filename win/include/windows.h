// The platform's main header: types, kernel, user interface, multimedia and the C runtime's
// Windows behaviours.
#pragma once
#include <windef.h>
#include <winbase.h>
#include <winuser.h>
#include <wingdi.h>
#include <mmsystem.h>
#include <wincrt.h>
