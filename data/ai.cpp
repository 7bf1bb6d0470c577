/*
 * Lays out the enemy decision rules as file records and repairs the indices they hold. Each record
 * lists its plain fields in order, and a battle rule's conditions follow its own block. Index
 * repair compares against SkillList, so the skills must be loaded first.
 */
#include "data/ai.h"

#include "data/database.h"

void AiCondition::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nSubject);
  AddMember(&m_nType);
  AddMember(&m_nValue);
  AddMember(&m_nCompare);
  AddMember(&m_nPercent);
}

void AiAction::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nAction);
  AddMember(&m_nSkill);
  AddMember(&m_nPriority);
  AddMember(&m_nWeight);
}

void AiAction::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  ReadRecordList(fp, m_vCondition);
}

void AiAction::Write(RecordFile* fp) {
  SerialRecord::Write(fp);
  WriteRecordList(fp, m_vCondition);
}

void AiAction::SetDefaults() {
  Clear();
  m_nAction = AI_ATTACK;
  m_nSkill = 1;
  m_nPriority = 1;
  m_nWeight = 10;
  m_vCondition.clear();
}

void AiAction::FixIndices() {
  if ((m_nAction == AI_SKILL || m_nAction == AI_QUICK) && m_nSkill >= static_cast<int>(SkillList.size())) m_nSkill = 0;
}

void AiOrder::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nRange);
  AddMember(&m_nTarget);
  AddMember(&m_nAction);
  AddMember(&m_nSkill);
  AddMember(&m_nDestination);
}

void AiOrder::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  // The link is not a declared member, so reading over a used record would otherwise keep its old
  // target.
  m_pDestination = nullptr;
}

void AiOrder::FixIndices(int nGroups) {
  if (m_nSkill >= static_cast<int>(SkillList.size())) m_nSkill = 0;
  // Both -1 and a number past the last group fall back to 0: with 3 groups, 3 becomes 0.
  if (m_nDestination == -1 || m_nDestination >= nGroups) m_nDestination = 0;
}
