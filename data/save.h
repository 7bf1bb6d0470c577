// The 99 save slots: each a file in user_data holding the progress record and the whole party
// pool, and a one-line summary of each slot for the save lists.
#pragma once
#include "data/progress.h"
#include "data/serial.h"

struct SURFACEDATA;

constexpr int SAVE_SLOT_COUNT = 99;

class SaveSlot : public RecordOf<SaveSlot> {
 public:
  void DeclareMembers(int nVersion) override;
  void Fill(const ProgressData& progress);
  void Draw(SURFACEDATA* lpDest, int x, int y);

  int m_nExists = 0;
  int m_nMoney = 0;
  int m_nScoutPoints = 0;
};

// user_data\SaveData01.dat for slot 0 up to SaveData99.dat for slot 98.
std::string SaveFileName(int nSlot);

// Writes the slot's file from Progress and PartyPool and refreshes its summary. False when the
// file could not be written whole; the old file and the summary then stay as they were.
bool SaveGame(int nSlot);
// False, with Progress and PartyPool untouched, when the file cannot be opened or does not hold
// a whole save.
bool LoadGame(int nSlot);
void ScanSaveSlots(Vector<SaveSlot>& list);
void DrawSaveList(SURFACEDATA* lpDest, int x, int y, Vector<SaveSlot>& list, int nFirst, int nRows);

// A save file by path. Writing goes through a temporary file in the same folder ("<path>.tmp",
// so an interrupted save's leftover is taken up by the next save of the slot) that replaces the
// old file only once it is written, flushed to the device and closed. Reading commits only a whole save, with the
// party brought to its 64 slots.
bool WriteSaveFile(const char* lpPath, ProgressData& progress, Vector<FriendData>& party);
bool ReadSaveFile(const char* lpPath, ProgressData& progress, Vector<FriendData>& party);

extern Vector<SaveSlot> SaveSlots;
