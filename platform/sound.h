// Sound effects: PCM WAVE files in DirectSound buffers, each effect a group of one loaded buffer
// and its duplicates played in turn, so that an effect can overlap itself. Without a sound
// device every operation is a silent no-op.
#pragma once
#include <windows.h>
#include <dsound.h>
#include <mmsystem.h>

#include <vector>

struct DSBufferGrope {
  char szName[MAX_PATH];           // the file it was made from
  IDirectSoundBuffer** lpBuffers;  // owned; 0 the loaded buffer, then its duplicates, then a null
  int nCount;
  int nNext;  // the buffer the next play uses
};

// What the WAVE reader hands back; the samples are owned until FreeWaveData.
struct WaveData {
  WAVEFORMATEX wfFormat;
  BYTE* lpData;
  DWORD dwSize;
};

// One row of the effect list that start-up fills.
struct WaveEntry {
  char szFileName[MAX_PATH];
  int nCopies;
  int nVolume;  // hundredths of a decibel: 0 full, down to -10000
  int nReserved;
};

bool DSInit(HWND hWnd, int nRate, int nBits, int nChannels);
void DSUnInit();
bool ReadWaveFile(const char* lpPath, WaveData* pWave);
void FreeWaveData(WaveData* pWave);
bool DSCreateBufferFromFile(IDirectSoundBuffer** lplpBuffer, const char* lpPath);
bool DSDuplicateBuffer(IDirectSoundBuffer** lplpBuffer, IDirectSoundBuffer* lpSource);
bool DSCreateBufferGropeFromFile(DSBufferGrope* pGrope, const char* lpPath, int nCopies, int nVolume);
bool DSCreateBufferGropeFromList(std::vector<DSBufferGrope>* pGropes, std::vector<WaveEntry>* pWaves, int nVolume);
void DSReleaseBufferGrope(DSBufferGrope* pGrope);
int DSPlay(DSBufferGrope* pGrope, DWORD dwFlags);
void DSPlayIndex(DSBufferGrope* pGrope, int nIndex, DWORD dwFlags);
bool DSPlayFile(DSBufferGrope* pGrope, const char* lpPath, int nVolume);
void DSPlayOnCursor(const WORD* pDirection, int nMask, int nSound);
int DSSetVolume(DSBufferGrope* pGrope, int nIndex, int nVolume, bool bRelative);
int DSGetVolume(DSBufferGrope* pGrope, int nIndex);
