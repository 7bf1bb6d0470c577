/*
 * Describes the event commands in tables and reads, writes and repairs the event records. A set
 * owns pages and a page owns commands, and each level reads or writes its own members before its
 * children. A command read from an older file is first renumbered to the current kinds and then
 * fitted: its lists are sized from one table and its values checked by a function from another.
 * Checks against groups and map cells need stage bounds, which may be unavailable during a read,
 * so the owner of the events can run them later through the set.
 */
#include "data/eventdata.h"

#include <algorithm>

#include "data/database.h"
#include "data/friend.h"

// Indexed by command kind, so the rows must keep the order of the CMD_ values. The numbers are the
// parameter and text counts that FitToKind forces on a command; changing one cuts or extends the
// lists of commands already saved in files.
const CommandInfo CommandInfoTable[EVENT_COMMAND_COUNT] = {
    {"", 0, 0},
    {"メッセージの表示", 0, 1},
    {"ウエイト", 1, 0},
    {"マップカーソルの移動", 4, 0},
    {"敵グループの操作", 2, 0},
    {"イベント変数の操作", 2, 0},
    {"変数の操作", 3, 0},
    {"マップチップの変更", 4, 0},
    {"イベントのグラフィックを変更", 1, 0},
    {"BGMの変更", 1, 1},
    {"ステータスの操作", 7, 0},
    {"お金の操作", 1, 0},
    {"持ち物の操作", 2, 0},
    {"お店", 1, 0},
    {"仲間屋の変更", 2, 0},
    {"パーティーの変更", 2, 0},
    {"ステージクリア", 0, 0},
    {"ゲームオーバー", 0, 0},
};

// Rows follow EventTiming, so entry 0 names TIMING_PARTY_TURN_START; a timing inserted there needs
// its row at the same place here.
const char* const TriggerNames[EVENT_TIMING_COUNT + 1] = {
    "味方のターン開始後(B-1)",
    "味方のターン終了前(C-1)",
    "味方の行動終了後(D-1)",
    "味方の特殊コマンド使用後(E-1)",
    "敵のターン開始後(B-1)",
    "敵のターン終了前(C-1)",
    "敵の行動終了後(D-1)",
    "味方または敵のターン開始後(B-2)",
    "味方または敵のターン終了前(C-2)",
    "味方または敵の行動終了後(D-2)",
    "戦闘開始前(F-1)",
    "戦闘終了後(G-1)",
    "戦闘で味方が勝利した後(G-4)",
    "戦闘で味方が敗北した後(G-4)",
    "戦闘でリーダーが敗北した後(G-3)",
    "所持者の行動終了後(D-3)",
    "所持者の特殊コマンド使用後(E-2)",
    "所持者の戦闘開始前(F-2)",
    "所持者の戦闘終了後(G-2)",
    "所持者の戦闘で味方が勝利した後(G-5)",
    "所持者の戦闘で味方が敗北した後(G-5)",
    "ステージ開始前(A)",
    "",
};
const char* const ScopeNames[TARGET_SCOPE_COUNT + 1] = {"条件なし", "マップ全範囲内", "このイベントの位置", "位置グループ内", ""};
const char* const ActorNames[ACTOR_KIND_COUNT + 1] = {"キャラ", "味方", "敵", "行動中のキャラ", "リーダー", "所持者", ""};
const char* const ExistNames[3] = {"いるなら", "いないなら", ""};
const char* const PlaceNames[5] = {"このイベント", "リーダー", "位置グループで指定", "座標で指定", ""};
const char* const GaugeNames[3] = {"HP", "SP", ""};

