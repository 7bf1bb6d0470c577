/*
 * Plays numbered music in slots, choosing between an Ogg player and one of two MIDI players.
 * Bgm::Init decides which MIDI player is used. SetFile notes in m_vKind what sort of file a music
 * number has; Play tries the fitting player and notes in m_vSlotKind which one filled the slot,
 * and Restart goes by that slot note. The GuruGuruSMF4.dll handle and its function pointers are
 * shared by the whole file, so one GgsFree ends them for every user.
 */
#include "platform/bgm.h"

#include <cstring>
#include <string>

#include "platform/log.h"
#include "platform/midi.h"
#include "platform/textutil.h"

BgmFile OggFileTable[4] = {
    {"bgm\\Title.ogg", 0}, {"bgm\\WorldMap.ogg", 0}, {"bgm\\Stage.ogg", 0}, {"bgm\\Battle.ogg", 0}};
BgmMidiFile MidiFileTable[4] = {
    {"bgm\\Title.mid", 0, 100}, {"bgm\\WorldMap.mid", 0, 100}, {"bgm\\Stage.mid", 0, 100}, {"bgm\\Battle.mid", 0, 100}};

namespace {

constexpr int kLoopForever = 0x7FFFFFFF;

// The functions of GuruGuruSMF4.dll that the player calls; none while it is not loaded.
typedef int(WINAPI* GGS4OPENDEVICE)(int, HWND);
typedef void(WINAPI* GGS4CLOSEDEVICE)();
typedef int(WINAPI* GGS4PLAY)(int, int, int, int, int);
typedef void(WINAPI* GGS4STOP)(int);
typedef void(WINAPI* GGS4PAUSE)();
typedef void(WINAPI* GGS4SETMASTERVOLUME)(int);
typedef void(WINAPI* GGS4GETPLAYERSTATUS)(void*, int);
typedef int(WINAPI* GGS4ADDLISTFROMFILEA)(const char*, int, int);

// Returned by the wrappers below when a function is missing; callers compare with 0, so it reads
// as failure.
constexpr int kGgsNotFound = 15;

HMODULE hGgs;
GGS4OPENDEVICE pOpenDevice;
GGS4CLOSEDEVICE pCloseDevice;
GGS4PLAY pPlay;
GGS4STOP pStop;
GGS4PAUSE pPause;
GGS4SETMASTERVOLUME pSetMasterVolume;
GGS4GETPLAYERSTATUS pGetPlayerStatus;
GGS4ADDLISTFROMFILEA pAddListFromFileA;

int GGS4OpenDevice(int nDevice, HWND hWnd) { return pOpenDevice ? pOpenDevice(nDevice, hWnd) : kGgsNotFound; }
void GGS4CloseDevice() {
  if (pCloseDevice) pCloseDevice();
}
int GGS4Play(int nOption, int nId, int nStart, int nFadeIn, int nKeyShift) {
  return pPlay ? pPlay(nOption, nId, nStart, nFadeIn, nKeyShift) : kGgsNotFound;
}
void GGS4Stop(int nFadeOut) {
  if (pStop) pStop(nFadeOut);
}
void GGS4Pause() {
  if (pPause) pPause();
}
void GGS4SetMasterVolume(int nVolume) {
  if (pSetMasterVolume) pSetMasterVolume(nVolume);
}
void GGS4GetPlayerStatus(void* pStatus, int nSize) {
  if (pGetPlayerStatus) pGetPlayerStatus(pStatus, nSize);
}
int GGS4AddListFromFileA(const char* lpPath, int nOption, int nId) {
  return pAddListFromFileA ? pAddListFromFileA(lpPath, nOption, nId) : kGgsNotFound;
}

template <class F>
void Find(F& pEntry, const char* lpName) {
  // A missing export leaves the pointer null, which the wrappers above test on each call.
  pEntry = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(hGgs, lpName)));
}

bool HasExt(const char* lpPath, const char* lpExt) {
  char szExt[MAX_PATH];
  return GetExt(szExt, lpPath) && std::strcmp(szExt, lpExt) == 0;
}

}  // namespace

