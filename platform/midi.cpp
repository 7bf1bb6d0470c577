#include "platform/midi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/log.h"

namespace {

constexpr DWORD kMaxVLQ = 0x0FFFFFFF;
constexpr int kBufferSize = 24000;
constexpr DWORD kEventHead = 3 * sizeof(DWORD);
constexpr DWORD kEndOfPiece = 0x002FFF;

DWORD ReadBE(const BYTE* p, int nBytes) {
  DWORD dwValue = 0;
  for (int i = 0; i < nBytes; ++i) dwValue = dwValue << 8 | p[i];
  return dwValue;
}

void WriteBE(BYTE* p, DWORD dwValue, int nBytes) {
  for (int i = nBytes - 1; i >= 0; --i, dwValue >>= 8) p[i] = static_cast<BYTE>(dwValue);
}

// One event of a track: its absolute time, its status and the bytes after the status as they
// stand in the file (for meta and system exclusive events, with their lengths).
struct SmfEvent {
  unsigned long long ullTime;
  BYTE bStatus;
  const BYTE* lpData;
  DWORD dwSize;
};

// The bytes after a status byte at p: false when they run past lpEnd.
bool EventDataSize(BYTE bStatus, const BYTE* p, const BYTE* lpEnd, DWORD* pSize) {
  DWORD dwLength = 0;
  int nBytes;
  switch (bStatus) {
    case 0xFF:
      if (p >= lpEnd) return false;
      nBytes = ReadVLQ(p + 1, lpEnd, &dwLength);
      if (!nBytes) return false;
      *pSize = 1 + nBytes + dwLength;
      break;
    case 0xF0:
    case 0xF7:
      nBytes = ReadVLQ(p, lpEnd, &dwLength);
      if (!nBytes) return false;
      *pSize = nBytes + dwLength;
      break;
    default:
      *pSize = (bStatus & 0xE0) == 0xC0 ? 1 : 2;
      break;
  }
  return *pSize <= static_cast<DWORD>(lpEnd - p);
}

// Splits every track into events with absolute times, appending one end of track at the latest
// end time to the last track. False for a damaged file: counts and lengths that run past its
// bytes, a data byte without a status to repeat, a number too long.
bool SplitTracks(const BYTE* lpData, DWORD dwSize, std::vector<std::vector<SmfEvent>>& tracks) {
  const BYTE* lpEnd = lpData + dwSize;
  const BYTE* p = lpData + 14;
  int nTracks = static_cast<int>(ReadBE(lpData + 10, 2));
  if (nTracks == 0) return false;
  unsigned long long ullLatest = 0;
  tracks.assign(static_cast<size_t>(nTracks), {});
  for (std::vector<SmfEvent>& track : tracks) {
    if (lpEnd - p < 8) return false;
    p += 8;
    unsigned long long ullTime = 0;
    BYTE bRunning = 0;
    for (;;) {
      DWORD dwDelta = 0;
      int nBytes = ReadVLQ(p, lpEnd, &dwDelta);
      if (!nBytes || p + nBytes >= lpEnd) return false;
      p += nBytes;
      ullTime += dwDelta;
      BYTE bStatus = bRunning;
      if (*p & 0x80) bStatus = *p++;
      if (!bStatus) return false;
      bRunning = bStatus;
      DWORD dwDataSize = 0;
      if (!EventDataSize(bStatus, p, lpEnd, &dwDataSize)) return false;
      if (bStatus == 0xFF && p[0] == 0x2F) {
        p += dwDataSize;
        ullLatest = std::max(ullLatest, ullTime);
        break;
      }
      track.push_back({ullTime, bStatus, p, dwDataSize});
      p += dwDataSize;
    }
  }
  static const BYTE kEndData[] = {0x2F, 0x00};
  tracks.back().push_back({ullLatest, 0xFF, kEndData, 2});
  return true;
}

// Every track is in time order already: a stable sort of them one after another by time is the
// merge in which, at equal times, the lower track comes first.
std::vector<SmfEvent> MergeTracks(const std::vector<std::vector<SmfEvent>>& tracks) {
  std::vector<SmfEvent> merged;
  for (const std::vector<SmfEvent>& track : tracks) merged.insert(merged.end(), track.begin(), track.end());
  std::stable_sort(merged.begin(), merged.end(), [](const SmfEvent& a, const SmfEvent& b) { return a.ullTime < b.ullTime; });
  return merged;
}

// The image, or none when a delta between two merged events does not fit a MIDI number.
BYTE* BuildFormat0(const BYTE* lpData, const std::vector<SmfEvent>& events) {
  size_t nSize = SmfPlay::kFirstEvent;
  for (const SmfEvent& e : events) nSize += 4 + 1 + e.dwSize;
  BYTE* lpImage = new BYTE[nSize];
  std::memcpy(lpImage, "MThd\0\0\0\x06\0\0\0\x01", 12);
  std::memcpy(lpImage + 12, lpData + 12, 2);
  std::memcpy(lpImage + 14, "MTrk", 4);
  BYTE* p = lpImage + SmfPlay::kFirstEvent;
  unsigned long long ullPrevious = 0;
  for (const SmfEvent& e : events) {
    unsigned long long ullDelta = e.ullTime - ullPrevious;
    int nBytes = ullDelta <= kMaxVLQ ? WriteVLQ(p, static_cast<DWORD>(ullDelta)) : 0;
    if (!nBytes) {
      delete[] lpImage;
      return nullptr;
    }
    p += nBytes;
    *p++ = e.bStatus;
    std::memcpy(p, e.lpData, e.dwSize);
    p += e.dwSize;
    ullPrevious = e.ullTime;
  }
  WriteBE(lpImage + 18, static_cast<DWORD>(p - lpImage - SmfPlay::kFirstEvent), 4);
  return lpImage;
}

}  // namespace

