/*
 * Checks that saving, loading and scanning numbered slots keeps both the running game and the
 * files on disk whole. The fixture fills the globals Progress, PartyPool and SaveSlots with known
 * values; a test saves them, then changes the globals or damages the file, and loads or scans to
 * compare. A slot's file is the progress record, which begins with the version word, followed
 * directly by the party. Failed saves must leave the old file and its slot entry alone, and failed
 * loads must leave the globals alone.
 */
#include "data/save.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "control.h"
#include "progressfixture.h"

namespace {

class SaveTest : public ProgressFixture {
 protected:
  void SetUp() override {
    ProgressFixture::SetUp();
    // SaveGame fails without this folder, which the failed write test uses by removing it.
    std::filesystem::create_directory("user_data");
    SaveSlots.assign(SAVE_SLOT_COUNT, SaveSlot());
    Progress.m_vItem.resize(ItemList.size());
    Progress.m_nMoney = 1200;
    Progress.m_nScoutPoints = 30;
    Progress.AddItem(2, 4);
    Progress.m_vVariable[7] = 77;
    // Slots 0 to 2 take friends 1 to 3, which gives the member count of 3 expected after each
    // load.
    for (int i = 0; i < 3; i++) PartyPool[i] = FriendList[1 + i];
    PartyPool[1].m_strName = "ボブ";
    PartyPool[2].m_nLeader = 1;
  }
  // Faults are cleared here as well, so a test that stops early at an ASSERT does not pass its
  // fault on to the next one.
  void TearDown() override {
    wincontrol::clear_faults();
    SaveSlots.clear();
    ProgressFixture::TearDown();
  }

  // The bytes of the party part of a save of the current pool.
  std::string PartyBytes() {
    // A save starts with the same bytes that Progress.SaveFile writes, so cutting off that length
    // leaves the party. This overwrites slot 0 and progress.dat. EXPECT is used because gtest's
    // ASSERT macros need a function returning void.
    EXPECT_TRUE(SaveGame(0));
    EXPECT_TRUE(Progress.SaveFile("progress.dat"));
    return ReadFile("user_data/SaveData01.dat").substr(ReadFile("progress.dat").size());
  }