int GgsLoad() {
  if (hGgs) return 0;
  // The library is looked for in the program's own folder only.
  WCHAR szModule[MAX_PATH];
  DWORD dwLength = GetModuleFileNameW(nullptr, szModule, MAX_PATH);
  // GetModuleFileNameW returns the buffer size when the path was cut off, so MAX_PATH counts as
  // failure too.
  if (dwLength == 0 || dwLength >= MAX_PATH) return 1;
  std::wstring strPath(szModule, dwLength);
  size_t nCut = strPath.find_last_of(L"\\/");
  strPath = (nCut == std::wstring::npos ? std::wstring() : strPath.substr(0, nCut + 1)) + L"GuruGuruSMF4.dll";
  if (strPath.size() >= MAX_PATH) return 1;
  hGgs = LoadLibraryW(strPath.c_str());
  if (!hGgs) return 1;
  Find(pOpenDevice, "GGS4OpenDevice");
  Find(pCloseDevice, "GGS4CloseDevice");
  Find(pPlay, "GGS4Play");
  Find(pStop, "GGS4Stop");
  Find(pPause, "GGS4Pause");
  Find(pSetMasterVolume, "GGS4SetMasterVolume");
  Find(pGetPlayerStatus, "GGS4GetPlayerStatus");
  Find(pAddListFromFileA, "GGS4AddListFromFileA");
  return 0;
}

void GgsFree() {
  if (!hGgs) return;
  // The device must be closed while the DLL is still loaded. Clearing the pointers afterwards
  // makes later wrapper calls fall back instead of jumping into unloaded code.
  GGS4CloseDevice();
  FreeLibrary(hGgs);
  hGgs = nullptr;
  pOpenDevice = nullptr;
  pCloseDevice = nullptr;
  pPlay = nullptr;
  pStop = nullptr;
  pPause = nullptr;
  pSetMasterVolume = nullptr;
  pGetPlayerStatus = nullptr;
  pAddListFromFileA = nullptr;
}

OggPlayer::OggPlayer() : m_lpVox(nullptr), m_nSlots(0), m_nCurrent(-1), m_hVox(nullptr), m_pCreateVox(nullptr) {}

bool OggPlayer::Init() {
  m_hVox = LoadLibraryA("Vox.dll");
  if (m_hVox)
    m_pCreateVox = reinterpret_cast<CREATEVOX>(reinterpret_cast<void (*)()>(GetProcAddress(m_hVox, "CreateVox")));
  if (!m_hVox || !m_pCreateVox) {
    if (m_hVox) FreeLibrary(m_hVox);
    m_hVox = nullptr;
    m_pCreateVox = nullptr;
    return false;
  }
  return true;
}

bool OggPlayer::CreateSlots(int nSlots) {
  // The trailing () sets the entries to null, so Release can skip the slots that were not created
  // when CreateVox fails part way.
  m_lpVox = new Vox*[nSlots > 0 ? nSlots : 1]();
  m_nSlots = nSlots;
  for (int i = 0; i < nSlots; ++i) {
    m_lpVox[i] = m_pCreateVox();
    if (!m_lpVox[i]) {
      MemoryErr();
      return false;
    }
  }
  return true;
}

bool OggPlayer::Play(int nSlot, const BgmFile* pRow, int nLoop, int nVolume) {
  if (!pRow || !pRow->szPath[0] || nSlot < 0 || nSlot >= m_nSlots || !m_lpVox[nSlot]) return false;
  if (!CheckGamePath(pRow->szPath)) return false;
  // The arguments and the path are checked before this, so a rejected request leaves the current
  // Ogg playing; a failed Load does not.
  Stop();
  Vox* pVox = m_lpVox[nSlot];
  pVox->Unload();
  if (!pVox->Load(pRow->szPath)) {
    m_nCurrent = -1;
    return false;
  }
  if (nVolume < 100) pVox->SetVolume(static_cast<float>(nVolume * 0.01));
  pVox->SetLoop(nLoop ? kLoopForever : 0);
  pVox->Play();
  m_nCurrent = nSlot;
  return true;
}

