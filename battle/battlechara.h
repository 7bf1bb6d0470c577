// The battle's working copy of one unit: set up from the stage's record, changed only by the
// fight's rules, written back into the record when the fight is over.
#pragma once
#include <windows.h>

#include <string>

#include "data/enemy.h"
#include "data/friend.h"
#include "platform/timer.h"

struct SURFACEDATA;

// One foreseen or taken action of a unit: the battle turn in which it acts.
struct TurnEffect {
  int m_nTurn = 0;
  int m_bApplied = 0;  // 0 forecast, 1 the action has been taken
};

// What an action leaves on a unit's panel: a number or the miss picture (value 0, row 0), in a
// colour row of the number sheet (1 damage, 3 healing), whose digits fall into place.
struct DamageNumber {
  // The rules mark the number to show; the screen composes and animates it (battledraw.cpp).
  void Show(int nValue, int nRow);
  // Composes the digits into the work surface; false when there is nothing to show.
  bool Start();
  // One frame of the falling digits; true in the frame in which the number ends.
  bool Draw(SURFACEDATA* lpDest, int x, int y);

  int m_bActive = 0;
  int m_nValue = 0;
  int m_nDigits[3] = {};  // ones first
  int m_nCount = 0;
  int m_nFrame = 0;
  int m_nOffset[3] = {};  // negative while falling, 0 at rest
  int m_nRow = 0;
};

class BattleChara {
 public:
  void Reset();
  void SetupFromFriend(FriendData& chara);
  void SetupFromEnemy(EnemyData& enemy);
  // The land's bonus on the seven stats after HP and SP; with reset they first return to their
  // start values, so that a new land replaces the old one's bonus.
  void AddLandBonus(int nLand, int bReset);
  // The end-of-fight regeneration from both equipment slots and the battlefield's land.
  void Regenerate(int nLand);
  // HP, SP and the knock-out into the record; a fallen party unit goes to the fallen list and
  // frees its party slot, unless knocked-out units stay in the party. The stage takes every
  // fallen unit off its map.
  void WriteBack();
  void RestoreHpSp();

  // The formulas that belong to the unit (formulas.cpp).
  int WeaponHit() const;
  int WeaponCritical() const;
  int WeaponAttribute() const;
  int HitRate(int nBase, int nReaction) const;
  int CritRate(int nBase, int nReaction) const;
  int SpeedRate(int nOtherSpeed) const;

  int Current(int nStat) const { return m_stats[nStat].m_nCurrent; }
  // HP and SP have their record's maximum; the other stats their value at the fight's start.
  int Maximum(int nStat) const { return m_stats[nStat].m_nBase; }
  void MissDisplay() { m_damage.Show(0, 0); }

  CharaData* m_pChara = nullptr;
  FriendData* m_pFriend = nullptr;  // the same record for a party unit: it can join the fallen
  std::string m_strName;
  int m_bAI = 0;
  int m_bLeader = 0;
  int m_nClass = 0;
  StatValue m_stats[STAT_COUNT];
  int m_nBase[STAT_COUNT] = {};
  ItemSlot m_equip[2];
  Vector<SkillSlot> m_skills;
  Vector<AiAction> m_aiActions;  // the enemy's battle rules; none for a party unit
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
  RECT m_rcDamage = {};  // the 64 pixels of the face square nearer the screen's edge
  RECT m_rcFace = {};
  FrameAnim m_anim;
  DamageNumber m_damage;

  // The unit's windows and face on the battle screen (battledraw.cpp).
  void DrawStatus(SURFACEDATA* lpDest, int x, int y);
  void DrawFace(SURFACEDATA* lpDest, int x, int y);
  void DrawSkillList(SURFACEDATA* lpDest, int x, int y, int nTop, int nRows, int bQuick);
  bool DrawDamage(SURFACEDATA* lpDest);

 private:
  void CopyRecord(CharaData& chara);
};
