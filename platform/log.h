// The report log Report_Game.txt (always written), the trace log EC_Game.txt (written only while
// its switch is on), the error boxes and the machine report.
#pragma once
#include <windows.h>

#include <cstdio>

#define KORV_PRINTF(f, a) __attribute__((format(printf, f, a)))

bool ReportLogOpen(const char* lpPath);
bool ReportLog(const char* lpFormat, ...) KORV_PRINTF(1, 2);
bool ReportLogTrace(const char* lpFormat, ...) KORV_PRINTF(1, 2);
bool ReportLogBox(const char* lpFormat, ...) KORV_PRINTF(1, 2);
// True for a file name from game data that stays inside the game folder (`IsGamePath`); any
// other is refused like a missing file, with a line in both logs.
bool CheckGamePath(const char* lpFile);

void TraceLogInit(int nSwitch, const char* lpPath);
int TraceLog(const char* lpText);
int TraceLogOut(const char* lpText);
int TraceLogf(const char* lpFormat, ...) KORV_PRINTF(1, 2);
int TraceLogExit(HWND hWnd, const char* lpFormat, ...) KORV_PRINTF(2, 3);
bool TraceLogIsOn();

int MesBox(const char* lpText, const char* lpCaption, UINT uType);
int ErrBox(const char* lpText);
int ErrBoxF(const char* lpFormat, ...) KORV_PRINTF(1, 2);
int DebugErrBox(const char* lpFormat, ...) KORV_PRINTF(1, 2);
void MemoryErr();

struct CpuInfo {
  char szBrand[256];
  char szVendor[256];
  double dClock;  // time-stamp ticks per second
};

bool WriteSystemReport();
// The display lines (mode, depth, DirectDraw's video memory and refresh rate) of the started
// graphics layer.
bool WriteDisplayReport(bool usageTable);
// The Direct3D lines, onto the open report file; false without the Direct3D back end or COM.
bool WriteD3DReport(FILE* fp, bool usageTable);
// The name line of the running Windows and its version pair; `lpName` holds at least 256 bytes.
void GetWindowsVersionName(char* lpName, int* pMajor, int* pMinor);
bool IsWindowsVersionOrLater(int nMajor, int nMinor);
int GetDDIVersion();
void GetCpuInfo(CpuInfo* pInfo);
double GetCpuClock();
int GetDiskFreeBytes(const char* lpRoot);
