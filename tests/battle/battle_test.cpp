// The battle scene's flow from the stage's hand-over to the hand-back: who acts first, the
// player's commands (attack, quick skill, item), the enemy's turns, knock-outs, the turn limit and
// the write-back into both unit records.
#include "battle/battle.h"

#include "battle_scene_fixture.h"
#include "data/stagedata.h"
#include "platform/sound_files.h"

namespace {

// Each test here runs on the first back end of the list, the 32-bit D3D one. Tests set the unit
// records, skills and system values first and call StartBattle after that, then drive frames and
// compare both the battle's own copies and the list of phases entered.
class BattleFlow : public BattleSceneTest {
 protected:
  // The base set-up has to come first: it writes the bitmap files that StartGraphics loads.
  void SetUp() override {
    BattleSceneTest::SetUp();
    StartGraphics(kBattleBackEnds[0]);
  }
  // This reads through the live battle, so it must be called before the frame that follows the
  // hand-back, when the battle is deleted.
  const Vector<std::string>& Results() { return Battle()->m_resultMessages; }
  // The phases entered from the given one on, up to and with the next one of the list.
  static std::vector<int> Round(const std::vector<int>& phases, size_t nFrom, size_t nCount) {
    // Both ends are clamped to the list's size, so a fight that stopped early gives a shorter
    // vector and a failed comparison instead of a read past the end.
    return std::vector<int>(phases.begin() + std::min(nFrom, phases.size()), phases.begin() + std::min(nFrom + nCount, phases.size()));
  }
};

// A phase is recorded only when it differs from the last one recorded, so each stands once here
// however many frames it lasts.
const std::vector<int> kPlayerRound = {BP_INTRO, BP_COMMAND, BP_ATTACK, BP_ANIMATE, BP_DAMAGE, BP_MESSAGES, BP_KNOCKOUT, BP_TURNEND};
// The enemy chooses by itself: BP_ENEMY stands where the player's round has BP_COMMAND and
// BP_ATTACK.
const std::vector<int> kEnemyRound = {BP_INTRO, BP_ENEMY, BP_ANIMATE, BP_DAMAGE, BP_MESSAGES, BP_KNOCKOUT, BP_TURNEND};

TEST_F(BattleFlow, PartyStartedFightRunsToTheEnemysFallAndHandsBack) {
  StartBattle(true);
  Frame();
  ASSERT_NE(Battle(), nullptr);
  // The side that starts the fight gets 500 points ahead. At 100 points a turn it reaches 1000 and
  // acts on turn 5, while the other side, from 0, acts on turn 10.
  EXPECT_EQ(Battle()->m_charaFriend.m_nPoints, 500);
  EXPECT_EQ(Battle()->m_charaEnemy.m_nPoints, 0);
  ASSERT_TRUE(RunTo(BP_COMMAND));
  EXPECT_EQ(Battle()->m_nTurn, 5);  // 500 + 5 x 100
  EXPECT_EQ(Battle()->m_pActor, &Battle()->m_charaFriend);
  Frame();
  SaveFrame("battle_command_menu");
  Press(1);
  ASSERT_EQ(Battle()->m_nPhase, BP_ATTACK);
  SaveFrame("battle_prediction");
  // The prediction is exact because the fixture sets both variance bounds to 100. Each blow takes
  // 20, so the party's two hits taken bring it from 50 to 30 to 10, the value checked at the end.
  EXPECT_EQ(Battle()->m_result.m_nValue, 20);
  EXPECT_EQ(Battle()->m_result.m_nHit, 140);
  Press(1);
  ASSERT_TRUE(RunTo(BP_DAMAGE));
  // The frame count only picks a moment when the picture shows the digits; saving a frame does not
  // advance the battle.
  for (int i = 0; i < 16; i++) Frame();
  SaveFrame("battle_digits");
  // RunTo presses nothing, so this also shows that the phases between a blow and the enemy's turn
  // pass without a confirm.
  ASSERT_TRUE(RunTo(BP_ENEMY));
  ASSERT_TRUE(RunTo(BP_ANIMATE));
  for (int i = 0; i < 20; i++) Frame();
  SaveFrame("battle_effect");
  ASSERT_TRUE(PlayToEnd());

  // A struck at turns 5, 15 and 25, B at 10 and 20.
  std::vector<int> expected = {BP_ENTER};
  for (const auto& round : {kPlayerRound, kEnemyRound, kPlayerRound, kEnemyRound, kPlayerRound}) expected.insert(expected.end(), round.begin(), round.end());
  // The closing -1 is the phase after BP_LEAVE. It is still recorded because the battle object
  // outlives the frame in which it hands back.
  expected.insert(expected.end(), {BP_RESULTS, BP_LEAVE, -1});
  EXPECT_EQ(phases_, expected);
  EXPECT_EQ(enemy.m_nKnockedOut, 2);  // shown as fallen
  EXPECT_EQ(enemy.m_Stat[STAT_HP].m_nCurrent, 0);
  EXPECT_EQ(party.m_nKnockedOut, 0);
  EXPECT_EQ(party.m_Stat[STAT_HP].m_nCurrent, 10);
  // A fallen enemy is only marked in its own record; the list of the fallen stays empty.
  EXPECT_TRUE(Progress.m_vFallen.empty());
  EXPECT_EQ(SceneMgr.m_nPrevScene, SCENE_BATTLE);
  // StartBattle set this flag to 1, and the hand-back has to clear it.
  EXPECT_EQ(SceneMgr.m_bKeepScenes, 0);
  Frame();
  EXPECT_EQ(Battle(), nullptr);  // deleted at the next switch; the stage stays
  EXPECT_NE(SceneMgr.m_pStage, nullptr);
}

TEST_F(BattleFlow, EnemyStartedFightGivesTheEnemyTheFirstTurn) {
  StartBattle(false);
  Frame();
  EXPECT_EQ(Battle()->m_charaFriend.m_nPoints, 0);
  EXPECT_EQ(Battle()->m_charaEnemy.m_nPoints, 500);
  ASSERT_TRUE(RunTo(BP_COMMAND));
  // Index 0 is BP_ENTER, so the first round starts at index 1. RunTo has already gone on into the
  // second round, so the first is complete.
  EXPECT_EQ(Round(phases_, 1, kEnemyRound.size()), kEnemyRound);
  EXPECT_EQ(Battle()->m_nTurn, 10);
  EXPECT_EQ(Battle()->m_charaFriend.Current(STAT_HP), 30);
}

TEST_F(BattleFlow, FallenPartyUnitGetsOnlyItsDeathLineAndJoinsTheFallen) {
  // At 80 one blow is enough to fell the party's unit, so the fight ends on the enemy's first
  // action.
  enemy.m_Stat[STAT_ATTACK].m_nBase = enemy.m_Stat[STAT_ATTACK].m_nCurrent = 80;
  StartBattle(false);
  ASSERT_TRUE(PlayTo(BP_RESULTS));
  ASSERT_EQ(Results().size(), 1u);
  EXPECT_EQ(Results()[0], "アレスはしんだ…");
  // During the results only the battle's copy shows the knock-out being checked; the unit record
  // is compared after the hand-back has written it.
  EXPECT_EQ(Battle()->m_charaFriend.m_nKo, 2);
  ASSERT_TRUE(PlayToEnd());
  EXPECT_EQ(party.m_nKnockedOut, 2);
  ASSERT_EQ(Progress.m_vFallen.size(), 1u);
  // The entry must still carry the name although the party slot it came from has been freed.
  EXPECT_EQ(Progress.m_vFallen[0].m_strName, "アレス");
  EXPECT_EQ(party.m_nClass, 0);  // its party slot is free
  EXPECT_EQ(enemy.m_nKnockedOut, 0);
}

TEST_F(BattleFlow, QuickSkillLetsTheSameUnitChooseAgainWithoutSpendingTheTurn) {
  const int nQuick = AddSkill(SKILL_HEAL, TARGET_PARTY, 10);
  SkillList[nQuick].m_nQuick = 1;
  const int nPlain = AddSkill(SKILL_MAGIC, TARGET_ENEMY, 5);
  party.m_vSkill.assign(2, SkillSlot());
  party.m_vSkill[0].m_nSkill = nPlain;
  party.m_vSkill[1].m_nSkill = nQuick;
  party.m_Stat[STAT_HP].m_nCurrent = 20;
  StartBattle(true);
  ASSERT_TRUE(RunTo(BP_COMMAND));
  ASSERT_EQ(Battle()->m_nCmdCount, 4);
  // With all four commands enabled, two steps down from the top reach the quick skills.
  Press(0, PAD_DOWN);
  Press(0, PAD_DOWN);
  Press(1);
  ASSERT_EQ(Battle()->m_nPhase, BP_QUICK);
  // Step 1 is the list and step 2 the choice of target, so a refused skill leaves the step at 1.
  Press(1);  // the plain skill is greyed in the quick list and refused
  EXPECT_EQ(Battle()->m_nStep, 1);
  SaveFrame("battle_quick_list");
  Press(0, PAD_DOWN);
  Press(1);
  ASSERT_EQ(Battle()->m_nStep, 2);
  EXPECT_EQ(Battle()->m_nSkill, nQuick);
  Press(1);
  EXPECT_EQ(Battle()->m_charaFriend.m_bQuickUsed, 1);
  // The press above ran two frames, and the last phase recorded by then is BP_ANIMATE. Counting
  // from nMark - 1 therefore includes it.
  const size_t nMark = phases_.size();
  ASSERT_TRUE(RunTo(BP_COMMAND));
  EXPECT_EQ(Round(phases_, nMark - 1, 7),
            (std::vector<int>{BP_ANIMATE, BP_DAMAGE, BP_MESSAGES, BP_KNOCKOUT, BP_TURNEND, BP_COMMAND}));
  // The turn is still 5, so the quick skill did not let time run on. The heal gives (12 + 10) x 50
  // / 100 = 11, from 20 to 31.
  EXPECT_EQ(Battle()->m_nTurn, 5);
  EXPECT_EQ(Battle()->m_pActor, &Battle()->m_charaFriend);
  EXPECT_EQ(Battle()->m_charaFriend.Current(STAT_HP), 31);  // まりょく 12 + power 10, at the heal percent 50
  // A second quick skill in the same action is refused.
  Press(0, PAD_DOWN);
  Press(0, PAD_DOWN);
  Press(1);
  EXPECT_EQ(Battle()->m_nPhase, BP_COMMAND);
}

TEST_F(BattleFlow, QuickSkillThatReachesTheLimitEndsTheFightWithoutAnotherChoice) {
  LandList[LAND_FOREST].m_nBattleTimeKind = 1;
  LandList[LAND_FOREST].m_nBattleTimePercent = 10;  // 27 turns become 3, below the current turn 5
  struct Case {
    int nEffect;
    int nTarget;
    // For the land skill the power carries the land's number plus one.
    int nPower;
  } cases[] = {{SKILL_TIME, TARGET_TIME, 5}, {SKILL_LAND, TARGET_LAND, LAND_FOREST + 1}};
  for (const Case& c : cases) {
    // Each case starts from a fresh skill list with one blank entry, so the skill of the case
    // before cannot play a part.
    SkillList.assign(1, SkillData());
    const int nQuick = AddSkill(c.nEffect, c.nTarget, c.nPower);
    SkillList[nQuick].m_nQuick = 1;
    SkillList[nQuick].m_nHit = 100;
    party.m_vSkill.assign(1, SkillSlot());
    party.m_vSkill[0].m_nSkill = nQuick;
    StartBattle(true);
    ASSERT_TRUE(RunTo(BP_COMMAND)) << c.nEffect;
    Press(0, PAD_DOWN);
    Press(0, PAD_DOWN);
    Press(1);
    ASSERT_EQ(Battle()->m_nPhase, BP_QUICK) << c.nEffect;
    Press(1);
    Press(1);
    const size_t nMark = phases_.size();
    ASSERT_TRUE(RunTo(BP_RESULTS)) << c.nEffect;
    // The round is the same as for a plain quick skill up to BP_TURNEND, but then BP_RESULTS
    // follows where the same unit would otherwise choose again.
    EXPECT_EQ(Round(phases_, nMark - 1, 7),
              (std::vector<int>{BP_ANIMATE, BP_DAMAGE, BP_MESSAGES, BP_KNOCKOUT, BP_TURNEND, BP_RESULTS}))
        << c.nEffect;
    EXPECT_GE(Battle()->m_nTurn, Battle()->m_nTurnMax) << c.nEffect;
    ASSERT_EQ(Results().size(), 1u) << c.nEffect;
    // Only the start of the line is compared, as the amount is not what this test is about. It is
    // the sole line, so there is none for a knock-out.
    EXPECT_EQ(Results()[0].rfind("EXを", 0), 0u) << c.nEffect;
  }
}

TEST_F(BattleFlow, ItemHealsTheUserAndLeavesTheStock) {
  party.m_Stat[STAT_HP].m_nCurrent = 20;
  GameSystem.m_nHealPercent = 100;
  stock[0].m_nItem = ITEM_GEM;  // a treasure comes first; the list opens on the medicine
  stock[0].m_nCount = 1;
  stock[1].m_nItem = ITEM_POTION;
  stock[1].m_nCount = 3;
  StartBattle(true);
  ASSERT_TRUE(RunTo(BP_COMMAND));
  for (int i = 0; i < 3; i++) Press(0, PAD_DOWN);
  Press(1);
  ASSERT_EQ(Battle()->m_nPhase, BP_ITEM);
  Frame();
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 1);
  SaveFrame("battle_item_list");
  Press(1);
  ASSERT_EQ(Battle()->m_nStep, 2);
  EXPECT_EQ(Battle()->m_nItem, ITEM_POTION);
  // Healing is carried as a negative result, here -30, but the number shown on the unit is the
  // positive 30, in row 3. HP goes from 20 to 50.
  EXPECT_EQ(Battle()->m_result.m_nValue, -30);
  Press(1);
  ASSERT_TRUE(RunTo(BP_DAMAGE));
  Frame();
  EXPECT_EQ(Battle()->m_charaFriend.m_damage.m_nRow, 3);
  EXPECT_EQ(Battle()->m_charaFriend.m_damage.m_nValue, 30);
  EXPECT_EQ(Battle()->m_charaFriend.Current(STAT_HP), 50);
  EXPECT_EQ(stock[1].m_nCount, 2);
}

