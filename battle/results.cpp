// The battle's texts: the stat changes of an action shown one after another, and at the end the
// result messages with the experience, a level-up and the scout points it earns.
#include <algorithm>

#include "battle/battle.h"
#include "data/progress.h"
#include "data/stagedata.h"
#include "platform/font.h"
#include "platform/ddinit.h"

void BattleScene::Regenerate(BattleChara& unit) { unit.Regenerate(m_nLand); }

void BattleScene::BattleResult(Vector<std::string>& list) {
  BattleChara& party = m_charaFriend;
  BattleChara& enemy = m_charaEnemy;
  if (party.m_nKo) {
    AddMessage(list, "%sはしんだ…", party.m_strName.c_str());
  } else if (enemy.m_nKo) {
    AddMessage(list, "%sをたおした！", enemy.m_strName.c_str());
  }
  if (!party.m_nKo) Regenerate(party);
  if (!enemy.m_nKo) Regenerate(enemy);
  if (party.m_nKo) return;

  CharaData& record = *party.m_pChara;
  const BattleHandOver* pStage = SceneMgr.StageHandOver();
  const int nPercent = pStage && pStage->m_bReplay ? CurrentStage.m_nReplayExpPercent : CurrentStage.m_nExpPercent;
  int nExp = std::max(0, PercentOf(record.CalcExp(enemy.m_pChara->m_nLevel, enemy.m_nKo != 0), nPercent));
  if (record.m_nLevel >= record.m_nMaxLevel) nExp = 0;
  record.m_nExp = static_cast<int>(std::min(1LL * record.m_nExp + nExp, 2147483647LL));
  AddMessage(list, "EXを%dかくとく！", nExp);

  const CharaData before = record;
  record.LevelUp(false);
  const int nLevels = record.m_nLevel - before.m_nLevel;
  if (nLevels < 1) return;
  int nRise[STAT_COUNT];
  for (int s = 0; s < STAT_COUNT; s++) nRise[s] = record.m_Stat[s].m_nBase - before.m_Stat[s].m_nBase;
  std::string strText;
  FormatString(strText, "%sのLVが%dあがった！\n", record.m_strName.c_str(), nLevels);
  FormatString(strText,
               "%sHP   + %d  SP   + %d\nこうげき + %d  まもり  + %d\nまりょく + %d  ていこう + %d\nわざ   + %d  はんのう + %d\nはやさ  + %d\n",
               std::string(strText).c_str(), nRise[STAT_HP], nRise[STAT_SP], nRise[STAT_ATTACK], nRise[STAT_DEFENCE],
               nRise[STAT_MAGIC], nRise[STAT_RESIST], nRise[STAT_SKILL], nRise[STAT_REACTION], nRise[STAT_SPEED]);
  if (record.CountSkills() > before.CountSkills()) FormatString(strText, "%sあらたにスキルをおぼえた！", std::string(strText).c_str());
  AddMessage(list, "%s", strText.c_str());

  Progress.m_nScoutPoints = static_cast<int>(std::clamp(1LL * Progress.m_nScoutPoints + nLevels, 1LL, 1000LL));
  // The battle's maxima follow the record's, so that the panel never shows more than the maximum.
  for (int s = STAT_HP; s <= STAT_SP; s++) {
    StatValue& stat = party.m_stats[s];
    const long long nLow = s == STAT_HP ? 1 : 0;
    stat.m_nBase = record.m_Stat[s].m_nBase;
    stat.m_nCurrent = static_cast<int>(std::clamp(1LL * stat.m_nCurrent + nRise[s], nLow, std::max(nLow, 1LL * stat.m_nBase)));
  }
}

void BattleScene::ShowMessages() {
  if (m_nStep == 0) {
    m_nWait = 0;
    m_nStep = 1;
  }
  Draw();
  if (m_messages.empty()) {
    SetPhase(BP_KNOCKOUT);
    return;
  }
  if (++m_nWait < 70 * SceneMgr.m_dFrameScale) {
    // The first frame of each line shows the battle alone, so that one line does not run into the next.
    if (m_nWait > 1) DrawMessage(m_messages, m_nMessageIndex);
    return;
  }
  m_nWait = 0;
  if (++m_nMessageIndex < m_messages.size()) return;
  m_nMessageIndex = 0;
  SetPhase(BP_KNOCKOUT);
}

void BattleScene::DrawMessage(const Vector<std::string>& list, unsigned nIndex) {
  if (nIndex >= list.size()) return;
  GameFont[0].DrawTextBox(&BackBuffer, BattleLayout[10].left, BattleLayout[10].top, 0, 0, list[nIndex].c_str(), 0);
}

void BattleScene::DrawResult(const Vector<std::string>& list, unsigned nIndex) {
  if (nIndex >= list.size()) return;
  GameFont[0].DrawTextBox(&BackBuffer, BattleLayout[11].left, BattleLayout[11].top, 350, 112, list[nIndex].c_str(), 0);
}