namespace {

// Below the low bound a value becomes it, else above the high bound it becomes that.
void Bound(int& nValue, int nLow, int nHigh) {
  if (nValue < nLow) {
    nValue = nLow;
  } else if (nValue > nHigh) {
    nValue = nHigh;
  }
}

// A group parameter names group 1 or a later one; where the stage has no such group it is made 0,
// which commands take for no group.
void BoundGroup(int& nGroup, const StageBounds& bounds) {
  // With four groups, 9 becomes 3 and 0 becomes 1. With only group 0 the range is 1 to 0: a 0 is
  // raised to 1, a 5 is lowered to 0, and the next line turns the stray 1 into 0.
  Bound(nGroup, 1, bounds.nGroups - 1);
  if (nGroup < 0 || nGroup >= bounds.nGroups) nGroup = 0;
}

int Count(size_t n) { return static_cast<int>(n); }

void FixCursor(EventAct& act, const StageBounds* pBounds) {
  if (!pBounds) return;
  BoundGroup(act.m_nValParam[1], *pBounds);
  Bound(act.m_nValParam[2], 0, pBounds->nWidth - 1);
  Bound(act.m_nValParam[3], 0, pBounds->nHeight - 1);
}

void FixMapChip(EventAct& act, const StageBounds* pBounds) {
  // Parameter 1 may also be -1, while parameter 2 has to be an index into the land list.
  Bound(act.m_nValParam[1], -1, Count(LandList.size()) - 1);
  Bound(act.m_nValParam[2], 0, Count(LandList.size()) - 1);
  if (pBounds) BoundGroup(act.m_nValParam[3], *pBounds);
}

void FixStatus(EventAct& act, const StageBounds* pBounds) {
  if (pBounds) BoundGroup(act.m_nValParam[3], *pBounds);
}

void FixItem(EventAct& act, const StageBounds*) { Bound(act.m_nValParam[0], 1, Count(ItemList.size()) - 1); }

void FixShop(EventAct& act, const StageBounds*) {
  Vector<ShopItem>& goods = act.m_vGoods;
  // A good that names no item record is removed instead of being clamped, since clamping would put
  // a different item on sale. The others keep their order. Negative numbers become huge in the
  // cast and go too; item 0 passes the test.
  goods.erase(std::remove_if(goods.begin(), goods.end(),
                             [](const ShopItem& g) { return static_cast<unsigned>(g.m_nItem) >= ItemList.size(); }),
              goods.end());
}

void FixCharacter(EventAct& act, const StageBounds*) { Bound(act.m_nValParam[0], 1, Count(FriendList.size()) - 1); }

}  // namespace

// Indexed by kind like CommandInfoTable, so both tables must change together. A null entry means
// that sizing the lists is all the kind needs.
void (*const CommandFixupTable[EVENT_COMMAND_COUNT])(EventAct&, const StageBounds*) = {
    nullptr, nullptr, nullptr, FixCursor, nullptr,      nullptr,      nullptr, FixMapChip, nullptr,
    nullptr, FixStatus, nullptr, FixItem, FixShop, FixCharacter, FixCharacter, nullptr, nullptr,
};

void TextEntry::DeclareMembers(int) {
  ClearMembers();
  AddStringMembers(&m_strText);
}

void ShopItem::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nItem);
}

void EventAct::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nKind);
}

void EventAct::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  ReadIntList(fp, m_nValParam);
  ReadRecordList(fp, m_vText);
  if (nFileVersion >= 84) ReadRecordList(fp, m_vGoods);
  // Older editors numbered the kinds without the two commands added since.
  if (nFileVersion < 84 && m_nKind >= 2) m_nKind++;
  // The two shifts must run in this order, because the second compares against the numbering the
  // first produces. In a version 80 file, kind 7 becomes 8 and then 9, CMD_BGM; in a version 86
  // file only this step applies, so 7 stays 7 and 8 becomes 9.
  if (nFileVersion < 89 && m_nKind >= 8) m_nKind++;
  // Comes after the renumbering because CMD_SHOP is a current number: a version 80 shop was stored
  // as 11 and has only now reached 13. Files this old get the value 1 for the shop's parameter.
  if (nFileVersion < 103 && m_nKind == CMD_SHOP) {
    GrowList(m_nValParam, 1);
    m_nValParam[0] = 1;
  }
  FitToKind();
}

void EventAct::Write(RecordFile* fp) {
  // Fitting before the write gives the stored lists the sizes that the kind calls for.
  FitToKind();
  SerialRecord::Write(fp);
  WriteIntList(fp, m_nValParam);
  WriteRecordList(fp, m_vText);
  WriteRecordList(fp, m_vGoods);
}

