// The camp through the real scene: the menu from the system record's flags and its refusals, the
// party and stock commands, money with hiring, revival and dismissal, the save slots, difficulty
// and leaving.
#include "app/outer_scenes.h"

// Drives the camp by key presses and reads its state back. Phase 1 is the menu; within a command
// m_nStep tells how deep the player is, 1 being the first list or grid, so the tests use both to
// see where a confirm or cancel led.
class CampTest : public OuterScenes {
 protected:
  CampScene* OpenCamp() { return Open(SCENE_CAMP, &SceneManager::m_pCamp); }
  // Opens the command of the menu row.
  void Choose(CampScene* pCamp, int nRow) {
    // The moves start from the cursor's present row, so nRow is right only from row 0, as in a
    // newly opened camp. Played() hands over the sounds so far and empties the log, which keeps
    // those of the cursor out of later checks.
    Taps(VK_DOWN, nRow);
    Played();
    Confirm();
    // The menu may leave commands out, so the row is turned into a command number first: commands
    // 0 to 11 run in phases 2 to 13.
    ASSERT_EQ(pCamp->m_nPhase, pCamp->m_nCommand[nRow] + 2);
  }
  // Moves the party grid cursor to a cell from the top-left one.
  void ToCell(int nCol, int nRow) {
    Taps(VK_RIGHT, nCol);
    Taps(VK_DOWN, nRow);
    Played();
  }
};

TEST_F(CampTest, MenuHoldsTheEnabledCommandsInIdOrderOrStatusAlone) {
  struct Case {
    std::vector<int> vEnabled;
    std::vector<int> vMenu;
  } cases[] = {{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
               {{11, 2, 8}, {2, 8, 11}},
               {{}, {0}}};
  for (const Case& c : cases) {
    for (CommandFlag& flag : GameSystem.m_vCampMenu) flag.m_nFlag = 0;
    for (int n : c.vEnabled) GameSystem.m_vCampMenu[n].m_nFlag = 1;
    CampScene* pCamp = OpenCamp();
    ASSERT_NE(pCamp, nullptr);
    EXPECT_EQ(std::vector<int>(pCamp->m_nCommand, pCamp->m_nCommand + pCamp->m_nCommandCount), c.vMenu);
    SceneMgr.DeleteScenes();
  }
}

TEST_F(CampTest, DrawsMenuGridAndMoneyAndRefusesHireAndReviveWithoutCandidates) {
  Member(0);
  Member(9);
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  Frames(1);
  wincontrol::save_last_frame("/tmp/outer_camp.png");
  EXPECT_EQ(PaletteNumberAt(64 + 4, 192 + 4), kPointerColour);
  // Cells are 32 pixels apart and the samples lie 16 in, at the middle: slot 0 shows its
  // character, the empty slot 1 beside it only the window.
  EXPECT_EQ(PaletteNumberAt(208 + 16, 192 + 16), kMapCharaColour);
  EXPECT_EQ(PaletteNumberAt(208 + 32 + 16, 192 + 16), kWindowColour);
  EXPECT_EQ(PaletteNumberAt(600, 100), 16);
  Taps(VK_DOWN, CAMP_HIRE);
  Played();
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_ERROR}));
  Tap(VK_DOWN);
  Played();
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_ERROR}));
  EXPECT_EQ(pCamp->m_nPhase, 1);
  Cancel();  // leaves for the world map through the sortie
  EXPECT_EQ(Played(), Sounds({SE_CANCEL}));
  RunUntilScene(SCENE_WORLDMAP);
  EXPECT_EQ(SceneMgr.m_nPrevScene, SCENE_CAMP);
}

