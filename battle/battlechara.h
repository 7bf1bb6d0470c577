// The battle's working copy of one unit: set up from the stage's record, changed only by the
// fight's rules, written back into the record when the fight is over.
#pragma once
#include <string>

#include "data/chara.h"

// One foreseen or taken action of a unit: the battle turn in which it acts.
struct TurnEffect {
  int m_nTurn = 0;
  int m_bApplied = 0;  // 0 forecast, 1 the action has been taken
};

// What an action leaves on a unit's panel: a number or the miss picture (value 0, row 0), in a
// colour row of the number sheet (1 damage, 3 healing). The screen animates it.
struct DamageNumber {
  void Start(int nValue, int nRow);
  int m_bActive = 0;
  int m_nValue = 0;
  int m_nRow = 0;
};

class BattleChara {
 public:
  void Reset();
  void SetupFromFriend(CharaData& chara);
  // The land's bonus on the seven stats after HP and SP; with reset they first return to their
  // start values, so that a new land replaces the old one's bonus.
  void AddLandBonus(int nLand, int bReset);
  // The end-of-fight regeneration from both equipment slots and the battlefield's land.
  void Regenerate(int nLand);
  // HP, SP and the knock-out into the record. True for a fallen party unit that leaves the party
  // (unless knocked-out units stay in it): the caller adds a copy of its record to the fallen
  // list, then frees its party slot by clearing the record's class. The stage takes every
  // fallen unit off its map.
  bool WriteBack();
  void RestoreHpSp();

  // The formulas that belong to the unit (formulas.cpp).
  int WeaponHit() const;
  int WeaponCritical() const;
  int HitRate(int nBase, int nReaction) const;
  int CritRate(int nBase, int nReaction) const;
  int SpeedRate(int nOtherSpeed) const;

  int Current(int nStat) const { return m_stats[nStat].m_nCurrent; }
  // HP and SP have their record's maximum; the other stats their value at the fight's start.
  int Maximum(int nStat) const { return m_stats[nStat].m_nBase; }
  void MissDisplay() { m_damage.Start(0, 0); }

  CharaData* m_pChara = nullptr;
  std::string m_strName;
  int m_bAI = 0;
  int m_bLeader = 0;
  int m_nClass = 0;
  StatValue m_stats[STAT_COUNT];
  int m_nBase[STAT_COUNT] = {};
  ItemSlot m_equip[2];
  Vector<SkillSlot> m_skills;
  int m_nActions = 0;
  int m_nPoints = 0;
  Vector<TurnEffect> m_turns;
  int m_bInitiative = 0;
  int m_bActed = 0;
  int m_bQuickUsed = 0;
  int m_nGuard = 0;
  int m_nKo = 0;
  // A time operation has run in the current action, and the action was given back by one: the
  // given-back action counts as the same action, so a unit cannot move time without end.
  int m_bTimeUsed = 0;
  int m_bTimeGiven = 0;
  DamageNumber m_damage;
};
