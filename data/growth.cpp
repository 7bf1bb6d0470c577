// Character generation from the class, growth level by level, skill learning, experience and
// random names.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "data/chara.h"
#include "data/database.h"
#include "data/progress.h"
#include "platform/random.h"
#include "platform/textutil.h"

namespace {

const char RandomNamePath[] = "data\\RandomName.txt";
// Counted in bytes, not characters: a kanji takes two bytes in Shift-JIS.
constexpr size_t NAME_MAX_BYTES = 16;

// A double truncated toward zero into the int range.
int TruncToInt(double d) {
  // Only NaN differs from itself. It has to be caught before the clamp, and the clamp has to
  // precede the cast, because converting an out-of-range double to int is undefined.
  if (!(d == d)) return 0;
  return static_cast<int>(std::clamp(std::trunc(d), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// low + rand() mod (high - low + 1); a range that is empty or reversed draws as a range of one
// value, so the draw is still taken and nothing divides by zero.
int RandomBetween(int nLow, int nHigh) {
  // Widened so that a range across most of the int values cannot overflow. From 3 to 5 the span is
  // 3; from 5 to 3 it would be -1, is raised to 1, and the result is 5.
  const long long nSpan = std::max(1LL * nHigh - nLow + 1, 1LL);
  return static_cast<int>(std::clamp(nLow + Random() % nSpan, 1LL * INT_MIN, 1LL * INT_MAX));
}

// The capped amount of random points: the drawn points plus a share per bonus point.
int RandomPoints(int nLow, int nHigh, double dPerBonus, int nBonus, int nCap) {
  const int nPoints = RandomBetween(nLow, nHigh);
  int nTotal = TruncToInt(nPoints + dPerBonus * nBonus);
  // Drawing 10 with 0.5 per bonus point and 4 bonus points gives 12; with the cap on and a high
  // bound of 11, the result is 11.
  if (nCap && nTotal > nHigh) nTotal = nHigh;
  return nTotal;
}

int ClampStat(long long n) { return static_cast<int>(std::clamp(n, 0LL, 999LL)); }

}  // namespace

void CharaData::Setup() {
  // Saved because generation puts the level back to 1; SetLevel then grows the unit to the level
  // asked for.
  const int nLevel = m_nLevel;
  if (m_nRandomName) PickRandomName();
  const int nBonus = m_nSide == 0 && GameSystem.m_nScouting ? Progress.m_nScoutPoints : 0;
  GenerateFromClass(m_nRandomGrowth != 0, nBonus);
  m_nLevel = nLevel;
  SetLevel(nLevel, false);
}

void CharaData::GenerateFromClass(bool bRandomGrowth, int nBonusPoints) {
  const ClassData& cls = ClassList.At(m_nClass);
  const SystemData& sys = GameSystem;
  m_nLevel = 1;
  for (int s = 0; s < STAT_COUNT; s++) {
    // A nonzero own start value selects both own values; when it is 0, the own final value is
    // ignored and the class supplies the pair.
    const bool bOwn = m_nOwnStart[s] != 0;
    const int nStart = bOwn ? m_nOwnStart[s] : cls.m_nStartStat[s];
    const int nFinal = bOwn ? m_nOwnFinal[s] : cls.m_nFinalStat[s];
    m_nStart[s] = nStart;
    // A final value of 0 means the stat does not grow: it stays at its start and is barred from
    // the random points below.
    m_nFinal[s] = nFinal != 0 ? nFinal : nStart;
    m_nGrows[s] = nFinal != 0 ? 1 : 0;
    m_Stat[s].m_nBase = nStart;
  }
  m_nMaxLevel = std::max(cls.m_nMaxLevel, 1);
  for (Vector<int>& growth : m_vGrowth) ResizeList(growth, m_nMaxLevel);
  ResetGrowthCarry(false);
  for (int s = 0; s < STAT_COUNT; s++) {
    // Growth is held in hundredths of a point per level. From 10 to 40 over a maximum level of 21,
    // each entry is 30 * 100 / 20 = 150, or 1.5 points. Entry i serves the step from level i to i
    // + 1, so entry 0 is not filled here. A maximum level of 1 has no steps and would divide by
    // zero.
    const int g = m_nMaxLevel == 1 ? 0 : TruncToInt((m_nFinal[s] - static_cast<double>(m_nStart[s])) * 100 / (m_nMaxLevel - 1) + 0.5);
    std::fill(m_vGrowth[s].begin() + 1, m_vGrowth[s].end(), g);
  }

  if (bRandomGrowth) {
    const int nPoints = RandomPoints(sys.m_nGrowPointMin, sys.m_nGrowPointMax, sys.m_dGrowPointPerScout, nBonusPoints,
                                     sys.m_nGrowPointCap);
    int nExtra[STAT_COUNT] = {};
    // Each of the 27 draws hands one share to a random stat: 30 points at weight 1 give 3000 / 27,
    // cut to 111 hundredths. A draw that hits a stat without growth is lost, not repeated.
    for (int i = 0; i < 27; i++) {
      const int s = Random() % STAT_COUNT;
      if (m_nGrows[s] == 1) nExtra[s] += TruncToInt(nPoints * 100.0 * sys.m_dStatWeight[s] * (1.0 / 27));
    }
    if (m_nMaxLevel > 1) {
      for (int s = 0; s < STAT_COUNT; s++) {
        // Every hundredth lands on a random level step, so the total gained by the top level is
        // fixed while the pace varies between units.
        for (int i = 0; i < nExtra[s]; i++) m_vGrowth[s][Random() % (m_nMaxLevel - 1) + 1] += 1;
      }
    }
  }

  m_vAptitude = cls.m_vAptitude;
  if (m_nRandomSkills) {
    if (m_nSide == 0) {
      const int nPoints = RandomPoints(sys.m_nSkillPlanMin, sys.m_nSkillPlanMax, sys.m_dSkillPlanPerScout, nBonusPoints,
                                       sys.m_nSkillPlanCap);
      const int nTypes = static_cast<int>(m_vAptitude.size());
      for (int i = 0; nTypes > 0 && i < nPoints; i++) m_vAptitude[Random() % nTypes] += 1;
    }
    for (size_t i = 1; i < SkillList.size(); i++) {
      const SkillData& skill = SkillList[i];
      const int a = m_vAptitude.At(skill.m_nType);
      // An aptitude of 0 rules the skill out before any random number is drawn. Aptitude 3 with 10
      // per point and a base of 5 gives a 35 percent chance.
      if (a == 0 || !RollPercent(a * skill.m_nLearnPerAptitude + skill.m_nLearnBase)) continue;
      const int nBaseLevel = RandomBetween(skill.m_nLearnLevelLow, skill.m_nLearnLevelHigh);
      SkillPlan plan;
      plan.m_nSkill = static_cast<int>(i);
      // A base level of 10, aptitude 3 and 1.5 levels down per point give 5.5, cut to 5. The floor
      // of 2 keeps these skills for level-ups, as level 1 is handled separately below.
      plan.m_nLevel = std::max(TruncToInt(nBaseLevel - a * skill.m_dLevelDown), 2);
      m_vSkillPlan.push_back(plan);
    }
  }
  m_vSkill.assign(SkillList.size(), SkillSlot());
  LearnScheduledSkills(1);
  RecalcStats();
}

void CharaData::ResetGrowthCarry(bool bNoLearn) {
  const bool bRandom = m_nSide == 0 && m_nRandomGrowth && !bNoLearn;
  // A carry of 50 rounds the growth to the nearest point; a random one from 0 to 90 lets equal
  // units gain their points at different levels.
  for (int& nCarry : m_nGrowCarry) nCarry = bRandom ? Random() % 91 : 50;
}

void CharaData::SetLevel(int nLevel, bool bNoLearn) {
  nLevel = std::min(nLevel, m_nMaxLevel);
  ResetGrowthCarry(bNoLearn);
  // A level is reached by replaying growth from the start values, so the bases must be put back
  // first. Level 5 becomes 400 experience, which LevelUp spends 100 at a time.
  for (int s = 0; s < STAT_COUNT; s++) m_Stat[s].m_nBase = m_nStart[s];
  m_nLevel = 1;
  m_nExp = static_cast<int>(std::clamp(nLevel * 100LL - 100, 1LL * INT_MIN, 1LL * INT_MAX));
  LevelUp(bNoLearn);
}

void CharaData::LevelUp(bool bNoLearn) {
  if (m_nLevel >= m_nMaxLevel) {
    m_nLevel = m_nMaxLevel;
    m_nExp = 0;
    return;
  }
  while (m_nLevel < m_nMaxLevel) {
    if (m_nExp < 100) {
      RecalcStats();
      return;
    }
    for (int s = 0; s < STAT_COUNT; s++) {
      // A carry of 50 plus a growth of 175 makes 225: the stat gains 2 and 25 is carried on.
      const long long c = 1LL * m_nGrowCarry[s] + m_vGrowth[s].At(m_nLevel);
      long long nGain;
      if (c >= 0) {
        nGain = c / 100;
        m_nGrowCarry[s] = static_cast<int>(c % 100);
      } else {
        // Division truncates toward zero, so a shrinking stat takes one point more and keeps a
        // nonnegative carry: -130 gives -2 and 70, which still sum to -130.
        nGain = c / 100 - 1;
        m_nGrowCarry[s] = static_cast<int>(c % 100 + 100);
      }
      m_Stat[s].m_nBase = ClampStat(m_Stat[s].m_nBase + nGain);
    }
    m_nExp -= 100;
    // Raised only after the growth of the old level was applied; skills are then checked against
    // the new level.
    m_nLevel += 1;
    if (!bNoLearn) LearnScheduledSkills(m_nLevel);
  }
  m_nExp = 0;
  m_nLevel = m_nMaxLevel;
  // Fixed growth ends exactly on the final value, removing the rounding built up on the way.
  // Random growth keeps its result, since its extra points would otherwise be lost.
  if (!m_nRandomGrowth || bNoLearn) {
    for (int s = 0; s < STAT_COUNT; s++) m_Stat[s].m_nBase = ClampStat(m_nFinal[s]);
  }
  RecalcStats();
}

void CharaData::LearnScheduledSkills(int nLevel) {
  for (size_t i = 0; i < m_vSkillPlan.size();) {
    const SkillPlan plan = m_vSkillPlan[i];
    // Plans for later levels stay in the list. Due ones are learned and erased, and entries naming
    // skill 0 are erased without teaching anything; the index stands still after an erase because
    // the next entry has moved into its place.
    if (plan.m_nSkill != 0 && plan.m_nLevel > nLevel) {
      i++;
      continue;
    }
    if (plan.m_nSkill != 0) LearnSkill(plan.m_nSkill);
    m_vSkillPlan.erase(m_vSkillPlan.begin() + i);
  }
}

int CharaData::CalcExp(int nEnemyLevel, bool bKnockedOut) const {
  // Against level 8, a level 5 unit with 3 per level and a base of 10 gets 19; a knock-out factor
  // of 2 makes it 38, and a class rate of 150 makes it 57. A far weaker enemy can push the sum
  // below zero, which the final clamp turns into 0.
  long long e = TruncToInt((nEnemyLevel - static_cast<double>(m_nLevel)) * GameSystem.m_dExpPerLevel + GameSystem.m_nExpBase);
  if (bKnockedOut) e = TruncToInt(e * GameSystem.m_dExpFactor);
  e = e * ClassList.At(m_nClass).m_nExpRate / 100;
  return static_cast<int>(std::clamp(e, 0LL, 1LL * INT_MAX));
}

// Returns 0 and leaves the present name alone when the file cannot be opened or holds no names.
int CharaData::PickRandomName() {
  FILE* fp = nullptr;
  if (fopen_s(&fp, RandomNamePath, "rt") != 0 || !fp) return 0;
  std::string strText;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) strText.append(buf, n);
  fclose(fp);

  // One name a line: blank lines do not count, a last line without a line feed does.
  Vector<std::string> vNames;
  size_t nStart = 0;
  while (nStart < strText.size()) {
    size_t nEnd = strText.find('\n', nStart);
    if (nEnd == std::string::npos) nEnd = strText.size();
    std::string strLine = strText.substr(nStart, nEnd - nStart);
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    if (!strLine.empty()) vNames.push_back(std::move(strLine));
    nStart = nEnd + 1;
  }
  if (vNames.empty()) return 0;

  const std::string& strLine = vNames[Random() % vNames.size()];
  // Skips leading zero bytes, which would end the C string at once. A line of nothing else leaves
  // an empty name.
  const size_t nFirst = std::min(strLine.find_first_not_of('\0'), strLine.size());
  const char* p = strLine.c_str() + nFirst;
  m_strName.assign(p, SjisPrefixLength(p, strlen(p), NAME_MAX_BYTES));
  return 1;
}