TEST_F(CampTest, StatusSwapsSlotsAlsoWithAnEmptyOneAndReordersSkills) {
  Member(0, "アレス");
  Member(1, "ベル");
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  Choose(pCamp, CAMP_STATUS);
  Confirm();  // first cell: slot 0
  Tap(VK_RIGHT);
  Played();
  Confirm();  // second cell: slot 1
  EXPECT_EQ(Played(), Sounds({SE_DECIDE}));
  EXPECT_EQ(PartyPool[0].m_strName, "ベル");
  EXPECT_EQ(PartyPool[1].m_strName, "アレス");
  EXPECT_EQ(MenuCursor.m_pCur->nCol, 1) << "the cursor stays on the second cell";
  // Slot 1 holds アレス after the exchange; picking the empty slot 2 first and slot 1 second shows
  // that an empty cell may also be the first of the pair.
  Tap(VK_RIGHT);
  Confirm();
  Tap(VK_LEFT);
  Played();
  Confirm();  // slot 2 (empty) with slot 1
  EXPECT_EQ(PartyPool[1].m_nClass, 0);
  EXPECT_EQ(PartyPool[2].m_strName, "アレス");

  Confirm();
  Confirm();  // the same empty cell twice
  EXPECT_EQ(Played(), Sounds({SE_DECIDE, SE_ERROR}));
  // The refused pair is dropped and the step is back at the first choice, so the two confirms that
  // follow form a new pair.
  EXPECT_EQ(pCamp->m_nStep, 1);
  Tap(VK_RIGHT);
  Confirm();
  Confirm();  // the same cell of a character: its skills
  EXPECT_EQ(pCamp->m_nStep, 3);
  // The skill step works on the pool entry itself, not on a copy, which is why the exchange is
  // checked in PartyPool[2] while the step is still open.
  EXPECT_EQ(pCamp->m_pChara, &PartyPool[2]);
  Confirm();
  Tap(VK_DOWN);
  Played();
  Confirm();  // skill rows 0 and 1 exchanged
  EXPECT_EQ(Played(), Sounds({SE_DECIDE}));
  EXPECT_EQ(PartyPool[2].m_vSkill[0].m_nSkill, 2);
  EXPECT_EQ(PartyPool[2].m_vSkill[1].m_nSkill, 1);
  EXPECT_EQ(pCamp->m_nStep, 3);
  Frames(1);
  wincontrol::save_last_frame("/tmp/outer_camp_skills.png");
  Cancel();
  EXPECT_EQ(pCamp->m_nStep, 1);
  EXPECT_EQ(MenuCursor.m_pCur->nCol, 2);
  Cancel();
  EXPECT_EQ(pCamp->m_nPhase, 1);
  EXPECT_EQ(MenuCursor.m_Records.size(), 1u);
}

TEST_F(CampTest, LeaderIsOneMemberAndAnEmptyCellIsRefused) {
  Member(0).m_nLeader = 1;
  Member(3);
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  Choose(pCamp, CAMP_LEADER);
  Tap(VK_RIGHT);
  Played();
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_DECIDE, SE_ERROR}));
  EXPECT_EQ(pCamp->m_nPhase, CAMP_LEADER + 2);
  // The refusal left the cursor on slot 1, so two more steps reach slot 3.
  Taps(VK_RIGHT, 2);
  Confirm();
  EXPECT_EQ(pCamp->m_nPhase, 1);
  EXPECT_EQ(PartyPool[0].m_nLeader, 0);
  EXPECT_EQ(PartyPool[3].m_nLeader, 1);
}

TEST_F(CampTest, EquipmentChoicesEndWithTheEmptyRowAndMoveItemsToAndFromTheStock) {
  Member(0);
  Progress.m_vItem.assign(ItemList.size(), ItemSlot());
  Progress.AddItem(ITEM_BLADE, 1);
  Progress.AddItem(ITEM_HERB, 2);
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  Choose(pCamp, CAMP_EQUIP);
  Tap(VK_RIGHT);
  Played();
  Confirm();  // an empty cell
  EXPECT_EQ(Played(), Sounds({SE_ERROR}));
  Tap(VK_LEFT);
  Confirm();
  Confirm();  // the weapon slot
  ASSERT_EQ(pCamp->m_nStep, 3);
  // The herb is in the stock but no choice for this slot, which leaves the blade and the closing
  // empty row.
  ASSERT_EQ(pCamp->m_vChoice.size(), 2u);
  EXPECT_EQ(pCamp->m_vChoice[0].m_nItem, ITEM_BLADE);
  EXPECT_TRUE(pCamp->m_vChoice[1].IsFree());
  Frames(1);
  wincontrol::save_last_frame("/tmp/outer_camp_equip.png");
  Played();
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_EQUIP}));
  EXPECT_EQ(PartyPool[0].m_Equip[0].m_nItem, ITEM_BLADE);
  EXPECT_EQ(Progress.GetItemCount(ITEM_BLADE), 0);
  EXPECT_EQ(pCamp->m_nStep, 2);
  Confirm();
  Tap(VK_DOWN);
  Confirm();  // the empty row takes the weapon off
  EXPECT_EQ(PartyPool[0].m_Equip[0].m_nItem, 0);
  // The blade is in one place at a time: its stock count runs 1, 0 while worn, and 1 again.
  EXPECT_EQ(Progress.GetItemCount(ITEM_BLADE), 1);
}

