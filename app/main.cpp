/*
 * Brings the program up, pumps its messages and takes it down again. WinMain passes the
 * single-instance guard, makes the hidden window and calls InitGame, which loads the settings and
 * then starts graphics, sound, input and data, each relying on the ones before. The game then runs
 * on the thread thGame while the main thread handles messages until WM_QUIT. UnInitGame also
 * follows a failed InitGame, so it has to cope with a start that stopped halfway.
 */
#include "app/main.h"

#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/globals.h"
#include "app/scenetable.h"
#include "app/settings.h"
#include "app/wndproc.h"
#include "battle/battle.h"
#include "battle/battledraw.h"
#include "data/eventdata.h"
#include "data/gamedata.h"
#include "data/save.h"
#include "data/serial.h"
#include "data/system.h"
#include "data/worldmapdata.h"
#include "platform/dddraw.h"
#include "platform/ddeffect.h"
#include "platform/ddinit.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/window.h"
#include "scene/globals.h"
#include "scene/scene.h"
#include "scene/thread.h"

namespace {

const char kMutexName[] = "ゲーム";
// The guard finds the running copy's window by this class name, so the registration and the search
// have to use the same one.
const char kWindowClass[] = "Korvanth";
const char kDoubleStartCaption[] = "二重起動";
const char kCustomKeyPath[] = "user_data\\CustomKey.dat";
const char kSystemIniPath[] = "System.ini";
constexpr int kIconResource = 101;
constexpr DWORD kWindowStyle = WS_POPUPWINDOW | WS_DLGFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Parent folders stand before their subfolders, because CreateDirectoryA makes only the last part
// of a path.
const char* const kGameFolders[] = {"user_data", "data",  "data\\database", "data\\stg",         "data\\plt",
                                    "data\\wplt", "bmp",  "bmp\\back",      "bmp\\convert",      "bmp\\plt",
                                    "wave",       "wave\\SkillAndItem",     "bgm"};

const char kIniFailed[] = "System.ini の読み込みに失敗しました！\nSystem.ini のバージョンが古い可能性があります。";
const char kTextureAdvice[] =
    "テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\nSystem.iniファイルで「Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。";
const char kDepthWindowMismatch[] =
    "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！";
const char kDepthRefused[] = "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";

// Null means that there is nothing to give up, so ReleaseInstanceMutex may be called more than
// once.
HANDLE hMutex;

// The mutex is given up on every way out of the start.
void ReleaseInstanceMutex() {
  if (!hMutex) return;
  ReleaseMutex(hMutex);
  CloseHandle(hMutex);
  hMutex = nullptr;
}

// The single-instance guard; false when this copy must not go on.
bool GuardSingleInstance() {
  // The mutex is created without taking ownership; what counts is whether the name existed
  // already. GetLastError has to be read directly after the call, before another call can change
  // it.
  hMutex = CreateMutexA(nullptr, FALSE, kMutexName);
  if (GetLastError() != ERROR_ALREADY_EXISTS) return true;
  if (MessageBoxA(nullptr, "既に起動しています。\n実行中のプログラムを閉じて再起動しますか？", kDoubleStartCaption,
                  MB_YESNO) != IDYES) {
    ReleaseInstanceMutex();
    return false;
  }
  HWND hWndOther = FindWindowA(kWindowClass, nullptr);
  // The name exists but no window does, so there is nothing to close and this copy goes on.
  if (!hWndOther) return true;
  DWORD dwProcess = 0;
  GetWindowThreadProcessId(hWndOther, &dwProcess);
  HANDLE hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, dwProcess);
  if (!hProcess) {
    MessageBoxA(nullptr, "プログラムの終了に失敗しました。", kDoubleStartCaption, MB_OK);
    ReleaseInstanceMutex();
    return false;
  }
  TerminateProcess(hProcess, 0);
  // TerminateProcess returns before the process has ended, so up to half a second is given for it
  // to go.
  WaitForSingleObject(hProcess, 500);
  CloseHandle(hProcess);
  return true;
}

bool RegisterGameClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(kIconResource));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = kWindowClass;
  return RegisterClassExA(&wc) != 0;
}