TEST_F(BattleFlow, TurnLimitEndsTheFightWithoutAKnockOutLine) {
  // With speed 10 the starter first acts on turn 5, so a limit of 3 ends the fight before that,
  // and a limit of 0 does too. Speed 0 with a limit of 60 shows that even the slowest units get to
  // act.
  struct Case {
    int nLimit;
    int nSpeed;
    bool bActions;
  } cases[] = {{0, 10, false}, {60, 0, true}, {3, 10, false}};
  for (const Case& c : cases) {
    GameSystem.m_nTurnLimit = c.nLimit;
    for (FriendData* p : {&party}) p->m_Stat[STAT_SPEED].m_nCurrent = c.nSpeed;
    enemy.m_Stat[STAT_SPEED].m_nCurrent = c.nSpeed;
    // The hand-back writes HP and knock-outs into these records, so they are restored before each
    // case; otherwise the blows of the second case would carry over into the third.
    party.m_Stat[STAT_HP].m_nCurrent = enemy.m_Stat[STAT_HP].m_nCurrent = 50;
    enemy.m_nKnockedOut = 0;
    StartBattle(true);
    ASSERT_TRUE(PlayToEnd()) << c.nLimit;
    const bool bActed = std::find(phases_.begin(), phases_.end(), BP_ANIMATE) != phases_.end();
    EXPECT_EQ(bActed, c.bActions) << c.nLimit;
    // Once units have acted the fight may also end by a knock-out, so the result lines are checked
    // only for the cases without actions.
    if (!c.bActions) {
      ASSERT_EQ(Results().size(), 1u) << c.nLimit;
      EXPECT_EQ(Results()[0].rfind("EXを", 0), 0u) << c.nLimit;
    }
  }
}

