/*
 * Loads PCM WAVE files into DirectSound buffers and plays them in groups whose members share one
 * copy of the samples. DSInit creates the device that the buffer operations test for; while there
 * is none, they do nothing and the loading ones still report success. DSCreateBufferGropeFromList
 * remembers the caller's two lists: DSPlayOnCursor plays from the group list and DSUnInit releases
 * through it, so that vector must live until DSUnInit. DSPlay moves through a group by its
 * `nNext`, while DSPlayIndex plays a chosen buffer.
 */
#include "platform/sound.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/log.h"
#include "platform/textutil.h"

namespace {

// Null means no sound; the buffer operations test this pointer first.
IDirectSound* lpDS;
IDirectSoundBuffer* lpPrimary;
HWND hWndSound;
// Borrowed from the caller of DSCreateBufferGropeFromList, never deleted here.
std::vector<DSBufferGrope>* pGropeList;
std::vector<WaveEntry>* pWaveList;
bool bDeviceFound;

// The enumeration also lists the default driver, with a null GUID, so only an entry with a GUID
// proves a real device.
BOOL CALLBACK FindDevice(LPGUID lpGuid, LPCSTR lpDescription, LPCSTR, LPVOID) {
  if (lpGuid && lpDescription) bDeviceFound = true;
  return TRUE;
}

// The range is -10000 to 0; a positive volume becomes 0, as buffers can only be attenuated.
int ClampVolume(int nVolume) { return nVolume < DSBVOLUME_MIN ? DSBVOLUME_MIN : nVolume > DSBVOLUME_MAX ? DSBVOLUME_MAX : nVolume; }

// The common gate of the play and volume calls. `nCount` stays 0 until a group is complete, so a
// half-made group yields null for every index.
IDirectSoundBuffer* BufferAt(DSBufferGrope* pGrope, int nIndex) {
  if (!pGrope || !pGrope->lpBuffers || nIndex < 0 || nIndex >= pGrope->nCount) return nullptr;
  return pGrope->lpBuffers[nIndex];
}

// Walks from the RIFF header to the format chunk, then on to the data chunk; the search only goes
// forward, so the format must come first. On failure no samples are left allocated.
bool ReadWaveChunks(HMMIO hmmio, const char* lpPath, WaveData* pWave) {
  MMCKINFO ckRiff{};
  ckRiff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  if (mmioDescend(hmmio, &ckRiff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
    ReportLogTrace("%s の読み込みに失敗しました…\n不正なファイルです。", lpPath);
    return false;
  }
  MMCKINFO ckChunk{};
  ckChunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(hmmio, &ckChunk, &ckRiff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return false;
  // A 16-byte format chunk has no `cbSize`, which then stays 0.
  std::memset(&pWave->wfFormat, 0, sizeof pWave->wfFormat);
  LONG lFormatSize = static_cast<LONG>(ckChunk.cksize);
  // The size is tested before the read, so a longer chunk cannot overrun the structure.
  if (ckChunk.cksize > sizeof(WAVEFORMATEX) ||
      mmioRead(hmmio, reinterpret_cast<HPSTR>(&pWave->wfFormat), lFormatSize) != lFormatSize) {
    ReportLogTrace("%s の読み込みに失敗しました…\n対応していない形式か、不正なwavファイルです。\n本ソフトではPCM形式のみ再生できます。", lpPath);
    return false;
  }
  if (pWave->wfFormat.wFormatTag != WAVE_FORMAT_PCM) {
    ReportLogTrace("%s の読み込みに失敗しました…\nPCM形式以外の形式です。\n本ソフトではPCM形式のみ再生できます。", lpPath);
    return false;
  }
  // Moves to the end of the format chunk, where the search for the data chunk continues.
  if (mmioAscend(hmmio, &ckChunk, 0) != MMSYSERR_NOERROR) return false;
  ckChunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioDescend(hmmio, &ckChunk, &ckRiff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return false;
  // The samples must be in the file before their buffer is made: a damaged size would otherwise
  // ask for up to 4 GiB.
  const LONG lFileSize = mmioSeek(hmmio, 0, SEEK_END);
  // In a 1000-byte file whose samples start at 44, at most 956 bytes are accepted. Measuring moved
  // the position to the end, hence the seek back.
  if (lFileSize < 0 || ckChunk.cksize > static_cast<DWORD>(lFileSize) - ckChunk.dwDataOffset ||
      mmioSeek(hmmio, static_cast<LONG>(ckChunk.dwDataOffset), SEEK_SET) < 0)
    return false;
  // Empty sample data still gets one byte.
  pWave->lpData = new (std::nothrow) BYTE[ckChunk.cksize ? ckChunk.cksize : 1];
  if (!pWave->lpData) return false;
  LONG lDataSize = static_cast<LONG>(ckChunk.cksize);
  if (mmioRead(hmmio, reinterpret_cast<HPSTR>(pWave->lpData), lDataSize) != lDataSize) {
    // A file that ends inside its sample data is refused, not played with a tail of noise.
    FreeWaveData(pWave);
    return false;
  }
  pWave->dwSize = ckChunk.cksize;
  return true;
}

}  // namespace

// A failure after the device exists goes through DSUnInit, so that no half-initialised device
// remains.
bool DSInit(HWND hWnd, int nRate, int nBits, int nChannels) {
  bDeviceFound = false;
  DirectSoundEnumerateA(FindDevice, nullptr);
  if (!bDeviceFound) return false;
  if (FAILED(DirectSoundCreate(nullptr, &lpDS, nullptr))) {
    lpDS = nullptr;
    TraceLogOut("DIRECTSOUNDCREATE_ERR!");
    return false;
  }
  // Setting the primary buffer's format below needs at least the priority level.
  if (FAILED(lpDS->SetCooperativeLevel(hWnd, DSSCL_PRIORITY))) {
    TraceLogOut("SETCOOPERATIVELEVEL_ERR!");
    DSUnInit();
    return false;
  }
  // A primary buffer takes neither a size nor a format here, so both stay zero; the format is set
  // afterwards.
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
  if (FAILED(lpDS->CreateSoundBuffer(&desc, &lpPrimary, nullptr))) {
    lpPrimary = nullptr;
    TraceLogOut("CREATESOUNDBUFFER_ERR!");
    DSUnInit();
    return false;
  }
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(nChannels);
  format.nSamplesPerSec = static_cast<DWORD>(nRate);
  format.wBitsPerSample = static_cast<WORD>(nBits);
  // 16 bits and 2 channels give 4 bytes a frame, and at 44100 Hz 176400 bytes a second.
  format.nBlockAlign = static_cast<WORD>(nBits / 8 * nChannels);
  format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
  lpPrimary->SetFormat(&format);
  hWndSound = hWnd;
  pGropeList = nullptr;
  pWaveList = nullptr;
  return true;
}

// The groups go first, because DSReleaseBufferGrope does nothing once `lpDS` is null. Groups
// outside the list must be released by their owners before this call. Since the pointers are
// cleared, a second call has no effect.
void DSUnInit() {
  if (pGropeList)
    for (DSBufferGrope& grope : *pGropeList) DSReleaseBufferGrope(&grope);
  pGropeList = nullptr;
  pWaveList = nullptr;
  if (lpPrimary) lpPrimary->Release();
  lpPrimary = nullptr;
  if (lpDS) lpDS->Release();
  lpDS = nullptr;
}

// The result is emptied first, so after a failure it holds no samples and FreeWaveData may still
// be called on it. A path that CheckGamePath refuses is not opened.
bool ReadWaveFile(const char* lpPath, WaveData* pWave) {
  pWave->lpData = nullptr;
  pWave->dwSize = 0;
  if (!CheckGamePath(lpPath)) return false;
  HMMIO hmmio = mmioOpenA(const_cast<char*>(lpPath), nullptr, MMIO_READ | MMIO_ALLOCBUF);
  if (!hmmio) return false;
  bool bResult = ReadWaveChunks(hmmio, lpPath, pWave);
  mmioClose(hmmio, 0);
  return bResult;
}

void FreeWaveData(WaveData* pWave) {
  delete[] pWave->lpData;
  pWave->lpData = nullptr;
  pWave->dwSize = 0;
}

// Without a device it returns true and leaves `*lplpBuffer` as it was, so true does not prove that
// a buffer exists.
bool DSCreateBufferFromFile(IDirectSoundBuffer** lplpBuffer, const char* lpPath) {
  if (!lpDS) return true;
  WaveData wave{};
  if (!ReadWaveFile(lpPath, &wave)) {
    TraceLogf("%s読み込み失敗！", lpPath);
    return false;
  }
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
  desc.dwBufferBytes = wave.dwSize;
  desc.lpwfxFormat = &wave.wfFormat;
  if (FAILED(lpDS->CreateSoundBuffer(&desc, lplpBuffer, nullptr))) {
    *lplpBuffer = nullptr;
    TraceLogf("%s生成失敗！", lpPath);
    FreeWaveData(&wave);
    return false;
  }
  void* lpPart1 = nullptr;
  void* lpPart2 = nullptr;
  DWORD dwBytes1 = 0, dwBytes2 = 0;
  // The whole buffer is locked from offset 0, so the first part covers it all and the second stays
  // empty.
  if (SUCCEEDED((*lplpBuffer)->Lock(0, 0, &lpPart1, &dwBytes1, &lpPart2, &dwBytes2, DSBLOCK_ENTIREBUFFER))) {
    std::memcpy(lpPart1, wave.lpData, dwBytes1 < wave.dwSize ? dwBytes1 : wave.dwSize);
    (*lplpBuffer)->Unlock(lpPart1, dwBytes1, lpPart2, dwBytes2);
  }
  // The buffer has its own copy by now.
  FreeWaveData(&wave);
  return true;
}

// A duplicate shares the source's sample memory but has its own position and volume. A failure
// stores null, which keeps the group's null end valid.
bool DSDuplicateBuffer(IDirectSoundBuffer** lplpBuffer, IDirectSoundBuffer* lpSource) {
  if (!lpDS) return true;
  if (FAILED(lpDS->DuplicateSoundBuffer(lpSource, lplpBuffer))) {
    *lplpBuffer = nullptr;
    return false;
  }
  return true;
}

// Wipes the record first, so a group that still owns buffers must be released before. For 3 copies
// the array has 4 entries: the loaded buffer, two duplicates and the null. After a failure the
// buffers made so far stay in the group until it is released.
bool DSCreateBufferGropeFromFile(DSBufferGrope* pGrope, const char* lpPath, int nCopies, int nVolume) {
  if (!lpDS) return true;
  std::memset(pGrope, 0, sizeof *pGrope);
  // One more entry than copies, left null, so that a release finds every buffer made so far
  // even when the creation stopped half way.
  pGrope->lpBuffers = nCopies > 0 ? new (std::nothrow) IDirectSoundBuffer*[nCopies + 1]() : nullptr;
  if (!pGrope->lpBuffers) {
    TraceLogf("%sのメモリ確保失敗！", lpPath);
    return false;
  }
  if (!DSCreateBufferFromFile(&pGrope->lpBuffers[0], lpPath)) return false;
  for (int i = 1; i < nCopies; ++i) {
    if (!DSDuplicateBuffer(&pGrope->lpBuffers[i], pGrope->lpBuffers[0])) {
      TraceLogf("%sのメモリ共用バッファの生成失敗！", lpPath);
      return false;
    }
  }
  // Set only now, because BufferAt would otherwise hand out buffers of an unfinished group.
  pGrope->nCount = nCopies;
  FormatBounded(pGrope->szName, sizeof pGrope->szName, "%s", lpPath);
  // A new buffer already plays at full volume, which is 0.
  if (nVolume != 0)
    for (int i = 0; i < nCopies; ++i) DSSetVolume(pGrope, i, nVolume, false);
  return true;
}

// Row i describes group i, and the shorter list sets the end. A file that fails does not stop the
// others or change the result.
bool DSCreateBufferGropeFromList(std::vector<DSBufferGrope>* pGropes, std::vector<WaveEntry>* pWaves, int nVolume) {
  if (!lpDS) return true;
  pGropeList = pGropes;
  pWaveList = pWaves;
  for (size_t i = 0; i < pGropes->size() && i < pWaves->size(); ++i) {
    DSBufferGrope& grope = (*pGropes)[i];
    // Creating it again would wipe the record and lose its buffers.
    if (grope.lpBuffers) continue;
    const WaveEntry& wave = (*pWaves)[i];
    // A nonzero `nVolume` overrides every row: -600 applies to all groups, 0 keeps each row's own.
    DSCreateBufferGropeFromFile(&grope, wave.szFileName, wave.nCopies, nVolume != 0 ? nVolume : wave.nVolume);
  }
  return true;
}

// Counts up to the null instead of using `nCount`, which is 0 in a half-made group: if the third
// of four copies failed, two buffers are found and released. The loaded buffer goes last, after
// its duplicates.
void DSReleaseBufferGrope(DSBufferGrope* pGrope) {
  if (!lpDS || !pGrope->lpBuffers) return;
  int nMade = 0;
  while (pGrope->lpBuffers[nMade]) ++nMade;
  for (int i = nMade - 1; i >= 1; --i) pGrope->lpBuffers[i]->Release();
  if (nMade > 0) pGrope->lpBuffers[0]->Release();
  delete[] pGrope->lpBuffers;
  pGrope->lpBuffers = nullptr;
  pGrope->nCount = 0;
  pGrope->nNext = 0;
}

// Returns the played buffer's number counted from 1, or 0 when nothing was played: three copies
// give 1, 2, 3, 1.
int DSPlay(DSBufferGrope* pGrope, DWORD dwFlags) {
  IDirectSoundBuffer* lpBuffer = lpDS ? BufferAt(pGrope, pGrope->nNext) : nullptr;
  if (!lpBuffer) return 0;
  // After a full round the buffer may still be sounding; without the stop and rewind it would go
  // on from where it was.
  lpBuffer->Stop();
  lpBuffer->SetCurrentPosition(0);
  lpBuffer->Play(0, 0, dwFlags);
  int nPlayed = ++pGrope->nNext;
  if (pGrope->nNext >= pGrope->nCount) pGrope->nNext = 0;
  return nPlayed;
}

// Leaves `nNext` alone, so the turn order of DSPlay is not disturbed.
void DSPlayIndex(DSBufferGrope* pGrope, int nIndex, DWORD dwFlags) {
  IDirectSoundBuffer* lpBuffer = lpDS ? BufferAt(pGrope, nIndex) : nullptr;
  if (!lpBuffer) return;
  lpBuffer->Stop();
  lpBuffer->SetCurrentPosition(0);
  lpBuffer->Play(0, 0, dwFlags);
}

// `pGrope` must be zeroed or already made, since its old buffers are released first. If loading
// fails, the old sound is gone too.
bool DSPlayFile(DSBufferGrope* pGrope, const char* lpPath, int nVolume) {
  if (!lpDS) return true;
  DSReleaseBufferGrope(pGrope);
  if (!DSCreateBufferGropeFromFile(pGrope, lpPath, 1, nVolume)) {
    TraceLogOut("DSCreateBufferGropeFromFile失敗！");
    return false;
  }
  DSPlayIndex(pGrope, 0, 0);
  return true;
}

// Bit 1 of the mask asks for left and right, bit 2 for up and down. A diagonal with mask 3 plays
// the sound twice, on successive buffers.
void DSPlayOnCursor(const WORD* pDirection, int nMask, int nSound) {
  if (!lpDS || !pGropeList || nSound < 0 || static_cast<size_t>(nSound) >= pGropeList->size()) return;
  DSBufferGrope* pGrope = &(*pGropeList)[nSound];
  if ((nMask & 1) && (*pDirection & (1 | 2))) DSPlay(pGrope, 0);
  if ((nMask & 2) && (*pDirection & (4 | 8))) DSPlay(pGrope, 0);
}

// A relative -600 on a buffer at -300 sets -900. Returns the volume after clamping, or 0 without a
// buffer.
int DSSetVolume(DSBufferGrope* pGrope, int nIndex, int nVolume, bool bRelative) {
  IDirectSoundBuffer* lpBuffer = lpDS ? BufferAt(pGrope, nIndex) : nullptr;
  if (!lpBuffer) return 0;
  if (bRelative) nVolume += DSGetVolume(pGrope, nIndex);
  nVolume = ClampVolume(nVolume);
  lpBuffer->SetVolume(nVolume);
  return nVolume;
}

// 0 means either full volume or no buffer.
int DSGetVolume(DSBufferGrope* pGrope, int nIndex) {
  IDirectSoundBuffer* lpBuffer = lpDS ? BufferAt(pGrope, nIndex) : nullptr;
  LONG lVolume = 0;
  if (lpBuffer) lpBuffer->GetVolume(&lVolume);
  return lVolume;
}
