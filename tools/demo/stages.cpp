/*
 * Composes the demo's three stages, its world map and its start event in code and saves them as
 * the game's data files. Small helpers turn arguments into commands, pages, events and enemy
 * orders, and StageBuilder gathers these with the terrain into one StageData. Within a stage the
 * order matters: later shapes paint over earlier ones, and cell groups come before the enemies and
 * events that use their numbers. WriteWorld runs the builders, saves each result and reports it to
 * the GameFolder, so a failed save is remembered while the rest are still written.
 */
#include "tools/demo/stages.h"

#include <initializer_list>
#include <string>

#include "data/eventdata.h"
#include "data/stagedata.h"
#include "data/worldmapdata.h"
#include "tools/demo/artmap.h"
#include "tools/demo/gamedb.h"
#include "tools/demo/palette.h"

// These are the names the world map stores for its stages. The files on disk carry a copy number
// after the name, added by WriteStage, so the two differ: the map says Stage1.stg while the folder
// holds Stage1.stg_000 and Stage1.stg_001.
const char Stage1File[] = "data\\stg\\Stage1.stg";
const char Stage2File[] = "data\\stg\\Stage2.stg";
const char Stage3File[] = "data\\stg\\Stage3.stg";

namespace {

using Params = std::initializer_list<int>;

// Commands: the parameters are stored as given; the stage's own bounds check them when written.
EventAct Command(int nKind, Params params = {}, const char* lpText = nullptr) {
  EventAct act;
  act.m_nKind = nKind;
  // The command table decides how many parameters there are. A shorter list leaves the rest at 0,
  // as when Shop passes one value; a longer one would write past the slots, so a helper must not
  // pass more than the table's nParams.
  act.m_nValParam.assign(CommandInfoTable[nKind].nParams, 0);
  int i = 0;
  for (int n : params) act.m_nValParam[i++] = n;
  // A kind that takes text gets one text entry even when none was given. Text passed to a kind
  // without it is dropped.
  if (CommandInfoTable[nKind].nText) {
    act.m_vText.resize(1);
    if (lpText) act.m_vText[0].m_strText = lpText;
  }
  return act;
}

EventAct Message(const char* lpText) { return Command(CMD_MESSAGE, {}, lpText); }
EventAct Wait(int nSixtieths) { return Command(CMD_WAIT, {nSixtieths}); }
// The values of this enum and the similar ones below go into the data as plain numbers, so
// reordering the names would change what the saved commands mean.
enum { CURSOR_EVENT, CURSOR_LEADER, CURSOR_GROUP, CURSOR_CELL };
// The group defaults to 1, not 0, because this command cannot name group 0; calls that aim at a
// cell or at the event pass the 1 as a filler.
EventAct Cursor(int nWhere, int nGroup = 1, int x = 0, int y = 0) { return Command(CMD_CURSOR, {nWhere, nGroup, x, y}); }
EventAct EnemyGroup(int nGroup, bool bShow) { return Command(CMD_ENEMY_GROUP, {nGroup, bShow}); }
enum { OP_SET, OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_PERCENT };
EventAct EventVariable(int nOp, int nValue) { return Command(CMD_EVENT_VARIABLE, {nOp, nValue}); }
EventAct Variable(int nVar, int nOp, int nValue) { return Command(CMD_VARIABLE, {nVar, nOp, nValue}); }
enum { AREA_MAP = 1, AREA_EVENT_CELL, AREA_GROUP };
EventAct MapChipChange(int nArea, int nFrom, int nTo, int nGroup = 1) { return Command(CMD_MAP_CHIP, {nArea, nFrom, nTo, nGroup}); }
EventAct Graphic(int nIcon) { return Command(CMD_EVENT_GRAPHIC, {nIcon}); }
enum { SLOT_STAGE, SLOT_BATTLE, SLOT_WORLD, SLOT_TITLE };
EventAct Music(int nSlot, const char* lpFile) { return Command(CMD_BGM, {nSlot}, lpFile); }
enum { GAUGE_HP, GAUGE_SP };
// The order of the values is the order of the command's parameters. nAmount is a percentage when
// bPercent is set and points otherwise: the lantern's 30 is 30% of HP, the warlock event's 5 is 5
// SP.
EventAct Status(bool bCollected, int nScope, int nActor, int nGroup, int nGauge, int nAmount, bool bPercent) {
  return Command(CMD_STATUS, {bCollected, nScope, nActor, nGroup, nGauge, nAmount, bPercent});
}
EventAct Money(int nAmount) { return Command(CMD_MONEY, {nAmount}); }
EventAct Item(int nItem, int nCount) { return Command(CMD_ITEM, {nItem, nCount}); }
// The goods travel in the command's own list beside its parameters, in the order given, so a shop
// may hold as many as the caller names.
EventAct Shop(bool bToCamp, std::initializer_list<int> goods) {
  EventAct act = Command(CMD_SHOP, {bToCamp});
  for (int n : goods) {
    ShopItem item;
    item.m_nItem = n;
    act.m_vGoods.push_back(item);
  }
  return act;
}
EventAct HireList(int nFriend, int nCount) { return Command(CMD_RECRUIT, {nFriend, nCount}); }
EventAct Party(int nFriend, int nCount) { return Command(CMD_PARTY, {nFriend, nCount}); }
EventAct StageClear() { return Command(CMD_STAGE_CLEAR); }
EventAct GameOver() { return Command(CMD_GAME_OVER); }

enum { CMP_EQ, CMP_NE, CMP_GE, CMP_LE, CMP_GT, CMP_LT };

// The conditions of a page, with defaults for those an event doesn't care about, so that a call
// names just what it needs. Designated initialisers must follow the order of declaration, so
// moving a field here can stop the calls from compiling.
struct PageDesc {
  int nTiming;
  int nIcon = SIGN_NONE;
  int nScope = SCOPE_NONE;
  int nActor = ACTOR_ANY;
  int nAbsence = 0;
  int nGroup = 0;
  int nTurn = 0;
  // The event's own variable must equal this (when not -1).
  int nOnce = -1;
  int nGameVar = 0, nGameVarValue = 0, nGameVarCompare = CMP_EQ;
  int nSkipOnReplay = 0;
  const char* lpCommandName = "";
};

EventPage Page(const PageDesc& d, std::initializer_list<EventAct> acts) {
  EventPage page;
  page.m_nTiming = d.nTiming;
  page.m_nIcon = d.nIcon;
  page.m_nScope = d.nScope;
  page.m_nActor = d.nActor;
  page.m_nAbsence = d.nAbsence;
  page.m_nPosGroup = d.nGroup;
  page.m_nTurn = d.nTurn;
  // The usual pattern for a page that runs once is nOnce = 0 with EventVariable(OP_SET, 1) among
  // its commands: after the first run the variable is 1 and the test for 0 fails. With -1 the
  // page's own test settings stay untouched.
  if (d.nOnce >= 0) {
    page.m_nVarTest = 1;
    page.m_nVarValue = d.nOnce;
    page.m_nVarCompare = CMP_EQ;
  }
  page.m_nGameVar = d.nGameVar;
  page.m_nGameVarValue = d.nGameVarValue;
  page.m_nGameVarCompare = d.nGameVarCompare;
  page.m_nSkipOnReplay = d.nSkipOnReplay;
  page.m_strCommandName = d.lpCommandName;
  page.m_vAct.assign(acts.begin(), acts.end());
  return page;
}

// Events whose pages don't depend on a cell are placed at 0, 0. The pages of one event share its
// variable: in stage 3 the lantern's first page adds 1 and its second requires 0, so using the
// lantern first also keeps the second page from running.
EventSet Event(const char* lpName, int x, int y, std::initializer_list<EventPage> pages, bool bHeld = false) {
  EventSet ev;
  ev.m_strName = lpName;
  ev.m_nX = x;
  ev.m_nY = y;
  ev.m_nHeld = bHeld;
  ev.m_vPage.assign(pages.begin(), pages.end());
  return ev;
}

// nDestination is a number returned by StageBuilder::Group and goes with AIM_DESTINATION; nSkill
// goes with the healing action. The other rules leave both at 0.
AiOrder Rule(int nRange, int nTarget, int nAction, int nSkill = 0, int nDestination = 0) {
  AiOrder o;
  o.m_nRange = nRange;
  o.m_nTarget = nTarget;
  o.m_nAction = nAction;
  o.m_nSkill = nSkill;
  o.m_nDestination = nDestination;
  return o;
}

enum { RANGE_MAP, RANGE_REACH, RANGE_NEAR };
enum { AIM_NEAREST, AIM_WEAPON, AIM_MAGIC, AIM_LOWEST_HP, AIM_LEADER, AIM_NEAREST_ALLY, AIM_WEAKEST_ALLY, AIM_SELF, AIM_DESTINATION };

// A stage under construction: the map drawn with terrain shapes, then its groups, units and events.
class StageBuilder {
 public:
  StageBuilder(const char* lpName, int nWidth, int nHeight, int nBase) {
    m_stage.SetDefaults();
    m_stage.m_strName = lpName;
    // The map must have its size before Rect fills it, since Set checks against the width and
    // height and uses the row shift.
    m_stage.ResizeMap(nWidth, nHeight);
    Rect(0, 0, nWidth, nHeight, nBase);
    // Starting from an empty list makes the first Group call number 0, which the stages use for
    // their placement cells.
    m_stage.m_vPosGroup.clear();
  }