TEST_F(BattleFlow, LevelUpWithALearnedSkillReachesTheRecordAndTheScoutPoints) {
  const int nSkill = AddSkill(SKILL_MAGIC, TARGET_ENEMY, 5);
  GameSystem.m_nExpBase = 250;
  GameSystem.m_dExpPerLevel = 0;
  GameSystem.m_dExpFactor = 1;
  CurrentStage.m_nExpPercent = 100;
  // Growth is in hundredths of a point: 500 gives 5 a level, so two levels give the + 10 of the
  // message. The eleven entries cover indexes up to the maximum level 10, and the carries are
  // cleared so that no left-over hundredths change the sum.
  for (auto& growth : party.m_vGrowth) growth.assign(11, 500);
  for (int& carry : party.m_nGrowCarry) carry = 0;
  party.m_vSkill.assign(4, SkillSlot());
  SkillPlan plan;
  plan.m_nSkill = nSkill;
  // The plan's level 2 is passed on the way from 1 to 3, so a skill due at a level in between must
  // be learned as well.
  plan.m_nLevel = 2;
  party.m_vSkillPlan = {plan};
  party.m_Stat[STAT_ATTACK].m_nCurrent = 60;  // one blow fells the enemy
  Progress.m_nScoutPoints = 10;
  StartBattle(true);
  ASSERT_TRUE(PlayTo(BP_RESULTS));
  ASSERT_EQ(Results().size(), 3u);
  EXPECT_EQ(Results()[0], "スライムをたおした！");
  EXPECT_EQ(Results()[1], "EXを250かくとく！");
  EXPECT_EQ(Results()[2],
            "アレスのLVが2あがった！\nHP   + 10  SP   + 10\nこうげき + 10  まもり  + 10\nまりょく + 10  ていこう + 10\n"
            "わざ   + 10  はんのう + 10\nはやさ  + 10\nあらたにスキルをおぼえた！");
  Press(1);
  SaveFrame("battle_result");
  ASSERT_TRUE(PlayToEnd());
  EXPECT_EQ(party.m_nLevel, 3);
  // A level costs 100 here: 250 pays for two and leaves 50.
  EXPECT_EQ(party.m_nExp, 50);
  EXPECT_EQ(party.m_Stat[STAT_HP].m_nBase, 60);
  EXPECT_EQ(party.m_Stat[STAT_HP].m_nCurrent, 60);  // 50 of 50, then the rise of 10
  EXPECT_EQ(party.m_vSkill[0].m_nSkill, nSkill);
  // The scout points rise by the two levels gained, from 10 to 12.
  EXPECT_EQ(Progress.m_nScoutPoints, 12);
}

}  // namespace

