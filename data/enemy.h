// Enemy characters: a character with its map rules and battle rules, Enemy.dat, and the stage's
// enemies made from its placements, scaled by the difficulty.
#pragma once
#include "data/ai.h"
#include "data/chara.h"

class StageData;

extern const char EnemyDatPath[];

class EnemyData : public RecordOf<EnemyData, CharaData> {
 public:
  EnemyData();
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void Reset() override;
  // The character's preparation, then the enemy stat percentages, the skills of its battle
  // rules only, and the difficulty bonus.
  void Setup() override;
  // The right half of the class's map-character cell; an enemy that has acted comes from the
  // sheet with the shifted palette.
  void DrawMapChip(SURFACEDATA* lpDest, int x, int y, bool bFlag) override;

  void FixIndices();
  // 1 when a skill rule names an attack magic whose SP cost the unit's current SP covers.
  int CanUseMagic() const;

  Vector<AiOrder> m_vAiOrder;
  Vector<AiAction> m_vAiAction;
};

// Makes one unit for each placement of the stage that names an Enemy.dat record (not 0), and
// the links to them. 0, with an error box and the program asked to close, when Enemy.dat cannot
// be loaded; the lists are then left as they were.
int CreateStageEnemies(Vector<EnemyData>& vEnemyData, Vector<EnemyData*>& vEnemy, const StageData& stage);
