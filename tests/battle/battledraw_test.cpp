// The battle screen: frame sequences at the frame rate, the effect's palette ramps, the falling
// digits, the turn gauge, the status windows at the screen's edge, faces and effects named
// beyond their sheets, the shared face sheet, the background's fallbacks and missing sheets.
#include "battle/battledraw.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>

#include "battle_scene_fixture.h"

namespace {

TEST(BattleSequences, DurationsFollowTheFrameRateButTheStillFaceStaysEndless) {
  struct Case {
    double dScale;
    int nActing, nEffect0, nEffect1;
  } cases[] = {{0.5, 3, 5, 9}, {1.0, 6, 11, 18}, {2.0, 12, 22, 36}, {2.4, 14, 26, 43}};
  for (const Case& c : cases) {
    ScaleBattleSequences(c.dScale);
    EXPECT_EQ(BattleFaceSequences[0][0].nDuration, INT_MAX) << c.dScale;
    for (int i = 0; i < 3; i++) EXPECT_EQ(BattleFaceSequences[1][i].nDuration, c.nActing) << c.dScale;
    // A jump entry uses its duration field for the number of the sequence to go to, so multiplying
    // that field by the frame scale would send the face elsewhere at a target other than 0.
    EXPECT_EQ(BattleFaceSequences[1][3].nCell, -3);
    EXPECT_EQ(BattleFaceSequences[1][3].nDuration, 0) << "the jump still names the still sequence";
    EXPECT_EQ(BattleEffectSequences[0][0].nDuration, c.nEffect0) << c.dScale;
    EXPECT_EQ(BattleEffectSequences[0][1].nDuration, c.nEffect1) << c.dScale;
    EXPECT_EQ(BattleEffectSequences[0][2].nCell, EFFECT_END);
  }
  // Start-up may run again (a second game in the same process): the scaling does not compound.
  ScaleBattleSequences(2.0);
  // The second call must give 6 x 2 = 12 again and not 24, so the lengths have to come from the
  // unscaled values and not from the table's present contents.
  ScaleBattleSequences(2.0);
  EXPECT_EQ(BattleFaceSequences[1][0].nDuration, 12);
  // The tables are global and outlive the test, so the normal scale is put back for whatever runs
  // next.
  ScaleBattleSequences(1.0);
}

TEST(BattleSequences, ActingFaceReturnsToTheStillFaceAndTheEffectHoldsItsEnd) {
  ScaleBattleSequences(1.0);
  FrameAnim face;
  face.m_ppTable = BattleFaceSequences;
  face.Start(1);
  std::vector<int> cells;
  // Three cells of 6 frames take 18 calls, so 20 are enough to pass the jump. The sixth call
  // already gives cell 1 and the twelfth cell 2.
  for (int i = 0; i < 20; i++) cells.push_back(face.Advance());
  EXPECT_EQ(cells[4], 0);
  EXPECT_EQ(cells[5], 1);
  EXPECT_EQ(cells[11], 2);
  EXPECT_EQ(face.m_nSequence, 0);
  FrameAnim effect;
  effect.m_ppTable = BattleEffectSequences;
  effect.Start(0);
  int nEnd = 0;
  // The bound of 40 keeps a sequence that never ends from hanging the test; nEnd then stays 0 and
  // the check below fails.
  for (int i = 1; i <= 40 && !nEnd; i++) {
    if (effect.Advance() == EFFECT_END) nEnd = i;
  }
  EXPECT_EQ(nEnd, 29);  // 11 + 18 frames
  for (int i = 0; i < 5; i++) EXPECT_EQ(effect.Advance(), EFFECT_END);
}

// The tests of this suite run once per graphics back end and judge the result by pixels and by the
// battle's own state.
class BattleScreen : public BattleSceneTest, public ::testing::WithParamInterface<BattleBackEnd> {
 protected:
  void SetUp() override {
    BattleSceneTest::SetUp();
    StartGraphics(GetParam());
  }
  // A battle whose Load has run, in the phase it would start with.
  BattleScene& Loaded(bool bPlayerPhase = true, int nLand = LAND_NONE) {
    // StartBattle alone is not enough: the Frame that follows runs Load, and only then are the
    // sheets there to draw from. A test that wants another frame rate sets frameRate_ before
    // calling this.
    StartBattle(bPlayerPhase, nLand);
    Frame();
    return *Battle();
  }
  DWORD At(int x, int y) { return RgbOf(&BackBuffer, x, y); }
};

TEST_P(BattleScreen, PaletteKindsPickTheirRampAndUnknownKindsCountAsNone) {
  BattleScene& battle = Loaded();
  // Kinds 2 to 7 pick ramps 0 to 5. Kind 1 recolours but leaves the six ramps with their own
  // colours at the start, and numbers outside 0 to 7 behave like kind 0.
  struct Case {
    int nKind, bRecolor, nRamp;  // the ramp of the loaded palette every ramp shows, -1 none
  } cases[] = {{0, 0, -1}, {1, 1, -1}, {2, 1, 0}, {3, 1, 1}, {7, 1, 5}, {8, 0, -1}, {-1, 0, -1}, {1000, 0, -1}};
  for (const Case& c : cases) {
    battle.PrepareEffect(c.nKind);
    EXPECT_EQ(battle.m_effect.m_bRecolor, c.bRecolor) << c.nKind;
    for (int i = 0; i < 256; i++) {
      const bool bRamp = i >= 192 && i < 240 && c.nRamp >= 0;
      // The ramps are six runs of 8 colours from 192 to 239. For kind 3, colour 209 is place 1 of
      // its own ramp and must show colour 192 + 8 + 1 = 201.
      const PALETTEENTRY& want = DDPalette[bRamp ? 192 + 8 * c.nRamp + (i - 192) % 8 : i];
      // Three bytes cover red, green and blue; the flags byte of the entry is left out of the
      // comparison.
      ASSERT_EQ(std::memcmp(&DDBasePalette[i], &want, 3), 0) << "kind " << c.nKind << " colour " << i;
    }
  }
}

TEST_P(BattleScreen, RampsTurnWithinThemselvesAtHighFrameRates) {
  frameRate_ = 120;
  BattleScene& battle = Loaded();
  const int nSkill = AddSkill(SKILL_MAGIC, TARGET_ENEMY, 5);
  SkillList[nSkill].m_nColorAnime = 4;
  PALETTEENTRY ramp[8];
  // Colour kind 4 stands for ramp 2, which begins at 192 + 16. The copy comes from the loaded
  // palette, which the effect does not change.
  std::memcpy(ramp, &DDPalette[192 + 16], sizeof ramp);
  // Several effects in a row, so that a rotation counter left over from the previous one would
  // show as a step beyond the ramp.
  for (int nRound = 0; nRound < 3; nRound++) {
    battle.StartEffect(battle.m_charaFriend, ACTION_SKILL, nSkill);
    std::set<int> rotations;
    // DrawEffect draws one frame and turns the colours; it returns true once the effect has ended.
    while (!battle.DrawEffect()) {
      for (int i = 0; i < 256; i++) {
        if (i < 192 || i >= 240) {
          ASSERT_EQ(std::memcmp(&DDBasePalette[i], &DDPalette[i], 3), 0) << i;
        }
      }
      // Every ramp is the chosen ramp turned by one common step below its length.
      int nTurn = -1;
      // Looks for one step n that explains all six ramps together. With n = 3 the ramp's first
      // colour sits at place 3 and its sixth wraps round to place 0; a step that ran past 7 would
      // pull in colours of the neighbouring ramp and match nowhere.
      for (int n = 0; n < 8 && nTurn < 0; n++) {
        bool bMatch = true;
        for (int r = 0; r < 6; r++)
          for (int j = 0; j < 8; j++) bMatch = bMatch && std::memcmp(&DDBasePalette[192 + 8 * r + (j + n) % 8], &ramp[j], 3) == 0;
        if (bMatch) nTurn = n;
      }
      ASSERT_GE(nTurn, 0);
      rotations.insert(nTurn);
    }
    // A ramp that stood still would pass the checks above, so at least two different steps must
    // have been seen.
    EXPECT_GT(rotations.size(), 1u);
  }
}

TEST_P(BattleScreen, DigitsComposeFallAndEndByTheFrameRate) {
  // The last digit starts at -40 and each one to its left 10 higher. The fall per frame is 120
  // divided by the frame rate and the whole show lasts one second: 4 and 30 frames at 30 per
  // second, 1 and 120 at 120. The value 5000 is held to three digits.
  struct Case {
    int nRate, nValue, nRow, nCount;
    int offsets[3];
    int nFall, nFrames;
  } cases[] = {{60, 7, 1, 1, {-40, -40, -40}, 2, 60},    {60, 120, 1, 3, {-60, -50, -40}, 2, 60},
               {30, 45, 3, 2, {-50, -40, -40}, 4, 30},   {60, 0, 0, 1, {-40, -40, -40}, 2, 60},
               {120, 999, 1, 3, {-60, -50, -40}, 1, 120}, {60, 5000, 1, 3, {-60, -50, -40}, 2, 60}};
  for (const Case& c : cases) {
    frameRate_ = c.nRate;
    BattleScene& battle = Loaded();
    DamageNumber& number = battle.m_charaEnemy.m_damage;
    // Show only sets the number up and Start begins its fall; once the number has ended, Start
    // returns false until something new is shown.
    number.Show(c.nValue, c.nRow);
    ASSERT_TRUE(number.Start());
    EXPECT_EQ(number.m_nCount, c.nCount) << c.nValue;
    // Row 0 is checked in all three columns although its count is 1, because there they start at
    // the same height.
    for (int k = 0; k < (c.nRow == 0 ? 3 : c.nCount); k++) EXPECT_EQ(number.m_nOffset[k], c.offsets[k]) << c.nValue << " digit " << k;
    int nFrames = 0;
    bool bEnded = false;
    // The bound of 500 lies well above the longest expected show of 120 frames and stops a number
    // that never ends.
    while (!bEnded && nFrames < 500) {
      bEnded = number.Draw(&BackBuffer, 512, 256);
      if (++nFrames == 1) {
        EXPECT_EQ(number.m_nOffset[c.nCount - 1], c.offsets[c.nCount - 1] + c.nFall) << c.nValue;
      }
    }
    EXPECT_EQ(nFrames, c.nFrames) << c.nValue;
    EXPECT_EQ(number.m_nOffset[0], 0);
    EXPECT_EQ(number.m_bActive, 0);
    EXPECT_FALSE(number.Start()) << "an ended number shows nothing";
  }
}

TEST_P(BattleScreen, DigitsLandInTheirColumnsFromTheNumberSheet) {
  BattleScene& battle = Loaded();
  DamageNumber& number = battle.m_charaEnemy.m_damage;
  number.Show(120, 1);
  ASSERT_TRUE(number.Start());
  for (int i = 0; i < 60; i++) {
    // Cleared before each draw so that digits from higher up in the fall do not stay behind on the
    // surface.
    DDClearSurface(&BackBuffer, COLOR_BACK);
    number.Draw(&BackBuffer, 512, 256);
    // Stops after 41 of the 60 draws, when the digits have landed but the number is still being
    // shown.
    if (i == 40) break;
  }
  // At rest: hundreds at x + 8, tens at x + 24, ones at x + 40, each 16 wide from the row of damage.
  EXPECT_EQ(At(512 + 8 + 8, 256 + 16), Color(COLOR_DIGIT + 1 + 10));
  // The samples lie 8 pixels into each 16 wide column, at its middle. The sheet's test colours
  // grow by 1 per digit and by 10 for this row, so 120 reads as 1, 2 and 0.
  EXPECT_EQ(At(512 + 24 + 8, 256 + 16), Color(COLOR_DIGIT + 2 + 10));
  EXPECT_EQ(At(512 + 40 + 8, 256 + 16), Color(COLOR_DIGIT + 0 + 10));
  EXPECT_EQ(At(512 + 40, 256 + 16), Color(COLOR_BACK)) << "the sheet's transparent columns";
}

TEST_P(BattleScreen, GaugeSpacesNotchesByTheLimitAndBlinksTheCurrentTurn) {
  BattleScene& battle = Loaded();
  ASSERT_EQ(battle.m_nTurnMax, 27);
  // The second value of an entry is its applied flag: 0 marks a forecast turn, 1 one already
  // taken. The two get different notches.
  battle.m_charaFriend.m_turns = {{10, 0}, {5, 1}};
  battle.m_charaEnemy.m_turns = {{20, 0}};
  battle.m_nTurn = 3;
  std::vector<DWORD> current;
  // The blink has a cycle of 40 frames and may stand anywhere in it when sampling starts. Up to 20
  // frames of waiting, 20 of the lit cell and one more make 41, so 45 samples are enough.
  for (int i = 0; i < 45; i++) {
    battle.DrawTurnGauge(70, 40);
    // Turn 3 of 27 lies at 3 x 500 / 27 = 55.6 on the gauge, cut to 55.
    current.push_back(At(70 + 55, 50));
  }
  EXPECT_EQ(At(70 + 185, 50), Color(COLOR_NOTCH + 4));  // forecast turn 10 at 10 x 500 / 27
  EXPECT_EQ(At(70 + 92, 50), Color(COLOR_NOTCH + 6));   // applied turn 5
  EXPECT_EQ(At(70 + 370, 50), Color(COLOR_NOTCH + 8));  // the enemy's forecast turn 20
  EXPECT_EQ(At(70 + 188, 50), Color(COLOR_NOTCH + 4)) << "a notch is 4 wide";
  EXPECT_EQ(At(70 + 189, 50), Color(COLOR_GAUGE));
  // The current turn's notch blinks: 20 frames at its first cell, 20 at the one 4 further on.
  const auto first = std::find(current.begin(), current.end(), Color(COLOR_NOTCH + 1));
  ASSERT_NE(first, current.end());
  ASSERT_LE(first - current.begin(), 20);
  // Makes sure that first[20] below still lies inside the samples.
  ASSERT_LE(first + 20, current.end() - 1);
  EXPECT_EQ(std::count(first, first + 20, Color(COLOR_NOTCH + 1)), 20);
  EXPECT_EQ(first[20], Color(COLOR_NOTCH + 0));
  if (first != current.begin()) {
    EXPECT_EQ(first[-1], Color(COLOR_NOTCH + 0));
  }
  // The limit divides the notch position, so with 0 or less no notch may be placed and the bare
  // gauge has to show.
  for (int nLimit : {0, -5}) {
    battle.m_nTurnMax = nLimit;
    DDClearSurface(&BackBuffer, COLOR_BACK);
    battle.DrawTurnGauge(70, 40);
    EXPECT_EQ(At(70 + 55, 50), Color(COLOR_GAUGE)) << "no notch with the limit " << nLimit;
  }
}

TEST_P(BattleScreen, StatusWindowsEndAtTheScreensEdge) {
  BattleScene& battle = Loaded();
  DDClearSurface(&BackBuffer, COLOR_BACK);
  // From these positions the frames reach exactly row 479, and the right one column 639, the last
  // of the screen. A window one pixel larger or further on would lose its edge.
  battle.m_charaFriend.DrawStatus(&BackBuffer, 1, 319);
  battle.m_charaEnemy.DrawStatus(&BackBuffer, 321, 319);
  EXPECT_EQ(At(100, 479), Color(189)) << "the frame's lower edge is on screen";
  EXPECT_EQ(At(400, 479), Color(189));
  EXPECT_EQ(At(639, 400), Color(189)) << "the right window's right edge";
  EXPECT_EQ(At(100, 470), Color(COLOR_WINDOW));
}

TEST_P(BattleScreen, FacesAnimateAndGraphicsBeyondTheSheetShowNothing) {
  BattleScene& battle = Loaded();
  DDClearSurface(&BackBuffer, COLOR_BACK);
  battle.m_charaEnemy.DrawFace(&BackBuffer, 480, 192);
  EXPECT_EQ(At(480 + 50, 192 + 50), Color(COLOR_FACE + 3));  // class graphic 1, still cell 0
  battle.m_charaEnemy.m_anim.Start(1);
  // DrawFace moves the animation on by itself. The acting sequence reaches cell 1 on the sixth
  // call, so seven draws are safely inside it.
  for (int i = 0; i < 7; i++) battle.m_charaEnemy.DrawFace(&BackBuffer, 480, 192);
  EXPECT_EQ(At(480 + 50, 192 + 50), Color(COLOR_FACE + 4));
  battle.m_charaFriend.DrawFace(&BackBuffer, 64, 192);
  EXPECT_EQ(At(64 + 50, 192 + 50), Color(COLOR_FACE + 3)) << "the party's mirrored sheet";
  // The class has only one number for both sheets, so changing it here tests the plain and the
  // mirrored face together.
  for (int nGraphic : {2, 100, -1}) {
    ClassList[1].m_nGraphic = nGraphic;
    DDClearSurface(&BackBuffer, COLOR_BACK);
    battle.m_charaEnemy.DrawFace(&BackBuffer, 480, 192);
    battle.m_charaFriend.DrawFace(&BackBuffer, 64, 192);
    EXPECT_EQ(At(480 + 50, 192 + 50), Color(COLOR_BACK)) << nGraphic;
    EXPECT_EQ(At(64 + 50, 192 + 50), Color(COLOR_BACK)) << nGraphic;
  }
  ClassList[1].m_nGraphic = 1;
  // The sheet is valid again at this point, so only the knock-out can make the face disappear.
  battle.m_charaEnemy.m_nKo = 2;
  DDClearSurface(&BackBuffer, COLOR_BACK);
  battle.Draw();
  // Draw has painted the background by now, so the pixel is compared with the face's colour and
  // not with the cleared one.
  EXPECT_NE(At(480 + 50, 192 + 50), Color(COLOR_FACE + 3)) << "a fallen unit's face is gone";
  EXPECT_EQ(At(400, 400), Color(COLOR_WINDOW)) << "its status window stays";
}

TEST_P(BattleScreen, EffectsShowOverTheirSideAndGraphicsBeyondTheSheetShowNothing) {
  BattleScene& battle = Loaded();
  battle.m_nActionType = ACTION_ATTACK;
  battle.StartEffect(battle.m_charaFriend, ACTION_ATTACK, 0);
  EXPECT_EQ(battle.m_effect.m_bRecolor, 1) << "a weaponless attack cycles its colours";
  // The attacker is the party's unit, so the effect belongs over the enemy: 512 - 32 = 480 and 192
  // are the corner of the enemy's face.
  EXPECT_EQ(battle.m_effect.m_nX, 512 - 32);
  EXPECT_EQ(battle.m_effect.m_nY, 192);
  DDClearSurface(&BackBuffer, COLOR_BACK);
  battle.DrawEffect();
  EXPECT_NE(At(480 + 60, 192 + 40), Color(COLOR_BACK));
  const int nSkill = AddSkill(SKILL_MAGIC, TARGET_ENEMY, 5);
  for (int nGraphic : {1, 40, -3}) {
    SkillList[nSkill].m_nAnime = nGraphic;
    battle.StartEffect(battle.m_charaFriend, ACTION_SKILL, nSkill);
    // The body redraws the scene, and the next DrawEffect in the loop condition paints over it. If
    // it drew anything from a missing graphic, the last pixel would no longer be the face's. The
    // effect ends on frame 29, inside the bound of 30.
    for (int i = 0; i < 30 && !battle.DrawEffect(); i++) {
      DDClearSurface(&BackBuffer, COLOR_BACK);
      battle.Draw();
    }
    EXPECT_EQ(At(480 + 60, 192 + 40), Color(COLOR_FACE + 3)) << "graphic " << nGraphic;
  }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, BattleScreen, ::testing::ValuesIn(kBattleBackEnds),
                         [](const auto& info) { return std::string(info.param.name); });

class BattleSheets : public BattleSceneTest {
 protected:
  void SetUp() override {
    BattleSceneTest::SetUp();
    // One back end is enough here, because these tests are about which files are loaded and what
    // happens when one is absent.
    StartGraphics(kBattleBackEnds[0]);
    LandList[LAND_PLAIN].m_strBack = "bmp\\back\\Back_Grass.bmp";
    LandList[LAND_FOREST].m_strBack = "bmp\\back\\Forest.bmp";
  }
  // Reads the background's own surface and not the screen, so nothing drawn over it can disturb
  // the check.
  DWORD BackgroundAt() { return RgbOf(&GameSurface[SURFACE_BATTLEBACK], 10, 10); }
};

TEST_F(BattleSheets, BackgroundFallsBackToTheDefaultPicture) {
  struct Case {
    int nLand;
    int nColor;
    const char* lpFile;
  } cases[] = {{LAND_PLAIN, COLOR_BACK, "bmp\\back\\Back_Grass.bmp"},
               {LAND_FOREST, COLOR_DEFAULT_BACK, "bmp\\back\\デフォルト.bmp"},
               {LAND_NONE, COLOR_DEFAULT_BACK, "bmp\\back\\デフォルト.bmp"}};
  for (const Case& c : cases) {
    StartBattle(true, c.nLand);
    Frame();
    EXPECT_EQ(BackgroundAt(), Color(c.nColor)) << c.nLand;
    // The load table has to name the picture that was really loaded, the default one included, and
    // not the one the land asked for.
    EXPECT_STREQ(SurfaceLoadTable[SURFACE_BATTLEBACK].szFile, c.lpFile) << c.nLand;
  }
  // Falling back is ordinary: it raises no message and does not ask the window to close.
  EXPECT_TRUE(wincontrol::message_boxes().empty());
  EXPECT_FALSE(ClosePosted());
}

TEST_F(BattleSheets, LandSkillBringsTheNewLandsBackground) {
  // A land skill carries its land in the power as id plus 1, so 2 stands for LAND_PLAIN.
  const int nSkill = AddSkill(SKILL_LAND, TARGET_LAND, LAND_PLAIN + 1);
  // A hit rate of 100 keeps the draw for a hit from deciding the test.
  SkillList[nSkill].m_nHit = 100;
  StartBattle(true, LAND_NONE);
  Frame();
  ASSERT_EQ(BackgroundAt(), Color(COLOR_DEFAULT_BACK));
  BattleScene& battle = *Battle();
  // These fields are what a choice in the menu would leave behind; setting them directly lets
  // ExecAction run without any input.
  battle.m_bPlayerActs = 1;
  battle.m_nActionType = ACTION_SKILL;
  battle.m_nSkill = nSkill;
  battle.ExecAction();
  EXPECT_EQ(battle.m_nLand, LAND_PLAIN);
  // No Frame lies in between, so ExecAction itself must have loaded the new picture.
  EXPECT_EQ(BackgroundAt(), Color(COLOR_BACK));
}

TEST_F(BattleSheets, NoBackgroundAtAllAsksForTheClose) {
  // With the default picture gone as well, the forest has nothing left to fall back to. Only then
  // does the message appear, and exactly once.
  std::filesystem::remove(dir_ / "bmp/back/デフォルト.bmp");
  StartBattle(true, LAND_FOREST);
  Frame();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Utf8(u8"背景ビットマップの読み込みに失敗！")});
  EXPECT_TRUE(ClosePosted());
  ASSERT_TRUE(PlayTo(BP_DAMAGE));  // the fight goes on over nothing until the close lands
}

