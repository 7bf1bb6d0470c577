// The enemy's choice of action in battle by its rules: the quick rules first, then the others;
// of the rules whose conditions hold and whose skill can be paid, the highest priority, drawn
// by weight; a plain attack when none applies.
#pragma once

#include "battle/skills.h"
#include "data/ai.h"

// Condition types: the nine stats, then values of the unit and of the battle.
enum {
  AIC_HP,
  AIC_SPEED = 8,
  AIC_CLASS,
  AIC_LEVEL,
  AIC_ACTIONS,    // actions the unit has begun in this battle, the current one included
  AIC_REMAINING,  // forecast actions before the turn limit
  AIC_TIME,       // the battle's turn counter
  AIC_LAND        // the battlefield's land index + 1
};

class BattleAi : public BattleSkills {
 public:
  // Sets the action of the turn, with its skill; the quick-used flag once a quick rule is used.
  void ChooseEnemyAction(BattleChara& actor, BattleChara& target);
  bool PickAiAction(BattleChara& actor, BattleChara& target, int bQuickPass);
  bool CheckAiConditions(BattleChara& actor, const Vector<AiCondition>& conditions, BattleChara& target);

 private:
  // The value a condition reads from its subject or, for the turn counter and the land, from
  // the battle.
  double ConditionValue(const AiCondition& condition, const BattleChara* pSubject) const;
};
