// The music front end: four music numbers, each an Ogg Vorbis or a standard MIDI file, played in
// one of two slots. Ogg files play through the outside Vox.dll; MIDI files through the outside
// GuruGuruSMF4.dll when it lies beside the program, otherwise through the own MIDI player.
// Every call is made on the main thread.
#pragma once
#include <vox.h>
#include <windows.h>

#include "platform/vector.h"

class SmfPlay;

// A row of a music-name table; volumes run from 0 to 100 (full).
struct BgmFile {
  char szPath[MAX_PATH];
  int nVolume;
};

struct BgmMidiFile {
  char szPath[MAX_PATH];
  int nReserved;
  int nVolume;
};

// The default tables that start-up hands to Bgm::Init, by music number (0 title, 1 camp and
// world map, 2 stage, 3 battle); Bgm::SetFile writes into them.
extern BgmFile OggFileTable[4];
extern BgmMidiFile MidiFileTable[4];


class OggPlayer {
 public:
  OggPlayer();
  bool Init();
  bool CreateSlots(int nSlots);
  bool Play(int nSlot, const BgmFile* pRow, int nLoop, int nVolume);
  void Restart(int nSlot, int nMode, int nLoop);
  void Stop();
  void Release();

 private:
  Vox** m_lpVox;
  int m_nSlots;
  int m_nCurrent;
  HMODULE m_hVox;
  CREATEVOX m_pCreateVox;
};

class GgsPlayer {
 public:
  GgsPlayer();
  bool Init(int nDirectMusic);
  void Stop(int nPause);
  bool Play(int nSlot, const char* lpPath, int nLoop, int nVolume);
  void Restart(int nSlot, int nResume, int nLoop);

 private:
  int m_nMusicId;
  int m_nVolume;
  int m_nSavedId;
  int m_nSavedPos;
  int m_nSavedVolume;
};

// GuruGuruSMF4.dll's binding: GgsLoad gives 0 when the library was found beside the program.
int GgsLoad();
void GgsFree();

class SmfPlayList : public Vector<SmfPlay*> {
 public:
  void StopAll(int nMode);
  bool LoadAndPlay(int nSlot, const char* lpPath, int nLoop);
  void DeleteAll();
};

class Bgm {
 public:
  Bgm();
  ~Bgm();
  Bgm(const Bgm&) = delete;
  Bgm& operator=(const Bgm&) = delete;

  bool Init(int nSlots, BgmFile* lpOggTable, BgmMidiFile* lpMidiTable, int nCount, int nDirectMusic);
  bool InitSlots(int nSlots);
  bool SetFile(int nNumber, const char* lpPath, int nVolume);
  bool Play(int nSlot, int nNumber, int nLoop, int nPauseOther, int nForce);
  void Restart(int nSlot, int nNumber, int nLoop, int nPauseOther, int nForce, int nMode);
  void Stop();
  void Release();

  bool IsInit() const { return m_nInit != 0; }
  // What the slot plays: 0 nothing, 1 Ogg, 2 MIDI.
  int SlotKind(int nSlot) const;

 private:
  bool PlayMidi(int nSlot, int nNumber, int nLoop);
  void StopMidi(int nPause);
  bool ValidSlot(int nSlot) const { return nSlot >= 0 && static_cast<size_t>(nSlot) < m_vSlotKind.size(); }

  int m_nInit;
  OggPlayer m_Ogg;
  BgmFile* m_lpOggTable;
  int m_nUseGgs;
  GgsPlayer m_Ggs;
  SmfPlayList m_SmfList;
  BgmMidiFile* m_lpMidiTable;
  int m_nCurrent;
  Vector<int> m_vKind;
  Vector<int> m_vSlotKind;
};
