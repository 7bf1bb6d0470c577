// Who acts when: each unit gains action points every turn by its speed against its opponent's
// and acts whenever it holds 1,000 of them. Each unit keeps a schedule of the turns in which it
// has acted and, as a forecast, those in which it will act if nothing changes.
#pragma once

#include "battle/battlechara.h"

// Results of AdvanceTurn and NextActor.
enum { TURN_NOBODY, TURN_PLAYER, TURN_ENEMY, TURN_LIMIT };

// The state of one fight that the turn order, the effects and the enemy's choice share: side A
// is always the party unit, side B the enemy, whichever of them attacked.
class BattleTurns {
 public:
  virtual ~BattleTurns() = default;

  // Both units from their records, the initiative, the land's bonus and turn limit, the first
  // forecast. The party stock is where used items are taken from.
  void SetupBattle(CharaData& party, CharaData& enemy, int nLand, bool bPlayerPhase, Vector<ItemSlot>& vStock);
  int AdvanceTurn();
  int NextActor();
  // Forecasts both schedules again from the current turn to the limit; drop also forgets the
  // action taken in the current turn.
  void ScheduleTurns(int nDrop);
  void PruneTurnList(BattleChara& unit, int nDrop);

  // Set once the unit with the initiative has acted, until a call finds nobody ready. It
  // belongs to the program, not to one fight: a new fight does not reset it.
  static int s_bFirstActed;

  BattleChara m_charaFriend;
  BattleChara m_charaEnemy;
  BattleChara* m_pFirst = nullptr;
  BattleChara* m_pSecond = nullptr;
  int m_nTurn = 0;
  int m_nTurnMax = 0;
  int m_bPlayerActs = 0;
  int m_nLand = 0;
  Vector<ItemSlot>* m_pStock = nullptr;

 private:
  // Pays for the action foreseen in the current turn.
  void TakeAction(BattleChara& unit);
};
