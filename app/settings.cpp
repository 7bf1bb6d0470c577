#include "app/settings.h"

#include <cstdlib>
#include <string>

#include "scene/globals.h"

const char BootDatPath[] = "user_data\\Boot.dat";
const char WindowDatPath[] = "user_data\\Window.dat";

BootData BootSettings;
WindowData WindowPlacement;

namespace {

constexpr int kMaxIniLines = 10000;
constexpr size_t kIniBuffer = 2048;  // with the terminating NUL

// Collects bytes into a 2,048-byte buffer; what does not fit is cut off.
class IniText {
 public:
  void Add(int c) {
    if (m_str.size() < kIniBuffer - 1) m_str.push_back(static_cast<char>(c));
  }
  const std::string& Text() const { return m_str; }
  void Clear() { m_str.clear(); }

 private:
  std::string m_str;
};

void ApplyIniValue(const std::string& strKey, const std::string& strValue, int32_t* pSettings,
                   Vector<IniKeyEntry>& vKeys) {
  for (int k = 0; k < static_cast<int>(vKeys.size()); k++) {
    if (vKeys[k].m_strName != strKey) continue;
    if (k < INI_SETTINGS) pSettings[k] = std::atoi(strValue.c_str());
    return;
  }
}

enum IniLine { INI_LINE, INI_END, INI_FAILED };

// One line of System.ini: a key up to "=" (blanks, tabs and carriage returns dropped), then a
// value up to a blank, tab, "/" or line end, whatever follows being a line of its own.
IniLine ReadIniLine(FILE* fp, int32_t* pSettings, Vector<IniKeyEntry>& vKeys) {
  IniText key;
  int c;
  for (;;) {
    c = std::fgetc(fp);
    if (c == EOF) return INI_FAILED;
    if (c == 0) return INI_END;
    if (c == '\n') return key.Text() == "Exit" ? INI_END : INI_LINE;
    if (c == '=') break;
    if (c != ' ' && c != '\t' && c != '\r') key.Add(c);
  }
  IniText value;
  for (;;) {
    c = std::fgetc(fp);
    if (c == EOF || c == 0 || c == ' ' || c == '\t' || c == '/' || c == '\n') break;
    value.Add(c);
  }
  ApplyIniValue(key.Text(), value.Text(), pSettings, vKeys);
  // The byte that ended the value is spent: a NUL there ends no reading, and the end of the file
  // is met again, as a failure, by the next line.
  return INI_LINE;
}

}  // namespace

void SetIniDefaults(int32_t* pSettings, Vector<IniKeyEntry>& vKeys) {
  for (int k = 0; k < INI_SETTINGS; k++) pSettings[k] = vKeys.At(k).m_nDefault;
}

bool ReadSystemIni(const char* lpPath, int32_t* pSettings, Vector<IniKeyEntry>& vKeys) {
  FILE* fp = nullptr;
  if (fopen_s(&fp, lpPath, "rb") != 0 || !fp) return false;
  IniLine result = INI_LINE;
  for (int nLines = 0; nLines < kMaxIniLines && result == INI_LINE; nLines++) {
    result = ReadIniLine(fp, pSettings, vKeys);
  }
  std::fclose(fp);
  return result != INI_FAILED;
}

void BootData::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nUseDirect3D);
  AddMember(&m_nNoAsk);
}

void WindowData::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nX);
  AddMember(&m_nY);
  AddMember(&m_nWidth);
  AddMember(&m_nHeight);
  AddMember(&m_bMaximized);
}

bool WindowData::Load(const char* lpPath) {
  if (!LoadFile(lpPath, false)) return false;
  int nMaxX = GetSystemMetrics(SM_CXFULLSCREEN), nMaxY = GetSystemMetrics(SM_CYFULLSCREEN);
  m_nX = m_nX < 0 ? 0 : m_nX > nMaxX ? nMaxX : m_nX;
  m_nY = m_nY < 0 ? 0 : m_nY > nMaxY ? nMaxY : m_nY;
  // A client size the window could never have had would leave the picture unusable.
  if (m_nWidth < 100 || m_nWidth > 640 || m_nHeight < 100 || m_nHeight > 480) {
    m_nWidth = 640;
    m_nHeight = 480;
  }
  return true;
}

bool WindowData::Save(const char* lpPath) {
  char szTemp[MAX_PATH];
  int n = snprintf(szTemp, sizeof szTemp, "%s.tmp", lpPath);
  if (n < 0 || static_cast<size_t>(n) >= sizeof szTemp) return false;
  if (!SaveFile(szTemp) || !MoveFileExA(szTemp, lpPath, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(szTemp);
    return false;
  }
  return true;
}

void WindowData::Set(int x, int y, int nWidth, int nHeight, int bMaximized) {
  m_nX = x;
  m_nY = y;
  m_nWidth = nWidth;
  m_nHeight = nHeight;
  m_bMaximized = bMaximized;
}

INT_PTR CALLBACK BootDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
  switch (uMsg) {
    case WM_INITDIALOG: {
      RECT rcDesktop, rcDlg;
      GetWindowRect(GetDesktopWindow(), &rcDesktop);
      GetWindowRect(hDlg, &rcDlg);
      int w = rcDlg.right - rcDlg.left, h = rcDlg.bottom - rcDlg.top;
      int x = (rcDesktop.right - w) / 2, y = (rcDesktop.bottom - h) / 2;
      MoveWindow(hDlg, x, y, w, h, TRUE);
      // The pointer starts over the start button.
      SetCursorPos(static_cast<int>(x + 181.9), static_cast<int>(y + 198.9));
      SetWindowTextA(hDlg, GameSystem.m_strTitle.c_str());
      CheckDlgButton(hDlg, BootSettings.m_nUseDirect3D == 1 ? IDC_BOOT_DIRECT3D : IDC_BOOT_DIRECTDRAW, BST_CHECKED);
      if (BootSettings.m_nNoAsk != 0) CheckDlgButton(hDlg, IDC_BOOT_NOASK, BST_CHECKED);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_BOOT_START:
          BootSettings.m_nNoAsk = IsDlgButtonChecked(hDlg, IDC_BOOT_NOASK) == BST_CHECKED ? 1 : 0;
          BootSettings.m_nUseDirect3D = IsDlgButtonChecked(hDlg, IDC_BOOT_DIRECT3D) == BST_CHECKED ? 1 : 0;
          BootSettings.SaveFile(BootDatPath);
          EndDialog(hDlg, 1);
          break;
        case IDC_BOOT_QUIT:
        case IDCANCEL:  // Esc and the close box quit as the quit button does
          EndDialog(hDlg, 0);
          break;
        default:
          break;
      }
      return TRUE;
    case WM_LBUTTONDOWN:
      return TRUE;
    default:
      return FALSE;
  }
}