// Mode 0 goes back to the start; mode 1 carries on from where Stop paused the slot. The slot that
// is already current is left alone.
void OggPlayer::Restart(int nSlot, int nMode, int nLoop) {
  if (nSlot == m_nCurrent || nSlot < 0 || nSlot >= m_nSlots || !m_lpVox[nSlot]) return;
  Stop();
  Vox* pVox = m_lpVox[nSlot];
  pVox->SetLoop(nLoop ? kLoopForever : 0);
  if (nMode == 0) {
    pVox->Seek(0);
    pVox->Play();
  } else if (nMode == 1) {
    pVox->Play();
  }
  m_nCurrent = nSlot;
}

void OggPlayer::Stop() {
  if (m_nCurrent < 0) return;
  m_lpVox[m_nCurrent]->Pause();
  m_nCurrent = -1;
}

void OggPlayer::Release() {
  // The Vox objects must go before FreeLibrary, since their code lives in the DLL.
  for (int i = 0; i < m_nSlots; ++i)
    if (m_lpVox[i]) m_lpVox[i]->Delete();
  delete[] m_lpVox;
  m_lpVox = nullptr;
  m_nSlots = 0;
  m_nCurrent = -1;
  if (m_hVox) FreeLibrary(m_hVox);
  m_hVox = nullptr;
  m_pCreateVox = nullptr;
}

GgsPlayer::GgsPlayer() : m_nMusicId(0), m_nVolume(0), m_nSavedId(0), m_nSavedPos(0), m_nSavedVolume(0) {}

bool GgsPlayer::Init(int nDirectMusic) {
  if (GgsLoad() != 0 || GGS4OpenDevice(nDirectMusic ? -1100 : -1, nullptr) != 0) return false;
  m_nMusicId = m_nVolume = m_nSavedId = m_nSavedPos = m_nSavedVolume = 0;
  return true;
}

// Saves slot, position and volume before stopping, for Restart to resume from. The status starts
// as zeros, so nothing is saved while the DLL is absent, and a stop while nothing plays keeps the
// earlier values.
void GgsPlayer::Stop(int nPause) {
  int32_t status[5] = {};
  GGS4GetPlayerStatus(status, sizeof status);
  if (status[0] == 1) {
    m_nSavedId = m_nMusicId;
    m_nSavedPos = status[2];
    m_nSavedVolume = m_nVolume;
  }
  if (nPause)
    GGS4Pause();
  else
    GGS4Stop(0);
}

bool GgsPlayer::Play(int nSlot, const char* lpPath, int nLoop, int nVolume) {
  // Also saves the old music's place, so it must run before m_nVolume and m_nMusicId change.
  Stop(1);
  if (!HasExt(lpPath, "mid") || !CheckGamePath(lpPath) || GGS4AddListFromFileA(lpPath, 0, nSlot) != 0) return false;
  // Maps 0 to 100 onto -127 to 0: 100 gives 127 - 127 = 0, and 50 gives 63 - 127 = -64.
  m_nVolume = static_cast<int>(nVolume * 1.27) - 127;
  GGS4SetMasterVolume(m_nVolume);
  GGS4Play(nLoop ? 1 : 0, nSlot, 0, 0, 0);
  m_nMusicId = nSlot;
  return true;
}

void GgsPlayer::Restart(int nSlot, int nResume, int nLoop) {
  // Only the slot saved last can resume, and it gets its saved volume back; another slot starts
  // from its beginning at the volume now set.
  if (nResume && nSlot == m_nSavedId) {
    m_nVolume = m_nSavedVolume;
    GGS4SetMasterVolume(m_nVolume);
    GGS4Play(nLoop, nSlot, m_nSavedPos, 1000, 0);
  } else {
    GGS4Play(nLoop, nSlot, 0, 0, 0);
  }
  m_nMusicId = nSlot;
}

void SmfPlayList::StopAll(int nMode) {
  for (SmfPlay* pPlay : *this)
    if (pPlay) pPlay->Stop(nMode);
}

void SmfPlayList::DeleteAll() {
  for (SmfPlay*& pPlay : *this) {
    delete pPlay;
    pPlay = nullptr;
  }
}

