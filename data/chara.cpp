/*
 * Keeps a character's numbers consistent: its file layout, the stats worked out from base values
 * and equipment, its skills, and its state and held event on a map. In a file the declared members
 * come first and the body methods handle the lists and slots after them. FixIndices then fits
 * class, level, items and skills to the database lists, which must be filled beforehand. Changing
 * equipment or scaling the stats ends in RecalcStats, and worn items move through the shared
 * Progress stock.
 */
#include "data/chara.h"

#include <algorithm>

#include "data/database.h"
#include "data/progress.h"
#include "data/stagedata.h"

void StatValue::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nStat);
  AddMember(&m_nBase);
  AddMember(&m_nCurrent);
}

void SkillSlot::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nSkill);
}

void SkillPlan::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nSkill);
  AddMember(&m_nLevel);
}

CharaData::CharaData() { Clear(); }

void CharaData::DeclareMembers(int nVersion) {
  ClearMembers();
  AddMember(&m_nIndex);
  // Members are declared in file order, and a field that came with a later version is declared
  // only from that version on, so that older files still line up.
  if (nVersion >= 76) AddMember(&m_nRandomName);
  AddMember(&m_nSide);
  AddMember(&m_nLeader);
  AddMember(&m_nClass);
  AddMember(&m_nLevel);
  AddMember(&m_nMaxLevel);
  AddMember(&m_nExp);
  AddMember(m_nOwnStart, STAT_COUNT);
  AddMember(m_nOwnFinal, STAT_COUNT);
  AddMember(m_nStart, STAT_COUNT);
  AddMember(m_nFinal, STAT_COUNT);
  AddMember(m_nGrowCarry, STAT_COUNT);
  AddMember(m_nGrows, STAT_COUNT);
  AddMember(&m_nRandomGrowth);
  AddMember(&m_nRandomSkills);
  AddMember(&m_nOnMap);
  AddMember(&m_nActed);
  AddMember(&m_nKnockedOut);
  AddMemberPair(&m_nX, &m_nY);
  AddMember(&m_nEnemyGroup);
  if (nVersion >= 72) AddMember(&m_nHeldEventWord);
  AddMemberPair(&m_nAiX, &m_nAiY);
  AddStringMembers(&m_strName);
  AddStringMembers(&m_strText);
}

// Only class, level, stats, equipment, aptitudes and skills are reset here; the other fields, such
// as name, position and growth lists, keep their values.
void CharaData::Reset() {
  m_nClass = 1;
  m_nLevel = 1;
  for (int s = 0; s < STAT_COUNT; s++) {
    m_Stat[s] = StatValue();
    m_Stat[s].m_nStat = s;
  }
  m_Equip[0] = m_Equip[1] = ItemSlot();
  m_vAptitude.clear();
  m_vSkill.clear();
  m_vSkillPlan.clear();
}

void CharaData::DrawMapChip(SURFACEDATA*, int, int, bool) {}

// The order must match WriteBody step for step, since the lists and slots follow one another in
// the file.
void CharaData::ReadBody(RecordFile* fp) {
  for (StatValue& stat : m_Stat) stat.Read(fp);
  for (ItemSlot& slot : m_Equip) slot.Read(fp);
  for (Vector<int>& growth : m_vGrowth) ReadIntList(fp, growth);
  ReadIntList(fp, m_vAptitude);
  ReadRecordList(fp, m_vSkill);
  ReadRecordList(fp, m_vSkillPlan);
  // Whatever word the file held is dropped along with the link, because an event pointer has no
  // meaning outside the stage that set it.
  m_nHeldEventWord = 0;
  m_pHeldEvent = nullptr;
}

void CharaData::WriteBody(RecordFile* fp) {
  for (StatValue& stat : m_Stat) stat.Write(fp);
  for (ItemSlot& slot : m_Equip) slot.Write(fp);
  for (const Vector<int>& growth : m_vGrowth) WriteIntList(fp, growth);
  WriteIntList(fp, m_vAptitude);
  WriteRecordList(fp, m_vSkill);
  WriteRecordList(fp, m_vSkillPlan);
}