  // Cells outside the map are ignored, so a shape may overhang the edge. Rows lie a power of two
  // apart, not nWidth apart: with a row shift of 5, cell (3, 2) would be number 3 + 64 = 67.
  void Set(int x, int y, int nLand) {
    if (x >= 0 && y >= 0 && x < m_stage.m_nWidth && y < m_stage.m_nHeight) m_stage.m_vCell[x + (y << m_stage.m_nRowShift)] = nLand;
  }
  void Rect(int x, int y, int w, int h, int nLand) {
    for (int j = y; j < y + h; j++)
      for (int i = x; i < x + w; i++) Set(i, j, nLand);
  }
  // Scattered cells of a land over another, the same ones every run.
  void Scatter(int x, int y, int w, int h, int nOn, int nLand, int nEvery, unsigned nSeed) {
    for (int j = y; j < y + h; j++)
      for (int i = x; i < x + w; i++) {
        // The state moves on for each cell, whether or not its land matches, so the pattern
        // depends on the seed and the rectangle's size and not on what was painted before.
        nSeed = nSeed * 1103515245u + 12345u;
        // The high bits are used because the low bits of such a generator repeat quickly. About
        // one matching cell in nEvery changes. In stage 1, seed 11 first gives 3548745448; shifted
        // by 16 that is 54149, which leaves 5 when divided by 9, so cell (0, 0) stays grass. Land
        // has no bounds check, so the rectangle must lie inside the map.
        if ((nSeed >> 16) % nEvery == 0 && Land(i, j) == nOn) Set(i, j, nLand);
      }
  }
  int Land(int x, int y) const { return m_stage.m_vCell[x + (y << m_stage.m_nRowShift)]; }

  // Adds a rectangle of cells, row by row from its top left corner, and returns its number for use
  // in events, rules and conditions. The numbers are positions in the list, so they follow the
  // order of the calls.
  int Group(const char* lpName, int x, int y, int w, int h) {
    PosGroup g;
    g.m_strName = lpName;
    for (int j = y; j < y + h; j++)
      for (int i = x; i < x + w; i++) g.m_vCell.push_back(CellPos{i, j});
    // Integer division picks the right or lower of two middle cells: the 3 by 3 group at (1, 9)
    // has its focus at (2, 10), the 2 by 1 group at (19, 10) at (20, 10).
    g.m_nFocusX = x + w / 2;
    g.m_nFocusY = y + h / 2;
    m_stage.m_vPosGroup.push_back(g);
    return static_cast<int>(m_stage.m_vPosGroup.size()) - 1;
  }

  // nGroup is an enemy group, numbered apart from the cell groups that Group returns. Enemies that
  // an event brings in later have group 1 or 2 here, matching the EnemyGroup command that shows
  // them; the others use 0.
  void Enemy(int nEnemy, int x, int y, int nGroup, std::initializer_list<AiOrder> rules) {
    EnemyPlace p;
    p.m_nEnemy = nEnemy;
    p.m_nX = x;
    p.m_nY = y;
    p.m_nEnemyGroup = nGroup;
    p.m_vAiOrder.assign(rules.begin(), rules.end());
    m_stage.m_vEnemyPlace.push_back(p);
  }