bool SmfPlayList::LoadAndPlay(int nSlot, const char* lpPath, int nLoop) {
  // The whole list is emptied first, so it holds one tune at a time, and a bad slot or path still
  // ends the old one.
  StopAll(1);
  DeleteAll();
  if (nSlot < 0 || static_cast<size_t>(nSlot) >= size() || !HasExt(lpPath, "mid")) return false;
  SmfPlay* pPlay = new SmfPlay(lpPath);
  (*this)[nSlot] = pPlay;
  if (!pPlay->Image()) return false;
  pPlay->Play(nLoop);
  return true;
}

Bgm::Bgm()
    : m_nInit(0), m_lpOggTable(nullptr), m_nUseGgs(0), m_lpMidiTable(nullptr), m_nCurrent(-1) {}

// What a failed Init may have left loaded goes too.
Bgm::~Bgm() {
  // Release returns at once after a failed Init, and it leaves the MIDI DLL loaded when only its
  // device did not open; the calls below cover both cases.
  Release();
  m_Ogg.Release();
  GgsFree();
}

bool Bgm::Init(int nSlots, BgmFile* lpOggTable, BgmMidiFile* lpMidiTable, int nCount, int nDirectMusic) {
  m_nInit = 1;
  // A missing MIDI DLL is no error, as the own MIDI player takes over. A failed Ogg start fails
  // the whole Init.
  m_nUseGgs = m_Ggs.Init(nDirectMusic) ? 1 : 0;
  if (!m_nUseGgs) m_SmfList.clear();
  if (!m_Ogg.Init()) {
    ErrBoxF("oggの初期化に失敗！");
    m_nInit = 0;
    return false;
  }
  InitSlots(nSlots);
  // The tables are kept by pointer and not freed here, so they must stay alive while music is in
  // use and have nCount rows each.
  m_lpOggTable = lpOggTable;
  m_lpMidiTable = lpMidiTable;
  m_vKind.assign(static_cast<size_t>(nCount > 0 ? nCount : 0), 0);
  return true;
}

bool Bgm::InitSlots(int nSlots) {
  if (!m_nInit) return false;
  size_t nSize = static_cast<size_t>(nSlots > 0 ? nSlots : 0);
  if (!m_nUseGgs) m_SmfList.assign(nSize, nullptr);
  m_vSlotKind.assign(nSize, 0);
  return m_Ogg.CreateSlots(nSlots);
}

// Does not touch what is playing. Play skips the number that is already current, so a new file
// under that number is heard only with nForce.
bool Bgm::SetFile(int nNumber, const char* lpPath, int nVolume) {
  if (!m_nInit) return true;
  if (nNumber < 0 || static_cast<size_t>(nNumber) >= m_vKind.size()) return false;
  BgmFile& ogg = m_lpOggTable[nNumber];
  BgmMidiFile& midi = m_lpMidiTable[nNumber];
  char szExt[MAX_PATH];
  if (!GetExt(szExt, lpPath)) {
    ogg.szPath[0] = midi.szPath[0] = '\0';
    ogg.nVolume = midi.nVolume = 0;
    m_vKind[nNumber] = 0;
    return false;
  }
  if (std::strcmp(szExt, "mid") == 0 || std::strcmp(szExt, "MID") == 0) {
    // Stored with a lower-case extension because the MIDI players test for exactly "mid" through
    // HasExt.
    ChangeExt(midi.szPath, lpPath, "mid", sizeof midi.szPath);
    midi.nVolume = nVolume;
    m_vKind[nNumber] = 2;
    return true;
  }
  if (std::strcmp(szExt, "ogg") == 0 || std::strcmp(szExt, "OGG") == 0) {
    FormatBounded(ogg.szPath, sizeof ogg.szPath, "%s", lpPath);
    ogg.nVolume = nVolume;
    m_vKind[nNumber] = 1;
    return true;
  }
  // An unknown extension goes into both tables with kind 0, so Play tries it as Ogg first and then
  // as MIDI.
  FormatBounded(ogg.szPath, sizeof ogg.szPath, "%s", lpPath);
  FormatBounded(midi.szPath, sizeof midi.szPath, "%s", lpPath);
  ogg.nVolume = midi.nVolume = nVolume;
  m_vKind[nNumber] = 0;
  return false;
}