int WriteVLQ(BYTE* lpDest, DWORD dwValue) {
  if (dwValue > kMaxVLQ) return 0;
  int nBytes = 1;
  while (nBytes < 4 && (dwValue >> (7 * nBytes))) ++nBytes;
  for (int i = 0; i < nBytes; ++i) {
    BYTE b = static_cast<BYTE>((dwValue >> (7 * (nBytes - 1 - i))) & 0x7F);
    lpDest[i] = i < nBytes - 1 ? static_cast<BYTE>(b | 0x80) : b;
  }
  return nBytes;
}

int ReadVLQ(const BYTE* lpSrc, const BYTE* lpEnd, DWORD* pValue) {
  DWORD dwValue = 0;
  for (int i = 0; i < 4 && lpSrc + i < lpEnd; ++i) {
    dwValue = dwValue << 7 | (lpSrc[i] & 0x7F);
    if (!(lpSrc[i] & 0x80)) {
      *pValue = dwValue;
      return i + 1;
    }
  }
  return 0;
}

Smf::Smf(const char* lpPath) : m_lpImage(nullptr), m_strFileName(lpPath ? lpPath : "") { Load(lpPath); }

Smf::~Smf() { delete[] m_lpImage; }

DWORD Smf::ImageEnd() const { return m_lpImage ? kFirstEvent + ReadBE(m_lpImage + 18, 4) : 0; }

void Smf::Load(const char* lpPath) {
  FILE* fp = nullptr;
  if (!lpPath || !CheckGamePath(lpPath) || fopen_s(&fp, lpPath, "rb") != 0 || !fp) {
    ReportLogTrace("Midi %s Create ファイルが開けません", m_strFileName.c_str());
    return;
  }
  std::vector<BYTE> bytes;
  BYTE block[4096];
  size_t nRead;
  while ((nRead = fread(block, 1, sizeof block, fp)) > 0) bytes.insert(bytes.end(), block, block + nRead);
  fclose(fp);
  delete[] m_lpImage;
  m_lpImage = Check(bytes.data(), static_cast<DWORD>(bytes.size()));
}

BYTE* Smf::Check(const BYTE* lpData, DWORD dwSize) {
  const char* lpName = m_strFileName.c_str();
  // Every check reads the 18 bytes of the header and the first track's name; a shorter file is
  // no standard MIDI file.
  if (dwSize < 18 || std::memcmp(lpData, "MThd", 4) != 0) {
    ReportLogTrace("Midi %s Init 標準MIDIでない(4)", lpName);
    return nullptr;
  }
  if (ReadBE(lpData + 4, 4) != 6) {
    ReportLogTrace("Midi %s Init 標準MIDIでない(6)", lpName);
    return nullptr;
  }
  DWORD dwFormat = ReadBE(lpData + 8, 2);
  if (dwFormat == 2) {
    ReportLogTrace("Midi %s Init 対応フォーマットが2でない", lpName);
    return nullptr;
  }
  if (dwFormat > 2) {
    ReportLogTrace("Midi %s Init 対応フォーマットが0または1でない", lpName);
    return nullptr;
  }
  if (std::memcmp(lpData + 14, "MTrk", 4) != 0) {
    ReportLogTrace("Midi %s Init 標準MIDIでない(4)", lpName);
    return nullptr;
  }
  BYTE* lpImage = ToFormat0(lpData, dwSize);
  if (!lpImage) ReportLogTrace("Midi %s Init データが壊れている", lpName);
  return lpImage;
}

