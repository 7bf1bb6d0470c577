/*
 * Builds the enemy units of a stage and keeps their records in step with the file. A unit begins
 * as a copy of its Enemy.dat record, takes its cell, group and map rules from the placement, and
 * is then finished by Setup, which layers percentages, skills and the difficulty bonus over the
 * base class's generation. Setup reads the class and skill lists and the current difficulty, so
 * these have to be in place first. The finished units are linked by pointer both from the caller's
 * second list and into the stage's position groups.
 */
#include "data/enemy.h"

#include <algorithm>

#include "data/database.h"
#include "data/progress.h"
#include "data/stagedata.h"
#include "platform/log.h"
#include "platform/window.h"

const char EnemyDatPath[] = "data\\database\\Enemy.dat";

EnemyData::EnemyData() { Reset(); }

void EnemyData::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  ReadBody(fp);
  ReadRecordList(fp, m_vAiOrder);
  ReadRecordList(fp, m_vAiAction);
  FixIndices();
}

void EnemyData::Write(RecordFile* fp) {
  FixIndices();
  SerialRecord::Write(fp);
  WriteBody(fp);
  WriteRecordList(fp, m_vAiOrder);
  WriteRecordList(fp, m_vAiAction);
}

void EnemyData::Reset() {
  Clear();
  CharaData::Reset();
  m_vAiOrder.clear();
  m_vAiAction.assign(1, AiAction());
  FixIndices();
  m_nRandomGrowth = 0;
  m_nRandomSkills = 0;
  m_nSide = 1;
}

void EnemyData::FixIndices() {
  CharaData::FixIndices();
  for (AiAction& action : m_vAiAction) action.FixIndices();
}

void EnemyData::Setup() {
  CharaData::Setup();
  ApplyStatPercents(GameSystem.m_nEnemyStatPercent);
  // Wipes the skills that the base preparation taught, leaving one empty slot for each skill
  // record; the loop below then teaches those that the battle rules name.
  m_vSkill.assign(SkillList.size(), SkillSlot());
  for (const AiAction& action : m_vAiAction) {
    if (action.m_nAction == AI_SKILL || action.m_nAction == AI_QUICK) LearnSkill(action.m_nSkill);
  }
  // Summed wide and kept within the stat range, so that no authored step overflows.
  const long long d = Progress.m_nDifficulty;
  for (int s = 0; s < STAT_COUNT; s++) {
    int& nBase = m_Stat[s].m_nBase;
    const long long nStep = GameSystem.m_nDifficultyBonus[s];
    // With a step of 10, difficulty 2 and a base of 50, percent mode adds 10 * 2 * 50 * 0.01 = 10,
    // flat mode adds 20.
    const long long nAdd =
        GameSystem.m_nDifficultyPercent ? RoundHalfAway(std::clamp(nStep * d * static_cast<double>(nBase) * 0.01, -1e9, 1e9))
                                        : nStep * d;
    nBase = static_cast<int>(std::clamp(nBase + nAdd, 0LL, 999LL));
  }
  RecalcStats();
  RestoreHpSp();
}

int EnemyData::CanUseMagic() const {
  const int nSp = m_Stat[STAT_SP].m_nCurrent;
  return std::any_of(m_vAiAction.begin(), m_vAiAction.end(), [nSp](const AiAction& action) {
    // Quick skills do not count here, although Setup teaches them as well.
    if (action.m_nAction != AI_SKILL) return false;
    const SkillData& skill = SkillList.At(action.m_nSkill);
    return skill.m_nEffect == SKILL_MAGIC && skill.m_nSp <= nSp;
  });
}

int CreateStageEnemies(Vector<EnemyData>& vEnemyData, Vector<EnemyData*>& vEnemy, const StageData& stage) {
  Vector<EnemyData> templates;
  if (!LoadDatabase(EnemyDatPath, templates)) {
    ErrBoxF("%s のロードに失敗！", EnemyDatPath);
    PostMessageA(hWndMain, WM_CLOSE, 0, 0);
    return 0;
  }
  templates.At(0).m_nClass = 0;
  vEnemyData.clear();
  vEnemy.clear();
  for (const EnemyPlace& place : stage.m_vEnemyPlace) {
    const int e = place.m_nEnemy;
    // The cast turns a negative number into a huge one, so a single comparison rejects both ends.
    if (e == 0 || static_cast<unsigned>(e) >= templates.size()) continue;
    vEnemyData.push_back(templates[e]);
    EnemyData& unit = vEnemyData.back();
    unit.m_nIndex = e;
    unit.m_nX = place.m_nX;
    unit.m_nY = place.m_nY;
    unit.m_nEnemyGroup = place.m_nEnemyGroup;
    // The stage's placement steers the unit; the template's own map rules are never used.
    unit.m_vAiOrder = place.m_vAiOrder;
    // Points into the stage's own group list, so the link holds only while that list is neither
    // resized nor destroyed.
    for (AiOrder& order : unit.m_vAiOrder) order.m_pDestination = &stage.m_vPosGroup.At(order.m_nDestination);
    unit.Setup();
  }
  // Taken last: appending units may move the ones before them.
  for (EnemyData& unit : vEnemyData) vEnemy.push_back(&unit);
  return 1;
}
