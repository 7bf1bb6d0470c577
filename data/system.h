// The authored game's system record (System.dat): rule settings, menu flags, the lists the
// databases index, default music, the title and the key table of System.ini.
#pragma once
#include <string>

#include "data/serial.h"

constexpr int STAT_COUNT = 9;

// One menu command: 1 while the menu offers it.
class CommandFlag : public RecordOf<CommandFlag> {
 public:
  void DeclareMembers(int nVersion) override;
  int m_nFlag = 1;
};

// An entry of the attribute, skill-type or item-type list.
class SystemListEntry : public RecordOf<SystemListEntry> {
 public:
  void DeclareMembers(int nVersion) override;
  int m_nNumber = 0;
  std::string m_strName;
};

// A key of System.ini with its default value.
class IniKeyEntry : public RecordOf<IniKeyEntry> {
 public:
  void DeclareMembers(int nVersion) override;
  void Set(const char* lpName, int nDefault);
  int m_nNumber = 0;
  int m_nDefault = 0;
  std::string m_strName;
  std::string m_strText;
};

// The sizes of the five menus' flag lists in a new record.
constexpr int CAMP_MENU_COUNT = 12;
constexpr int PLACE_MENU_COUNT = 7;
constexpr int UNIT_MENU_COUNT = 5;
constexpr int MAP_MENU_COUNT = 4;
constexpr int BATTLE_MENU_COUNT = 4;
constexpr int INI_KEY_COUNT = 9;

class SystemData : public RecordOf<SystemData> {
 public:
  SystemData();
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void SetDefaults();
  void UpdateDerived();

  int m_nAiPathOption;
  int m_nGrowPointMin;
  int m_nGrowPointMax;
  double m_dGrowPointPerScout;
  int m_nGrowPointCap;
  int m_nSkillPlanMin;
  int m_nSkillPlanMax;
  double m_dSkillPlanPerScout;
  int m_nSkillPlanCap;
  int m_nScouting;
  double m_dStatWeight[STAT_COUNT];
  int m_nEnemyStatPercent[STAT_COUNT];
  int m_nExpBase;
  double m_dExpPerLevel;
  double m_dExpFactor;
  int m_nActAgain;
  int m_nAutoTurnEnd;
  int m_nHireCostBase;
  int m_nHireCostPerLevel;
  int m_nTempKnockOut;
  int m_nReviveCostBase;
  int m_nReviveCostPerLevel;
  int m_nDismissCostBase;
  int m_nDismissCostPerLevel;
  int m_nSellRate;
  int m_nTurnLimit;
  int m_nInitAP[2];
  int m_nSpeedFactor[2];
  int m_nSecondWaits;
  int m_nSpeedOffset;
  double m_dExpectedActions[2];
  double m_dHitFactor;
  double m_dCriticalFactor;
  double m_dAttackFactor;
  double m_dDefenceFactor;
  int m_nVarianceMin;
  int m_nVarianceMax;
  int m_nHealPercent;
  int m_nKeepSpIneffective;
  int m_nNewGameDifficulty;
  int m_nMaxDifficulty;
  int m_nDifficultyPercent;
  int m_nDifficultyBonus[STAT_COUNT];

  // Stage, battle, world map and camp, title.
  std::string m_strBgm[4];
  std::string m_strTitle;

  Vector<SystemListEntry> m_vAttribute;
  Vector<SystemListEntry> m_vSkillType;
  Vector<SystemListEntry> m_vItemType;
  Vector<CommandFlag> m_vCampMenu;
  Vector<CommandFlag> m_vPlaceMenu;
  Vector<CommandFlag> m_vUnitMenu;
  Vector<CommandFlag> m_vMapMenu;
  Vector<CommandFlag> m_vBattleMenu;
  Vector<IniKeyEntry> m_vIniKey;

 private:
  void Upgrade();
};

extern SystemData GameSystem;
