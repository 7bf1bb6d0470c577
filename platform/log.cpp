/*
 * Appends lines to a report file and to a switchable trace file, shows error boxes, and collects
 * facts about Windows, the processor, memory, disk and display for the report. ReportLogOpen must
 * create the report file before a report line can be written, while the trace file appears with
 * the first line traced after TraceLogInit turns the switch on. A line is formatted, then written
 * by opening, appending and closing the file under one shared lock. That lock is not recursive, so
 * code holding it must not call the logging functions. The two machine reports write their lines
 * as one block under the same lock.
 */
#include "platform/log.h"

#include <dxdiag.h>
#include <intrin.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "platform/dddraw.h"
#include "platform/ddinit.h"
#include "platform/textutil.h"
#include "platform/window.h"

namespace {

// Set only once ReportLogOpen has created the file; later report lines reopen the file by this
// path.
char reportPath[MAX_PATH] = "";

// Zero silences the trace log and also DebugErrBox.
int traceSwitch = 0;
char tracePath[MAX_PATH] = "";
// Belongs to the whole run: TraceLogInit does not clear it, so a later call does not make the file
// start afresh.
bool traceFirstLineDone = false;

// Lines are written by open-append-close from several threads; the lock keeps two lines from
// landing at the same end of the file.
std::mutex& LogLock() {
  // Built on first use, so logging also works from the constructors of other global objects,
  // whatever their order.
  static std::mutex lock;
  return lock;
}

void RememberPath(char* dst, const char* src) { FormatBounded(dst, MAX_PATH, "%s", src ? src : ""); }

// The caller holds LogLock. Mode "rt+" opens only an existing file and starts at its beginning, so
// without the seek a new line would overwrite the oldest ones.
FILE* OpenReportForAppend() {
  FILE* fp = nullptr;
  if (fopen_s(&fp, reportPath, "rt+") != 0 || !fp) return nullptr;
  fseek(fp, 0, SEEK_END);
  return fp;
}

// Formats straight into the file, so these lines are not held to the 1024-byte buffer the other
// functions use.
bool ReportLogV(const char* lpFormat, va_list args) {
  std::lock_guard lock(LogLock());
  FILE* fp = OpenReportForAppend();
  if (!fp) return false;
  vfprintf(fp, lpFormat, args);
  fputs("\n", fp);
  fclose(fp);
  return true;
}

// Takes finished text and writes it with fputs, so a percent sign in it is not read as a format
// again.
bool ReportLogText(const char* lpText) {
  std::lock_guard lock(LogLock());
  FILE* fp = OpenReportForAppend();
  if (!fp) return false;
  fputs(lpText, fp);
  fputs("\n", fp);
  fclose(fp);
  return true;
}

}  // namespace

// Mode "wt" empties a file left from an earlier run. On failure the earlier path stays in force.
bool ReportLogOpen(const char* lpPath) {
  std::lock_guard lock(LogLock());
  FILE* fp = nullptr;
  if (fopen_s(&fp, lpPath, "wt") != 0 || !fp) return false;
  fclose(fp);
  RememberPath(reportPath, lpPath);
  return true;
}

bool ReportLog(const char* lpFormat, ...) {
  va_list args;
  va_start(args, lpFormat);
  bool written = ReportLogV(lpFormat, args);
  va_end(args);
  return written;
}

// Both logs receive the text; with `box`, an error box shows it too, and nothing happens when the
// report log cannot be opened.
static bool ReportTraceV(bool box, const char* lpFormat, va_list args) {
  // Formatted once into a buffer because a va_list can be walked only once, while up to three
  // outputs need the text.
  char text[1024];
  FormatBoundedV(text, sizeof text, lpFormat, args);
  bool written = ReportLogText(text);
  if (box && !written) return false;
  // ReportLogText has given the lock back by now, which TraceLog needs, and the box is shown with
  // the lock free so that other threads can go on logging.
  TraceLog(text);
  if (box) ErrBox(text);
  return written;
}

// The result speaks for the report log alone; whether the trace line was written is not passed on.
bool ReportLogTrace(const char* lpFormat, ...) {
  va_list args;
  va_start(args, lpFormat);
  bool written = ReportTraceV(false, lpFormat, args);
  va_end(args);
  return written;
}