bool Bgm::PlayMidi(int nSlot, int nNumber, int nLoop) {
  const BgmMidiFile& row = m_lpMidiTable[nNumber];
  if (m_nUseGgs) return m_Ggs.Play(nSlot, row.szPath, nLoop, row.nVolume);
  return m_SmfList.LoadAndPlay(nSlot, row.szPath, nLoop);
}

void Bgm::StopMidi(int nPause) {
  if (m_nUseGgs)
    m_Ggs.Stop(nPause);
  else
    m_SmfList.StopAll(nPause == 1 ? 1 : 0);
}

bool Bgm::Play(int nSlot, int nNumber, int nLoop, int nPauseOther, int nForce) {
  if (!m_nInit) return true;
  if (nNumber == m_nCurrent && !nForce) return true;
  if (!ValidSlot(nSlot) || nNumber < 0 || static_cast<size_t>(nNumber) >= m_vKind.size()) return false;
  m_nCurrent = nNumber;
  const BgmFile& ogg = m_lpOggTable[nNumber];
  int nKind = m_vKind[nNumber];
  // Kind 1 goes to Ogg alone, kind 2 to MIDI alone, and kind 0 tries Ogg, then MIDI. The other
  // player is stopped only after the new one has started.
  if (nKind != 2 && m_Ogg.Play(nSlot, &ogg, nLoop, ogg.nVolume)) {
    m_vSlotKind[nSlot] = 1;
    StopMidi(nKind == 0 ? nPauseOther : 0);
    return true;
  }
  if (nKind != 1 && PlayMidi(nSlot, nNumber, nLoop)) {
    m_vSlotKind[nSlot] = 2;
    m_Ogg.Stop();
    return true;
  }
  // Neither player took the file: both are stopped, and m_nCurrent goes back to -1 so that the
  // same number is tried again next time.
  m_vSlotKind[nSlot] = 0;
  m_nCurrent = -1;
  m_Ogg.Stop();
  StopMidi(0);
  return false;
}

// Replays what the slot last held, going by m_vSlotKind; nNumber is only recorded as current, and
// its table row is not read.
void Bgm::Restart(int nSlot, int nNumber, int nLoop, int nPauseOther, int nForce, int nMode) {
  if (!m_nInit || (nNumber == m_nCurrent && !nForce) || !ValidSlot(nSlot)) return;
  m_nCurrent = nNumber;
  // Mode 1 resumes, mode 0 starts over, and other modes follow nPauseOther.
  int nResume = nMode == 1 ? 1 : nMode == 0 ? 0 : nPauseOther;
  switch (m_vSlotKind[nSlot]) {
    case 1:
      m_Ogg.Restart(nSlot, nResume, nLoop);
      if (m_nUseGgs)
        m_Ggs.Stop(nPauseOther);
      else
        m_SmfList.StopAll(0);
      break;
    case 2:
      if (m_nUseGgs)
        m_Ggs.Restart(nSlot, nResume, nLoop);
      else
        DebugErrBox("MIDI(smfplay)のリスタートは非対応！");
      m_Ogg.Stop();
      break;
    default:
      m_nCurrent = -1;
      m_Ogg.Stop();
      StopMidi(nPauseOther);
      break;
  }
}

// The Ogg slot is paused and GgsPlayer saves its position, so Restart can resume either of them.
void Bgm::Stop() {
  if (!m_nInit) return;
  if (m_nUseGgs)
    m_Ggs.Stop(0);
  else
    m_SmfList.StopAll(0);
  m_Ogg.Stop();
}

void Bgm::Release() {
  if (!m_nInit) return;
  m_Ogg.Release();
  if (m_nUseGgs) {
    GgsFree();
  } else {
    m_SmfList.DeleteAll();
    m_SmfList.clear();
  }
  m_vSlotKind.clear();
  m_nInit = 0;
}

// A slot out of range gives 0 like an empty one; after Release that holds for every slot, as the
// list is empty.
int Bgm::SlotKind(int nSlot) const { return ValidSlot(nSlot) ? m_vSlotKind[nSlot] : 0; }