// The steps depend on each other: the class gives the maximum level, which limits the level and
// sets the length of the growth lists. Without any classes nothing is touched.
void CharaData::FixIndices() {
  if (ClassList.empty()) return;
  // The cast turns a negative class into a huge number, so one comparison catches both ends.
  if (static_cast<unsigned>(m_nClass) >= ClassList.size()) m_nClass = 1;
  m_nMaxLevel = std::max(ClassList.At(m_nClass).m_nMaxLevel, 1);
  if (m_nLevel > m_nMaxLevel) m_nLevel = m_nMaxLevel;
  for (Vector<int>& growth : m_vGrowth) ResizeList(growth, m_nMaxLevel);
  static const int EquipKind[2] = {ITEM_WEAPON, ITEM_EQUIP};
  for (int i = 0; i < 2; i++) {
    int& nItem = m_Equip[i].m_nItem;
    ClampIndex(nItem, ItemList.size());
    // Slot 0 takes only weapons and slot 1 only equipment; an item of another kind is taken off.
    // The index has to be brought into range first, as it is used for the lookup.
    if (nItem != 0 && ItemList[nItem].m_nKind != EquipKind[i]) nItem = 0;
  }
  RecalcStats();
  for (SkillSlot& slot : m_vSkill) ClampIndex(slot.m_nSkill, SkillList.size());
  for (SkillPlan& plan : m_vSkillPlan) ClampIndex(plan.m_nSkill, SkillList.size());
}

// Starts again from the base values, so repeated calls do not pile up item bonuses.
void CharaData::RecalcStats() {
  for (StatValue& stat : m_Stat) stat.m_nCurrent = stat.m_nBase;
  for (const ItemSlot& slot : m_Equip) {
    const ItemData& item = ItemList.At(slot.m_nItem);
    for (int s = 0; s < STAT_COUNT; s++) {
      StatValue& stat = m_Stat[s];
      // HP and SP take no item bonus. Their current values were just set from the base, so a
      // recalculation also fills them up.
      if (s == STAT_HP || s == STAT_SP) {
        stat.m_nBase = std::clamp(stat.m_nBase, 0, 999);
        stat.m_nCurrent = std::clamp(stat.m_nCurrent, 0, 999);
        continue;
      }
      // A percentage is taken from the base and not from the running total: with base 50, two
      // items of 10 percent add 5 each and give 60.
      const int nAdd = item.m_nPercent ? RoundHalfAway(item.m_nAmount[s] * static_cast<double>(stat.m_nBase) * 0.01)
                                       : item.m_nAmount[s];
      // The sum is made in 64 bits so that a large item amount cannot overflow before the clamp to
      // 0..999.
      stat.m_nCurrent = static_cast<int>(std::clamp(1LL * stat.m_nCurrent + nAdd, 0LL, 999LL));
    }
  }
}

void CharaData::RestoreHpSp() {
  m_Stat[STAT_HP].m_nCurrent = m_Stat[STAT_HP].m_nBase;
  m_Stat[STAT_SP].m_nCurrent = m_Stat[STAT_SP].m_nBase;
}

void CharaData::ApplyStatPercents(const int nPercent[STAT_COUNT]) {
  for (int s = 0; s < STAT_COUNT; s++) {
    if (m_nOwnStart[s] != 0) continue;
    int& nBase = m_Stat[s].m_nBase;
    // The result replaces the base itself, so a second call scales the scaled value. Base 33 at
    // 150 percent is 49.5 and becomes 50.
    nBase = RoundHalfAway(std::clamp(nPercent[s] * static_cast<double>(nBase) * 0.01, 0.0, 999.0));
  }
  RecalcStats();
}

// Bare hands hit at 90; otherwise the weapon in slot 0 decides.
int CharaData::WeaponHit() const { return m_Equip[0].m_nItem == 0 ? 90 : ItemList.At(m_Equip[0].m_nItem).m_nHit; }

int CharaData::CountSkills() const {
  return static_cast<int>(std::count_if(m_vSkill.begin(), m_vSkill.end(), [](const SkillSlot& s) { return s.m_nSkill != 0; }));
}

