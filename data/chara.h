// A character (unit): identity, class, level and experience, growth, the nine stats, equipment,
// skills and its state on the stage map. Allies and enemies derive from it.
#pragma once
#include <string>

#include "data/itemslot.h"
#include "data/serial.h"
#include "data/system.h"

struct SURFACEDATA;
class EventSet;

// Stat numbers: every per-stat table is in this order.
enum { STAT_HP, STAT_SP, STAT_ATTACK, STAT_DEFENCE, STAT_MAGIC, STAT_RESIST, STAT_SKILL, STAT_REACTION, STAT_SPEED };

class StatValue : public RecordOf<StatValue> {
 public:
  void DeclareMembers(int nVersion) override;
  int m_nStat = 0;
  int m_nBase = 0;
  int m_nCurrent = 0;
};

// A learned skill; 0 is an empty slot.
class SkillSlot : public RecordOf<SkillSlot> {
 public:
  void DeclareMembers(int nVersion) override;
  void DrawDescription(SURFACEDATA* lpDest, int x, int y);
  int m_nSkill = 0;
};

// A skill and the level at which it is learned.
class SkillPlan : public RecordOf<SkillPlan> {
 public:
  void DeclareMembers(int nVersion) override;
  int m_nSkill = 1;
  int m_nLevel = 0;
};

class CharaData : public RecordOf<CharaData> {
 public:
  CharaData();
  void DeclareMembers(int nVersion) override;

  virtual void Reset();
  // Prepares a template for play; party-side characters take the progress record's scout points
  // as bonus points while scouting is on.
  virtual void Setup();
  virtual void DrawMapChip(SURFACEDATA* lpDest, int x, int y, bool bFlag);

  void FixIndices();
  void RecalcStats();
  void RestoreHpSp();
  // Scales every stat that comes from the class (own start stat 0) by its percentage.
  void ApplyStatPercents(const int nPercent[STAT_COUNT]);
  int WeaponHit() const;
  int CountSkills() const;
  int FindSkillSlot(int nSkill) const;
  int FindSkillByKind(int nEffect) const;
  int LearnSkill(int nSkill);
  // Equipment moves to and from the progress record's item stock.
  int Equip(int nSlot, const ItemSlot& stockSlot);
  int Unequip(int nSlot);
  void UnequipAll();
  void ClearMapFlags();
  void ResetForMap();
  void ClearMapState();

  // The map event the unit carries, bound by the running stage; none once that stage has been
  // replaced, so that a link left from an earlier stage is never followed.
  EventSet* HeldEvent() const;
  void HoldEvent(EventSet* pEvent);
  // Moves the held event to the unit's cell: 0 when the unit carries none.
  int MoveHeldEvent();

  // Generation, growth and learning.
  int PickRandomName();
  void GenerateFromClass(bool bRandomGrowth, int nBonusPoints);
  void SetLevel(int nLevel, bool bNoLearn);
  void ResetGrowthCarry(bool bNoLearn);
  void LevelUp(bool bNoLearn);
  void LearnScheduledSkills(int nLevel);
  int CalcExp(int nEnemyLevel, bool bKnockedOut) const;

  void DrawFace(SURFACEDATA* lpDest, int x, int y);
  void DrawStatus(SURFACEDATA* lpDest, int x, int y, bool bShowBase);
  void DrawSkillList(SURFACEDATA* lpDest, int x, int y, int nFirst, int nRows);

  int m_nIndex;
  int m_nRandomName;
  int m_nSide;
  int m_nLeader;
  int m_nClass;
  int m_nLevel;
  int m_nMaxLevel;
  int m_nExp;
  int m_nOwnStart[STAT_COUNT];
  int m_nOwnFinal[STAT_COUNT];
  int m_nStart[STAT_COUNT];
  int m_nFinal[STAT_COUNT];
  int m_nGrowCarry[STAT_COUNT];
  int m_nGrows[STAT_COUNT];
  int m_nRandomGrowth;
  int m_nRandomSkills;
  int m_nOnMap;
  int m_nActed;
  int m_nKnockedOut;
  int m_nX;
  int m_nY;
  int m_nEnemyGroup;
  int m_nAiX;
  int m_nAiY;
  std::string m_strName;
  std::string m_strText;

  StatValue m_Stat[STAT_COUNT];
  ItemSlot m_Equip[2];
  Vector<int> m_vGrowth[STAT_COUNT];
  Vector<int> m_vAptitude;
  Vector<SkillSlot> m_vSkill;
  Vector<SkillPlan> m_vSkillPlan;

 protected:
  // The character file form after the member block: stats, equipment, growth lists,
  // aptitudes, learned skills and the skill schedule.
  void ReadBody(RecordFile* fp);
  void WriteBody(RecordFile* fp);

 private:
  // The held event is a link of the running stage; files keep a plain word in its place,
  // written as 0 and never read back into a link.
  int m_nHeldEventWord;
  EventSet* m_pHeldEvent = nullptr;
  unsigned m_nHeldGeneration = 0;
};