void EventAct::Reset() {
  m_nKind = CMD_NONE;
  m_nValParam.clear();
  m_vText.clear();
  m_vGoods.clear();
}

void EventAct::FitToKind() {
  StageBounds bounds;
  // Without bounds in effect the null pointer skips just the stage checks; sizes and database
  // indices are still enforced.
  FitToKind(BoundsInEffect(bounds) ? &bounds : nullptr);
}

void EventAct::FitToKind(const StageBounds* pBounds) {
  // A kind this system does not know is the command that does nothing.
  if (m_nKind < 0 || m_nKind >= EVENT_COMMAND_COUNT) m_nKind = CMD_NONE;
  const CommandInfo& info = CommandInfoTable[m_nKind];
  // Sizing has to precede the fix-up, which indexes the parameters directly: FixMapChip touches
  // entry 3 and relies on the four parameters its table row grants.
  ResizeList(m_nValParam, info.nParams);
  ResizeList(m_vText, info.nText);
  if (CommandFixupTable[m_nKind]) CommandFixupTable[m_nKind](*this, pBounds);
}

void EventPage::DeclareMembers(int nVersion) {
  ClearMembers();
  AddMember(&m_nIcon);
  AddMember(&m_nTurn);
  AddMember(&m_nVarTest);
  AddMember(&m_nVarValue);
  AddMember(&m_nVarCompare);
  AddMember(&m_nGameVar);
  AddMember(&m_nGameVarValue);
  AddMember(&m_nGameVarCompare);
  AddMember(&m_nSkipOnReplay);
  AddMember(&m_nScope);
  AddMember(&m_nActor);
  // Files before version 90 do not carry this member, so it must stay out of their layout or the
  // members after it would be read from the wrong place.
  if (nVersion >= 90) AddMember(&m_nAbsence);
  AddMember(&m_nPosGroup);
  AddMember(&m_nTiming);
  if (nVersion >= 71) AddStringMembers(&m_strCommandName);
}

void EventPage::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  ReadRecordList(fp, m_vAct);
  // Three battle timings came in before the later ones.
  if (nFileVersion < 90 && m_nTiming >= 7) m_nTiming += 3;
  FixIndicesInEffect(*this);
}

void EventPage::Write(RecordFile* fp) {
  FixIndicesInEffect(*this);
  SerialRecord::Write(fp);
  WriteRecordList(fp, m_vAct);
}

void EventPage::Reset() {
  Clear();
  m_vAct.clear();
}

void EventPage::FixIndices(const StageBounds& bounds) {
  ClampIndex(m_nPosGroup, bounds.nGroups);
}

void EventSet::DeclareMembers(int nVersion) {
  ClearMembers();
  AddMember(&m_nX);
  AddMember(&m_nY);
  if (nVersion >= 72) {
    AddMember(&m_nHeld);
    AddMember(&m_nHolderWord);
  }
  AddMember(&m_nVar);
  AddMember(&m_nDone);
  AddStringMembers(&m_strName);
}

void EventSet::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  ReadRecordList(fp, m_vPage);
  // Whatever word the file held is dropped, so the next write stores 0 again.
  m_nHolderWord = 0;
  m_pHolder = nullptr;
}

void EventSet::Write(RecordFile* fp) {
  SerialRecord::Write(fp);
  WriteRecordList(fp, m_vPage);
}

void EventSet::Reset() {
  Clear();
  // A fresh set has one blank page rather than none.
  m_vPage.assign(1, EventPage());
  m_pHolder = nullptr;
}

void EventSet::FixIndices(const StageBounds& bounds) {
  for (EventPage& page : m_vPage) {
    page.FixIndices(bounds);
    // Commands fitted during a stage read had no bounds to meet, so this pass is what brings their
    // groups and cells into range.
    for (EventAct& act : page.m_vAct) act.FitToKind(&bounds);
  }
}

const char StartEventDatPath[] = "data\\database\\StartEvent.dat";

EventSet StartEvent;

bool LoadStartEvent() { return StartEvent.LoadFile(StartEventDatPath, true); }