bool CheckGamePath(const char* lpFile) {
  if (IsGamePath(lpFile)) return true;
  ReportLogTrace("%s はゲームのフォルダの外を指しています", lpFile);
  return false;
}

bool ReportLogBox(const char* lpFormat, ...) {
  va_list args;
  va_start(args, lpFormat);
  bool written = ReportTraceV(true, lpFormat, args);
  va_end(args);
  return written;
}

// Only stores the switch and the path; the file itself is not touched until the first line.
void TraceLogInit(int nSwitch, const char* lpPath) {
  std::lock_guard lock(LogLock());
  traceSwitch = nSwitch;
  RememberPath(tracePath, lpPath);
}

bool TraceLogIsOn() { return traceSwitch != 0; }

// Returns 1 when the line was written, 0 when the switch is off or the file cannot be opened.
int TraceLog(const char* lpText) {
  std::lock_guard lock(LogLock());
  if (!traceSwitch) return 0;
  FILE* fp = nullptr;
  if (!traceFirstLineDone) {
    // The first line of a run starts the file afresh.
    traceFirstLineDone = true;
    // The result may go unread, because a failed open leaves fp null and the check below catches
    // that.
    fopen_s(&fp, tracePath, "wt");
  } else if (fopen_s(&fp, tracePath, "rt+") == 0 && fp) {
    fseek(fp, 0, SEEK_END);
  }
  if (!fp) return 0;
  fputs(lpText, fp);
  fputs("\n", fp);
  fclose(fp);
  return 1;
}

int TraceLogOut(const char* lpText) { return TraceLog(lpText); }

int TraceLogf(const char* lpFormat, ...) {
  // Tested before formatting, so a disabled trace call costs almost nothing.
  if (!traceSwitch) return 0;
  char text[1024];
  va_list args;
  va_start(args, lpFormat);
  FormatBoundedV(text, sizeof text, lpFormat, args);
  va_end(args);
  return TraceLog(text);
}

int TraceLogExit(HWND hWnd, const char* lpFormat, ...) {
  char text[1024];
  va_list args;
  va_start(args, lpFormat);
  FormatBoundedV(text, sizeof text, lpFormat, args);
  va_end(args);
  int written = TraceLog(text);
  // Posted whether or not the line was written. The call returns at once, so the caller keeps
  // running until the window handles the message.
  PostMessageA(hWnd, WM_CLOSE, 0, 0);
  return written;
}

// A started full-screen display goes through the graphics layer's own box; otherwise the box
// belongs to the calling thread's active window, or to none.
int MesBox(const char* lpText, const char* lpCaption, UINT uType) {
  if (DDStarted && DDWindowed == 0) return DDMesBox(lpText, lpCaption, uType);
  return MessageBoxA(GetActiveWindow(), lpText, lpCaption, uType);
}

int ErrBox(const char* lpText) { return MesBox(lpText, "エラー", MB_OK); }

int ErrBoxF(const char* lpFormat, ...) {
  char text[1024];
  va_list args;
  va_start(args, lpFormat);
  FormatBoundedV(text, sizeof text, lpFormat, args);
  va_end(args);
  return ErrBox(text);
}

int DebugErrBox(const char* lpFormat, ...) {
  if (!traceSwitch) return 0;
  char text[1024];
  va_list args;
  va_start(args, lpFormat);
  FormatBoundedV(text, sizeof text, lpFormat, args);
  va_end(args);
  return ErrBox(text);
}

// The close request is posted only after the box call returns, and it does not stop the caller,
// which still has to cope with the failed allocation.
void MemoryErr() {
  ErrBox("メモリが不足しています！");
  PostMessageA(hWndMain, WM_CLOSE, 0, 0);
}

