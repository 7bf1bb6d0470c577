// The start-up tables (display values, accepted colour depths), the palette-number shift of the
// enemies' map-character sheet on every back end and depth, and what the release at shut-down
// gives up.
#include "app/main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/scenetable.h"
#include "battle/battle.h"
#include "control.h"
#include "data/database.h"
#include "platform/dd_fixture.h"
#include "platform/sound.h"
#include "scene/globals.h"
#include "app/smallgame.h"
#include "support/tempdir.h"

namespace {

TEST(DisplayValues, ResolveInTheTablesOrder) {
  struct Case {
    int nDirect3D, nWindowMode, nVSync, nFrameRate;
    bool bVista;
    DisplayValues expected;
  } cases[] = {
      // Direct3D: VSync 2 becomes 1, which forces 60 frames a second.
      {1, 1, 2, 120, true, {1, 1, 1, 60}},
      {1, 0, 2, 120, false, {1, 0, 1, 60}},
      {1, 2, 0, 120, true, {1, 1, 0, 120}},
      {1, 1, 1, 30, true, {1, 1, 1, 60}},
      // DirectDraw in a window never waits for the vertical blank.
      {0, 1, 2, 120, true, {0, 1, 0, 120}},
      {0, 1, 1, 60, false, {0, 1, 0, 60}},
      // DirectDraw full screen: automatic VSync is on before Windows 6.0, off from it on.
      {0, 0, 2, 60, false, {0, 0, 1, 60}},
      {0, 0, 2, 60, true, {0, 0, 0, 60}},
      {0, 0, 1, 75, true, {0, 0, 1, 75}},
  };
  for (const Case& c : cases) {
    DisplayValues v = ResolveDisplayValues(c.nDirect3D, c.nWindowMode, c.nVSync, c.nFrameRate, c.bVista);
    EXPECT_EQ(v.nDirect3D, c.expected.nDirect3D);
    EXPECT_EQ(v.bWindowed, c.expected.bWindowed) << c.nDirect3D << " " << c.nWindowMode;
    EXPECT_EQ(v.nVSync, c.expected.nVSync) << c.nDirect3D << " " << c.nWindowMode << " " << c.nVSync;
    EXPECT_EQ(v.nFrameRate, c.expected.nFrameRate) << c.nDirect3D << " " << c.nVSync;
  }
}

TEST(ColorDepth, AcceptedAndRefusedWithTheirMessages) {
  const char* kMismatch = "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！";
  const char* kRefused = "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";
  struct Case {
    bool bDirect3D, bWindowed;
    int nBpp, nDesktop;
    const char* message;  // null: accepted
  } cases[] = {
      {true, false, 16, 0, nullptr},   {true, false, 32, 0, nullptr},   {true, false, 8, 0, kRefused},
      {true, false, 24, 0, kRefused},  {false, false, 8, 0, nullptr},   {false, false, 16, 0, nullptr},
      {false, false, 32, 0, nullptr},  {false, false, 24, 0, kRefused}, {true, true, 32, 32, nullptr},
      {true, true, 16, 16, nullptr},   {true, true, 16, 32, kMismatch}, {false, true, 32, 16, kMismatch},
      {false, true, 8, 8, kRefused},   {true, true, 24, 24, kRefused},  {false, true, 32, 32, nullptr},
  };
  for (const Case& c : cases) {
    const char* message = CheckColorDepth(c.bDirect3D, c.bWindowed, c.nBpp, c.nDesktop);
    if (!c.message) {
      EXPECT_EQ(message, nullptr) << c.bDirect3D << c.bWindowed << " " << c.nBpp << " " << c.nDesktop;
    } else {
      ASSERT_NE(message, nullptr) << c.bDirect3D << c.bWindowed << " " << c.nBpp << " " << c.nDesktop;
      EXPECT_STREQ(message, c.message);
    }
  }
}

class ShiftPaletteTest : public DDFixture, public ::testing::WithParamInterface<std::tuple<bool, int>> {
 protected:
  static int Shifted(int n) { return n != 0 && n != 43 && n + 3 >= 10 && n + 3 <= 184 ? n + 3 : n; }
};

// Every palette number once on a 16 x 16 sheet with a palette-index map, shifted, then read back:
// the palette number at 8 bits, the map and the colour of the new number at 16 and 32 bits.
TEST_P(ShiftPaletteTest, MovesThePaletteNumbersOfTheEnemysColours) {
  auto [bDirect3D, nBpp] = GetParam();
  ASSERT_TRUE(Start(bDirect3D, nBpp, nBpp == 8 ? 0 : 1));
  ASSERT_TRUE(DDLoadPaletteFromFile(DDPalette, PaletteBitmap().c_str()));
  testbmp::Image sheet = IndexedImage(16, 16, 0);
  for (int i = 0; i < 256; ++i) sheet.pixels[size_t(i)] = uint32_t(i);
  std::string path = Bitmap("bmp/MapChara.bmp", sheet);
  SURFACEDATA sd = {};
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, path.c_str(), 1, DDBpp, 1, 0, 0, 1, 0, 0, 0), 0);
  ASSERT_TRUE(ShiftPaletteIndices(&sd));
  SDLock lock;
  ASSERT_TRUE(lock.Lock(&sd));
  const BYTE* lpMap = sd.lpDT ? sd.lpDT->lpIndexMap : sd.lpDDS ? sd.lpDDS->lpIndexMap : nullptr;
  for (int n = 0; n < 256; ++n) {
    int x = n % 16, y = n / 16, expected = Shifted(n);
    DWORD pixel = lock.Pixel(x, y);
    if (nBpp == 8) {
      EXPECT_EQ(int(pixel), expected) << n;
      continue;
    }
    ASSERT_NE(lpMap, nullptr);
    EXPECT_EQ(lpMap[size_t(y) * lock.m_nPitch + x], expected) << n;
    if (expected == n) continue;
    const PALETTEENTRY& e = DDPalette[expected];
    DWORD rgb = DWORD(e.peRed) << 16 | DWORD(e.peGreen) << 8 | e.peBlue;
    if (nBpp == 32) {
      EXPECT_EQ(pixel & 0xFFFFFF, rgb) << n;
    } else if (!bDirect3D) {
      EXPECT_EQ(pixel, DDPalToRGB16(e)) << n;
    } else {
      EXPECT_EQ(pixel, 0x8000u | (e.peRed * 31 / 255) << 10 | (e.peGreen * 31 / 255) << 5 | e.peBlue * 31 / 255) << n;
    }
  }
  lock.Unlock();
  DDReleaseSurface(&sd);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ShiftPaletteTest,
                         ::testing::Values(std::make_tuple(false, 8), std::make_tuple(false, 16),
                                           std::make_tuple(false, 32), std::make_tuple(true, 16),
                                           std::make_tuple(true, 32)));

