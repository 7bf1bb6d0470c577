/*
 * Copies a stage record into the battle's unit, applies the land to the copy, and at the end
 * writes HP, SP and the knock-out back. Values at the start are kept beside the running ones, so
 * that a land bonus can be undone. Reset comes before a setup, since the setups fill only part of
 * the fields.
 */
#include "battle/battlechara.h"

#include <algorithm>

#include "battle/formulas.h"
#include "data/database.h"
#include "data/progress.h"

void DamageNumber::Show(int nValue, int nRow) {
  m_bActive = 1;
  m_nValue = nValue;
  m_nRow = nRow;
}

// Every field returns to its initializer, including the knock-out state, guard and turn list,
// which the setups leave untouched.
void BattleChara::Reset() { *this = BattleChara(); }

void BattleChara::SetupFromFriend(FriendData& chara) {
  CopyRecord(chara);
  m_pFriend = &chara;
}

void BattleChara::SetupFromEnemy(EnemyData& enemy) {
  CopyRecord(enemy);
  m_aiActions = enemy.m_vAiAction;
}

void BattleChara::CopyRecord(CharaData& chara) {
  m_pChara = &chara;
  m_strName = chara.m_strName;
  m_bAI = chara.m_nSide;
  m_bLeader = chara.m_nLeader;
  m_nClass = chara.m_nClass;
  for (int s = 0; s < STAT_COUNT; s++) {
    const StatValue& stat = chara.m_Stat[s];
    m_stats[s].m_nStat = s;
    // Only HP and SP keep a maximum of their own: the other stats start at their maximum.
    const bool bPool = s == STAT_HP || s == STAT_SP;
    m_stats[s].m_nBase = bPool ? stat.m_nBase : stat.m_nCurrent;
    m_stats[s].m_nCurrent = stat.m_nCurrent;
    m_nBase[s] = stat.m_nCurrent;
  }
  m_equip[0] = chara.m_Equip[0];
  m_equip[1] = chara.m_Equip[1];
  m_skills = chara.m_vSkill;
}

void BattleChara::AddLandBonus(int nLand, int bReset) {
  if (bReset) {
    for (int s = STAT_ATTACK; s < STAT_COUNT; s++) m_stats[s].m_nCurrent = m_nBase[s];
  }
  if (nLand == 0) return;
  const LandData& land = LandList.At(nLand);
  for (int s = STAT_ATTACK; s < STAT_COUNT; s++) {
    const int nBonus = land.m_nModifier[s];
    if (nBonus == 0) continue;
    // The percentage is taken from the start value, not from the running one: start 50 and
    // modifier 20 give +10. Without the reset a second call adds its bonus on top of the first.
    const int nChange = land.m_nPercent ? PercentOf(Maximum(s), nBonus) : nBonus;
    m_stats[s].m_nCurrent = std::clamp(m_stats[s].m_nCurrent + nChange, 0, 999);
  }
}

void BattleChara::Regenerate(int nLand) {
  const ItemData& weapon = ItemList.At(m_equip[0].m_nItem);
  const ItemData& other = ItemList.At(m_equip[1].m_nItem);
  const LandData& land = LandList.At(nLand);
  for (int s = STAT_HP; s <= STAT_SP; s++) {
    const int nMax = Maximum(s);
    auto part = [nMax](int bPercent, int nValue) { return bPercent ? PercentOf(nMax, nValue) : nValue; };
    const long long nAmount = 1LL * part(weapon.m_nPercent, weapon.m_nAmount[s]) + part(other.m_nPercent, other.m_nAmount[s]) +
                              part(land.m_nPercent, land.m_nModifier[s]);
    // Regeneration never knocks a unit out.
    const int nLow = s == STAT_HP ? 1 : 0;
    // The upper bound is raised to the lower one, because clamp needs ordered bounds even with a
    // maximum of 0.
    m_stats[s].m_nCurrent = static_cast<int>(std::clamp(m_stats[s].m_nCurrent + nAmount, 1LL * nLow, 1LL * std::max(nMax, nLow)));
  }
}

void BattleChara::WriteBack() {
  m_pChara->m_nKnockedOut = m_nKo;
  m_pChara->m_Stat[STAT_HP].m_nCurrent = Current(STAT_HP);
  m_pChara->m_Stat[STAT_SP].m_nCurrent = Current(STAT_SP);
  // Only the party unit's own record can join the fallen, whatever an enemy's side flag says.
  if (m_nKo == 0 || m_bAI || !m_pFriend || GameSystem.m_nTempKnockOut) return;
  // The record is handed over before its class is cleared, while it still tells what the unit was.
  Progress.AddFallen(*m_pFriend);
  m_pFriend->m_nClass = 0;
}

void BattleChara::RestoreHpSp() {
  m_stats[STAT_HP].m_nCurrent = Maximum(STAT_HP);
  m_stats[STAT_SP].m_nCurrent = Maximum(STAT_SP);
}
