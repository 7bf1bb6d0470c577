// The three small files that decide how the program starts: System.ini (the settings block),
// user_data\Boot.dat (the graphics back end chosen in dialog 103) and user_data\Window.dat (the
// window's last placement), with dialog 103's procedure.
#pragma once
#include <windows.h>

#include <cstdint>

#include "data/serial.h"
#include "data/system.h"
#include "platform/vector.h"

// Dialog 103 and its controls.
enum {
  IDD_BOOT = 103,
  IDC_BOOT_DIRECT3D = 107,
  IDC_BOOT_DIRECTDRAW = 108,
  IDC_BOOT_NOASK = 109,
  IDC_BOOT_PICTURE = 110,
  IDC_BOOT_START = 1000,
  IDC_BOOT_QUIT = 1001,
};

extern const char BootDatPath[];
extern const char WindowDatPath[];

// Setting k := the default of key-table entry k, for the nine settings.
void SetIniDefaults(int32_t* pSettings, Vector<IniKeyEntry>& vKeys);
// Reads System.ini over the settings; true when the file was read to its end line ("Exit", a NUL
// byte, or its 10,000th line).
bool ReadSystemIni(const char* lpPath, int32_t* pSettings, Vector<IniKeyEntry>& vKeys);

// The start-up choice of dialog 103.
class BootData : public RecordOf<BootData> {
 public:
  void DeclareMembers(int nVersion) override;
  int32_t m_nUseDirect3D = 1;  // 1 Direct3D, anything else DirectDraw
  int32_t m_nNoAsk = 0;        // not 0: start without showing dialog 103
};

// The window's last placement.
class WindowData : public RecordOf<WindowData> {
 public:
  void DeclareMembers(int nVersion) override;
  // Reads the file; x and y are then kept on the desktop, and a client size outside 100 x 100 to
  // 640 x 480 gives way to the window's own. False (the record unchanged) when it cannot be read.
  bool Load(const char* lpPath);
  // Writes through a temporary file that replaces the old one only once it is whole.
  bool Save(const char* lpPath);
  void Set(int x, int y, int nWidth, int nHeight, int bMaximized);

  int32_t m_nX = 0;
  int32_t m_nY = 0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_bMaximized = 0;
};

extern BootData BootSettings;
extern WindowData WindowPlacement;

INT_PTR CALLBACK BootDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