  void Add(const EventSet& ev) { m_stage.m_vEvent.push_back(ev); }

  // The cursor back on the start cells, for a start event that has shown another part of the map:
  // placement opens where the cursor stands. Group 0 is the placement group, which the cursor
  // command cannot name, so its focus cell is named instead.
  EventAct CursorOnPlacement() const {
    // The focus is read now and stored as plain coordinates, so m_nPlaceGroup must be set before
    // the start event is built, and a later change to the group would not reach it.
    const PosGroup& g = m_stage.m_vPosGroup.at(m_stage.m_nPlaceGroup);
    return Cursor(CURSOR_CELL, 1, g.m_nFocusX, g.m_nFocusY);
  }

  // Adds one line to a list of goals, with the place or enemy it refers to. These lines do not end
  // the stage; the events do, so both must be changed together.
  void Condition(Vector<PosSpec>& list, int nKind, const char* lpText, int nEnemy = 0, int nGroup = 0, int x = 0, int y = 0) {
    PosSpec spec;
    spec.m_nKind = nKind;
    spec.m_strText = lpText;
    spec.m_nEnemy = nEnemy;
    spec.m_nGroup = nGroup;
    spec.m_nX = x;
    spec.m_nY = y;
    list.push_back(spec);
  }

  StageData& Stage() { return m_stage; }

