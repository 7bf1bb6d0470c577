// The character databases of CharaFixture with a small Friend.dat list, a fresh progress record
// and a free party pool; and progress records by hand, as older versions store them.
#pragma once
#include "charafixture.h"
#include "data/progress.h"
#include "data/worldmapdata.h"
#include "recbytes.h"

class ProgressFixture : public CharaFixture {
 protected:
  void SetUp() override {
    CharaFixture::SetUp();
    ItemList[4].m_nStackLimit = 50;
    FriendList.assign(4, FriendData());
    FriendList[0].m_nClass = 0;
    for (int i = 0; i < 4; i++) {
      FriendList[i].m_nIndex = i;
      FriendList[i].m_nRandomName = 0;
      FriendList[i].m_nRandomGrowth = 0;
      FriendList[i].m_nRandomSkills = 0;
    }
    FriendList[2].m_nHireAtStart = 0;
    FriendList[3].m_nStaysHirable = 0;
    FriendList[3].m_nLevel = 5;
    PartyPool.assign(PARTY_SLOTS, FreePartySlot());
  }
  void TearDown() override {
    FriendList.clear();
    WorldMap = WorldMapData();
    PartyPool.assign(PARTY_SLOTS, FreePartySlot());
    CharaFixture::TearDown();
  }
};

// A progress record of a version: the member block with the members of that version (money
// 500, scout points 7, cursor (3, 4), stage 2, play-through 1, the 324 members 1, 2, 3, 4,
// terrain window 0, last save 5, difficulty 1), the music names from 77 on, then the lists:
// `nStock` slots of item 1 count 1 (then empty), camp goods from 103 on (one slot of item 2),
// no recruits or fallen, 64 spare integers, `nFlags` cleared flags of 0 and 256 variables of 0.
inline RecBytes ProgressRecord(int nVersion, int nStock = 5, int nFlags = 1000) {
  RecBytes m;
  int n = 0;
  auto one = [&](int v) {
    m.Int(v);
    n++;
  };
  one(500);
  one(7);
  one(3);
  one(4);
  one(2);
  if (nVersion >= 85) one(0x7777);
  one(1);
  if (nVersion >= 324) {
    for (int v = 1; v <= 4; v++) one(v);
  }
  if (nVersion >= 100) one(0);
  one(5);
  one(1);
  RecBytes b;
  b.Int(n).Add(m);
  if (nVersion >= 77) {
    b.Int(4).Str("stage.mid").Str("battle.mid").Str("map.mid").Str("title.mid");
  } else {
    b.Int(0);
  }
  b.Int(nStock);
  for (int i = 0; i < nStock; i++) b.Int(2).Int(i == 0 ? 1 : 0).Int(i == 0 ? 1 : 0).Int(0);
  if (nVersion >= 103) b.Int(1).Int(2).Int(2).Int(99).Int(0);
  b.Int(0).Int(0);
  b.Int(64).Ints(0, 64);
  b.Int(nFlags).Ints(0, nFlags);
  b.Int(256).Ints(0, 256);
  return b;
}