// Each output pointer may be null. The pair is meant for comparing: the Windows 9x line is moved
// to major 1 so that it sorts below every NT version. Windows 98 reports 4.10 and yields 1.10,
// while NT 4.0 keeps 4.0.
void GetWindowsVersionName(char* lpName, int* pMajor, int* pMinor) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // From Windows 8.1 on, this call reports no more than the program's manifest declares support
  // for, 6.2 without such an entry.
  GetVersionExA(&info);
  int major = static_cast<int>(info.dwMajorVersion);
  int minor = static_cast<int>(info.dwMinorVersion);
  char name[128];
  // The fallback name, kept when no branch below recognises the version.
  FormatBounded(name, sizeof name, "Windows ？ (%d.%d)", major, minor);
  int pairMajor = major, pairMinor = minor;
  if (info.dwPlatformId == VER_PLATFORM_WIN32s) {
    FormatBounded(name, sizeof name, "Windows 3.1");
    pairMajor = 1;
    pairMinor = 0;
  } else if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    const char* known = minor == 0 ? "Windows 95" : minor == 10 ? "Windows 98" : minor == 90 ? "Windows Me" : nullptr;
    if (known) {
      FormatBounded(name, sizeof name, "%s", known);
      pairMajor = 1;
    }
  } else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    const char* known = nullptr;
    if (major == 3) known = "Windows NT 3.51";
    else if (major == 4) known = "Windows NT 4.0";
    else if (major == 5 && minor == 0) known = "Windows 2000";
    else if (major == 5 && minor == 1) known = "Windows XP";
    else if (major == 5 && minor == 2) known = "Windows XP Professional x64 Edition ?";
    else if (major == 6 && minor == 0) known = "Windows Vista";
    else if (major == 6 && minor == 1) known = "Windows 7";
    else if (major == 6 && minor == 2) known = "Windows 8.0？";
    else if (major == 6 && minor == 3) known = "Windows 8.1？";
    // A known name wins, so the 6.x fallback is reached only for minors above 3.
    if (known) FormatBounded(name, sizeof name, "%s", known);
    else if (major == 6 && minor > 3) FormatBounded(name, sizeof name, "Windows 8.X？ (%d,%d)", major, minor);
    else if (major == 10) FormatBounded(name, sizeof name, "Windows 10.%d？", minor);
  }
  if (lpName)
    FormatBounded(lpName, 256, "%s %s PID %d Build %d", name, info.szCSDVersion, static_cast<int>(info.dwPlatformId),
                  static_cast<int>(info.dwBuildNumber));
  if (pMajor) *pMajor = pairMajor;
  if (pMinor) *pMinor = pairMinor;
}

// The minor counts only when the majors are equal: 10.0 passes a test for 6.1 by its major alone,
// and 6.1 passes 6.0 by its minor.
bool IsWindowsVersionOrLater(int nMajor, int nMinor) {
  int major = 0, minor = 0;
  GetWindowsVersionName(nullptr, &major, &minor);
  return major > nMajor || (major == nMajor && minor >= nMinor);
}

namespace {

// The DirectX diagnostics tree, opened for one report and released with it.
class DxDiag {
 public:
  // COM must already be initialised on this thread. Each step needs the one before; a failure
  // leaves the root null, which callers test through Root().
  DxDiag() {
    if (FAILED(CoCreateInstance(CLSID_DxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, IID_IDxDiagProvider,
                                reinterpret_cast<void**>(&m_lpProvider))))
      return;
    DXDIAG_INIT_PARAMS params = {};
    params.dwSize = sizeof params;
    params.dwDxDiagHeaderVersion = DXDIAG_DX9_SDK_VERSION;
    // The driver signature check could go online for certificates and hold up the report.
    params.bAllowWHQLChecks = FALSE;
    if (FAILED(m_lpProvider->Initialize(&params))) return;
    m_lpProvider->GetRootContainer(&m_lpRoot);
  }
  ~DxDiag() {
    if (m_lpRoot) m_lpRoot->Release();
    if (m_lpProvider) m_lpProvider->Release();
  }
  // A copy would release the same two interfaces a second time.
  DxDiag(const DxDiag&) = delete;
  DxDiag& operator=(const DxDiag&) = delete;

  // Lent without a new reference: the pointer is valid only while this object lives, and callers
  // do not release it.
  IDxDiagContainer* Root() const { return m_lpRoot; }

 private:
  IDxDiagProvider* m_lpProvider = nullptr;
  IDxDiagContainer* m_lpRoot = nullptr;
};

// A text property in the program's code page, at most `size` - 1 bytes; empty when missing.
void GetTextProp(IDxDiagContainer* lpContainer, const wchar_t* lpName, char* lpOut, int size) {
  lpOut[0] = '\0';
  VARIANT value;
  VariantInit(&value);
  // A property may hold another type, such as a number; only strings are taken.
  if (SUCCEEDED(lpContainer->GetProp(lpName, &value)) && value.vt == VT_BSTR && value.bstrVal) {
    char converted[512] = "";
    WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, converted, sizeof converted, nullptr, nullptr);
    FormatBounded(lpOut, static_cast<size_t>(size), "%s", converted);
  }
  // Frees the string GetProp allocated. VariantInit above makes this valid even when GetProp
  // failed.
  VariantClear(&value);
}

