// The title through the real scene: its picture and menu, new game with the start event, the
// continue list over the save files of the folder, quitting.
#include "app/outer_scenes.h"

class TitleTest : public OuterScenes {
 protected:
  // The start event's first page: 500 money, 3 herbs, and a message that a new game passes by.
  void EditStartEvent(EventSet& start) override {
    start.m_vPage.assign(1, EventPage());
    auto act = [](int nKind, std::vector<int> params) {
      EventAct a;
      a.m_nKind = nKind;
      a.FitToKind();
      for (size_t i = 0; i < params.size(); ++i) a.m_nValParam[i] = params[i];
      return a;
    };
    start.m_vPage[0].m_vAct.push_back(act(CMD_MESSAGE, {}));
    start.m_vPage[0].m_vAct.push_back(act(CMD_MONEY, {500}));
    start.m_vPage[0].m_vAct.push_back(act(CMD_ITEM, {ITEM_HERB, 3}));
  }
  void EditWorldMap(WorldMapData& map) override {
    map.SetDefaults();
    map.m_nStartX = 4;
    map.m_nStartY = 5;
  }
  TitleScene* OpenTitle() { return Open(SCENE_TITLE, &SceneManager::m_pTitle); }
};

TEST_F(TitleTest, ShowsPictureWordAndMenuAndIgnoresCancel) {
  TitleScene* pTitle = OpenTitle();
  ASSERT_NE(pTitle, nullptr);
  Frames(1);
  EXPECT_EQ(PaletteNumberAt(10, 300), kTitleColour);
  EXPECT_EQ(PaletteNumberAt(320, 40), kTitleWordColour);
  EXPECT_EQ(PaletteNumberAt(300, 400), kTitleMenuColour);
  EXPECT_EQ(PaletteNumberAt(208 + 16, 360 + 16), kLargePointerColour);
  wincontrol::save_last_frame("/tmp/outer_title.png");
  Cancel();
  EXPECT_EQ(pTitle->m_nPhase, 1);
  EXPECT_EQ(Played(), Sounds({}));
  Tap(VK_DOWN);
  EXPECT_EQ(Played(), Sounds({SE_CURSOR}));
  EXPECT_EQ(PaletteNumberAt(208 + 16, 392 + 16), kLargePointerColour);
  Taps(VK_DOWN, 2);  // wraps from quit to new game
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 0);
}

TEST_F(TitleTest, NewGameResetsTheProgressAppliesTheStartEventAndOpensTheCamp) {
  Member(7);
  Progress.m_nMoney = 77;
  Progress.m_vItem.assign(9, ItemSlot());
  Progress.m_vVariable[3] = 5;
  ASSERT_NE(OpenTitle(), nullptr);
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_DECIDE}));
  EXPECT_EQ(PartyPool[7].m_nClass, 0);
  EXPECT_EQ(Progress.m_nMoney, 500);
  EXPECT_EQ(Progress.m_nScoutPoints, 1);
  ASSERT_EQ(Progress.m_vItem.size(), ItemList.size());
  EXPECT_EQ(Progress.GetItemCount(ITEM_HERB), 3);
  EXPECT_EQ(Progress.m_nMapX, 4);
  EXPECT_EQ(Progress.m_nMapY, 5);
  EXPECT_EQ(Progress.m_nDifficulty, 1);
  ASSERT_EQ(Progress.m_vRecruit.size(), 2u);
  EXPECT_EQ(Progress.m_vRecruit[0].m_strName, "アレス");
  EXPECT_EQ(Progress.m_strBgm[BGM_WORLDMAP], "bgm\\world.mid");
  EXPECT_EQ(Progress.m_vVariable[3], 5) << "the variables are the start event's to change";
  RunUntilScene(SCENE_CAMP);
  EXPECT_EQ(SceneMgr.m_nPrevScene, SCENE_TITLE);
  Frames(1);
  EXPECT_EQ(SceneMgr.m_pTitle, nullptr);
  ASSERT_NE(SceneMgr.m_pCamp, nullptr);
}