  // Needs user_data to exist, since directory_iterator throws on a missing folder. It looks at the
  // folder's own entries and not into subfolders.
  bool NoTemporaryFiles() const {
    for (const auto& entry : std::filesystem::directory_iterator("user_data")) {
      if (entry.path().extension() == ".tmp") return false;
    }
    return true;
  }
};

TEST_F(SaveTest, FileNames) {
  // Slots count from 0 but file numbers from 1, padded to two digits: slot 8 gives 09.
  EXPECT_EQ(SaveFileName(0), "user_data\\SaveData01.dat");
  EXPECT_EQ(SaveFileName(8), "user_data\\SaveData09.dat");
  EXPECT_EQ(SaveFileName(98), "user_data\\SaveData99.dat");
}

TEST_F(SaveTest, RoundTripRestoresProgressAndParty) {
  ASSERT_TRUE(SaveGame(8));
  // The first word is the version in little-endian order: 0x0208 is 520.
  EXPECT_EQ(ReadFile("user_data/SaveData09.dat").substr(0, 4), std::string("\x08\x02\0\0", 4));
  EXPECT_TRUE(NoTemporaryFiles());
  EXPECT_EQ(SaveSlots[8].m_nExists, 1);
  EXPECT_EQ(SaveSlots[8].m_nMoney, 1200);
  EXPECT_EQ(SaveSlots[8].m_nScoutPoints, 30);

  // Both globals are emptied first, so the values compared below can only come from the file.
  Progress = ProgressData();
  PartyPool.assign(PARTY_SLOTS, FreePartySlot());
  ASSERT_TRUE(LoadGame(8));
  EXPECT_EQ(Progress.m_nMoney, 1200);
  EXPECT_EQ(Progress.GetItemCount(2), 4);
  EXPECT_EQ(Progress.m_vVariable[7], 77);
  ASSERT_EQ(PartyPool.size(), 64u);
  EXPECT_EQ(PartyPool[1].m_strName, "ボブ");
  EXPECT_EQ(PartyPool[2].m_nLeader, 1);
  EXPECT_EQ(PartyPool[2].m_nLevel, 5);
  EXPECT_EQ(CountPartyMembers(PartyPool), 3);

  // Saving over a slot replaces it.
  Progress.m_nMoney = 5;
  ASSERT_TRUE(SaveGame(8));
  Progress.m_nMoney = 0;
  ASSERT_TRUE(LoadGame(8));
  EXPECT_EQ(Progress.m_nMoney, 5);
  // 99 and -1 lie outside the slot range, while 3 is a valid slot that has no file.
  EXPECT_FALSE(SaveGame(99));
  EXPECT_FALSE(SaveGame(-1));
  EXPECT_FALSE(LoadGame(3));
}

TEST_F(SaveTest, OlderVersionsLoadWithTheirUpgrades) {
  // Taken before the loop, because the loop empties PartyPool. The same party bytes then follow
  // the progress record of each version.
  const std::string strParty = PartyBytes();
  for (int nVersion : {100, 323, 420, 520}) {
    // These values show what a load does with a field the file lacks. Version 100 has no camp
    // goods, so item 4 stays, while a facing missing before 324 becomes 0 and does not stay 3.
    Progress.m_vCampGoods.assign(1, ItemSlot());
    Progress.m_vCampGoods[0].m_nItem = 4;
    Progress.m_nFacing = 3;
    PartyPool.assign(PARTY_SLOTS, FreePartySlot());
    WriteFile("user_data/SaveData05.dat", RecBytes().Int(nVersion).Add(ProgressRecord(nVersion)).Raw(strParty).str());
    ASSERT_TRUE(LoadGame(4)) << nVersion;
    EXPECT_EQ(Progress.m_nMoney, 500) << nVersion;
    EXPECT_EQ(Progress.m_nFacing, nVersion >= 324 ? 1 : 0) << nVersion;
    EXPECT_EQ(Progress.m_vCleared[0], nVersion >= 421 ? 0 : 1) << nVersion;
    EXPECT_EQ(Progress.m_vCampGoods[0].m_nItem, nVersion >= 103 ? 2 : 4) << nVersion;
    EXPECT_EQ(Progress.m_strBgm[1], "battle.mid") << nVersion;
    EXPECT_EQ(PartyPool[1].m_strName, "ボブ") << nVersion;
    EXPECT_EQ(CountPartyMembers(PartyPool), 3) << nVersion;
  }
}

TEST_F(SaveTest, FailedWriteKeepsTheOldSaveByteForByte) {
  ASSERT_TRUE(SaveGame(2));
  const std::string strOld = ReadFile("user_data/SaveData03.dat");
  // The -1 is a marker: a failed SaveGame must not refresh the slot entry, so it has to survive
  // every failure below.
  SaveSlots[2].m_nMoney = -1;
  Progress.m_nMoney = 999;
  // The two faults hit different steps, writing the data and moving the finished file into place.
  // Both must leave the old bytes and remove the temporary file.
  for (const char* lpFault : {"fwrite", "MoveFileExA"}) {
    wincontrol::inject_fault(lpFault);
    EXPECT_FALSE(SaveGame(2)) << lpFault;
    EXPECT_EQ(ReadFile("user_data/SaveData03.dat"), strOld) << lpFault;
    EXPECT_EQ(SaveSlots[2].m_nMoney, -1) << lpFault;
    EXPECT_TRUE(NoTemporaryFiles()) << lpFault;
  }
  // A write that fails only after part of the file was written.
  wincontrol::inject_fault("fwrite", -1);
  EXPECT_FALSE(SaveGame(2));
  EXPECT_EQ(ReadFile("user_data/SaveData03.dat"), strOld);
  // With the faults gone, the next failure can only come from the missing folder.
  wincontrol::clear_faults();

  std::filesystem::remove_all("user_data");
  EXPECT_FALSE(SaveGame(2));
  EXPECT_EQ(SaveSlots[2].m_nMoney, -1);
}

// A child process saves the slot over and over and is killed at a random moment: the file then
// holds one whole save, and the next save leaves no temporary file behind.
TEST_F(SaveTest, ASaveKilledAtAnyMomentLeavesAWholeSaveAndTheNextSaveTidiesUp) {
  ASSERT_TRUE(SaveGame(0));
  // The fixed seed gives the same series of delays on each run, although the point the child has
  // reached still varies.
  std::mt19937 random(16);
  int nLeftovers = 0;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int n = 0;; ++n) {
        // The changing money makes successive saves differ. The child has its own copy of memory,
        // so the parent's Progress keeps its 1200.
        Progress.m_nMoney = n;
        // _exit ends the child without running the test program's exit handlers. The parent sees
        // this as a normal exit, and WIFSIGNALED then fails the test.
        if (!SaveGame(0)) _exit(1);
      }
    }
    // Waits between 500 and 30499 microseconds, so the kill falls at different points of a save.
    usleep(500 + random() % 30000);
    kill(child, SIGKILL);
    int status = 0;
    // The child must be gone before the files are examined, or it could still be changing them.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped saving by itself";
    if (!NoTemporaryFiles()) nLeftovers++;

    ProgressData loaded;
    Vector<FriendData> party;
    // Reads into local objects, so the running game is not replaced between rounds.
    ASSERT_TRUE(ReadSaveFile("user_data\\SaveData01.dat", loaded, party));
    EXPECT_EQ(loaded.m_vVariable[7], 77);
    EXPECT_EQ(party[1].m_strName, "ボブ");
    ASSERT_TRUE(SaveGame(0));
    EXPECT_TRUE(NoTemporaryFiles());
  }
  // Most kills land inside a save, whose file is still the temporary one.
  EXPECT_GT(nLeftovers, 0);
}

