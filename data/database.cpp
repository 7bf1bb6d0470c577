/*
 * Holds the four shared database lists and the file form of the land, class, skill and item
 * records in them. Constructors clear a record, set its defaults and, apart from land, fit it to
 * GameSystem. Reading repairs a record after the load and writing repairs it before the save, so
 * the object in memory may change on a write too. The repairs measure against the type and
 * attribute lists of GameSystem, which therefore has to be loaded first.
 */
#include "data/database.h"

#include <cmath>

#include "platform/log.h"

// Other records refer to these entries by position, so removing or reordering entries changes what
// they point to. In skill slots and equipment, 0 means none.
Vector<LandData> LandList;
Vector<SkillData> SkillList;
Vector<ItemData> ItemList;
Vector<ClassData> ClassList;

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(double dValue) { return static_cast<int>(std::lround(dValue)); }

LandData::LandData() {
  Clear();
  m_nMoveCost = 1;
}

void LandData::DeclareMembers(int nVersion) {
  ClearMembers();
  AddMember(&m_nIndex);
  AddMember(&m_nMoveCost);
  AddMember(&m_nImpassable);
  AddMember(&m_nChip);
  // Declared only for versions that store it; in an older file it would take the place of the
  // modifiers that follow.
  if (nVersion >= 82) AddMember(&m_nPercent);
  AddMember(m_nModifier, STAT_COUNT);
  AddMember(&m_nBattleTimeKind);
  AddMember(&m_nBattleTimePercent);
  AddStringMembers(&m_strName);
  AddStringMembers(&m_strText);
  AddStringMembers(&m_strBack);
}

void LandData::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  FixIndices();
}

void LandData::Write(RecordFile* fp) {
  FixIndices();
  SerialRecord::Write(fp);
}

void LandData::FixIndices() {
  // A cost of zero or less would make a step free or even give points back, so it becomes 1.
  if (m_nMoveCost <= 0) m_nMoveCost = 1;
}

ClassData::ClassData() {
  Clear();
  m_nGraphic = 1;
  m_nMove = 4;
  m_nExpRate = 100;
  m_nMaxLevel = 30;
  for (int s = 0; s < STAT_COUNT; s++) m_nStartStat[s] = m_nFinalStat[s] = 1;
  // Both lists are sized by GameSystem as it is at this moment; FixIndices resizes them if its
  // lists change later. An attribute rate starts at 100 and an aptitude at 0.
  m_vAptitude.assign(GameSystem.m_vSkillType.size(), 0);
  m_vAttributeRate.assign(GameSystem.m_vAttribute.size(), 100);
  FixIndices();
}

void ClassData::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nIndex);
  AddMember(&m_nGraphic);
  AddMember(&m_nMove);
  AddMember(&m_nMoveType);
  AddMember(&m_nExpRate);
  AddMember(&m_nMaxLevel);
  AddMember(m_nStartStat, STAT_COUNT);
  AddMember(m_nFinalStat, STAT_COUNT);
  AddStringMembers(&m_strName);
}

void ClassData::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  ReadIntList(fp, m_vAptitude);
  ReadIntList(fp, m_vAttributeRate);
  // Every character of the class keeps growth lists as long as its maximum level.
  if (m_nMaxLevel > MAX_CLASS_LEVEL) {
    // Logged before the assignment, so that the message shows the level the file asked for.
    ReportLog("%s の最大レベル %d を %d にしました", m_strName.c_str(), m_nMaxLevel, MAX_CLASS_LEVEL);
    m_nMaxLevel = MAX_CLASS_LEVEL;
  }
  FixIndices();
}

void ClassData::Write(RecordFile* fp) {
  FixIndices();
  SerialRecord::Write(fp);
  WriteIntList(fp, m_vAptitude);
  WriteIntList(fp, m_vAttributeRate);
}

// Keeps one aptitude for each skill type and one rate for each attribute, so that both lists can
// be indexed by those numbers.
void ClassData::FixIndices() {
  ResizeList(m_vAptitude, static_cast<int>(GameSystem.m_vSkillType.size()));
  ResizeList(m_vAttributeRate, static_cast<int>(GameSystem.m_vAttribute.size()));
}

SkillData::SkillData() {
  Clear();
  m_nHit = 100;
  FixIndices();
}

