/*
 * Keeps the game's rule settings, menu flags and lists as one record that is read, brought up to
 * date and written back. DeclareMembers names the plain fields that a file of a given version
 * carries; Read and Write handle the lists after them, in matching order. Read then recomputes the
 * derived turn figures and lets Upgrade fill in what older files lack. The constructor calls
 * SetDefaults, so the global GameSystem holds default rules until a file is read.
 */
#include "data/system.h"

#include <cmath>

#include "platform/log.h"

SystemData GameSystem;

void CommandFlag::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nFlag);
}

void SystemListEntry::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nNumber);
  AddStringMembers(&m_strName);
}

void IniKeyEntry::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nNumber);
  AddMember(&m_nDefault);
  AddStringMembers(&m_strName);
  AddStringMembers(&m_strText);
}

// Leaves m_strText as it was. lpName must not be null, since it is assigned to a std::string.
void IniKeyEntry::Set(const char* lpName, int nDefault) {
  m_strName = lpName;
  m_nNumber = 0;
  m_nDefault = nDefault;
}

SystemData::SystemData() { SetDefaults(); }

// Each version test admits a field only from that version on: at version 80 the turn limit (74) is
// declared, but the hit factor (88) is not.
void SystemData::DeclareMembers(int nVersion) {
  ClearMembers();
  if (nVersion >= 325) AddMember(&m_nAiPathOption);
  AddMember(&m_nGrowPointMin);
  AddMember(&m_nGrowPointMax);
  AddMember(&m_dGrowPointPerScout);
  AddMember(&m_nGrowPointCap);
  AddMember(&m_nSkillPlanMin);
  AddMember(&m_nSkillPlanMax);
  AddMember(&m_dSkillPlanPerScout);
  AddMember(&m_nSkillPlanCap);
  AddMember(&m_nScouting);
  if (nVersion >= 91) {
    AddMember(m_dStatWeight, STAT_COUNT);
    AddMember(m_nEnemyStatPercent, STAT_COUNT);
  }
  AddMember(&m_nExpBase);
  AddMember(&m_dExpPerLevel);
  AddMember(&m_dExpFactor);
  if (nVersion >= 321) AddMember(&m_nActAgain);
  if (nVersion >= 322) AddMember(&m_nAutoTurnEnd);
  AddMember(&m_nHireCostBase);
  AddMember(&m_nHireCostPerLevel);
  AddMember(&m_nTempKnockOut);
  AddMember(&m_nReviveCostBase);
  AddMember(&m_nReviveCostPerLevel);
  if (nVersion >= 77) {
    AddMember(&m_nDismissCostBase);
    AddMember(&m_nDismissCostPerLevel);
  }
  if (nVersion >= 84) AddMember(&m_nSellRate);
  if (nVersion >= 74) {
    AddMember(&m_nTurnLimit);
    AddMember(m_nInitAP, 2);
    AddMember(m_nSpeedFactor, 2);
  }
  if (nVersion >= 104) {
    AddMember(&m_nSecondWaits);
    AddMember(&m_nSpeedOffset);
  }
  // Tests 74 a second time instead of joining the block above, so that these two stay behind the
  // fields of version 104.
  if (nVersion >= 74) AddMember(m_dExpectedActions, 2);
  if (nVersion >= 88) {
    AddMember(&m_dHitFactor);
    AddMember(&m_dCriticalFactor);
    AddMember(&m_dAttackFactor);
    AddMember(&m_dDefenceFactor);
  }
  if (nVersion >= 80) {
    AddMember(&m_nVarianceMin);
    AddMember(&m_nVarianceMax);
  }
  if (nVersion >= 76) AddMember(&m_nHealPercent);
  if (nVersion >= 101) AddMember(&m_nKeepSpIneffective);
  if (nVersion >= 77) {
    AddMember(&m_nNewGameDifficulty);
    AddMember(&m_nMaxDifficulty);
    AddMember(&m_nDifficultyPercent);
    AddMember(m_nDifficultyBonus, STAT_COUNT);
    AddStringMembers(m_strBgm, 4);
  }
  AddStringMembers(&m_strTitle);
}

namespace {

const char* const IniKeyNames[INI_KEY_COUNT - 1] = {"Direct3D", "Bgm",       "SeVolume", "WindowMode",
                                                    "Bpp",      "FrameRate", "VSync",    "TestMode"};
const int IniKeyDefaults[INI_KEY_COUNT - 1] = {0, 1, 0, 1, 0, 60, 2, 1};

}  // namespace

