// The party grid, the money box and the party look-ups, drawn into real frames of the small game.
#include "scene/partygrid.h"

#include "app/outer_world.h"

class PartyGridTest : public OuterWorld {
 protected:
  void SetUp() override {
    OuterWorld::SetUp();
    static const int kSurfaces[] = {SURFACE_WINDOW, SURFACE_MAPCHARA};
    ASSERT_TRUE(DDLoadSurfaces(GameSurface, kSurfaces, 2));
  }
  // Draws onto a cleared back buffer and presents it.
  template <class Fn>
  void Drawn(Fn draw) {
    DDClearSurface(&BackBuffer, 16);
    draw();
    FlipScreen();
  }
};

TEST_F(PartyGridTest, MembersStandInTheirCellsOfTheWindow) {
  Member(0);
  Member(9);
  Member(63);
  Drawn([] { DrawPartyGrid(&BackBuffer, 208, 192, false); });
  EXPECT_EQ(PaletteNumberAt(208 + 16, 192 + 16), kMapCharaColour);
  EXPECT_EQ(PaletteNumberAt(208 + 32 + 16, 192 + 32 + 16), kMapCharaColour);
  EXPECT_EQ(PaletteNumberAt(208 + 7 * 32 + 16, 192 + 7 * 32 + 16), kMapCharaColour);
  // An empty slot shows the window.
  EXPECT_EQ(PaletteNumberAt(208 + 32 + 16, 192 + 16), kWindowColour);
  EXPECT_EQ(PaletteNumberAt(205, 300), 16);
}

TEST_F(PartyGridTest, MoneyBoxShowsScoutPointsOnlyWhileScouting) {
  Progress.m_nMoney = 1234;
  Progress.m_nScoutPoints = 7;
  for (int bScouting : {1, 0}) {
    GameSystem.m_nScouting = bScouting;
    Drawn([] { DrawMoneyBox(&BackBuffer, 16, 460); });
    // "おかね 1234S" is 9 characters, and "  スカウト 7P" adds 9.
    const int nWidth = 16 * (bScouting ? 18 : 9);
    EXPECT_NE(PaletteNumberAt(16 + nWidth - 2, 462), 16) << bScouting;
    EXPECT_EQ(PaletteNumberAt(16 + nWidth + 2, 462), 16) << bScouting;
  }
}

TEST_F(PartyGridTest, LookUpsFindMembersAndTheFirstLeader) {
  EXPECT_EQ(FindLeader(), -1);
  Member(3).m_nLeader = 1;
  PartyPool[3].m_nClass = 0;
  EXPECT_EQ(FindLeader(), -1) << "a slot without a class holds no leader";
  Member(10).m_nLeader = 1;
  Member(12).m_nLeader = 1;
  EXPECT_EQ(FindLeader(), 10);
  EXPECT_EQ(PartyMemberAt(2, 1), &PartyPool[10]);
  EXPECT_EQ(PartyMemberAt(3, 1), nullptr);
  EXPECT_EQ(PartyMemberAt(8, 0), nullptr);
  EXPECT_EQ(PartyMemberAt(0, -1), nullptr);
}

TEST_F(PartyGridTest, SwapExchangesWholeCharactersAlsoWithAnEmptySlot) {
  FriendData& a = Member(0, "アレス", 4);
  a.m_Equip[0].m_nItem = ITEM_BLADE;
  a.m_Equip[0].m_nCount = 1;
  a.m_vSkill.assign(3, SkillSlot());
  SwapChara(PartyPool[0], PartyPool[5]);
  EXPECT_EQ(PartyPool[0].m_nClass, 0);
  EXPECT_EQ(PartyPool[5].m_strName, "アレス");
  EXPECT_EQ(PartyPool[5].m_nLevel, 4);
  EXPECT_EQ(PartyPool[5].m_Equip[0].m_nItem, ITEM_BLADE);
  EXPECT_EQ(PartyPool[5].m_vSkill.size(), 3u);
  SwapChara(PartyPool[5], PartyPool[5]);
  EXPECT_EQ(PartyPool[5].m_strName, "アレス");
  // The record still reads and writes its own members after the exchange.
  ASSERT_TRUE(PartyPool[5].SaveFile("user_data\\chara.dat"));
  FriendData back;
  ASSERT_TRUE(back.LoadFile("user_data\\chara.dat", false));
  EXPECT_EQ(back.m_strName, "アレス");
  EXPECT_EQ(back.m_nLevel, 4);
}
