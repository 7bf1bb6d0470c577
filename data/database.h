// The terrain, class, skill and item databases: their records, the lists that hold them and the
// framing that every database file shares (version, count, records).
#pragma once
#include <string>

#include "data/serial.h"
#include "data/system.h"

struct SURFACEDATA;
class Font;

// v x p x 0.01 and the like: every percentage of the game rounds half away from zero.
int RoundHalfAway(double dValue);

class LandData : public RecordOf<LandData> {
 public:
  LandData();
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void FixIndices();

  int m_nIndex;
  int m_nMoveCost;
  int m_nImpassable;
  int m_nChip;
  int m_nPercent;
  int m_nModifier[STAT_COUNT];
  int m_nBattleTimeKind;
  int m_nBattleTimePercent;
  std::string m_strName;
  std::string m_strText;
  std::string m_strBack;
};

// The highest maximum level a class may have; no authored game comes near it.
constexpr int MAX_CLASS_LEVEL = 9999;

class ClassData : public RecordOf<ClassData> {
 public:
  ClassData();
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void FixIndices();

  int m_nIndex;
  int m_nGraphic;
  int m_nMove;
  int m_nMoveType;
  int m_nExpRate;
  int m_nMaxLevel;
  int m_nStartStat[STAT_COUNT];
  int m_nFinalStat[STAT_COUNT];
  std::string m_strName;
  Vector<int> m_vAptitude;
  Vector<int> m_vAttributeRate;
};

// Skill effect kinds.
enum { SKILL_WEAPON, SKILL_MAGIC, SKILL_HEAL, SKILL_GUARD, SKILL_TIME, SKILL_SUPPORT, SKILL_LAND };
// What a skill or item acts on.
enum { TARGET_PARTY, TARGET_ENEMY, TARGET_TIME, TARGET_LAND };

class SkillData : public RecordOf<SkillData> {
 public:
  SkillData();
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void FixIndices();
  int CanTarget(int nSide) const;

  void DrawEntry(SURFACEDATA* lpDest, int x, int y, Font& font, bool bShowCost);
  void DrawNameBox(SURFACEDATA* lpDest, int x, int y);
  void DrawDescription(SURFACEDATA* lpDest, int x, int y);

  int m_nReserved0;
  int m_nIndex;
  int m_nSp;
  int m_nType;
  int m_nEffect;
  int m_nTarget;
  int m_nAttribute;
  int m_nHit;
  int m_nPower;
  int m_nCritical;
  int m_nAmount[STAT_COUNT];
  int m_nReserved1[2];
  int m_nQuick;
  int m_nAnime;
  int m_nColorAnime;
  int m_nLearnBase;
  int m_nLearnPerAptitude;
  int m_nLearnLevelLow;
  int m_nLearnLevelHigh;
  int m_nLevelDownOld;
  double m_dLevelDown;
  std::string m_strName;
  std::string m_strText;
  std::string m_strSound;
  std::string m_strReserved;
};

// Item kinds.
enum { ITEM_MEDICINE, ITEM_WEAPON, ITEM_EQUIP, ITEM_TREASURE };

class ItemData : public RecordOf<ItemData> {
 public:
  ItemData();
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void FixIndices();
  int SellPrice() const;
  int CanTarget(int nSide) const;

  // Mode 1 adds the price, mode 2 the selling price.
  void DrawEntry(SURFACEDATA* lpDest, int x, int y, int nMode);
  void DrawNameBox(SURFACEDATA* lpDest, int x, int y);
  void DrawDescription(SURFACEDATA* lpDest, int x, int y);

  int m_nReserved0;
  int m_nIndex;
  int m_nPrice;
  int m_nStackLimit;
  int m_nType;
  int m_nKind;
  int m_nAttribute;
  int m_nPercent;
  int m_nAmount[STAT_COUNT];
  int m_nHit;
  int m_nCritical;
  int m_nReserved1[2];
  int m_nAnime;
  int m_nColorAnime;
  std::string m_strName;
  std::string m_strText;
  std::string m_strSound;
  std::string m_strReserved;
};

void DrawLandMove(LandData& land, SURFACEDATA* lpDest, int x, int y, bool bShowMove);

extern Vector<LandData> LandList;
extern Vector<SkillData> SkillList;
extern Vector<ItemData> ItemList;
extern Vector<ClassData> ClassList;

// Reads a database file: the records of the file's version with their upgrades and fix-ups,
// carriage returns stripped, each index set to its position. False, with the list unchanged,
// when the file cannot be opened or does not hold every record it counts.
template <class T>
bool LoadDatabase(const char* lpPath, Vector<T>& list) {
  Vector<T> loaded;
  if (!ReadRecordFile(lpPath, [&loaded](RecordFile* fp) { ReadRecordList(fp, loaded); })) return false;
  for (size_t i = 0; i < loaded.size(); i++) {
    loaded[i].StripCR();
    loaded[i].m_nIndex = static_cast<int>(i);
  }
  list.swap(loaded);
  return true;
}

// Writes a database file at the current version.
template <class T>
bool SaveDatabase(const char* lpPath, Vector<T>& list) {
  return WriteRecordFile(lpPath, [&list](RecordFile* fp) { WriteRecordList(fp, list); });
}