// Reads the first display device only; 99999 stands for a version that could not be read. As a
// function of its own it destroys diag before GetDDIVersion shuts COM down.
int ReadDDIVersion() {
  DxDiag diag;
  if (!diag.Root()) return 99999;
  IDxDiagContainer* lpDevices = nullptr;
  if (FAILED(diag.Root()->GetChildContainer(L"DxDiag_DisplayDevices", &lpDevices))) return 99999;
  int result = 99999;
  DWORD count = 0;
  wchar_t name[256];
  IDxDiagContainer* lpDevice = nullptr;
  if (SUCCEEDED(lpDevices->GetNumberOfChildContainers(&count)) && count > 0 &&
      SUCCEEDED(lpDevices->EnumChildContainerNames(0, name, 256)) &&
      SUCCEEDED(lpDevices->GetChildContainer(name, &lpDevice))) {
    char text[100];
    GetTextProp(lpDevice, L"szDDIVersionEnglish", text, sizeof text);
    int number = 0;
    // Takes the leading digits only, so "9Ex" gives 9. The bound stops after six digits at most,
    // well before an int overflows; text without a leading digit gives 0 and keeps 99999.
    for (const char* p = text; *p >= '0' && *p <= '9' && number < 100000; ++p) number = number * 10 + (*p - '0');
    if (number != 0) result = number;
    lpDevice->Release();
  }
  lpDevices->Release();
  return result;
}

}  // namespace

// Vista and later answer 9 without opening the diagnostics; 0 means COM could not be started. A
// thread that already had COM gets a success code too, and still owes the matching CoUninitialize.
int GetDDIVersion() {
  if (IsWindowsVersionOrLater(6, 0)) return 9;
  if (FAILED(CoInitialize(nullptr))) return 0;
  int version = ReadDDIVersion();
  CoUninitialize();
  return version;
}

// Blocks the caller for about a second. The gap between c0 and c1 is the cost of one counter call
// and is taken off the measured span: with 0, 2 and 10000004 at 10 MHz, the span is 10000000
// counts, exactly one second, and the ticks are divided by that.
double GetCpuClock() {
  LARGE_INTEGER c0, c1, c2, frequency;
  QueryPerformanceCounter(&c0);
  QueryPerformanceCounter(&c1);
  unsigned long long t0 = __rdtsc();
  // Unsigned subtraction in the loop keeps the wait right when the tick count wraps to zero.
  DWORD start = GetTickCount();
  // Waiting in 1 ms sleeps measures the same and leaves the core to the other threads.
  while (GetTickCount() - start < 1000) Sleep(1);
  QueryPerformanceCounter(&c2);
  unsigned long long t1 = __rdtsc();
  QueryPerformanceFrequency(&frequency);
  double seconds = static_cast<double>((c2.QuadPart - c1.QuadPart) - (c1.QuadPart - c0.QuadPart)) /
                   static_cast<double>(frequency.QuadPart);
  return seconds > 0 ? static_cast<double>(t1 - t0) / seconds : 0.0;
}

void GetCpuInfo(CpuInfo* pInfo) {
  // The zeroes also end both strings, since the copies below bring no terminator of their own.
  std::memset(pInfo, 0, sizeof *pInfo);
  int regs[4];
  __cpuid(regs, 0);
  if (regs[0] != 0) {
    // CPUID returns the vendor's twelve letters in EBX, EDX, ECX, while regs is ordered EAX, EBX,
    // ECX, EDX; hence the indices 1, 3, 2.
    std::memcpy(pInfo->szVendor, &regs[1], 4);
    std::memcpy(pInfo->szVendor + 4, &regs[3], 4);
    std::memcpy(pInfo->szVendor + 8, &regs[2], 4);
    __cpuid(regs, static_cast<int>(0x80000000u));
    // The highest extended leaf must reach 0x80000004, as the brand is spread over three leaves of
    // 16 bytes. Compared unsigned, because with its top bit set the value would be negative as an
    // int.
    if (static_cast<unsigned>(regs[0]) >= 0x80000004u) {
      for (int i = 0; i < 3; ++i) {
        __cpuid(regs, static_cast<int>(0x80000002u + i));
        std::memcpy(pInfo->szBrand + i * 16, regs, 16);
      }
    }
  }
  pInfo->dClock = GetCpuClock();
}