void SystemData::SetDefaults() {
  Clear();
  m_nGrowPointCap = 1;
  m_nSkillPlanCap = 1;
  m_nScouting = 1;
  m_nTurnLimit = 27;
  m_nInitAP[0] = 500;
  m_nSpeedFactor[0] = m_nSpeedFactor[1] = 100;
  m_dHitFactor = 5.0;
  m_dCriticalFactor = m_dAttackFactor = m_dDefenceFactor = 1.0;
  m_nVarianceMin = 90;
  m_nVarianceMax = 110;
  m_nHealPercent = 50;
  m_nKeepSpIneffective = 1;
  m_nDifficultyPercent = 1;
  for (int& n : m_nDifficultyBonus) n = 10;
  // Needs the turn limit, m_nInitAP and the speed factors set above. They give the first side a
  // rate of 100 and (100 * 27 + 500) * 0.001 = 3.2 expected actions.
  UpdateDerived();

  ResizeList(m_vCampMenu, CAMP_MENU_COUNT);
  ResizeList(m_vPlaceMenu, PLACE_MENU_COUNT);
  ResizeList(m_vUnitMenu, UNIT_MENU_COUNT);
  ResizeList(m_vMapMenu, MAP_MENU_COUNT);
  ResizeList(m_vBattleMenu, BATTLE_MENU_COUNT);
  GrowList(m_vAttribute, 2);
  if (m_vSkillType.empty()) ResizeList(m_vSkillType, 1);
  if (m_vItemType.empty()) ResizeList(m_vItemType, 1);
  ResizeList(m_vIniKey, INI_KEY_COUNT);
  // Covers indices 0 to 7; index 8, the last, is named in Upgrade.
  for (int i = 0; i < INI_KEY_COUNT - 1; i++) m_vIniKey[i].Set(IniKeyNames[i], IniKeyDefaults[i]);
}

void SystemData::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  ReadRecordList(fp, m_vAttribute);
  ReadRecordList(fp, m_vSkillType);
  ReadRecordList(fp, m_vItemType);
  ReadRecordList(fp, m_vCampMenu);
  ReadRecordList(fp, m_vPlaceMenu);
  ReadRecordList(fp, m_vUnitMenu);
  ReadRecordList(fp, m_vMapMenu);
  ReadRecordList(fp, m_vBattleMenu);
  // Files before 326 carry no key table, so m_vIniKey keeps what it held.
  if (nFileVersion >= 326) ReadRecordList(fp, m_vIniKey);
  UpdateDerived();
  Upgrade();
}

void SystemData::Upgrade() {
  const int v = nFileVersion;
  if (v < 71) GrowList(m_vUnitMenu, UNIT_MENU_COUNT);
  if (v < 77) GrowList(m_vCampMenu, CAMP_MENU_COUNT);
  if (v < 103) {
    // Growing to 12 entries first gives the old index 10 a place at index 11. The loop below runs
    // downwards so that no flag is overwritten before it has been copied.
    GrowList(m_vCampMenu, CAMP_MENU_COUNT);
    // The shop came in at id 3: the later commands move up one place, each keeping its flag,
    // and the new command is offered.
    for (int i = 10; i >= 3; i--) m_vCampMenu[i + 1] = m_vCampMenu[i];
    m_vCampMenu[3] = CommandFlag();
  }
  if (v < 321) m_nActAgain = 0;
  if (v < 322) m_nAutoTurnEnd = 0;
  if (v < 323) {
    GrowList(m_vPlaceMenu, PLACE_MENU_COUNT);
    // A default CommandFlag is 1, so the 0 is set explicitly to keep this command out of the menu
    // for older files.
    m_vPlaceMenu[6].m_nFlag = 0;
  }
  if (v < 325) m_nAiPathOption = 1;
  if (v < 512) {
    GrowList(m_vIniKey, INI_KEY_COUNT);
    m_vIniKey[8].Set("Midi_DirectMusic", 1);
  }
}

void SystemData::Write(RecordFile* fp) {
  UpdateDerived();
  SerialRecord::Write(fp);
  WriteRecordList(fp, m_vAttribute);
  WriteRecordList(fp, m_vSkillType);
  WriteRecordList(fp, m_vItemType);
  WriteRecordList(fp, m_vCampMenu);
  WriteRecordList(fp, m_vPlaceMenu);
  WriteRecordList(fp, m_vUnitMenu);
  WriteRecordList(fp, m_vMapMenu);
  WriteRecordList(fp, m_vBattleMenu);
  WriteRecordList(fp, m_vIniKey);
}

// Splits a total rate of 200 between the two sides by speed factor: factors 100 and 50 give 133
// and 66 after truncation. Write calls this too, so the stored figures match the current settings.
void SystemData::UpdateDerived() {
  const double dTurns = m_nTurnLimit;
  const double w0 = 10.0 * m_nSpeedFactor[0];
  const double w1 = 10.0 * m_nSpeedFactor[1];
  double r0 = 100, r1 = 100;
  if (w0 + w1 != 0) {
    r0 = std::trunc(200 * w0 / (w0 + w1));
    r1 = std::trunc(200 * w1 / (w0 + w1));
  } else {
    ReportLog("SystemData : speed factors %d , %d give no rate; 100 used", m_nSpeedFactor[0], m_nSpeedFactor[1]);
  }
  double t1 = dTurns;
  // A waiting second side loses the turns that the first side needs to get from m_nInitAP[0] to
  // 1000, rounded up, and one more. With 500 to go, a rate of 100 and 27 turns, that is 5 + 1,
  // which leaves 21.
  if (m_nSecondWaits == 1) {
    double dDivisor = r0;
    // The rate is 0 when, for instance, only the first factor is 0. The 100 replaces it as divisor
    // alone; the first side's own figure still uses 0.
    if (dDivisor == 0) {
      ReportLog("SystemData : first side's rate is 0; 100 used");
      dDivisor = 100;
    }
    t1 = dTurns - std::trunc((1000 - m_nInitAP[0]) / dDivisor + 0.99999999999) - 1;
  }
  m_dExpectedActions[0] = (r0 * dTurns + m_nInitAP[0]) * 0.001;
  m_dExpectedActions[1] = (r1 * t1 + m_nInitAP[1]) * 0.001;
}