BYTE* Smf::ToFormat0(const BYTE* lpData, DWORD dwSize) {
  std::vector<std::vector<SmfEvent>> tracks;
  if (!SplitTracks(lpData, dwSize, tracks)) return nullptr;
  return BuildFormat0(lpData, MergeTracks(tracks));
}

SmfPlay::SmfPlay(const char* lpPath)
    : Smf(lpPath),
      m_nCurrent(0),
      m_hStream(nullptr),
      m_lpHeaders(nullptr),
      m_bBufferCount(2),
      m_nBufferSize(kBufferSize),
      m_nReadPos(kFirstEvent),
      m_nState(0),
      m_hThread(nullptr),
      m_nLoop(0),
      m_dwThreadId(0) {
  InitializeCriticalSection(&m_csLock);
  if (m_lpImage) Open();
}

SmfPlay::~SmfPlay() {
  CloseStream();
  DeleteCriticalSection(&m_csLock);
}

void SmfPlay::ReportMidi(const char* lpStep, MMRESULT result) const {
  char szError[512];
  if (!mciGetErrorStringA(result, szError, sizeof szError)) std::snprintf(szError, sizeof szError, "%u", result);
  ReportLogTrace("Midi %s %s %s", m_strFileName.c_str(), lpStep, szError);
}

bool SmfPlay::Open() {
  m_nCurrent = 0;
  m_lpHeaders = new MIDIHDR[m_bBufferCount]();
  for (int i = 0; i < m_bBufferCount; ++i) {
    m_lpHeaders[i].lpData = new char[m_nBufferSize];
    m_lpHeaders[i].dwBufferLength = static_cast<DWORD>(m_nBufferSize);
    m_lpHeaders[i].dwUser = static_cast<DWORD_PTR>(i);
  }
  m_hThread = CreateThread(nullptr, 0, CallbackThread, this, 0, &m_dwThreadId);
  // The stream may only be opened once the thread has its message queue.
  while (m_hThread && !PostThreadMessageA(m_dwThreadId, WM_APP, 0, 0)) Sleep(1);
  UINT uDevice = MIDI_MAPPER;
  MMRESULT result = m_hThread ? midiStreamOpen(&m_hStream, &uDevice, 1, m_dwThreadId, 0, CALLBACK_THREAD) : MMSYSERR_NOMEM;
  if (result != MMSYSERR_NOERROR) {
    // Without a stream the player holds no image, so that its music slot stays silent.
    ReportMidi("Open", result);
    m_hStream = nullptr;
    CloseStream();
    delete[] m_lpImage;
    m_lpImage = nullptr;
    return false;
  }
  MIDIPROPTIMEDIV prop{sizeof prop, ReadBE(m_lpImage + 12, 2)};
  result = midiStreamProperty(m_hStream, reinterpret_cast<LPBYTE>(&prop), MIDIPROP_SET | MIDIPROP_TIMEDIV);
  if (result != MMSYSERR_NOERROR) ReportMidi("Property", result);
  EnterCriticalSection(&m_csLock);
  m_nReadPos = kFirstEvent;
  m_nState = 0;
  QueueBuffer();
  LeaveCriticalSection(&m_csLock);
  return true;
}