// Returns 0 on failure as well as for a full disk, and caps at INT_MAX: 500 GB free comes back as
// 2147483647, which the system report prints as 2048 MB. A null root means the current directory's
// disk.
int GetDiskFreeBytes(const char* lpRoot) {
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExA(lpRoot, &available, nullptr, nullptr)) return 0;
  return available.QuadPart > static_cast<ULONGLONG>(INT_MAX) ? INT_MAX : static_cast<int>(available.QuadPart);
}

namespace {

// The dash covers any other result, including success codes that are not D3D_OK, such as
// D3DOK_NOAUTOGEN.
const char* UsageMark(HRESULT hr) {
  if (hr == D3D_OK) return "○ ";
  if (hr == D3DERR_NOTAVAILABLE) return "× ";
  if (hr == D3DERR_INVALIDCALL) return "？ ";
  return "－ ";
}

// In the labels, RT means patches and RE a render target. SU marks the answer for a surface, TE
// the one for a texture.
void WriteUsageTable(FILE* fp) {
  static const struct {
    const char* lpLabel;
    DWORD dwUsage;
  } usages[] = {{"AU", D3DUSAGE_AUTOGENMIPMAP}, {"DE", D3DUSAGE_DEPTHSTENCIL}, {"DM", D3DUSAGE_DMAP},
                {"DO", D3DUSAGE_DONOTCLIP},     {"DY", D3DUSAGE_DYNAMIC},      {"NP", D3DUSAGE_NPATCHES},
                {"PO", D3DUSAGE_POINTS},        {"RT", D3DUSAGE_RTPATCHES},    {"RE", D3DUSAGE_RENDERTARGET},
                {"SO", D3DUSAGE_SOFTWAREPROCESSING}, {"WR", D3DUSAGE_WRITEONLY}};
  for (const auto& usage : usages) {
    HRESULT surface = lpD3D->CheckDeviceFormat(lpDTCon->nAdapter, lpDTCon->DevType, lpDTCon->DisplayFormat,
                                               usage.dwUsage, D3DRTYPE_SURFACE, lpDTCon->DisplayFormat);
    HRESULT texture = lpD3D->CheckDeviceFormat(lpDTCon->nAdapter, lpDTCon->DevType, lpDTCon->DisplayFormat,
                                               usage.dwUsage, D3DRTYPE_TEXTURE, lpDTCon->DisplayFormat);
    fprintf(fp, "%s-SU%s%s-TE%s\n", usage.lpLabel, UsageMark(surface), usage.lpLabel, UsageMark(texture));
  }
}

// Needs lpD3D and lpDTCon, which WriteD3DReport checks first. The structures are zeroed, so a
// failed query prints blanks and zeroes rather than stray memory.
void WriteAdapterLines(FILE* fp, bool usageTable) {
  UINT count = lpD3D->GetAdapterCount();
  for (UINT i = 0; i < count; ++i) {
    fprintf(fp, "---デバイス%d\n", static_cast<int>(i));
    D3DADAPTER_IDENTIFIER9 id = {};
    lpD3D->GetAdapterIdentifier(i, 0, &id);
    fprintf(fp, "Description : %s\n", id.Description);
    // The low part packs two 16-bit numbers, sub-version above build: 10 and 100 print as 655460.
    fprintf(fp, "Driver : %s %d\n", id.Driver, static_cast<int>(id.DriverVersion.u.LowPart));
    D3DCAPS9 caps = {};
    lpD3D->GetDeviceCaps(i, lpDTCon->DevType, &caps);
    fprintf(fp, "TextureMaxSize : (%d,%d)\n", static_cast<int>(caps.MaxTextureWidth),
            static_cast<int>(caps.MaxTextureHeight));
    fprintf(fp, "TextureMaxBlend : (%d,%d)\n", static_cast<int>(caps.MaxTextureBlendStages),
            static_cast<int>(caps.MaxSimultaneousTextures));
    if (caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD) fprintf(fp, "D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD\n");
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) fprintf(fp, "D3DPTEXTURECAPS_POW2\n");
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) fprintf(fp, "D3DPTEXTURECAPS_SQUAREONLY\n");
    if (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) fprintf(fp, "D3DCAPS2_DYNAMICTEXTURES\n");
    if (usageTable) WriteUsageTable(fp);
  }
}

}  // namespace