// Direct3D 2 or more: the back end of Boot.dat, or of dialog 103 unless Boot.dat says not to ask.
// False when the dialog was cancelled.
bool ChooseBackEnd(HWND hWnd) {
  BootSettings.LoadFile(BootDatPath, false);
  if (BootSettings.m_nNoAsk == 0) {
    // A dialog that cannot be shown counts as cancelled.
    INT_PTR nResult = DialogBoxParamA(hInstance, MAKEINTRESOURCEA(IDD_BOOT), hWnd, BootDlgProc, 0);
    if (nResult != 1) return false;
  }
  // The setting of 2 or more becomes a plain 0 or 1 here, which is what the later tests for
  // nonzero expect.
  IniSettings[INI_DIRECT3D] = BootSettings.m_nUseDirect3D == 1 ? 1 : 0;
  return true;
}

// A positive setting is turned into a DirectSound attenuation, where 0 is full volume and -10000
// is silence: 10000 becomes 0 and 7000 becomes -3000. Zero and negative values are kept as they
// are.
void ResolveSeVolume() {
  int32_t& nVolume = IniSettings[INI_SEVOLUME];
  if (nVolume >= 1) nVolume = std::clamp(nVolume - 10000, -10000, 1);
}

// A frame rate outside 1 to 600 would divide by zero or make a fade step of 0 that never ends.
void CheckFrameRate() {
  int32_t& nRate = IniSettings[INI_FRAMERATE];
  if (nRate >= 1 && nRate <= 600) return;
  ReportLog("FrameRate=%d は使えない値です。60 で動作します。", nRate);
  nRate = 60;
}

int DesktopBpp(HWND hWnd) {
  HDC hdc = GetDC(hWnd);
  int nBpp = GetDeviceCaps(hdc, BITSPIXEL);
  ReleaseDC(hWnd, hdc);
  return nBpp;
}

// An unknown rate is given as 0, which makes InitGame's comparison with the frame rate fail and
// picks presenting by copy.
int MonitorFrequency() {
  DWORD dwHz = 0;
  if (!lpDD || FAILED(lpDD->GetMonitorFrequency(&dwHz))) return 0;
  return static_cast<int>(dwHz);
}

// A failed start with Direct3D is followed by one try without it. The lambda reads IniSettings
// each time it is called, so clearing the setting is enough to change the second try.
bool StartGraphics(HWND hWnd, int nCmdShow) {
  auto start = [&] {
    return DDInit(IniSettings[INI_DIRECT3D], hWnd, 640, 480, IniSettings[INI_BPP], IniSettings[INI_VSYNC] != 0,
                  bWindowed, 1, 60, IniSettings[INI_VSYNC] != 0, GameSurface, SurfaceLoadTable, GAME_SURFACES);
  };
  if (start()) return true;
  if (IniSettings[INI_DIRECT3D] != 0) {
    // What the first try had set up is taken down before the second begins.
    DDUnInit();
    IniSettings[INI_DIRECT3D] = 0;
    ShowWindow(hWnd, bWindowed ? nCmdShow : SW_SHOWMAXIMIZED);
    if (start()) return true;
  }
  TraceLog("DDInit失敗");
  return false;
}

bool LoadPalette() {
  // Without Direct3D and without a DirectDraw palette there is nothing to fill, and that counts as
  // success.
  if (!DDUseD3D && !lpDDPal) return true;
  const char* lpFile = SurfaceLoadTable[SURFACE_PALETTE].szFile;
  if (!DDLoadPaletteFromFile(DDPalette, lpFile)) {
    TraceLog("DDLoadPaletteFromFile失敗");
    return false;
  }
  std::memcpy(DDBasePalette, DDPalette, sizeof DDBasePalette);
  if (!DDSetTransmit(lpFile)) {
    TraceLog("DDSetTransmit失敗");
    return false;
  }
  return true;
}