TEST_F(CampTest, ItemsExchangeTwoStockEntries) {
  Progress.m_vItem.assign(ItemList.size(), ItemSlot());
  Progress.m_vItem[0] = ItemSlot();
  Progress.m_vItem[0].m_nItem = ITEM_HERB;
  Progress.m_vItem[0].m_nCount = 4;
  Progress.m_vItem[2].m_nItem = ITEM_MAIL;
  Progress.m_vItem[2].m_nCount = 1;
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  Choose(pCamp, CAMP_ITEMS);
  Confirm();
  // Entry 1 is free but still takes a row, so entry 2 is two steps down.
  Taps(VK_DOWN, 2);
  Played();
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_DECIDE}));
  EXPECT_EQ(Progress.m_vItem[0].m_nItem, ITEM_MAIL);
  EXPECT_EQ(Progress.m_vItem[2].m_nItem, ITEM_HERB);
  EXPECT_EQ(Progress.m_vItem[2].m_nCount, 4);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 2);
}

TEST_F(CampTest, ShopSellsTheCampGoodsAndCancelLeavesItForTheMenu) {
  Progress.m_vItem.assign(ItemList.size(), ItemSlot());
  ItemSlot herb;
  herb.m_nItem = ITEM_HERB;
  herb.m_nCount = 1;
  Progress.m_vCampGoods.assign(1, herb);
  Progress.m_nMoney = 100;
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  Choose(pCamp, CAMP_SHOP);
  Frames(1);
  wincontrol::save_last_frame("/tmp/outer_camp_shop.png");
  Confirm();  // かう
  Confirm();  // the herb
  // The amount starts at 1 and two steps up make it 3, so 3 herbs at 10 each take 30 of the 100.
  Taps(VK_UP, 2);
  Played();
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_TRADE}));
  EXPECT_EQ(Progress.GetItemCount(ITEM_HERB), 3);
  EXPECT_EQ(Progress.m_nMoney, 70);
  // The goods entry has a count of 1, yet buying 3 leaves it in place: camp goods are not used up.
  EXPECT_EQ(Progress.m_vCampGoods.size(), 1u);
  Cancel();
  Cancel();
  EXPECT_EQ(pCamp->m_nPhase, 1);
  EXPECT_EQ(MenuCursor.m_Records.size(), 1u);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, CAMP_SHOP);
}

