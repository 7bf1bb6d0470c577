// An enemy's decision rules: map rules choose whom to approach and what to do on the grid,
// battle rules choose the action in the battle screen, each with its conditions.
#pragma once
#include "data/serial.h"

class PosGroup;

// Subjects, types and comparisons of a condition are stored numbers (the comparisons are those
// of CompareReal).
class AiCondition : public RecordOf<AiCondition> {
 public:
  AiCondition() { Clear(); }
  void DeclareMembers(int nVersion) override;

  int m_nSubject;
  int m_nType;
  int m_nValue;
  int m_nCompare;
  int m_nPercent;
};

// Battle actions: 0 attack, 1 skill, 2 quick skill.
enum { AI_ATTACK, AI_SKILL, AI_QUICK };

class AiAction : public RecordOf<AiAction> {
 public:
  AiAction() { SetDefaults(); }
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void SetDefaults();
  // Only skill and quick-skill rules name a skill.
  void FixIndices();

  int m_nAction;
  int m_nSkill;
  int m_nPriority;
  int m_nWeight;
  Vector<AiCondition> m_vCondition;
};

// Map actions: 0 wait, 1 battle, 2 heal.
enum { AI_WAIT, AI_BATTLE, AI_HEAL };

class AiOrder : public RecordOf<AiOrder> {
 public:
  AiOrder() { Clear(); }
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  // `nGroups` is the number of position groups of the stage whose group the destination names.
  void FixIndices(int nGroups);

  int m_nRange;
  int m_nTarget;
  int m_nAction;
  int m_nSkill;
  int m_nDestination;
  // The stage's group that the destination names, set when the stage's enemies are set up;
  // a link of the running stage, so a record read from a file holds none.
  const PosGroup* m_pDestination = nullptr;
};