// The callback thread ends first: a position callback still waiting for it could otherwise queue
// a buffer again (the end of a looped piece does) after the reset, into a stream about to close
// over freed buffers. Then the reset hands every buffer back.
void SmfPlay::CloseStream() {
  if (m_hThread) {
    while (!PostThreadMessageA(m_dwThreadId, WM_QUIT, 0, 0) && WaitForSingleObject(m_hThread, 1) == WAIT_TIMEOUT) {
    }
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  if (m_hStream) {
    MMRESULT result = midiOutReset(reinterpret_cast<HMIDIOUT>(m_hStream));
    if (result != MMSYSERR_NOERROR) ReportMidi("Reset", result);
    for (int i = 0; i < m_bBufferCount; ++i) {
      result = midiOutUnprepareHeader(reinterpret_cast<HMIDIOUT>(m_hStream), &m_lpHeaders[i], sizeof(MIDIHDR));
      if (result != MMSYSERR_NOERROR) ReportMidi("Unprepare", result);
    }
    result = midiStreamClose(m_hStream);
    if (result != MMSYSERR_NOERROR) ReportMidi("Close", result);
    m_hStream = nullptr;
  }
  if (m_lpHeaders) {
    for (int i = 0; i < m_bBufferCount; ++i) delete[] m_lpHeaders[i].lpData;
    delete[] m_lpHeaders;
    m_lpHeaders = nullptr;
  }
}

void SmfPlay::QueueBuffer() {
  MIDIHDR* lpHeader = &m_lpHeaders[m_nCurrent];
  if (static_cast<DWORD>(m_nReadPos) >= ImageEnd() || (lpHeader->dwFlags & MHDR_INQUEUE)) return;
  m_nReadPos += FillBuffer(lpHeader);
  HMIDIOUT hOut = reinterpret_cast<HMIDIOUT>(m_hStream);
  MMRESULT result = midiOutPrepareHeader(hOut, lpHeader, sizeof(MIDIHDR));
  if (result != MMSYSERR_NOERROR) ReportMidi("Prepare", result);
  result = midiStreamOut(m_hStream, lpHeader, sizeof(MIDIHDR));
  if (result != MMSYSERR_NOERROR) ReportMidi("Out", result);
  m_nCurrent = (m_nCurrent + 1) % m_bBufferCount;
}

int SmfPlay::FillBuffer(MIDIHDR* lpHeader) {
  BYTE* lpBuffer = reinterpret_cast<BYTE*>(lpHeader->lpData);
  std::memset(lpBuffer, 0, static_cast<size_t>(m_nBufferSize));
  const BYTE* lpImageEnd = m_lpImage + ImageEnd();
  const BYTE* p = m_lpImage + m_nReadPos;
  const BYTE* lpUsed = p;  // just past the last event written
  DWORD dwWritten = 0;
  DWORD dwLastEvent = 0;
  bool bLast = false;
  // Meta events that are passed over lend their delta to the next event that is written.
  DWORD dwCarried = 0;
  while (p < lpImageEnd) {
    DWORD dwDelta = 0;
    int nBytes = ReadVLQ(p, lpImageEnd, &dwDelta);
    const BYTE* lpEvent = p + nBytes;
    BYTE bStatus = *lpEvent;
    DWORD dwDataSize = 0;
    EventDataSize(bStatus, lpEvent + 1, lpImageEnd, &dwDataSize);
    const BYTE* lpNext = lpEvent + 1 + dwDataSize;
    DWORD dwEvent = 0;
    const BYTE* lpLong = nullptr;  // the data bytes of a system exclusive message
    DWORD dwLong = 0;              // its length with the status byte
    if (bStatus == 0xFF && lpEvent[1] == 0x51 && dwDataSize == 5) {
      dwEvent = static_cast<DWORD>(MEVT_TEMPO) << 24 | ReadBE(lpEvent + 3, 3);
    } else if (bStatus == 0xFF && lpEvent[1] == 0x2F) {
      dwEvent = kEndOfPiece | MEVT_F_CALLBACK;
      bLast = true;
    } else if (bStatus == 0xFF) {
      dwCarried += dwDelta;
      p = lpNext;
      continue;
    } else if (bStatus == 0xF0 || bStatus == 0xF7) {
      DWORD dwLength = 0;
      lpLong = lpEvent + 1 + ReadVLQ(lpEvent + 1, lpImageEnd, &dwLength);
      dwLong = dwLength + 1;
      dwEvent = static_cast<DWORD>(MEVT_LONGMSG) << 24 | dwLong;
    } else {
      dwEvent = bStatus | static_cast<DWORD>(lpEvent[1]) << 8;
      if ((bStatus & 0xE0) != 0xC0) dwEvent |= static_cast<DWORD>(lpEvent[2]) << 16;
    }
    DWORD dwRecord = kEventHead + ((dwLong + 3) & ~3u);
    if (dwRecord > static_cast<DWORD>(m_nBufferSize)) {
      // An event larger than a whole buffer could never be sent: it is passed over, so that
      // playing goes on.
      dwCarried += dwDelta;
      p = lpNext;
      continue;
    }
    if (dwWritten + dwRecord > static_cast<DWORD>(m_nBufferSize)) {
      bLast = false;
      break;
    }
    DWORD dwHead[3] = {dwCarried + dwDelta, 0, dwEvent};
    std::memcpy(lpBuffer + dwWritten, dwHead, sizeof dwHead);
    if (lpLong) {
      // The status byte and the data bytes, without the length in between.
      lpBuffer[dwWritten + kEventHead] = bStatus;
      std::memcpy(lpBuffer + dwWritten + kEventHead + 1, lpLong, dwLong - 1);
    }
    dwLastEvent = dwWritten;
    dwWritten += dwRecord;
    dwCarried = 0;
    p = lpUsed = lpNext;
    if (bLast) break;
  }
  // The buffer's last event calls back, so that the next buffer is filled in time.
  if (dwWritten && !bLast) {
    DWORD dwEvent;
    std::memcpy(&dwEvent, lpBuffer + dwLastEvent + 2 * sizeof(DWORD), sizeof dwEvent);
    dwEvent |= MEVT_F_CALLBACK;
    std::memcpy(lpBuffer + dwLastEvent + 2 * sizeof(DWORD), &dwEvent, sizeof dwEvent);
  }
  lpHeader->dwBytesRecorded = dwWritten;
  lpHeader->dwFlags = 0;
  lpHeader->lpNext = nullptr;
  lpHeader->dwOffset = 0;
  return static_cast<int>(lpUsed - (m_lpImage + m_nReadPos));
}

int SmfPlay::State() {
  EnterCriticalSection(&m_csLock);
  int nState = m_nState;
  LeaveCriticalSection(&m_csLock);
  return nState;
}

void SmfPlay::Play(int nLoop) {
  if (!m_lpImage) return;
  EnterCriticalSection(&m_csLock);
  PlayLocked(nLoop);
  LeaveCriticalSection(&m_csLock);
}

void SmfPlay::PlayLocked(int nLoop) {
  m_nLoop = nLoop;
  if (m_nState == 1) return;
  MMRESULT result = midiStreamRestart(m_hStream);
  if (result != MMSYSERR_NOERROR) ReportMidi("Restart", result);
  bool bWasPaused = m_nState == 2;
  m_nState = 1;
  if (!bWasPaused && static_cast<DWORD>(m_nReadPos) < ImageEnd()) QueueBuffer();
}

void SmfPlay::Stop(int nMode) {
  if (!m_lpImage) return;
  EnterCriticalSection(&m_csLock);
  StopLocked(nMode);
  LeaveCriticalSection(&m_csLock);
}

void SmfPlay::StopLocked(int nMode) {
  if (nMode == 0) {
    MMRESULT result = midiStreamStop(m_hStream);
    if (result != MMSYSERR_NOERROR) ReportMidi("Stop", result);
    m_nState = 0;
    m_nReadPos = kFirstEvent;
    QueueBuffer();
  } else if (nMode == 1 && m_nState == 1) {
    MMRESULT result = midiStreamPause(m_hStream);
    if (result != MMSYSERR_NOERROR) ReportMidi("Pause", result);
    m_nState = 2;
  }
}

void SmfPlay::OnPosition(const MIDIHDR* lpHeader) {
  DWORD dwEvent;
  std::memcpy(&dwEvent, lpHeader->lpData + lpHeader->dwOffset + 2 * sizeof(DWORD), sizeof dwEvent);
  if ((dwEvent & 0xFFFFFF) == kEndOfPiece) {
    StopLocked(0);
    if (m_nLoop) PlayLocked(1);
  } else if (static_cast<DWORD>(m_nReadPos) < ImageEnd()) {
    QueueBuffer();
  }
}

DWORD WINAPI SmfPlay::CallbackThread(LPVOID lpParam) {
  SmfPlay* pPlay = static_cast<SmfPlay*>(lpParam);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message != MM_MOM_POSITIONCB) continue;
    EnterCriticalSection(&pPlay->m_csLock);
    if (pPlay->m_lpImage) pPlay->OnPosition(reinterpret_cast<const MIDIHDR*>(msg.lParam));
    LeaveCriticalSection(&pPlay->m_csLock);
  }
  return 0;
}