TEST_F(CampTest, HiringCostsItsPriceAndIsRefusedWithoutMoneyOrRoom) {
  Progress.ResetRecruits();  // アレス level 1 (110 S) and ベル level 2 (120 S)
  // 119 is enough for アレス at 110 but one short for ベル at 120, so the refusal tests the price of
  // the chosen row.
  Progress.m_nMoney = 119;
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  Choose(pCamp, CAMP_HIRE);
  Frames(1);
  wincontrol::save_last_frame("/tmp/outer_camp_hire.png");
  Tap(VK_DOWN);
  EXPECT_EQ(MenuCursor.m_pCur->nY, 128 + 200);
  Confirm();
  // Confirming a recruit opens a choice with its skills on the first row and hiring below them.
  Tap(VK_DOWN);
  Played();
  Confirm();  // 120 S with 119
  EXPECT_EQ(Played(), Sounds({SE_ERROR}));
  Progress.m_nMoney = 120;
  // The refusal leaves the choice open on hiring, so the same key tries again; a balance equal to
  // the price is enough.
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_CLEAR}));
  EXPECT_EQ(Progress.m_nMoney, 0);
  EXPECT_EQ(PartyPool[0].m_strName, "ベル");
  ASSERT_EQ(Progress.m_vRecruit.size(), 1u);
  EXPECT_EQ(pCamp->m_nStep, 1);

  // The hired member fills slot 0 and this loop the rest; 1000 S then rules money out as the cause
  // of the refusal.
  for (int i = 1; i < PARTY_SLOTS; ++i) Member(i);
  Progress.m_nMoney = 1000;
  Tap(VK_UP);
  Confirm();
  Tap(VK_DOWN);
  Played();
  Confirm();  // the party holds 64
  EXPECT_EQ(Played(), Sounds({SE_ERROR}));
  EXPECT_EQ(Progress.m_nMoney, 1000);
  Tap(VK_UP);
  Confirm();  // its skills
  EXPECT_EQ(pCamp->m_nStep, 3);
  Cancel();
  EXPECT_EQ(pCamp->m_nStep, 2);
}

TEST_F(CampTest, RevivalBringsTheFallenBackForItsCost) {
  FriendData fallen = FriendList[3];
  fallen.m_nKnockedOut = 1;
  Progress.m_vFallen.push_back(fallen);  // カイ level 3: 50 + 15
  Progress.m_nMoney = 100;
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  Choose(pCamp, CAMP_REVIVE);
  Confirm();
  Tap(VK_DOWN);
  Played();
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_CLEAR}));
  // The cost is 65, so 100 leaves 35.
  EXPECT_EQ(Progress.m_nMoney, 35);
  EXPECT_TRUE(Progress.m_vFallen.empty());
  EXPECT_EQ(PartyPool[0].m_strName, "カイ");
  EXPECT_EQ(PartyPool[0].m_nKnockedOut, 0);
}

TEST_F(CampTest, DismissalPaysItsCostAndGivesTheEquipmentBack) {
  FriendData& chara = Member(0, "ダン", 4);  // 30 + 12
  chara.m_Equip[1].m_nItem = ITEM_MAIL;
  chara.m_Equip[1].m_nCount = 1;
  Member(1).m_nNoDismiss = 1;
  Progress.m_vItem.assign(ItemList.size(), ItemSlot());
  // Chosen so that the pay crosses the limit: 999990 + 42 = 1000032, which must end at MONEY_MAX.
  Progress.m_nMoney = 999990;
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  Choose(pCamp, CAMP_DISMISS);
  Tap(VK_RIGHT);
  Confirm();
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 1) << "the choice starts on もどる";
  Tap(VK_UP);
  Played();
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_ERROR}));
  EXPECT_EQ(PartyPool[1].m_nClass, CLASS_FIGHTER);
  // Cancel closes the choice but not the command, so the cursor can go on to slot 0.
  Cancel();
  Tap(VK_LEFT);
  Confirm();
  Frames(1);
  wincontrol::save_last_frame("/tmp/outer_camp_dismiss.png");
  Tap(VK_UP);
  Played();
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_CLEAR}));
  EXPECT_EQ(PartyPool[0].m_nClass, 0);
  EXPECT_EQ(Progress.m_nMoney, MONEY_MAX);
  EXPECT_EQ(Progress.GetItemCount(ITEM_MAIL), 1);
}

TEST_F(CampTest, SavingWritesTheSlotWhichTheNextListAndTheTitleFind) {
  Member(0);
  Progress.m_nMoney = 4321;
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  Choose(pCamp, CAMP_SAVE);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 0);
  Taps(VK_DOWN, 5);
  Confirm();
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 1);
  Tap(VK_UP);
  Played();
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_CLEAR}));
  EXPECT_EQ(Progress.m_nLastSave, 5);
  ProgressData saved;
  Vector<FriendData> party;
  ASSERT_TRUE(ReadSaveFile("user_data\\SaveData06.dat", saved, party));
  EXPECT_EQ(saved.m_nMoney, 4321);
  // The file carries its own slot number, so m_nLastSave has to be set before the write.
  EXPECT_EQ(saved.m_nLastSave, 5);
  Cancel();
  Confirm();  // the list opens on the last slot, now filled
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 5);
  EXPECT_EQ(SaveSlots[5].m_nExists, 1);
  EXPECT_EQ(SaveSlots[5].m_nMoney, 4321);
}