namespace {

TEST_F(BattleFlow, CommandMenuHoldsTheEnabledCommandsOrElseTheAttack) {
  struct Case {
    std::vector<int> flags;
    // The position of a flag is the command's number. With no flag set the attack remains, so the
    // menu is never empty, and a list shorter than four counts the absent flags as off.
    std::vector<int> ids;
  } cases[] = {{{1, 1, 1, 1}, {0, 1, 2, 3}}, {{0, 1, 0, 1}, {1, 3}}, {{0, 0, 0, 0}, {0}}, {{1, 0}, {0}}};
  for (const Case& c : cases) {
    GameSystem.m_vBattleMenu.assign(c.flags.size(), CommandFlag());
    for (size_t i = 0; i < c.flags.size(); i++) GameSystem.m_vBattleMenu[i].m_nFlag = c.flags[i];
    StartBattle(true);
    Frame();
    // Only the first m_nCmdCount entries of the array belong to the menu.
    const std::vector<int> ids(Battle()->m_nCmdId, Battle()->m_nCmdId + Battle()->m_nCmdCount);
    EXPECT_EQ(ids, c.ids);
  }
}

TEST_F(BattleFlow, LongSkillListShowsTenRowsAndScrolls) {
  party.m_vSkill.assign(14, SkillSlot());
  // Every slot gets a skill of its own, so the check on the chosen skill can tell one row from
  // another.
  for (SkillSlot& slot : party.m_vSkill) slot.m_nSkill = AddSkill(SKILL_MAGIC, TARGET_ENEMY, 5);
  StartBattle(true);
  ASSERT_TRUE(RunTo(BP_COMMAND));
  Press(0, PAD_DOWN);
  Press(1);
  ASSERT_EQ(Battle()->m_nPhase, BP_SKILL);
  Frame();
  EXPECT_EQ(Battle()->m_nListRows, 10);
  for (int i = 0; i < 12; i++) Press(0, PAD_DOWN);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 12);
  // The cursor's row counts through the whole list, not the visible part. Row 12 in a window of
  // ten puts the top at 12 - 9 = 3 and the cursor on the last visible line, at y = 264.
  EXPECT_EQ(Battle()->m_nListTop, 3);
  EXPECT_EQ(MenuCursor.m_pCur->nY, 104 + 16 + 16 * 9);
  Press(1);
  EXPECT_EQ(Battle()->m_nSkill, party.m_vSkill[12].m_nSkill);
  Press(2);  // back to the list, then to the menu
  EXPECT_EQ(Battle()->m_nStep, 1);
  Press(2);
  EXPECT_EQ(Battle()->m_nPhase, BP_COMMAND);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 1) << "the menu's cursor where it was";
}

}  // namespace