TEST_F(SaveTest, DamagedOrShortSaveLeavesTheGameUntouched) {
  ASSERT_TRUE(SaveGame(0));
  const std::string strGood = ReadFile("user_data/SaveData01.dat");
  Progress.m_nMoney = 4321;
  PartyPool[0].m_strName = "running";
  // The first cut loses only the last byte, which belongs to the party. The progress part is then
  // complete, yet it must not reach the globals on its own. The other contents are a third of the
  // file, the bare version word, nothing, and 5000 bytes of 0xff.
  for (const std::string& strBad : {strGood.substr(0, strGood.size() - 1), strGood.substr(0, strGood.size() / 3),
                                    strGood.substr(0, 4), std::string(), std::string(5000, '\xff')}) {
    WriteFile("user_data/SaveData01.dat", strBad);
    EXPECT_FALSE(LoadGame(0)) << strBad.size();
    EXPECT_EQ(Progress.m_nMoney, 4321);
    EXPECT_EQ(PartyPool[0].m_strName, "running");
    EXPECT_EQ(PartyPool.size(), 64u);
  }
}

TEST_F(SaveTest, PartyIsAlwaysSixtyFourSlots) {
  Vector<FriendData> many = PartyPool;
  // The records from index 64 on are real members, so keeping any of them would raise the count
  // above 3.
  many.resize(70, FriendList[1]);
  ProgressData p = Progress;
  ASSERT_TRUE(WriteSaveFile("user_data\\SaveData01.dat", p, many));
  ASSERT_TRUE(LoadGame(0));
  EXPECT_EQ(PartyPool.size(), 64u);
  EXPECT_EQ(CountPartyMembers(PartyPool), 3);

  Vector<FriendData> three(PartyPool.begin(), PartyPool.begin() + 3);
  ASSERT_TRUE(WriteSaveFile("user_data\\SaveData02.dat", p, three));
  // This member is not in the file with three records. Loading must free the slots past the third,
  // or the count would be 4.
  PartyPool[10] = FriendList[1];
  ASSERT_TRUE(LoadGame(1));
  ASSERT_EQ(PartyPool.size(), 64u);
  EXPECT_EQ(CountPartyMembers(PartyPool), 3);
  EXPECT_EQ(PartyPool[10].m_nClass, 0);
}

TEST_F(SaveTest, ScanShowsEachFileOnItsOwn) {
  // With no files on disk the scan sets m_nExists to 0 but leaves the other fields, so the 9
  // remains.
  SaveSlots[5].m_nMoney = 9;
  ScanSaveSlots(SaveSlots);
  for (const SaveSlot& slot : SaveSlots) EXPECT_EQ(slot.m_nExists, 0);
  EXPECT_EQ(SaveSlots[5].m_nMoney, 9);

  ASSERT_TRUE(SaveGame(0));
  // Version 520 and one more word, then the end. The slot counts as existing although its contents
  // cannot be read, and it shows zeros.
  WriteFile("user_data/SaveData02.dat", std::string("\x08\x02\0\0\x03\0\0\0", 8));
  Progress.m_nMoney = 7;
  Progress.m_nScoutPoints = 8;
  ASSERT_TRUE(SaveGame(98));
  // SaveGame has already filled the entries of slots 0 and 98. Resetting them makes the scan the
  // only source of the values below.
  SaveSlots.assign(SAVE_SLOT_COUNT, SaveSlot());
  ScanSaveSlots(SaveSlots);
  EXPECT_EQ(SaveSlots[0].m_nExists, 1);
  EXPECT_EQ(SaveSlots[0].m_nMoney, 1200);
  EXPECT_EQ(SaveSlots[1].m_nExists, 1);
  EXPECT_EQ(SaveSlots[1].m_nMoney, 0);
  EXPECT_EQ(SaveSlots[1].m_nScoutPoints, 0);
  EXPECT_EQ(SaveSlots[2].m_nExists, 0);
  EXPECT_EQ(SaveSlots[98].m_nMoney, 7);
  EXPECT_EQ(SaveSlots[98].m_nScoutPoints, 8);
  // Scanning loads nothing into the game.
  EXPECT_EQ(Progress.m_nMoney, 7);
}

}  // namespace