// Runs under LogLock when called from WriteDisplayReport, so it must not log. The file stays the
// caller's to close. True does not promise any lines: they are skipped when the diagnostics do not
// open.
bool WriteD3DReport(FILE* fp, bool usageTable) {
  if (!lpDTCon || !lpD3D) return false;
  if (FAILED(CoInitialize(nullptr))) return false;
  {
    // The inner block ends diag's life before CoUninitialize, as its interfaces must be released
    // while COM is still up.
    DxDiag diag;
    if (diag.Root()) {
      IDxDiagContainer* lpSystem = nullptr;
      if (SUCCEEDED(diag.Root()->GetChildContainer(L"DxDiag_SystemInfo", &lpSystem))) {
        char version[100];
        GetTextProp(lpSystem, L"szDirectXVersionLongEnglish", version, sizeof version);
        if (version[0]) fprintf(fp, "%s\n", version);
        // Shifting by 20 turns bytes into megabytes: 536870912 becomes 512.
        fprintf(fp, "TextureMem : %dMB\n", lpDevice ? static_cast<int>(lpDevice->GetAvailableTextureMem() >> 20) : 0);
        lpSystem->Release();
      }
      WriteAdapterLines(fp, usageTable);
    }
  }
  CoUninitialize();
  return true;
}

bool WriteDisplayReport(bool usageTable) {
  // Held to the end so that lines from other threads cannot land inside the block.
  std::lock_guard lock(LogLock());
  FILE* fp = OpenReportForAppend();
  if (!fp) return false;
  fprintf(fp, DDWindowed ? "Mode : Window\n" : "Mode : Fullscreen\n");
  fprintf(fp, "Bpp : %d\n", DDBpp);
  if (lpDD) {
    const double mb = 1048576.0;
    DDSCAPS2 caps = {};
    caps.dwCaps = DDSCAPS_VIDEOMEMORY;
    DWORD total = 0, free = 0;
    lpDD->GetAvailableVidMem(&caps, &total, &free);
    fprintf(fp, "VRAM Total : %.3fMB\n", total / mb);
    fprintf(fp, "VRAM Free : %.3fMB\n", free / mb);
    DWORD rate = 0;
    lpDD->GetMonitorFrequency(&rate);
    fprintf(fp, "RR : %u\n", unsigned(rate));
  }
  // Its result is not passed on: the display report counts as written even without the Direct3D
  // lines.
  if (lpDTCon) WriteD3DReport(fp, usageTable);
  fclose(fp);
  return true;
}

bool WriteSystemReport() {
  char osName[256];
  GetWindowsVersionName(osName, nullptr, nullptr);
  CpuInfo cpu;
  GetCpuInfo(&cpu);
  MEMORYSTATUS memory{};
  memory.dwLength = sizeof memory;
  GlobalMemoryStatus(&memory);
  const double mb = 1048576.0;

  // Taken only after the facts are gathered, since GetCpuInfo waits about a second and would stall
  // every other thread that logs.
  std::lock_guard lock(LogLock());
  FILE* fp = OpenReportForAppend();
  if (!fp) return false;
  fprintf(fp, "OS : %s\n", osName);
  // Ticks per second become megahertz: 3.0e9 prints as 3000.
  fprintf(fp, "CPU : %s %s %d\n", cpu.szVendor, cpu.szBrand, static_cast<int>(cpu.dClock * 1e-6));
  fprintf(fp, "Mem Total : %.3fMB\n", memory.dwTotalPhys / mb);
  fprintf(fp, "Mem Free : %3.fMB\n", memory.dwAvailPhys / mb);
  fprintf(fp, "Vir Total : %.3fMB\n", memory.dwTotalVirtual / mb);
  fprintf(fp, "Vir Free : %3.fMB\n", memory.dwAvailVirtual / mb);
  fprintf(fp, "HD Free : %3.fMB\n", GetDiskFreeBytes(nullptr) / mb);
  fclose(fp);
  return true;
}