 private:
  StageData m_stage;
};

// The shared end pages: every enemy gone clears the stage, the leader's fall ends the game.
void AddStageEnds(StageBuilder& b, const char* lpVictory) {
  // nAbsence turns the condition round: it holds when no enemy is found on the map. It is tested
  // after any action, so it does not matter which side made the last move.
  b.Add(Event("勝利", 0, 0,
              {Page({.nTiming = TIMING_ANY_ACTION_END, .nScope = SCOPE_MAP, .nActor = ACTOR_ENEMY, .nAbsence = 1},
                    {Message(lpVictory), StageClear()})}));
  b.Add(Event("敗北", 0, 0,
              {Page({.nTiming = TIMING_LEADER_LOST}, {Message("アルト「くっ…ここまでか……」"), GameOver()})}));
}

// Stage 1: the home village, a short first fight against two goblins.
StageData Stage1() {
  StageBuilder b("ともしびの村", 20, 15, LAND_GRASS);
  b.Scatter(0, 0, 20, 15, LAND_GRASS, LAND_FLOWERS, 9, 11);
  b.Rect(0, 10, 16, 1, LAND_ROAD);
  b.Rect(6, 3, 1, 8, LAND_ROAD);
  b.Rect(17, 10, 3, 1, LAND_ROAD);
  // The river fills the whole column x = 16, which the two road pieces leave open between x = 15
  // and 17. The bridge and the ford are set afterwards, since the water would paint over them.
  b.Rect(16, 0, 1, 15, LAND_WATER);
  b.Set(16, 10, LAND_BRIDGE);
  b.Set(16, 4, LAND_FORD);
  b.Rect(12, 1, 3, 4, LAND_FOREST);
  b.Rect(17, 2, 3, 5, LAND_FOREST);
  b.Rect(9, 12, 4, 2, LAND_FOREST);
  b.Rect(1, 1, 3, 1, LAND_HOUSE);
  b.Set(2, 3, LAND_HOUSE);
  b.Set(4, 3, LAND_HOUSE);
  b.Set(8, 2, LAND_HOUSE);
  b.Set(5, 6, LAND_VILLAGE);
  b.Rect(13, 7, 2, 2, LAND_HILLS);
  b.Rect(18, 12, 2, 3, LAND_MOUNTAIN);
  const int place = b.Group("出撃位置", 1, 9, 3, 3);
  const int village = b.Group("村の中", 4, 2, 5, 6);
  // The placement group is made first and so is number 0. The same holds in the other stages.
  b.Stage().m_nPlaceGroup = place;
  b.Stage().m_nClearReward = 200;
  b.Enemy(ENEMY_GOBLIN_SCOUT, 8, 10, 0, {Rule(RANGE_MAP, AIM_NEAREST, AI_BATTLE)});
  b.Enemy(ENEMY_GOBLIN_SCOUT, 9, 11, 0, {Rule(RANGE_REACH, AIM_LOWEST_HP, AI_BATTLE), Rule(RANGE_MAP, AIM_NEAREST, AI_BATTLE)});
  b.Add(Event("はじまり", 0, 0,
              {Page({.nTiming = TIMING_STAGE_START},
                    {Message("ミラ「アルト、村の入口にゴブリンが！」\nアルト「みんな、ランタンを守るぞ！」")})}));
  b.Add(Event("道具屋", 5, 6,
              {Page({.nTiming = TIMING_PARTY_ACTION_END, .nIcon = SIGN_SHOP, .nScope = SCOPE_EVENT_CELL, .nActor = ACTOR_ACTING},
                    {Message("道具屋「いらっしゃい！　戦いの前にそなえていきな。」"),
                     Shop(true, {ITEM_HERB, ITEM_POTION, ITEM_BROADSWORD, ITEM_LEATHER_SHIELD, ITEM_SHORT_BOW})})}));
  // Sena's cell lies inside the village group (x 4 to 8, y 2 to 7), which the third goal below
  // points to. Setting the variable keeps her from joining twice.
  b.Add(Event("セナ", 8, 4,
              {Page({.nTiming = TIMING_PARTY_ACTION_END, .nIcon = SIGN_PERSON, .nScope = SCOPE_EVENT_CELL, .nActor = ACTOR_PARTY, .nOnce = 0},
                    {Message("セナ「村を荒らすやつは許さない。わたしも行くよ！」\nセナが仲間になった。"), Party(FRIEND_SENA, 1),
                     EventVariable(OP_SET, 1)})}));
  b.Add(Event("立て札", 6, 9,
              {Page({.nTiming = TIMING_PARTY_ACTION_END, .nIcon = SIGN_MESSAGE, .nScope = SCOPE_EVENT_CELL, .nActor = ACTOR_ACTING},
                    {Message("立て札「ここはともしびの村。\n東の橋をこえると、くらやみの森。」")})}));
  AddStageEnds(b, "ゴブリンを追いはらった！");
  b.Condition(b.Stage().m_vVictory, POSSPEC_ENEMY, "敵をすべてたおす", 0);
  b.Condition(b.Stage().m_vDefeat, POSSPEC_LEADER, "アルトがたおれる");
  b.Condition(b.Stage().m_vOther, POSSPEC_POS_GROUP, "村の人に話しかけよう", 0, village);
  return b.Stage();
}

// An earlier draft of stage 1, kept as the older numbered copy so that the newest one is chosen.
StageData Stage1Draft() {
  // This copy shares the name and size of the real stage and has what a stage needs to be played:
  // placement cells, an enemy and the two end events.
  StageBuilder b("ともしびの村（下書き）", 20, 15, LAND_GRASS);
  b.Stage().m_nPlaceGroup = b.Group("出撃位置", 1, 9, 3, 3);
  b.Enemy(ENEMY_GOBLIN, 10, 10, 0, {Rule(RANGE_MAP, AIM_NEAREST, AI_BATTLE)});
  AddStageEnds(b, "ゴブリンを追いはらった。");
  return b.Stage();
}

// Stage 2: the dark forest, a river, reinforcements and a sage waiting by a fire.
StageData Stage2() {
  StageBuilder b("くらやみの森", 30, 20, LAND_FOREST);
  b.Scatter(0, 0, 30, 20, LAND_FOREST, LAND_GRASS, 3, 29);
  // The river crosses the full width, and the bridge and ford then replace parts of it. The road
  // comes up at x = 2 and 3, runs east along y = 11 to x = 13, crosses the bridge and goes on
  // north to y = 3.
  b.Rect(0, 9, 30, 2, LAND_WATER);
  b.Rect(13, 9, 2, 2, LAND_BRIDGE);
  b.Rect(24, 9, 1, 2, LAND_FORD);
  b.Rect(2, 11, 2, 9, LAND_ROAD);
  b.Rect(2, 11, 12, 1, LAND_ROAD);
  b.Rect(13, 3, 1, 6, LAND_ROAD);
  b.Rect(13, 3, 14, 1, LAND_ROAD);
  b.Rect(6, 14, 4, 3, LAND_SWAMP);
  b.Rect(18, 13, 4, 3, LAND_HILLS);
  b.Rect(0, 0, 6, 3, LAND_MOUNTAIN);
  b.Rect(26, 14, 4, 6, LAND_MOUNTAIN);
  b.Set(27, 3, LAND_GRASS);
  const int place = b.Group("出撃位置", 1, 16, 3, 3);
  const int north = b.Group("北の広場", 20, 1, 6, 4);
  const int ambush = b.Group("援軍の位置", 22, 12, 3, 3);
  const int ford = b.Group("魔法陣の川", 7, 9, 2, 2);
  b.Stage().m_nPlaceGroup = place;
  b.Stage().m_nClearReward = 400;
  b.Stage().m_nExpPercent = 110;
  b.Enemy(ENEMY_BANDIT, 10, 12, 0, {Rule(RANGE_REACH, AIM_LOWEST_HP, AI_BATTLE), Rule(RANGE_MAP, AIM_NEAREST, AI_BATTLE)});
  // The last argument is the cell group the bandit heads for. It is read from the variable, not
  // typed as a number, so the groups above can be reordered as long as the placement group stays
  // first.
  b.Enemy(ENEMY_BANDIT, 15, 13, 0, {Rule(RANGE_REACH, AIM_WEAPON, AI_BATTLE), Rule(RANGE_MAP, AIM_DESTINATION, AI_WAIT, 0, north)});
  b.Enemy(ENEMY_WOLF, 17, 7, 0, {Rule(RANGE_MAP, AIM_LEADER, AI_BATTLE)});
  b.Enemy(ENEMY_WOLF, 20, 6, 0, {Rule(RANGE_REACH, AIM_NEAREST, AI_BATTLE), Rule(RANGE_MAP, AIM_LEADER, AI_BATTLE)});
  b.Enemy(ENEMY_SKELETON, 14, 5, 0, {Rule(RANGE_REACH, AIM_MAGIC, AI_BATTLE), Rule(RANGE_NEAR, AIM_SELF, AI_WAIT)});
  b.Enemy(ENEMY_WARLOCK, 23, 2, 0,
          {Rule(RANGE_REACH, AIM_WEAKEST_ALLY, AI_HEAL, SKILL_HEAL_LIGHT), Rule(RANGE_REACH, AIM_NEAREST_ALLY, AI_HEAL, SKILL_HEAL_LIGHT),
           Rule(RANGE_REACH, AIM_NEAREST, AI_BATTLE), Rule(RANGE_NEAR, AIM_SELF, AI_WAIT)});
  // These two goblins are the reinforcements. Their cells lie inside the ambush group, so the
  // cursor shows the right place when the turn 3 event brings them in.
  b.Enemy(ENEMY_GOBLIN, 23, 13, 1, {Rule(RANGE_MAP, AIM_NEAREST, AI_BATTLE)});
  b.Enemy(ENEMY_GOBLIN, 24, 12, 1, {Rule(RANGE_MAP, AIM_NEAREST, AI_BATTLE)});
  b.Add(Event("森の入口", 0, 0,
              {Page({.nTiming = TIMING_STAGE_START},
                    {Music(SLOT_STAGE, MusicStage), Message("ケイン「この森は昼でも暗い。足元に気をつけろ。」"),
                     Cursor(CURSOR_GROUP, north), Wait(40), Message("リオ「北の広場に術士がいる……！」"), b.CursorOnPlacement()})}));
  b.Add(Event("光るもの", 0, 0,
              {Page({.nTiming = TIMING_PARTY_TURN_START, .nTurn = 2},
                    {Message("木々のあいだで何かが光った。\n100Sを拾った。"), Money(100)})}));
  // Has no condition beyond its timing, so variable 20 goes up at the end of each party turn.
  b.Add(Event("ターン数", 0, 0, {Page({.nTiming = TIMING_PARTY_TURN_END}, {Variable(20, OP_ADD, 1)})}));
  // The 1 in EnemyGroup is the enemy group of the two goblins, while ambush is a cell group,
  // number 2 in this stage. The group is shown before the cursor moves, so the enemies are there
  // when the message appears.
  b.Add(Event("援軍", 0, 0,
              {Page({.nTiming = TIMING_ENEMY_TURN_START, .nTurn = 3},
                    {EnemyGroup(1, true), Cursor(CURSOR_GROUP, ambush), Message("ゴブリンの援軍があらわれた！")})}));
  b.Add(Event("術士の力", 0, 0,
              {Page({.nTiming = TIMING_ENEMY_TURN_END}, {Status(false, SCOPE_MAP, ACTOR_ENEMY, 1, GAUGE_SP, 5, false)})}));
  b.Add(Event("敵の一息", 0, 0,
              {Page({.nTiming = TIMING_ENEMY_ACTION_END, .nOnce = 0}, {Wait(20), EventVariable(OP_SET, 1)})}));
  b.Add(Event("風", 0, 0,
              {Page({.nTiming = TIMING_ANY_TURN_START, .nTurn = 4},
                    {Message("森の奥から、あたたかい風がふいた。\nやくそうを見つけた。"), Item(ITEM_HERB, 1)})}));
  b.Add(Event("ターンの終わり", 0, 0, {Page({.nTiming = TIMING_ANY_TURN_END}, {Variable(21, OP_ADD, 1), Variable(21, OP_PERCENT, 100)})}));
  b.Add(Event("戦いの前", 0, 0,
              {Page({.nTiming = TIMING_BEFORE_BATTLE, .nScope = SCOPE_MAP, .nActor = ACTOR_LEADER, .nOnce = 0},
                    {Message("アルト「ランタンの灯にかけて！」"), EventVariable(OP_SET, 1)})}));
  // Variable 22 counts battles. Variable 23 runs through the arithmetic operations and comes out
  // the same each time: 2, times 3 is 6, divided by 2 is 3, less 1 is 2.
  b.Add(Event("戦いの数", 0, 0,
              {Page({.nTiming = TIMING_AFTER_BATTLE}, {Command(CMD_NONE), Variable(22, OP_ADD, 1), Variable(23, OP_SET, 2),
                                                       Variable(23, OP_MUL, 3), Variable(23, OP_DIV, 2), Variable(23, OP_SUB, 1)})}));
  // Adding 1 works like setting 1 here, because the page runs just when the variable is 0.
  b.Add(Event("勝ちどき", 0, 0,
              {Page({.nTiming = TIMING_BATTLE_WON, .nOnce = 0}, {Message("セナ「よし、この調子！」"), EventVariable(OP_ADD, 1)})}));
  b.Add(Event("手負い", 0, 0,
              {Page({.nTiming = TIMING_BATTLE_LOST, .nOnce = 0}, {Message("ミラ「無理をしないで！」"), EventVariable(OP_SET, 1)})}));
  b.Add(Event("宝箱", 18, 2,
              {Page({.nTiming = TIMING_PARTY_SPECIAL, .nIcon = SIGN_CHEST, .nScope = SCOPE_EVENT_CELL, .nActor = ACTOR_ACTING,
                     .nOnce = 0, .lpCommandName = "しらべる"},
                    {Message("宝箱を開けた！\nひかりのいしと、斥候ユウの手紙を見つけた。"), Item(ITEM_LIGHTSTONE, 1),
                     HireList(FRIEND_YUU, 1), EventVariable(OP_SET, 1)})}));
  // The rune lies on the north bank, right beside the ford group (x 7 to 8, y 9 to 10). The change
  // touches the group's water cells alone, which makes a second crossing west of the bridge. The
  // sign is removed and the variable set, so the rune works once.
  b.Add(Event("魔法陣", 8, 8,
              {Page({.nTiming = TIMING_PARTY_ACTION_END, .nIcon = SIGN_RUNE, .nScope = SCOPE_EVENT_CELL, .nActor = ACTOR_ACTING, .nOnce = 0},
                    {Message("魔法陣が光り、川に橋がかかった！"), MapChipChange(AREA_GROUP, LAND_WATER, LAND_BRIDGE, ford),
                     Status(true, SCOPE_NONE, ACTOR_ANY, 1, GAUGE_HP, 50, true), Graphic(SIGN_NONE), EventVariable(OP_SET, 1)})}));
  b.Add(Event("たき火", 5, 5,
              {Page({.nTiming = TIMING_PARTY_ACTION_END, .nIcon = SIGN_CAMPFIRE, .nScope = SCOPE_EVENT_CELL, .nActor = ACTOR_PARTY, .nOnce = 0},
                    {Message("オルガ「ともしびの子らよ、待っていた。\n時の魔法で力になろう。」\nオルガが仲間になった。"),
                     Party(FRIEND_OLGA, 1), EventVariable(OP_SET, 1)})}));
  AddStageEnds(b, "森から敵の気配が消えた。");
  b.Condition(b.Stage().m_vVictory, POSSPEC_ENEMY, "敵をすべてたおす", 5);
  b.Condition(b.Stage().m_vDefeat, POSSPEC_LEADER, "アルトがたおれる");
  b.Condition(b.Stage().m_vOther, POSSPEC_CELL, "宝箱をしらべよう", 0, 0, 18, 2);
  b.Condition(b.Stage().m_vOther, POSSPEC_CELL, "たき火の賢者をたずねよう", 0, 0, 5, 5);
  b.Condition(b.Stage().m_vOther, POSSPEC_POS_GROUP, "北の広場に術士", 0, north);
  return b.Stage();
}

// Stage 3: the lantern castle taken by Varg, the largest map.
StageData Stage3() {
  StageBuilder b("ともしび城", 40, 30, LAND_GRASS);
  b.Scatter(0, 0, 40, 30, LAND_GRASS, LAND_FOREST, 7, 53);
  // The castle is built from the outside in: the moat, a solid block of wall, then the floor cut
  // into it, which leaves a ring of wall one cell thick. The gate and bridge come later because
  // they open the wall and moat at x = 19 and 20, in line with the road.
  b.Rect(6, 1, 28, 22, LAND_WATER);
  b.Rect(8, 2, 24, 19, LAND_WALL);
  b.Rect(9, 3, 22, 17, LAND_FLOOR);
  // This wall splits the castle into two halves at y = 10. It covers x 10 to 29; the cells at
  // either end, x = 9 and x = 30, become gates further down.
  b.Rect(10, 10, 20, 1, LAND_WALL);
  b.Set(19, 10, LAND_WALL);
  b.Set(20, 10, LAND_WALL);
  b.Rect(19, 20, 2, 1, LAND_GATE);
  b.Rect(19, 21, 2, 2, LAND_BRIDGE);
  b.Rect(19, 23, 2, 7, LAND_ROAD);
  b.Rect(12, 14, 3, 3, LAND_SAND);
  b.Rect(25, 13, 3, 3, LAND_SAND);
  b.Rect(0, 25, 6, 5, LAND_SWAMP);
  b.Rect(34, 24, 6, 6, LAND_HILLS);
  // Pillars along the great hall.
  for (int x = 11; x < 30; x += 4) {
    b.Set(x, 5, LAND_WALL);
    b.Set(x, 8, LAND_WALL);
  }
  b.Rect(9, 10, 1, 1, LAND_GATE);
  b.Rect(30, 10, 1, 1, LAND_GATE);
  // The first cell, (17, 25), is also where the lantern event below is placed, so that the unit
  // starting there carries it. Moving the group means moving that event too.
  const int place = b.Group("出撃位置", 17, 25, 6, 3);
  const int gate = b.Group("内門の前", 18, 11, 4, 2);
  // Covers the two wall cells, at x = 19 and 20, that the inner gate event turns into a gate,
  // while the group before it holds the cells that set the event off.
  const int wall = b.Group("内門", 19, 10, 2, 1);
  const int throne = b.Group("玉座", 18, 3, 4, 3);
  const int east = b.Group("東の塔", 27, 12, 3, 4);
  b.Stage().m_nPlaceGroup = place;
  b.Stage().m_nClearReward = 1000;
  b.Stage().m_nExpPercent = 120;
  b.Stage().m_strMusic = MusicStage;
  b.Enemy(ENEMY_SKELETON, 19, 17, 0, {Rule(RANGE_REACH, AIM_WEAPON, AI_BATTLE), Rule(RANGE_NEAR, AIM_SELF, AI_WAIT)});
  b.Enemy(ENEMY_SKELETON, 21, 17, 0, {Rule(RANGE_REACH, AIM_MAGIC, AI_BATTLE), Rule(RANGE_NEAR, AIM_SELF, AI_WAIT)});
  b.Enemy(ENEMY_GOLEM, 18, 12, 0, {Rule(RANGE_NEAR, AIM_NEAREST, AI_BATTLE), Rule(RANGE_NEAR, AIM_SELF, AI_WAIT)});
  b.Enemy(ENEMY_GOLEM, 21, 12, 0, {Rule(RANGE_NEAR, AIM_NEAREST, AI_BATTLE), Rule(RANGE_NEAR, AIM_SELF, AI_WAIT)});
  b.Enemy(ENEMY_BANDIT, 12, 15, 0, {Rule(RANGE_REACH, AIM_LOWEST_HP, AI_BATTLE), Rule(RANGE_MAP, AIM_NEAREST, AI_BATTLE)});
  b.Enemy(ENEMY_WOLF, 27, 15, 0, {Rule(RANGE_MAP, AIM_LEADER, AI_BATTLE)});
  b.Enemy(ENEMY_WARLOCK, 14, 6, 0, {Rule(RANGE_REACH, AIM_WEAKEST_ALLY, AI_HEAL, SKILL_HEAL_LIGHT), Rule(RANGE_REACH, AIM_NEAREST, AI_BATTLE)});
  b.Enemy(ENEMY_WARLOCK, 25, 6, 0, {Rule(RANGE_REACH, AIM_NEAREST_ALLY, AI_HEAL, SKILL_HEAL_LIGHT), Rule(RANGE_REACH, AIM_MAGIC, AI_BATTLE)});
  // Varg stands on (20, 4), the cell of the curse event below, which is how he comes to hold it;
  // change both together.
  b.Enemy(ENEMY_VARG, 20, 4, 0, {Rule(RANGE_REACH, AIM_WEAPON, AI_BATTLE), Rule(RANGE_MAP, AIM_DESTINATION, AI_WAIT, 0, throne)});
  b.Enemy(ENEMY_SKELETON, 28, 13, 1, {Rule(RANGE_MAP, AIM_NEAREST, AI_BATTLE)});
  b.Enemy(ENEMY_SKELETON, 28, 14, 1, {Rule(RANGE_MAP, AIM_NEAREST, AI_BATTLE)});
  b.Enemy(ENEMY_WOLF, 36, 26, 2, {Rule(RANGE_MAP, AIM_LEADER, AI_BATTLE)});
  b.Enemy(ENEMY_WOLF, 37, 27, 2, {Rule(RANGE_MAP, AIM_NEAREST, AI_BATTLE)});
  // The view goes to the throne and then back to the start cells before placement opens. The count
  // of -1 takes one mercenary off the hire list, the one the start event put there.
  b.Add(Event("城門", 0, 0,
              {Page({.nTiming = TIMING_STAGE_START},
                    {Message("アルト「ここがともしび城……ヴァルグを止めるぞ！」"), Cursor(CURSOR_GROUP, throne), Wait(30),
                     b.CursorOnPlacement(), HireList(FRIEND_MERCENARY, -1)})}));
  // The lantern goes with the unit placed on the first cell; the curse goes with Varg.
  b.Add(Event("ランタンの灯", 17, 25,
              {Page({.nTiming = TIMING_HOLDER_SPECIAL, .nScope = SCOPE_MAP, .nActor = ACTOR_HOLDER, .lpCommandName = "ともしび"},
                    {Message("ランタンの灯が仲間をつつむ……"), Status(false, SCOPE_MAP, ACTOR_PARTY, 1, GAUGE_HP, 30, true),
                     EventVariable(OP_ADD, 1)}),
               Page({.nTiming = TIMING_HOLDER_ACTION_END, .nScope = SCOPE_MAP, .nActor = ACTOR_HOLDER, .nOnce = 0},
                    {Message("ランタンの灯がゆれている。"), EventVariable(OP_SET, 1), Cursor(CURSOR_EVENT)})},
              true));
  // The first page changes the battle music before Varg speaks and runs once. The third gives 500
  // and clears the stage, so his defeat ends it even while other enemies remain; AddStageEnds
  // covers the case where all are gone.
  b.Add(Event("のろいの印", 20, 4,
              {Page({.nTiming = TIMING_HOLDER_BEFORE_BATTLE, .nOnce = 0},
                    {Music(SLOT_BATTLE, MusicBoss), Message("ヴァルグ「ともしびなど消してくれる！」"), EventVariable(OP_SET, 1)}),
               Page({.nTiming = TIMING_HOLDER_AFTER_BATTLE}, {Variable(24, OP_ADD, 1)}),
               Page({.nTiming = TIMING_HOLDER_BATTLE_WON}, {Message("ヴァルグ「ばかな……この灯は……！」"), Money(500), StageClear()}),
               Page({.nTiming = TIMING_HOLDER_BATTLE_LOST}, {Message("ヴァルグ「むだなことを。」")})},
              true));
  // Runs when a party unit ends its action anywhere in the group before the wall, not just on the
  // event's own cell. The change names LAND_WALL as the land to replace, so other land in the
  // group would stay as it is.
  b.Add(Event("内門", 19, 11,
              {Page({.nTiming = TIMING_PARTY_ACTION_END, .nScope = SCOPE_POS_GROUP, .nActor = ACTOR_PARTY, .nGroup = gate, .nOnce = 0},
                    {Message("ふるい仕掛けが動き、内門が開いた！"), MapChipChange(AREA_GROUP, LAND_WALL, LAND_GATE, wall),
                     EventVariable(OP_SET, 1)})}));
  b.Add(Event("旅の商人", 15, 18,
              {Page({.nTiming = TIMING_PARTY_ACTION_END, .nIcon = SIGN_SHOP, .nScope = SCOPE_EVENT_CELL, .nActor = ACTOR_ACTING},
                    {Message("商人「こんなところで商売さ。見ていくかい？」"),
                     Shop(false, {ITEM_POTION, ITEM_ETHER, ITEM_POWER_SEED, ITEM_IRON_AXE, ITEM_MAIL, ITEM_WARD_RING, ITEM_GALE_BOOTS})})}));
  b.Add(Event("塔の兵", 0, 0,
              {Page({.nTiming = TIMING_PARTY_TURN_START, .nTurn = 3, .nSkipOnReplay = 1},
                    {EnemyGroup(1, true), Cursor(CURSOR_GROUP, east), Message("東の塔から骸骨兵が出てきた！")})}));
  // No cell group covers the wolves' corner, so the cursor is given the first wolf's cell
  // directly. It has to follow if that wolf is moved.
  b.Add(Event("追っ手", 0, 0,
              {Page({.nTiming = TIMING_ENEMY_TURN_START, .nTurn = 5},
                    {EnemyGroup(2, true), Cursor(CURSOR_CELL, 1, 36, 26), Message("背後からオオカミが！")})}));
  b.Add(Event("ひと休み", 0, 0,
              {Page({.nTiming = TIMING_BATTLE_LOST, .nOnce = 0}, {Message("オルガ「時はまだ味方だ。立て直そう。」"), EventVariable(OP_SET, 1)})}));
  AddStageEnds(b, "城から魔物が消えた。ともしびが戻った！");
  // The list shows both ways to win: Varg's fall through the curse event, or every enemy through
  // the shared end event. Counting this stage's Enemy calls from 0, Varg is number 8, so an enemy
  // added before him would shift that count.
  b.Condition(b.Stage().m_vVictory, POSSPEC_ENEMY, "ヴァルグをたおす", 8);
  b.Condition(b.Stage().m_vVictory, POSSPEC_NONE, "または敵をすべてたおす");
  b.Condition(b.Stage().m_vDefeat, POSSPEC_LEADER, "アルトがたおれる");
  b.Condition(b.Stage().m_vOther, POSSPEC_POS_GROUP, "内門を開けよう", 0, gate);
  b.Condition(b.Stage().m_vOther, POSSPEC_CELL, "商人がいる", 0, 0, 15, 18);
  return b.Stage();
}

void WriteStage(GameFolder& folder, StageData stage, const char* lpFile, int nCopy) {
  char szPath[300];
  // Copy 1 of stage 1 becomes data\stg\Stage1.stg_001. Three digits with leading zeros keep the
  // names in order when sorted as text.
  snprintf(szPath, sizeof szPath, "%s_%03d", lpFile, nCopy);
  folder.Wrote(szPath, stage.SaveFile(szPath));
}

// nRequired is the number of the stage that must come first, 0 for none. The map chains them:
// stage 2 asks for 1 and stage 3 for 2, so a new stage in between needs both its own number and
// its successor's requirement changed.
WorldPointEntry StageEntry(int nStage, const char* lpFile, int nRequired, int nAfterClear) {
  WorldPointEntry e;
  e.m_nKind = POINT_STAGE;
  e.m_nIcon = POINTICON_BATTLE;
  e.m_nStage = nStage;
  e.m_nReplayable = 1;
  e.m_nAfterClear = nAfterClear;
  e.m_nRequiredStage = nRequired;
  e.m_strStageFile = lpFile;
  return e;
}

WorldPointEntry Entry(int nKind, int nIcon, int nVariable = 0, int nValue = 0, int nCompare = CMP_EQ) {
  WorldPointEntry e;
  e.m_nKind = nKind;
  e.m_nIcon = nIcon;
  e.m_nVariable = nVariable;
  e.m_nValue = nValue;
  e.m_nCompare = nCompare;
  return e;
}

WorldPoint Point(const char* lpName, int x, int y, std::initializer_list<WorldPointEntry> entries) {
  WorldPoint p;
  p.m_strName = lpName;
  p.m_nX = x;
  p.m_nY = y;
  p.m_vEntry.assign(entries.begin(), entries.end());
  return p;
}

WorldMapData BuildWorldMap() {
  WorldMapData w;
  w.SetDefaults();
  w.m_strName = "ランタンベイル";
  w.ResizeMap(WORLD_WIDTH, WORLD_HEIGHT);
  w.m_nStartX = 6;
  w.m_nStartY = 13;
  w.m_nBackColor = PAL_BACK;
  w.m_nBackPicture = 1;
  w.m_strBackPicture = "bmp\\WorldBack.bmp";
  // One row for each WCHIP_ value, in that order: five kinds that block the way, then five that
  // can be walked on. The loop below gives entry n the chip n, so a cell's value serves as both.
  const struct {
    int nImpassable;
    const char* lpLabel;
  } Kinds[WCHIP_COUNT] = {{1, "海"}, {1, "山脈"}, {1, "深い森"}, {1, "崖"}, {1, "湖"},
                          {0, "平原"}, {0, "道"}, {0, "林"}, {0, "橋"}, {0, "丘"}};
  w.m_vChip.clear();
  for (int n = 0; n < WCHIP_COUNT; n++) {
    WorldMapEntry kind;
    kind.m_nImpassable = Kinds[n].nImpassable;
    kind.m_nChip = n;
    kind.m_strLabel = Kinds[n].lpLabel;
    w.m_vChip.push_back(kind);
  }
  // Writes without a bounds check, unlike StageBuilder::Set, so the coordinates used below must
  // lie inside the world map.
  auto set = [&w](int x, int y, int n) { w.m_vCell[x + (y << w.m_nRowShift)] = n; };
  // An island: plains inside a coast, hills and woods, a mountain range to the north-east.
  for (int y = 0; y < WORLD_HEIGHT; y++)
    for (int x = 0; x < WORLD_WIDTH; x++) {
      // The island is an ellipse around (15, 11), with its limit lowered to 0.92 or 0.84 in some
      // columns to roughen the coast. At (20, 3) the sum is 0.16 + 0.79 = 0.95; the plain ellipse
      // would make that land, but the remainder there is 2, the limit is 0.84, and the cell
      // becomes sea.
      const double dx = (x - 15.0) / 12.5, dy = (y - 11.0) / 9.0;
      const bool bLand = dx * dx + dy * dy < 1.0 - 0.08 * ((x * 7 + y * 3) % 3);
      set(x, y, bLand ? WCHIP_PLAIN : WCHIP_SEA);
    }
  for (int x = 16; x < 26; x++) set(x, 4, WCHIP_PEAKS);
  for (int y = 5; y < 8; y++) set(25, y, WCHIP_PEAKS);
  for (int x = 8; x < 13; x++)
    for (int y = 6; y < 9; y++) set(x, y, WCHIP_WOOD);
  for (int x = 13; x < 16; x++) set(x, 15, WCHIP_DEEPWOOD);
  set(10, 16, WCHIP_LAKE);
  set(11, 16, WCHIP_LAKE);
  for (int x = 18; x < 22; x++) set(x, 16, WCHIP_HILLS);
  set(5, 9, WCHIP_CLIFF);
  set(5, 10, WCHIP_CLIFF);
  // The road from the village past both stages to the castle.
  for (int x = 6; x < 15; x++) set(x, 13, WCHIP_ROAD);
  // The road turns north at x = 15 and then east along y = 9. The inlet starts one row lower, at y
  // = 10, and the bridge is set after the road so that it replaces the road's cell at x = 17.
  for (int y = 9; y < 13; y++) set(15, y, WCHIP_ROAD);
  set(15, 13, WCHIP_ROAD);
  for (int x = 15; x < 22; x++) set(x, 9, WCHIP_ROAD);
  // A sea inlet reaches up to the road, which crosses it on a bridge.
  for (int y = 10; y < WORLD_HEIGHT; y++) set(17, y, WCHIP_SEA);
  set(17, 9, WCHIP_BRIDGE);
  for (int y = 6; y < 9; y++) set(22, y, WCHIP_ROAD);
  w.m_vPoint.clear();
  // The village sits on the map's start position, and the four points on the main route lie on
  // road cells. Changing the road means checking their coordinates.
  w.m_vPoint.push_back(Point("ともしびの村", 6, 13, {Entry(POINT_ROAD, POINTICON_VILLAGE)}));
  w.m_vPoint.push_back(Point("村の入口", 10, 13, {StageEntry(1, Stage1File, 0, AFTER_CLEAR_NOTHING)}));
  // The point has two entries: the stage, which requires stage 1, and after it a sealed wall that
  // names no required stage. The castle is set up the same way with stage 2.
  w.m_vPoint.push_back(Point("くらやみの森", 15, 9,
                             {StageEntry(2, Stage2File, 1, AFTER_CLEAR_NOTHING), Entry(POINT_WALL, POINTICON_SEALED)}));
  w.m_vPoint.push_back(Point("ともしび城", 22, 6,
                             {StageEntry(3, Stage3File, 2, AFTER_CLEAR_END_GAME), Entry(POINT_WALL, POINTICON_SEALED)}));
  // The shrine by the lake opens once the story's first variable is set by the start event.
  w.m_vPoint.push_back(Point("湖のほこら", 11, 17, {Entry(POINT_ROAD, POINTICON_VILLAGE, 10, 1, CMP_GE)}));
  w.m_vPoint2.assign(1, WorldPoint());
  w.m_vPoint2[0].m_strName = "デフォルト";
  return w;
}

// Gives a new game its music, money, items and first four party members. Variable 10 is the one
// the lake shrine on the world map tests for at least 1, so the number must stay the same in both
// places.
EventSet BuildStartEvent() {
  return Event("はじまり", 0, 0,
               {Page({.nTiming = TIMING_STAGE_START},
                     {Message("ともしびの村に、魔術師ヴァルグの影がせまる……"), Variable(10, OP_SET, 1), Music(SLOT_WORLD, MusicWorld),
                      Music(SLOT_BATTLE, MusicBattle), Money(300), Item(ITEM_HERB, 5), Item(ITEM_POTION, 2),
                      HireList(FRIEND_MERCENARY, 1), Party(FRIEND_ALT, 1), Party(FRIEND_MIRA, 1), Party(FRIEND_KAIN, 1),
                      Party(FRIEND_RIO, 1)})});
}

}  // namespace

void WriteWorld(GameFolder& folder) {
  EventSet start = BuildStartEvent();
  folder.Wrote(StartEventDatPath, start.SaveFile(StartEventDatPath));
  WorldMapData world = BuildWorldMap();
  folder.Wrote(WorldMapDatPath, world.SaveFile(WorldMapDatPath));
  // MakeFolder creates a single level, so the data folder must exist by now, and the stages can be
  // saved only after this call. A folder already there is accepted, which lets the tool run again
  // over an earlier result.
  folder.MakeFolder("data\\stg");
  // The draft gets the lower number. Swapping the two numbers would make the draft the newest
  // copy.
  WriteStage(folder, Stage1Draft(), Stage1File, 0);
  WriteStage(folder, Stage1(), Stage1File, 1);
  WriteStage(folder, Stage2(), Stage2File, 0);
  WriteStage(folder, Stage3(), Stage3File, 0);
}