TEST_F(CampTest, AFailedSaveSoundsTheErrorAndKeepsTheLastSlot) {
  Progress.m_nLastSave = 2;
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  Choose(pCamp, CAMP_SAVE);
  // The save folder has become a file: nothing can be written below it.
  std::filesystem::remove_all(dir_ / "user_data");
  WriteFile("user_data", "");
  // The list opens on slot 2, the last one, so this tries slot 3; a failed write must not leave 3
  // behind.
  Tap(VK_DOWN);
  Confirm();
  Tap(VK_UP);
  Played();
  Confirm();
  EXPECT_EQ(Played(), Sounds({SE_ERROR}));
  EXPECT_EQ(Progress.m_nLastSave, 2);
  EXPECT_EQ(pCamp->m_nStep, 1);
}

TEST_F(CampTest, DifficultyWrapsWithinTheHighestAndCancelPutsItBack) {
  // Up and down move by one and wrap within 0 to 3. Left and right jump to the lowest and highest,
  // and from that end to the other one: right takes 0 to 3 and 3 to 0.
  struct Case {
    int nFrom;
    int vk;
    int nTo;
  } cases[] = {{3, VK_UP, 0}, {1, VK_UP, 2}, {0, VK_DOWN, 3}, {2, VK_DOWN, 1}, {0, VK_RIGHT, 3},
               {3, VK_RIGHT, 0}, {2, VK_LEFT, 0}, {0, VK_LEFT, 3}};
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  Taps(VK_DOWN, CAMP_DIFFICULTY);
  for (const Case& c : cases) {
    Progress.m_nDifficulty = c.nFrom;
    Confirm();
    Tap(c.vk);
    // Checked before the confirm: the choice writes straight into Progress, so cancel has to put
    // the old value back, as with the 1 below that up turns into 2.
    EXPECT_EQ(Progress.m_nDifficulty, c.nTo) << c.nFrom << " " << c.vk;
    Confirm();
    EXPECT_EQ(pCamp->m_nPhase, 1);
  }
  Progress.m_nDifficulty = 1;
  Confirm();
  Tap(VK_UP);
  Frames(1);
  wincontrol::save_last_frame("/tmp/outer_camp_difficulty.png");
  Played();
  Cancel();
  EXPECT_EQ(Played(), Sounds({SE_CANCEL}));
  EXPECT_EQ(Progress.m_nDifficulty, 1);
}

TEST_F(CampTest, QuitStartsOnStayAndClosesOnlyOnTheFirstRow) {
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  CloseAsked();
  Choose(pCamp, CAMP_QUIT);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 1);
  Confirm();
  EXPECT_EQ(pCamp->m_nPhase, 1);
  EXPECT_FALSE(CloseAsked());
  // The menu cursor has stayed on quitting, so one confirm opens the question again.
  Confirm();
  Tap(VK_UP);
  Confirm();
  EXPECT_TRUE(CloseAsked());
}

TEST_F(CampTest, SortieLeavesForTheWorldMapWithoutASoundOfItsOwn) {
  CampScene* pCamp = OpenCamp();
  ASSERT_NE(pCamp, nullptr);
  Taps(VK_DOWN, CAMP_SORTIE);
  Played();
  Confirm();
  // Phase 14 lies past the commands' own 2 to 13, so Choose, which expects the command number plus
  // 2, does not fit here.
  EXPECT_EQ(pCamp->m_nPhase, 14);
  EXPECT_EQ(Played(), Sounds({SE_DECIDE}));
  RunUntilScene(SCENE_WORLDMAP);
  EXPECT_EQ(Played(), Sounds({}));
}