// The eleven system sound effects. A missing one stops the start like a missing bitmap, since
// every menu plays them.
bool LoadSystemSounds(HWND hWnd) {
  DSBufferGropes.assign(SYSTEM_SOUNDS, DSBufferGrope{});
  WaveList.assign(SYSTEM_SOUNDS, WaveEntry{});
  for (int i = 0; i < SYSTEM_SOUNDS; i++) {
    snprintf(WaveList[i].szFileName, sizeof WaveList[i].szFileName, "%s", SystemSoundFiles[i]);
    WaveList[i].nCopies = 1;
  }
  bool bSound = DSInit(hWnd, 22050, 8, 1);
  if (!bSound) {
    TraceLog("DS_Init失敗！");
    ReportLog("DSInit Err");
  }
  DSCreateBufferGropeFromList(&DSBufferGropes, &WaveList, IniSettings[INI_SEVOLUME]);
  TraceLog("3");
  // A machine without working sound still starts, silently. The check for missing files below
  // therefore applies only when DSInit succeeded.
  if (!bSound) return true;
  for (int i = 0; i < SYSTEM_SOUNDS; i++) {
    if (DSBufferGropes[i].lpBuffers && DSBufferGropes[i].lpBuffers[0]) continue;
    ErrBoxF("%s の読み込みに失敗！", SystemSoundFiles[i]);
    PostMessageA(hWndMain, WM_CLOSE, 0, 0);
    return false;
  }
  return true;
}

// Returns false in every case, so a loading step can report its file and leave InitGame in one
// statement.
bool LoadFailed(const char* lpPath) {
  ErrBoxF("%s のロードに失敗！", lpPath);
  PostMessageA(hWndMain, WM_CLOSE, 0, 0);
  return false;
}

// 16 bits per pixel of a palette colour as the running back end stores it.
DWORD PaletteColor16(const PALETTEENTRY& e) {
  if (!lpDTCon) return DDPalToRGB16(e);
  const PixelFormatInfo& f = TexturePixelFormat;
  // Scales 0 to 255 to the channel's own maximum, rounding down, and moves it into place: with a
  // maximum of 31, 255 gives 31 and 128 gives 15. Alpha is set to its maximum.
  auto channel = [](int v, int nMax, int nShift) { return static_cast<DWORD>(v * nMax / 255) << nShift; };
  return channel(e.peRed, f.nMaxR, f.nShiftR) | channel(e.peGreen, f.nMaxG, f.nShiftG) |
         channel(e.peBlue, f.nMaxB, f.nShiftB) | (static_cast<DWORD>(f.nMaxA) << f.nShiftA);
}

// In effect the indices 7 to 181 move, except 43: 7 becomes 10 and 181 becomes 184, while 6, 43
// and 182 stay.
bool ShiftsPaletteIndex(int n) { return n != 0 && n != 43 && n + 3 >= 10 && n + 3 <= 184; }

}  // namespace

// Turns the raw settings into a combination the graphics start can use. With Direct3D, a vertical
// sync of 2 becomes 1, and a sync of 1 forces 60 frames, so a setting of 2 with 30 frames ends as
// 1 with 60. The order of those two lines matters for that.
DisplayValues ResolveDisplayValues(int nDirect3D, int nWindowMode, int nVSync, int nFrameRate, bool bVista) {
  DisplayValues v{nDirect3D, 0, nVSync, nFrameRate};
  if (nDirect3D != 0) {
    v.bWindowed = nWindowMode != 0 ? 1 : 0;
    if (v.nVSync >= 2) v.nVSync = 1;
    if (v.nVSync == 1) v.nFrameRate = 60;
  } else if (nWindowMode != 0) {
    v.bWindowed = 1;
    // DirectDraw in a window runs without vertical sync, whatever was set.
    v.nVSync = 0;
  } else if (v.nVSync >= 2) {
    // For full-screen DirectDraw, 2 or more leaves the choice to the system: off when bVista is
    // set, on otherwise.
    v.nVSync = bVista ? 0 : 1;
  }
  return v;
}

// Null means accepted; otherwise the result is the message to show. A window needs 16 or 32 bits
// equal to the desktop's, so 16 on a 32-bit desktop is a mismatch and 24 is refused outright.
// Eight bits pass only in full screen without Direct3D.
const char* CheckColorDepth(bool bDirect3D, bool bWindowedMode, int nBpp, int nDesktopBpp) {
  bool bUsual = nBpp == 16 || nBpp == 32;
  if (bWindowedMode) {
    if (bUsual && nBpp == nDesktopBpp) return nullptr;
    return bUsual ? kDepthWindowMismatch : kDepthRefused;
  }
  if (bUsual || (!bDirect3D && nBpp == 8)) return nullptr;
  return kDepthRefused;
}