namespace {

// The action's sound through the stand-in's hand-moved mixer: the system sounds are silent, the
// sword's own sound is a tone.
class BattleSound : public BattleFlow {
 protected:
  void SetUp() override {
    BattleFlow::SetUp();
    // The mixer is put under manual control before the sound layer starts, so sound moves on only
    // when a test mixes it.
    wincontrol::set_sound_manual(true);
    ASSERT_TRUE(DSInit(hWnd_, 22050, 8, 1));
    // A wave of zero amplitude still counts as playing. System sounds are therefore found by their
    // buffer's status and the sword's by what is heard, and the two cannot be confused.
    WriteFile("wave/silent.wav", soundfiles::ToneWave(22050, 440, 0, 0.5));
    WriteFile("wave/SkillAndItem/sword.wav", soundfiles::ToneWave(22050, 440, 0.5));
    WaveList.assign(SYSTEM_SOUNDS, WaveEntry{});
    for (WaveEntry& wave : WaveList) {
      snprintf(wave.szFileName, sizeof wave.szFileName, "%s", "wave\\silent.wav");
      wave.nCopies = 1;
    }
    DSBufferGropes.assign(SYSTEM_SOUNDS, DSBufferGrope{});
    ASSERT_TRUE(DSCreateBufferGropeFromList(&DSBufferGropes, &WaveList, 0));
    // Playing and the sound test use the first buffer without a check, so the groups must really
    // have been made.
    ASSERT_NE(DSBufferGropes[SE_ATTACK].lpBuffers, nullptr);
  }
  void TearDown() override {
    EndScenes();  // the battle's own sound group goes before the sound layer
    DSUnInit();
    DSBufferGropes.clear();
    WaveList.clear();
    wincontrol::mix_sound(16);
    wincontrol::set_sound_manual(false);
    BattleFlow::TearDown();
  }
  static bool Playing(int nSound) {
    DWORD status = 0;
    DSBufferGropes[nSound].lpBuffers[0]->GetStatus(&status);
    return status & DSBSTATUS_PLAYING;
  }
  // Mixing also moves playback on, so a call both listens and uses up sound.
  static bool Heard() {
    const std::vector<int16_t> mixed = wincontrol::mix_sound(2048);
    return std::any_of(mixed.begin(), mixed.end(), [](int16_t v) { return v != 0; });
  }
};

TEST_F(BattleSound, AttackPlaysTheWeaponsSoundOrElseTheSystemsAttack) {
  struct Case {
    int nWeapon;
    const char* lpSound;
    bool bSystem, bWeapon;
  } cases[] = {{ITEM_NONE, "", true, false},
               {ITEM_SWORD, "wave\\SkillAndItem\\sword.wav", false, true},
               {ITEM_SWORD, "", true, false},
               {ITEM_SWORD, "wave\\SkillAndItem\\missing.wav", false, false}};
  for (const Case& c : cases) {
    ItemList[ITEM_SWORD].m_strSound = c.lpSound;
    party.m_Equip[0].m_nItem = c.nWeapon;
    party.m_Equip[0].m_nCount = c.nWeapon ? 1 : 0;
    StartBattle(true);
    ASSERT_TRUE(PlayTo(BP_ANIMATE));
    Heard();  // the menu's own sounds are silent; the mixer starts clean
    // Sounds started by the menu could still count as playing, since the mixer stands still
    // between calls. Stopping them means that what is found below began in the next 16 frames.
    for (DSBufferGrope& grope : DSBufferGropes) grope.lpBuffers[0]->Stop();
    for (int i = 0; i < 16; i++) Frame();
    // The status is read before Heard, because Heard moves the mixer on.
    EXPECT_EQ(Playing(SE_ATTACK), c.bSystem) << c.lpSound;
    EXPECT_EQ(Heard(), c.bWeapon) << c.lpSound;
  }
}

}  // namespace