class UnInitGameTest : public TempDirTest {
 protected:
  void TearDown() override {
    wincontrol::set_sound_manual(false);
    SkillList.clear();
    TempDirTest::TearDown();
  }
  static bool Silent(const std::vector<int16_t>& mixed) {
    return std::all_of(mixed.begin(), mixed.end(), [](int16_t s) { return s == 0; });
  }
};

// A battle still open at shut-down (ESC in the middle of a fight) gives its action sound up while
// DirectSound is there to release it, so the sound does not play on past the release.
TEST_F(UnInitGameTest, ReleasesTheOpenBattlesActionSoundBeforeDirectSound) {
  smallgame::Write();
  wincontrol::set_sound_manual(true);
  ASSERT_TRUE(DSInit(nullptr, 22050, 8, 1));
  SkillList.resize(2);
  SkillList.At(1).m_strSound = SystemSoundFiles[SE_DECIDE];
  SceneMgr = SceneManager{};
  SceneMgr.m_pOps = GameSceneOps;
  ASSERT_TRUE(GameSceneOps[SCENE_BATTLE].Create(SceneMgr));
  SceneMgr.m_pBattle->m_nActionType = ACTION_SKILL;
  SceneMgr.m_pBattle->m_nSkill = 1;
  SceneMgr.m_pBattle->PlayActionSound();
  ASSERT_FALSE(Silent(wincontrol::mix_sound(200)));
  UnInitGame();
  EXPECT_EQ(SceneMgr.m_pBattle, nullptr);
  EXPECT_TRUE(Silent(wincontrol::mix_sound(2000)));
}

}  // namespace
