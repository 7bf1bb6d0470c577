#include "data/save.h"

#include <windows.h>

#include <cstring>

#include "platform/textutil.h"

Vector<SaveSlot> SaveSlots;

namespace {

const char SaveBase[] = "user_data\\SaveData";

}  // namespace

void SaveSlot::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nExists);
  AddMember(&m_nMoney);
  AddMember(&m_nScoutPoints);
}

void SaveSlot::Fill(const ProgressData& progress) {
  m_nExists = 1;
  m_nMoney = progress.m_nMoney;
  m_nScoutPoints = progress.m_nScoutPoints;
}

std::string SaveFileName(int nSlot) {
  std::string strNumber;
  FormatNumber(strNumber, nSlot + 1, 2, true, false);
  char szName[MAX_PATH];
  FormatBounded(szName, sizeof szName, "%s%s.dat", SaveBase, strNumber.c_str());
  return szName;
}

bool WriteSaveFile(const char* lpPath, ProgressData& progress, Vector<FriendData>& party) {
  char szTemp[MAX_PATH];
  if (FormatBounded(szTemp, sizeof szTemp, "%s.tmp", lpPath) != strlen(lpPath) + 4) return false;
  RecordFile* fp = OpenWrite(szTemp);
  if (!fp) return false;
  progress.Write(fp);
  WriteRecordList(fp, party);
  // The new save is on the device before it replaces the old one, and the replacing is on the
  // device before the save is reported done, so a power cut leaves one whole save or the other.
  if (!CloseFile(fp, true) || !MoveFileExA(szTemp, lpPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(szTemp);
    return false;
  }
  return true;
}

bool ReadSaveFile(const char* lpPath, ProgressData& progress, Vector<FriendData>& party) {
  // Members that an older file lacks keep the values of the running game.
  ProgressData loaded = progress;
  Vector<FriendData> pool;
  const bool bComplete = ReadRecordFile(lpPath, [&](RecordFile* fp) {
    loaded.Read(fp);
    ReadRecordList(fp, pool);
  });
  if (!bComplete) return false;
  // The party operations look at 64 slots: surplus records are dropped, missing ones are free.
  pool.resize(PARTY_SLOTS, FreePartySlot());
  progress = std::move(loaded);
  party.swap(pool);
  return true;
}

bool SaveGame(int nSlot) {
  if (nSlot < 0 || nSlot >= SAVE_SLOT_COUNT) return false;
  if (!WriteSaveFile(SaveFileName(nSlot).c_str(), Progress, PartyPool)) return false;
  if (static_cast<size_t>(nSlot) < SaveSlots.size()) SaveSlots[nSlot].Fill(Progress);
  return true;
}

bool LoadGame(int nSlot) {
  if (nSlot < 0 || nSlot >= SAVE_SLOT_COUNT) return false;
  return ReadSaveFile(SaveFileName(nSlot).c_str(), Progress, PartyPool);
}

void ScanSaveSlots(Vector<SaveSlot>& list) {
  for (size_t i = 0; i < list.size(); i++) {
    RecordFile* fp = OpenRead(SaveFileName(static_cast<int>(i)).c_str());
    if (!fp) {
      list[i].m_nExists = 0;
      continue;
    }
    // A fresh record per file, so that a damaged file never shows what the one before it held.
    ProgressData progress;
    progress.Read(fp);
    CloseFile(fp);
    list[i].Fill(progress);
  }
}