TEST_F(TitleTest, ContinueListShowsNinetyNineSlotsAndRefusesEmptyAndDamagedOnes) {
  // Slot 2 holds a save with 321 money; slot 3 a file cut short.
  Progress.m_nMoney = 321;
  Member(0, "セーブ");
  ASSERT_TRUE(SaveGame(2));
  WriteFile("user_data/SaveData04.dat", ReadFile("user_data/SaveData03.dat").substr(0, 40));
  Progress = ProgressData();
  PartyPool.assign(PARTY_SLOTS, FreePartySlot());
  TitleScene* pTitle = OpenTitle();
  ASSERT_NE(pTitle, nullptr);
  Tap(VK_DOWN);
  Confirm();
  Played();
  ASSERT_EQ(pTitle->m_nPhase, 2);
  EXPECT_EQ(SaveSlots.size(), 99u);
  EXPECT_EQ(pTitle->m_nListRows, 20);
  EXPECT_EQ(SaveSlots[2].m_nExists, 1);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 0);
  wincontrol::save_last_frame("/tmp/outer_continue.png");
  EXPECT_EQ(PaletteNumberAt(152 + 4, 48 + 4), kPointerColour);

  Confirm();  // slot 0 is empty
  EXPECT_EQ(Played(), Sounds({SE_ERROR}));
  EXPECT_EQ(pTitle->m_nPhase, 2);
  Taps(VK_DOWN, 3);
  Played();
  Confirm();  // slot 3 does not hold a whole save
  EXPECT_EQ(Played(), Sounds({SE_ERROR}));
  EXPECT_EQ(pTitle->m_nPhase, 2);
  EXPECT_EQ(Progress.m_nMoney, 0);
  EXPECT_EQ(Progress.m_nLastSave, 0);

  Tap(VK_RIGHT);  // a page down: slot 3 + 19
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 22);
  EXPECT_EQ(pTitle->m_nListTop, 19);
  EXPECT_EQ(Played(), Sounds({SE_CURSOR}));
  Cancel();
  EXPECT_EQ(Played(), Sounds({SE_CANCEL}));
  EXPECT_EQ(pTitle->m_nPhase, 1);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 1);

  Confirm();  // the list opens on slot 0 again
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 0);
  Taps(VK_DOWN, 2);
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_CURSOR, SE_DECIDE}));
  EXPECT_EQ(Progress.m_nMoney, 321);
  EXPECT_EQ(PartyPool[0].m_strName, "セーブ");
  EXPECT_EQ(Progress.m_nLastSave, 2);
  RunUntilScene(SCENE_CAMP);
}

TEST_F(TitleTest, QuitAsksTheWindowToClose) {
  ASSERT_NE(OpenTitle(), nullptr);
  CloseAsked();
  Taps(VK_DOWN, 2);
  Confirm();
  EXPECT_TRUE(CloseAsked());
  EXPECT_EQ(SceneMgr.m_nScene, SCENE_TITLE);
}

// The fades go at the frame rate's step, 10 at 60 frames a second, 20 at 30 and 5 at 120, so
// that they take the same time at every rate: the fade-in up to the menu, and the fade-out of a
// new game up to the camp.
TEST_F(TitleTest, FadesGoAtTheFrameRatesStep) {
  struct Case {
    int nRate, nFadeStep, nFrames;
  } cases[] = {{60, 10, 10}, {30, 20, 6}, {120, 5, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nRate);
    SceneMgr.DeleteScenes();
    SetScenes(kOuterOps, SCENE_TITLE);
    SceneMgr.SetFrameRate(c.nRate);
    EXPECT_EQ(SceneMgr.m_nFadeStep, c.nFadeStep);
    int nIn = 0;
    for (; nIn < 60 && !(SceneMgr.m_pTitle && SceneMgr.m_pTitle->m_nPhase == 1); ++nIn) Frames(1);
    EXPECT_EQ(nIn, c.nFrames);
    wincontrol::script_key(wincontrol::presented_frames(), 'Z', true);
    Frames(1);  // new game is chosen: the fade-out starts on the next frame
    wincontrol::script_key(wincontrol::presented_frames(), 'Z', false);
    int nOut = 0;
    for (; nOut < 60 && SceneMgr.m_nScene == SCENE_TITLE; ++nOut) Frames(1);
    EXPECT_EQ(nOut, c.nFrames);
  }
}
