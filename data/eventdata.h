// The records of events: an event on a map cell with its pages, each page with its conditions,
// its trigger timing and its commands; the command vocabulary and its display names.
#pragma once
#include <string>

#include "data/serial.h"

class CharaData;

// The position groups and map size that group and cell parameters are bounded by.
struct StageBounds {
  int nGroups;
  int nWidth;
  int nHeight;
};

// The bounds that pages and commands are checked against as they are read, written or fitted:
// those of the stage being written, else those of CurrentStage. False while a stage file is being
// read: the stage checks its events itself once it holds all its position groups.
bool BoundsInEffect(StageBounds& bounds);

// Runs a record's fix-up against the bounds in effect, when there are any.
template <class T>
void FixIndicesInEffect(T& rec) {
  StageBounds bounds;
  if (BoundsInEffect(bounds)) rec.FixIndices(bounds);
}

// Command kinds.
enum {
  CMD_NONE,
  CMD_MESSAGE,
  CMD_WAIT,
  CMD_CURSOR,
  CMD_ENEMY_GROUP,
  CMD_EVENT_VARIABLE,
  CMD_VARIABLE,
  CMD_MAP_CHIP,
  CMD_EVENT_GRAPHIC,
  CMD_BGM,
  CMD_STATUS,
  CMD_MONEY,
  CMD_ITEM,
  CMD_SHOP,
  CMD_RECRUIT,
  CMD_PARTY,
  CMD_STAGE_CLEAR,
  CMD_GAME_OVER,
  EVENT_COMMAND_COUNT
};

// Trigger timings of a page.
enum EventTiming {
  TIMING_PARTY_TURN_START,
  TIMING_PARTY_TURN_END,
  TIMING_PARTY_ACTION_END,
  TIMING_PARTY_SPECIAL,
  TIMING_ENEMY_TURN_START,
  TIMING_ENEMY_TURN_END,
  TIMING_ENEMY_ACTION_END,
  TIMING_ANY_TURN_START,
  TIMING_ANY_TURN_END,
  TIMING_ANY_ACTION_END,
  TIMING_BEFORE_BATTLE,
  TIMING_AFTER_BATTLE,
  TIMING_BATTLE_WON,
  TIMING_BATTLE_LOST,
  TIMING_LEADER_LOST,
  TIMING_HOLDER_ACTION_END,
  TIMING_HOLDER_SPECIAL,
  TIMING_HOLDER_BEFORE_BATTLE,
  TIMING_HOLDER_AFTER_BATTLE,
  TIMING_HOLDER_BATTLE_WON,
  TIMING_HOLDER_BATTLE_LOST,
  TIMING_STAGE_START,
  EVENT_TIMING_COUNT
};

// Where a page's target condition looks.
enum TargetScope { SCOPE_NONE, SCOPE_MAP, SCOPE_EVENT_CELL, SCOPE_POS_GROUP, TARGET_SCOPE_COUNT };
// Which units a page's target condition counts.
enum ActorKind { ACTOR_ANY, ACTOR_PARTY, ACTOR_ENEMY, ACTOR_ACTING, ACTOR_LEADER, ACTOR_HOLDER, ACTOR_KIND_COUNT };

// A command's text: a message or a music file name.
class TextEntry : public RecordOf<TextEntry> {
 public:
  void DeclareMembers(int nVersion) override;
  std::string m_strText;
};

// An item for sale in a shop command.
class ShopItem : public RecordOf<ShopItem> {
 public:
  void DeclareMembers(int nVersion) override;
  void Reset() { m_nItem = 1; }
  int m_nItem = 1;
};

class EventAct : public RecordOf<EventAct> {
 public:
  EventAct() { Reset(); }
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void Reset();
  // Sizes the parameters and the text to the kind and runs its fix-up with the bounds in effect.
  void FitToKind();
  // The same with the given bounds; none leaves the group and cell parameters unchecked.
  void FitToKind(const StageBounds* pBounds);

  int m_nKind;
  Vector<int> m_nValParam;
  Vector<TextEntry> m_vText;
  Vector<ShopItem> m_vGoods;
};

class EventPage : public RecordOf<EventPage> {
 public:
  EventPage() { Reset(); }
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void Reset();
  void FixIndices(const StageBounds& bounds);

  int m_nIcon;
  int m_nTurn;
  int m_nVarTest;
  int m_nVarValue;
  int m_nVarCompare;
  int m_nGameVar;
  int m_nGameVarValue;
  int m_nGameVarCompare;
  int m_nSkipOnReplay;
  int m_nScope;
  int m_nActor;
  int m_nAbsence;
  int m_nPosGroup;
  int m_nTiming;
  std::string m_strCommandName;
  Vector<EventAct> m_vAct;
};

class EventSet : public RecordOf<EventSet> {
 public:
  EventSet() { Reset(); }
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void Reset();
  // Every page and command checked against the bounds.
  void FixIndices(const StageBounds& bounds);

  int m_nX;
  int m_nY;
  int m_nHeld;
  int m_nVar;
  int m_nDone;
  std::string m_strName;
  Vector<EventPage> m_vPage;
  // The unit holding the event, bound at the start of the attack; a link of the running stage,
  // so a record read from a file holds none.
  CharaData* m_pHolder = nullptr;

 private:
  // Files keep a plain word in the holder's place, written as 0 and never read back into a link.
  int m_nHolderWord = 0;
};

struct CommandInfo {
  const char* lpName;
  int nParams;
  int nText;
};

extern const CommandInfo CommandInfoTable[EVENT_COMMAND_COUNT];
// The fix-up of each kind, or none.
extern void (*const CommandFixupTable[EVENT_COMMAND_COUNT])(EventAct& act, const StageBounds* pBounds);

// Display names, each list ending in an empty entry.
extern const char* const TriggerNames[EVENT_TIMING_COUNT + 1];
extern const char* const ScopeNames[TARGET_SCOPE_COUNT + 1];
extern const char* const ActorNames[ACTOR_KIND_COUNT + 1];
extern const char* const ExistNames[3];
extern const char* const PlaceNames[5];
extern const char* const GaugeNames[3];

extern const char StartEventDatPath[];
// The event whose first page's commands a new game applies.
extern EventSet StartEvent;
// StartEvent.dat into StartEvent, carriage returns stripped from the event's own name.
bool LoadStartEvent();