// Moves the shifted indices up by 3 in place. It must run once for each load, as a second run
// would move most of them again: 7 would become 10 and then 13.
bool ShiftPaletteIndices(SURFACEDATA* lpSD) {
  SDLock lock;
  if (!lock.Lock(lpSD)) {
    TraceLog("ShiftPaletteIndices Lock Err");
    MemoryErr();
    return false;
  }
  if (lock.m_nBpp == 8) {
    for (int y = 0; y < lpSD->nHeight; y++) {
      BYTE* lpRow = lock.Row(y);
      for (int x = 0; x < lpSD->nWidth; x++)
        if (ShiftsPaletteIndex(lpRow[x])) lpRow[x] = static_cast<BYTE>(lpRow[x] + 3);
    }
    return true;
  }
  // Deeper surfaces keep the palette indices in a map beside the pixels. Map and pixel are changed
  // together so that they still agree; without a map there is nothing to shift.
  BYTE* lpMap = lpSD->lpDT ? lpSD->lpDT->lpIndexMap : lpSD->lpDDS ? lpSD->lpDDS->lpIndexMap : nullptr;
  if (!lpMap) return true;
  for (int y = 0; y < lpSD->nHeight; y++) {
    for (int x = 0; x < lpSD->nWidth; x++) {
      BYTE& n = lpMap[static_cast<size_t>(y) * lock.m_nPitch + x];
      if (!ShiftsPaletteIndex(n)) continue;
      n = static_cast<BYTE>(n + 3);
      const PALETTEENTRY& e = DDPalette[n];
      if (lock.m_nBpp == 16) {
        lock.SetPixel(x, y, PaletteColor16(e));
      } else {
        DWORD dwOld = lock.Pixel(x, y);
        // The top byte of the old pixel is kept and only the colour is replaced.
        lock.SetPixel(x, y, (dwOld & 0xFF000000u) | DWORD(e.peRed) << 16 | DWORD(e.peGreen) << 8 | e.peBlue);
      }
    }
  }
  return true;
}

