// What an action does: the plain attack, the seven skill effects with their stat changes, the
// time operation and the land change, and items used in battle.
#pragma once
#include <string>

#include "battle/formulas.h"
#include "battle/turns.h"
#include "data/database.h"
#include "scene/globals.h"

// Actions of a turn.
enum { ACTION_ATTACK, ACTION_SKILL, ACTION_QUICK, ACTION_ITEM };
// Where an action's effect shows: the two units' panels, the time bar, the land.
enum { SIDE_A, SIDE_B, SIDE_TIME, SIDE_LAND };

// A real item of the kind that battles and the map's item menus may use.
bool CanUseItem(const BattleChara* pUnit, const ItemSlot& slot);

class BattleSkills : public BattleTurns {
 public:
  // A unit's action is about to be chosen.
  void BeginAction(BattleChara& unit);

  int SkillSide(const BattleChara& actor, int nType, int nId) const;
  bool SkillUsable(const BattleChara& unit, const SkillSlot& slot, int bQuick) const;
  // The current action (m_nActionType with m_nSkill or m_nItem) of the unit whose turn it is.
  void CalcAction(ActionResult& result);
  void ExecAction();

  void CalcSkill(ActionResult& result, BattleChara& actor, const SkillData& skill);
  void ExecSkill(BattleChara& actor, const SkillData& skill, BattleChara& opponent);
  void CalcItem(ActionResult& result, BattleChara& actor, const ItemData& item);
  void ExecItem(BattleChara& actor, const ItemData& item, BattleChara& user);
  void ExecAttack(BattleChara& actor, BattleChara& target);

  void ApplySkillStats(BattleChara& actor, const SkillData& skill, BattleChara& target);
  void ApplyItemStats(BattleChara& actor, const ItemData& item, BattleChara& target);
  void ChangeStat(BattleChara& unit, int nStat, int nAmount, int nCap);
  // Moves the battle along the unit's schedule from the action being performed; false, with
  // nothing changed, when the schedule holds no such action.
  bool TimeOperation(int nAmount, BattleChara& unit);

  int m_nActionType = ACTION_ATTACK;
  int m_nSkill = 0;
  int m_nItem = 0;
  ActionResult m_result;
  Vector<std::string> m_messages;
  unsigned m_nMessageIndex = 0;

 protected:
  // What the screen adds: the critical hit's sound and the background of a new land.
  virtual void PlayCriticalSound() {}
  virtual void LoadBattleBack() {}

 private:
  using CalcFn = void (BattleSkills::*)(ActionResult&, BattleChara&, const SkillData&, BattleChara*);
  using ApplyFn = int (BattleSkills::*)(BattleChara&, const SkillData&, BattleChara*);
  static const CalcFn s_pfnSkillCalc[7];
  static const ApplyFn s_pfnSkillApply[7];

  BattleChara* SideUnit(int nSide);
  // Computes the current action again and rolls its hit; a miss shows on the unit when given.
  bool RollHit(BattleChara* pMissShownOn);
  void CalcPhysicalSkill(ActionResult& result, BattleChara& actor, const SkillData& skill, BattleChara* pTarget);
  void CalcMagicSkill(ActionResult& result, BattleChara& actor, const SkillData& skill, BattleChara* pTarget);
  void CalcHealSkill(ActionResult& result, BattleChara& actor, const SkillData& skill, BattleChara* pTarget);
  void CalcFixedSkill(ActionResult& result, BattleChara& actor, const SkillData& skill, BattleChara* pTarget);
  void CalcHitOnly(ActionResult& result, BattleChara& actor, const SkillData& skill, BattleChara* pTarget);
  int ApplyDamageSkill(BattleChara& actor, const SkillData& skill, BattleChara* pTarget);
  int ApplyHealSkill(BattleChara& actor, const SkillData& skill, BattleChara* pTarget);
  int ApplyGuardSkill(BattleChara& actor, const SkillData& skill, BattleChara* pTarget);
  int ApplyTimeSkill(BattleChara& actor, const SkillData& skill, BattleChara* pTarget);
  int ApplyLandSkill(BattleChara& actor, const SkillData& skill, BattleChara* pTarget);
  // The heal and fixed-amount results: a negative value heals, a positive one damages.
  void ScaleChange(ActionResult& result, BattleChara& target);
  // The HP change of heal-like effects after the hit roll: healing, or damage that cannot
  // knock out.
  void ApplyChange(BattleChara& target, int nValue);
  // The effect kinds that act on a unit cannot act on the time bar or the land.
  static bool NeedsUnit(int nEffect) { return nEffect != SKILL_TIME && nEffect != SKILL_LAND; }
};