// The result 0 means either the first slot or no match, so a caller that must tell them apart has
// to look at slot 0 itself.
int CharaData::FindSkillSlot(int nSkill) const {
  for (size_t i = 0; i < m_vSkill.size(); i++) {
    if (m_vSkill[i].m_nSkill == nSkill) return static_cast<int>(i);
  }
  return 0;
}

// Returns a slot position, not a skill number, and 0 also when no slot has the effect.
int CharaData::FindSkillByKind(int nEffect) const {
  for (size_t i = 0; i < m_vSkill.size(); i++) {
    if (SkillList.At(m_vSkill[i].m_nSkill).m_nEffect == nEffect) return static_cast<int>(i);
  }
  return 0;
}

int CharaData::LearnSkill(int nSkill) {
  if (nSkill == 0) return 0;
  // The whole list is searched for a duplicate before a slot is filled, because the skill may sit
  // behind an empty one: with slots 0 and 5, learning 5 returns 0.
  for (const SkillSlot& slot : m_vSkill) {
    if (slot.m_nSkill == nSkill) return 0;
  }
  // The list never grows here; when no slot is empty the skill is not learned and the result is 0.
  for (SkillSlot& slot : m_vSkill) {
    if (slot.m_nSkill == 0) {
      slot.m_nSkill = nSkill;
      return 1;
    }
  }
  return 0;
}

namespace {

bool StockIsFullOf(int nItem) { return Progress.GetItemCount(nItem) >= ItemList.At(nItem).m_nStackLimit; }

}  // namespace

int CharaData::Equip(int nSlot, const ItemSlot& stockSlot) {
  if (nSlot != 0 && nSlot != 1) return 0;
  ItemSlot& slot = m_Equip[nSlot];
  const int nOld = slot.m_nItem;
  // Copied before the stock changes, because stockSlot may refer to an entry of that same stock.
  const int nNew = stockSlot.m_nItem;
  // The old item goes back before the new one is taken, so a refusal here leaves both the slot and
  // the stock as they were.
  if (nOld != 0 && StockIsFullOf(nOld)) return 0;
  // An item the stock cannot take back stays equipped rather than being lost.
  if (nOld != 0 && !Progress.AddItem(nOld, 1)) return 0;
  slot.m_nItem = nNew;
  slot.m_nCount = nNew != 0 ? 1 : 0;
  if (nNew != 0) Progress.AddItem(nNew, -1);
  RecalcStats();
  return 1;
}

int CharaData::Unequip(int nSlot) {
  if (nSlot != 0 && nSlot != 1) return 0;
  ItemSlot& slot = m_Equip[nSlot];
  if (StockIsFullOf(slot.m_nItem)) return 0;
  if (slot.m_nItem != 0 && !Progress.AddItem(slot.m_nItem, 1)) return 0;
  slot = ItemSlot();
  RecalcStats();
  return 1;
}

// The slots are handled separately: an item that the stock refuses stays on while the other can
// still come off.
void CharaData::UnequipAll() {
  Unequip(0);
  Unequip(1);
}

void CharaData::ClearMapFlags() {
  m_nOnMap = 0;
  m_nActed = 0;
}

void CharaData::ResetForMap() {
  ClearMapFlags();
  RestoreHpSp();
  // A knock-out lasts into the next map unless the game's setting makes it temporary;
  // ClearMapState lifts it regardless.
  if (GameSystem.m_nTempKnockOut) m_nKnockedOut = 0;
}

void CharaData::ClearMapState() {
  ClearMapFlags();
  m_nKnockedOut = 0;
}

// The pointer counts only while its stamp equals the current stage generation. One held at
// generation 4 reads as none at generation 5, without the old pointer being followed.
EventSet* CharaData::HeldEvent() const { return m_nHeldGeneration == StageGeneration() ? m_pHeldEvent : nullptr; }

// Pointer and stamp must be set together, or HeldEvent would judge the link by the wrong stage.
void CharaData::HoldEvent(EventSet* pEvent) {
  m_pHeldEvent = pEvent;
  m_nHeldGeneration = StageGeneration();
}

int CharaData::MoveHeldEvent() {
  EventSet* pEvent = HeldEvent();
  if (!pEvent) return 0;
  pEvent->m_nX = m_nX;
  pEvent->m_nY = m_nY;
  return 1;
}