bool InitGame(int nCmdShow) {
  // Matched by timeEndPeriod in UnInitGame, which WinMain calls after a failed start too.
  timeBeginPeriod(1);
  SeedRandom(timeGetTime());
  nDataVersion = DATA_VERSION;
  // The result is ignored, since the call also fails when the folder is already there.
  for (const char* lpFolder : kGameFolders) CreateDirectoryA(lpFolder, nullptr);

  // The system data comes first because it holds the list of keys by which the ini file is read.
  if (!LoadSystemData()) return LoadFailed(SystemDatPath);
  SetIniDefaults(IniSettings, GameSystem.m_vIniKey);
  if (!ReadSystemIni(kSystemIniPath, IniSettings, GameSystem.m_vIniKey)) {
    ReportLogBox("%s", kIniFailed);
    // The defaults are set again, so that no values read before the failure remain mixed in.
    SetIniDefaults(IniSettings, GameSystem.m_vIniKey);
  }
  ResolveSeVolume();

  HWND hWnd = MainWindow.m_hWnd;
  if (IniSettings[INI_DIRECT3D] >= 2 && !ChooseBackEnd(hWnd)) return false;
  DisplayValues display = ResolveDisplayValues(IniSettings[INI_DIRECT3D], IniSettings[INI_WINDOWMODE],
                                               IniSettings[INI_VSYNC], IniSettings[INI_FRAMERATE],
                                               IsWindowsVersionOrLater(6, 0));
  // The resolved values go back into IniSettings, where StartGraphics and the later steps read
  // them.
  IniSettings[INI_DIRECT3D] = display.nDirect3D;
  bWindowed = display.bWindowed;
  IniSettings[INI_VSYNC] = display.nVSync;
  IniSettings[INI_FRAMERATE] = display.nFrameRate;
  // This has to come before SetFrameRate, as the frame scale used for the pad and the battle
  // sequences is taken after it.
  CheckFrameRate();

  SceneMgr.SetFrameRate(IniSettings[INI_FRAMERATE]);
  // Both counts shrink with the frame scale and lose their fraction. At a scale of 0.5 they are 9
  // and 3; at 0.1 the second would be 0, so it is held at 1.
  PadList.At(0).SetRepeat(static_cast<int>(SceneMgr.m_dFrameScale * 18),
                          std::max(1, static_cast<int>(SceneMgr.m_dFrameScale * 6)));
  ScaleBattleSequences(SceneMgr.m_dFrameScale);

  int32_t& nBpp = IniSettings[INI_BPP];
  int nDesktopBpp = bWindowed ? DesktopBpp(hWnd) : 0;
  // A depth of 0 means automatic: the desktop's own depth in a window, 32 bits in full screen.
  if (nBpp == 0) nBpp = bWindowed ? nDesktopBpp : 32;
  if (const char* lpRefusal = CheckColorDepth(IniSettings[INI_DIRECT3D] != 0, bWindowed, nBpp, nDesktopBpp)) {
    ErrBoxF("%s", lpRefusal);
    return false;
  }
  bool bResizable = IniSettings[INI_DIRECT3D] != 0 && IniSettings[INI_WINDOWMODE] == 2;
  if (bResizable) MainWindow.AddStyle(WS_THICKFRAME);

  InitCommonControls();
  hWndMain = hWnd;
  MainWindow.SetInstance(0, 0, 0);
  if (!StartGraphics(hWnd, nCmdShow)) return false;
  // DDUseD3D is asked and not an earlier copy of the setting, because StartGraphics may have
  // fallen back to DirectDraw.
  if (DDUseD3D) {
    snprintf(lpDTCon->szLastError, sizeof lpDTCon->szLastError, "%s", kTextureAdvice);
    GameSurface[SURFACE_CHARACTER_MIRROR].lpAlias = &GameSurface[SURFACE_CHARACTER];
  }

  int nShow = nCmdShow;
  // The stored placement is used only in a window and only if its file could be loaded; its size
  // applies only to a resizable window.
  if (bWindowed && WindowPlacement.Load(WindowDatPath)) {
    MainWindow.Move(WindowPlacement.m_nX, WindowPlacement.m_nY);
    if (bResizable) MainWindow.SetClientSize(WindowPlacement.m_nWidth, WindowPlacement.m_nHeight);
    if (WindowPlacement.m_bMaximized) nShow = SW_SHOWMAXIMIZED;
  }
  ShowWindow(hWnd, DDUseD3D || bWindowed ? nShow : SW_SHOWMAXIMIZED);
  WriteDisplayReport(true);
  TraceLog("DDInit成功");

  if (!LoadPalette()) return false;
  TraceLog("1");
  if (!DDUseD3D) {
    // Flipping is chosen only in full screen, with vertical sync on and a monitor at least as fast
    // as the game. At 60 frames a 60 Hz monitor flips; at 120 frames it copies.
    bool bFlip = !DDWindowed && IniSettings[INI_VSYNC] != 0 && MonitorFrequency() >= SceneMgr.m_nFrameRate;
    bPresentByCopy = bFlip ? 0 : 1;
  }
  TraceLog("2");
  static const int kStartSurfaces[] = {SURFACE_DEBUG, SURFACE_MAPCHARA_ENEMY};
  if (!DDLoadSurfaces(GameSurface, kStartSurfaces, 2)) return false;
  // This follows LoadPalette, since on deeper surfaces the new colours are taken from DDPalette.
  ShiftPaletteIndices(&GameSurface[SURFACE_MAPCHARA_ENEMY]);
  TraceLog("2.5");

  FontDescTable[0].nFastFont = FontDescTable[1].nFastFont = DDUseD3D ? 0 : 1;
  if (!CreateFonts(GameFont, FontDescTable, 3)) return false;
  GameFont[0].m_bIcons = 1;
  GameFont[0].m_bCenter = 0;

  if (!LoadSystemSounds(hWnd)) return false;

  // Has to be settled before GameBgm.Init, which receives the value.
  if (!DDWindowed) IniSettings[INI_MIDI_DIRECTMUSIC] = 0;
  if (IniSettings[INI_BGM] != 0) GameBgm.Init(2, OggFileTable, MidiFileTable, 4, IniSettings[INI_MIDI_DIRECTMUSIC]);

  for (Pad& pad : PadList) pad.InitButtonMasks();
  // A missing or unreadable key file is no error; the default keys are used.
  if (!LoadCustomKey(kCustomKeyPath, &KeyConfig)) DefaultCustomKey(&KeyConfig);

  std::string strFailed;
  if (!LoadDatabases(strFailed)) return LoadFailed(strFailed.c_str());
  if (!LoadWorldMap()) return LoadFailed(WorldMapDatPath);
  if (!LoadStartEvent()) return LoadFailed(StartEventDatPath);

  // The slots get their number here, and the save command in the camp takes the length of its list
  // from it.
  SaveSlots.assign(SAVE_SLOT_COUNT, SaveSlot{});
  SetWindowTextA(hWnd, GameSystem.m_strTitle.c_str());
  TraceLog("4");
  return true;
}