TEST_F(BattleSheets, MissingEffectOrNumberSheetAsksForTheCloseAndDrawsNothingFromIt) {
  for (const char* lpSheet : {"bmp/Effect.bmp", "bmp/Number.bmp"}) {
    // Puts back the sheet removed in the previous round, so that one sheet at a time is absent.
    WriteSheets();
    std::filesystem::remove(dir_ / lpSheet);
    wincontrol::clear_message_box_records();
    StartBattle(true);
    Frame();
    const std::vector<std::string> texts = BoxTexts();
    // Searches the list instead of comparing it whole, so further messages beside this one do not
    // fail the test.
    EXPECT_NE(std::find(texts.begin(), texts.end(), Utf8(u8"ビットマップの読み込みに失敗！")), texts.end()) << lpSheet;
    EXPECT_TRUE(ClosePosted()) << lpSheet;
    ASSERT_TRUE(PlayTo(BP_ENEMY)) << lpSheet;  // a whole action, effect and digits, without them
    // The enemy started with 50 HP, so the attack took its 20 although its effect or its digits
    // could not be drawn.
    EXPECT_EQ(Battle()->m_charaEnemy.Current(STAT_HP), 30) << lpSheet;
  }
}

TEST_F(BattleSheets, ReleasingTheMirroredFaceSheetKeepsThePlainOnesTexture) {
  StartBattle(true);
  Frame();
  // The address is kept to compare after the battle has gone: the plain sheet must come through
  // with the very same texture, not a reloaded one.
  IDirect3DTexture9* lpTexture = GameSurface[SURFACE_CHARACTER].lpDT->lpTexture;
  ASSERT_NE(lpTexture, nullptr);
  ASSERT_TRUE(PlayToEnd());
  // PlayToEnd only brings the battle to its end; it takes one more frame until the scene is
  // removed and its sheets are released.
  Frame();  // the battle is deleted
  ASSERT_EQ(Battle(), nullptr);
  EXPECT_EQ(GameSurface[SURFACE_CHARACTER].lpDT->lpTexture, lpTexture);
  DDClearSurface(&BackBuffer, COLOR_BACK);
  // An unchanged pointer could still lead to a released texture, so the sheet is also drawn from.
  // The source at 0, 48 is class graphic 1 in its still cell, doubled to 96 x 96, hence the same
  // colour as the enemy's face.
  DDBltD3D(&BackBuffer, 0, 0, 96, 96, &GameSurface[SURFACE_CHARACTER], 0, 48, 48, 48, DDBLT_COLORKEY);
  EXPECT_EQ(RgbOf(&BackBuffer, 50, 50), Color(COLOR_FACE + 3));
}

}  // namespace