void SkillData::DeclareMembers(int nVersion) {
  ClearMembers();
  AddMember(&m_nReserved0);
  AddMember(&m_nIndex);
  AddMember(&m_nSp);
  AddMember(&m_nType);
  AddMember(&m_nEffect);
  AddMember(&m_nTarget);
  AddMember(&m_nAttribute);
  AddMember(&m_nHit);
  AddMember(&m_nPower);
  AddMember(&m_nCritical);
  AddMember(m_nAmount, STAT_COUNT);
  AddMember(m_nReserved1, 2);
  AddMember(&m_nQuick);
  AddMember(&m_nAnime);
  AddMember(&m_nColorAnime);
  AddMember(&m_nLearnBase);
  AddMember(&m_nLearnPerAptitude);
  AddMemberPair(&m_nLearnLevelLow, &m_nLearnLevelHigh);
  // The old whole-number field stays declared in every version to hold its place in the file, even
  // where the newer one follows it.
  AddMember(&m_nLevelDownOld);
  if (nVersion >= 96) AddMember(&m_dLevelDown);
  AddStringMembers(&m_strName);
  AddStringMembers(&m_strText);
  AddStringMembers(&m_strSound);
  AddStringMembers(&m_strReserved);
}

void SkillData::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  // Files before version 96 have only the whole number, so it is carried over into the newer
  // field.
  if (nFileVersion < 96) m_dLevelDown = m_nLevelDownOld;
  FixIndices();
}

void SkillData::Write(RecordFile* fp) {
  FixIndices();
  SerialRecord::Write(fp);
}

void SkillData::FixIndices() {
  ClampIndex(m_nType, GameSystem.m_vSkillType.size());
  ClampIndex(m_nAttribute, GameSystem.m_vAttribute.size());
}

// Target 0 means the same side as nSide and 1 the opposite one: for nSide 1, target 0 gives
// TARGET_ENEMY and target 1 gives TARGET_PARTY. A side other than 1 counts as the party, and an
// unknown target also falls back to the party.
int SkillData::CanTarget(int nSide) const {
  switch (m_nTarget) {
    case 0:
      return nSide == 1 ? TARGET_ENEMY : TARGET_PARTY;
    case 1:
      return nSide != 1 ? TARGET_ENEMY : TARGET_PARTY;
    case 2:
      return TARGET_TIME;
    case 3:
      return TARGET_LAND;
    default:
      return TARGET_PARTY;
  }
}

ItemData::ItemData() {
  Clear();
  m_nStackLimit = 99;
  m_nHit = 100;
  FixIndices();
}

void ItemData::DeclareMembers(int nVersion) {
  ClearMembers();
  AddMember(&m_nReserved0);
  AddMember(&m_nIndex);
  AddMember(&m_nPrice);
  // The stack limit exists in files only from version 99 on; a newly built item starts with 99.
  if (nVersion >= 99) AddMember(&m_nStackLimit);
  AddMember(&m_nType);
  AddMember(&m_nKind);
  AddMember(&m_nAttribute);
  if (nVersion >= 82) AddMember(&m_nPercent);
  AddMember(m_nAmount, STAT_COUNT);
  AddMember(&m_nHit);
  AddMember(&m_nCritical);
  AddMember(m_nReserved1, 2);
  AddMember(&m_nAnime);
  AddMember(&m_nColorAnime);
  AddStringMembers(&m_strName);
  AddStringMembers(&m_strText);
  AddStringMembers(&m_strSound);
  AddStringMembers(&m_strReserved);
}

void ItemData::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  FixIndices();
}

void ItemData::Write(RecordFile* fp) {
  FixIndices();
  SerialRecord::Write(fp);
}

void ItemData::FixIndices() {
  // Items have their own type list, separate from the skill types, but share the attributes with
  // skills and classes.
  ClampIndex(m_nType, GameSystem.m_vItemType.size());
  ClampIndex(m_nAttribute, GameSystem.m_vAttribute.size());
}

// Working in double keeps the fraction for rounding and avoids an integer overflow in the product:
// a price of 25 at a rate of 50 is 12.5 and sells for 13.
int ItemData::SellPrice() const { return RoundHalfAway(m_nPrice * static_cast<double>(GameSystem.m_nSellRate) / 100); }

// An item has no target field as a skill does; it goes to the side that nSide names.
int ItemData::CanTarget(int nSide) const { return nSide == 1 ? TARGET_ENEMY : TARGET_PARTY; }