// The order follows what depends on what: the battle lets go of its sound before DSUnInit, and the
// scenes are deleted while the graphics still stand, because destructors such as the camp's
// release surfaces.
void UnInitGame() {
  // The count is read before the fonts are released below.
  if (DDStarted && GameFont[0].m_lpFastFont_FullAdd) ReportLog("Font16 : %d", GameFont[0].m_lpFastFont_FullAdd->nCount);
  timeEndPeriod(1);
  if (SceneMgr.m_pBattle) SceneMgr.m_pBattle->ReleaseActionSound();
  DSUnInit();
  GameBgm.Release();
  SceneMgr.DeleteScenes();
  for (Font& font : GameFont) font.Release();
  if (DDStarted) {
    if (DDWindowed) DDEnd();
    else DDUnInit();
  }
}

int WINAPI WinMain(HINSTANCE hInst, HINSTANCE, LPSTR, int nCmdShow) {
  TraceLog("A");
  TraceLogInit(0, "EC_Game.txt");
  hInstance = hInst;
  bTestPlay = nCmdShow == SW_SHOW ? 1 : 0;
  // The guard runs before the report log is made, so that a copy that does not go on leaves the
  // running copy's log as it was.
  if (!GuardSingleInstance()) return 0;
  TraceLog("D");
  if (!ReportLogOpen("Report_Game.txt")) {
    ReleaseInstanceMutex();
    return 0;
  }
  ReportLog("App : ver %s", "520");
  WriteSystemReport();
  TraceLog("C");

  SceneMgr.m_pOps = GameSceneOps;
  if (!RegisterGameClass()) {
    ReleaseInstanceMutex();
    return 0;
  }
  TraceLog("E");
  // The geometry comes first because the window is created with the outer size worked out here.
  MainWindow.InitGeometry(640, 480, 100, 100, 640, 480, kWindowStyle, 0, 0, 0, 0, 0);
  // The style lacks WS_VISIBLE and the position is far off the desktop, so nothing is seen until
  // the window has been centred and InitGame shows it.
  HWND hWnd = CreateWindowExA(0, kWindowClass, "", kWindowStyle, 9999, 9999, MainWindow.m_nOuterW,
                              MainWindow.m_nOuterH, nullptr, nullptr, hInstance, nullptr);
  if (!hWnd) {
    ErrBox("ウインドウが生成出来ません！");
    if (bTestPlay) NotifyEditorEnd(0);
    ReleaseInstanceMutex();
    return 0;
  }
  TraceLog("F");
  SetNoticeWindow(hWnd);
  // CenterOnDesktop and InitGame work through this handle, so it is set before both.
  MainWindow.m_hWnd = hWnd;
  MainWindow.CenterOnDesktop();
  if (bTestPlay) NotifyEditorStart();
  TraceLog("G");
  if (!InitGame(nCmdShow)) {
    if (bTestPlay) NotifyEditorEnd(0);
    UnInitGame();
    ReleaseInstanceMutex();
    return 0;
  }
  TraceLog("H");

  // Set before the thread starts, so the game thread finds it set from its first step.
  bInitialized = 1;
  TraceLog("I");
  thGame.Start(GameThreadProc, nullptr);
  TraceLog("J");

  MSG msg{};
  for (;;) {
    // Messages are taken one per round. While the application is active an empty queue costs a
    // sleep of a millisecond; while it is inactive WaitMessage blocks until something arrives.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else if (!bAppActive) {
      WaitMessage();
    }
    Sleep(1);
  }
  if (bTestPlay) NotifyEditorEnd(1);
  UnInitGame();
  TraceLog("UnInitGame後");
  ReleaseInstanceMutex();
  TraceLog("ReleaseMutex後");
  // After the loop msg still holds WM_QUIT, whose wParam is the exit code.
  return static_cast<int>(msg.wParam);
}
