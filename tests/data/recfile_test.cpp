// The recfile tool on a game folder that the test writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "data/database.h"
#include "data/enemy.h"
#include "data/eventdata.h"
#include "data/friend.h"
#include "data/save.h"
#include "data/worldmapdata.h"
#include "recbytes.h"
#include "stagebytes.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The tool prints UTF-8, while this file's plain literals are Shift-JIS.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Every test starts from a small but complete game folder, runs the tool on it as a separate
// process, and then judges the exit code, the two captured output streams and the files written.
// Paths are relative, so the tests and the tool must share one working directory.
class RecfileTest : public TempDirTest {
 protected:
  void SetUp() override {
    // This comes first because the relative paths below belong in the test's own folder.
    TempDirTest::SetUp();
    fs::create_directories("game/data/database");
    GameSystem = SystemData();
    GameSystem.m_strTitle = "題名";
    ASSERT_TRUE(GameSystem.SaveFile("game\\data\\database\\System.dat"));
    // Land.dat as an old editor wrote it: version 81, no percent flag, a move cost of 0.
    RecBytes land;
    land.Int(81).Int(2);
    for (int i = 0; i < 2; i++) {
      // The 3 near the end matches the three strings that follow. 森 is two bytes in Shift-JIS, so
      // it is stored as length 3, the text and a NUL; each empty string is just the length 1.
      land.Int(7).Int(9).Int(i - 1).Int(0).Int(3).Ints(4, 9).Int(0).Int(0).Int(3).Str("森").Str("").Str("");
    }
    WriteFile("game/data/database/Land.dat", land.str());
    Vector<SkillData> skills(2);
    Vector<ItemData> items(2);
    Vector<ClassData> classes(2);
    Vector<FriendData> friends(2);
    // The tool loads these databases before it handles the requested file, so all four must be
    // present and whole even for tests that only ask for Land.dat.
    ASSERT_TRUE(SaveDatabase("game\\data\\database\\Skill.dat", skills));
    ASSERT_TRUE(SaveDatabase("game\\data\\database\\Item.dat", items));
    ASSERT_TRUE(SaveDatabase("game\\data\\database\\Class.dat", classes));
    ASSERT_TRUE(SaveDatabase("game\\data\\database\\Friend.dat", friends));
  }

  // Gives the tool's exit code, or -1 when it did not exit normally, for example when a signal
  // ended it. Each call overwrites stdout.txt and stderr.txt, so read them before the next call.
  int Run(const std::string& args) {
    // The tool is found from the running test binary: /b/tests/x goes up two levels to /b, then
    // down to /b/tools/recfile. A build with another layout breaks every test here.
    const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "recfile";
    // The arguments reach the shell unquoted, so it splits them at spaces and consumes
    // backslashes.
    const std::string command = tool.string() + " " + args + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(RecfileTest, UpgradeWritesTheFileAt520) {
  // Four backslashes in the source are two in the string, and the shell leaves one:
  // data\database\Land.dat. The input path is relative to the game folder, the output path to the
  // working directory.
  ASSERT_EQ(Run("upgrade game data\\\\database\\\\Land.dat out.dat"), 0) << ReadFile("stderr.txt");
  EXPECT_EQ(ReadFile("out.dat").substr(0, 4), RecBytes().Int(520).str());
  Vector<LandData> lands;
  ASSERT_TRUE(LoadDatabase("out.dat", lands));
  ASSERT_EQ(lands.size(), 2u);
  EXPECT_EQ(lands[0].m_nIndex, 0);
  // The move cost stored as 0 comes back as 1, and the percent flag that version 81 lacks comes
  // back as 0.
  EXPECT_EQ(lands[0].m_nMoveCost, 1);
  EXPECT_EQ(lands[1].m_nPercent, 0);
  EXPECT_EQ(lands[1].m_nChip, 3);
  EXPECT_EQ(lands[1].m_strName, "森");

  ASSERT_EQ(Run("upgrade game data/database/System.dat sys.dat"), 0);
  SystemData sys;
  ASSERT_TRUE(sys.LoadFile("sys.dat", true));
  EXPECT_EQ(sys.m_strTitle, "題名");
}

TEST_F(RecfileTest, UpgradeOfFriendsGivesRecordZeroNoClass) {
  ASSERT_EQ(Run("upgrade game data/database/Friend.dat f.dat"), 0);
  ClassList.assign(2, ClassData());
  Vector<FriendData> friends;
  ASSERT_TRUE(LoadDatabase("f.dat", friends));
  // Both friends were saved as default objects, so the difference between them comes from their
  // position in the list.
  EXPECT_EQ(friends[0].m_nClass, 0);
  EXPECT_EQ(friends[1].m_nClass, 1);
  ClassList.clear();
}

TEST_F(RecfileTest, DumpPrintsJsonInUtf8) {
  ASSERT_EQ(Run("dump game data/database/Land.dat"), 0);
  const std::string out = ReadFile("stdout.txt");
  // rfind with position 0 tests for a prefix. The version is the stored 81, but the members are
  // those after loading: the cost stored as 0 already shows as 1.
  EXPECT_EQ(out.rfind("{\"version\":81,\"records\":[{\"members\":[0,1,0,3,0,[4,4,4,4,4,4,4,4,4],0,0]", 0), 0u) << out;
  EXPECT_NE(out.find(Utf8(u8"\"strings\":[\"森\",\"\",\"\"]")), std::string::npos);
  ASSERT_EQ(Run("dump game data/database/System.dat"), 0);
  EXPECT_NE(ReadFile("stdout.txt").find("\"iniKeys\":[{\"members\":[0,0],\"strings\":[\"Direct3D\",\"\"]}"), std::string::npos);
}

TEST_F(RecfileTest, AFileThatCannotBeLoadedFailsWithTheSystemsMessage) {
  const std::string whole = ReadFile("game/data/database/Friend.dat");
  // Friend.dat loses its last 3 bytes while the dump asks for Land.dat, so the failure has to name
  // the database and not the requested file.
  WriteFile("game/data/database/Friend.dat", whole.substr(0, whole.size() - 3));
  EXPECT_EQ(Run("dump game data/database/Land.dat"), 1);
  EXPECT_EQ(ReadFile("stderr.txt"), Utf8(u8"data\\database\\Friend.dat のロードに失敗！\n"));
  // Without the whole file back, the runs below would stop at Friend.dat again.
  WriteFile("game/data/database/Friend.dat", whole);
  // A missing input gives exit code 2, unlike the 1 of a file that exists but fails to load.
  EXPECT_EQ(Run("upgrade game data/database/Missing.dat out.dat"), 2);
  WriteFile("game/data/database/Item.dat", "");
  EXPECT_EQ(Run("upgrade game data/database/Item.dat out.dat"), 1);
  EXPECT_EQ(ReadFile("stderr.txt"), Utf8(u8"data\\database\\Item.dat のロードに失敗！\n"));
}

// A save of version 323 (no facing or retreat members yet, cleared flag 0 not yet set) and
// Enemy.dat: both load as the game loads them and come out at 520.
TEST_F(RecfileTest, SavesAndEnemiesUpgradeAndDump) {
  fs::create_directories("game/user_data");
  ProgressData progress;
  progress.m_nMoney = 321;
  // Cleared here so that the 1 expected after the upgrade can only come from loading the old
  // version.
  progress.m_vCleared[0] = 0;
  Vector<FriendData> party(64);
  party[0].m_strName = "アリス";
  ASSERT_TRUE(WriteSaveFile("save.dat", progress, party));
  std::string bytes = ReadFile("save.dat");
  // The same record as version 323 stores it: the four members from 324 on are not there.
  RecBytes old;
  // Bytes 0 to 7 hold the version and the member count, replaced by 323 and 10. Seven members
  // (bytes 8 to 35) are kept, the four at 36 to 51 are dropped, and copying resumes at 52 with the
  // last three members and the lists: 7 + 3 = 10.
  old.Int(323).Int(10).Raw(bytes.substr(8, 4 * 7)).Raw(bytes.substr(8 + 4 * 11));
  WriteFile("game/user_data/SaveData07.dat", old.str());
  ASSERT_EQ(Run("upgrade game user_data/SaveData07.dat up.dat"), 0) << ReadFile("stderr.txt");
  ProgressData loaded;
  Vector<FriendData> pool;
  ASSERT_TRUE(ReadSaveFile("up.dat", loaded, pool));
  EXPECT_EQ(nFileVersion, 520);
  EXPECT_EQ(loaded.m_nMoney, 321);
  EXPECT_EQ(loaded.m_vCleared[0], 1);
  EXPECT_EQ(pool[0].m_strName, "アリス");

  ASSERT_EQ(Run("dump game user_data/SaveData07.dat"), 0);
  const std::string out = ReadFile("stdout.txt");
  EXPECT_EQ(out.rfind("{\"version\":323,\"progress\":{\"members\":[321,", 0), 0u) << out.substr(0, 80);
  EXPECT_NE(out.find(Utf8(u8"\"party\":[{\"members\"")), std::string::npos);
  EXPECT_NE(out.find(Utf8(u8"\"アリス\"")), std::string::npos);

  Vector<EnemyData> enemies(2);
  // One condition makes the nested list non-empty, so both the dump and the upgrade have to carry
  // it through.
  enemies[1].m_vAiAction[0].m_vCondition.resize(1);
  ASSERT_TRUE(SaveDatabase("game\\data\\database\\Enemy.dat", enemies));
  ASSERT_EQ(Run("dump game data/database/Enemy.dat"), 0) << ReadFile("stderr.txt");
  EXPECT_NE(ReadFile("stdout.txt").find("\"mapRules\":[],\"battleRules\":[{\"members\":[0,1,1,10],\"strings\":[],"
                                        "\"conditions\":[{"),
            std::string::npos)
      << ReadFile("stdout.txt");
  ASSERT_EQ(Run("upgrade game data/database/Enemy.dat e.dat"), 0);
  Vector<EnemyData> upgraded;
  ASSERT_TRUE(LoadDatabase("e.dat", upgraded));
  ASSERT_EQ(upgraded.size(), 2u);
  EXPECT_EQ(upgraded[1].m_vAiAction[0].m_vCondition.size(), 1u);

  WriteFile("game/user_data/SaveData08.dat", bytes.substr(0, bytes.size() / 2));
  EXPECT_EQ(Run("dump game user_data/SaveData08.dat"), 1);
  // For a requested file the message repeats the path as typed, with forward slashes; the
  // databases above are named with backslashes.
  EXPECT_EQ(ReadFile("stderr.txt"), Utf8(u8"user_data/SaveData08.dat のロードに失敗！\n"));
}

TEST_F(RecfileTest, StageFilesUpgradeWithTheirFixUps) {
  StageFile old;
  old.nVersion = 101;
  WriteFile("game/data/stg/s.stg_004", old.Bytes());
  ASSERT_EQ(Run("upgrade game data/stg/s.stg_004 out.stg"), 0) << ReadFile("stderr.txt");
  EXPECT_EQ(ReadFile("out.stg").substr(0, 4), RecBytes().Int(520).str());
  // The test process needs its own two terrains for this load, since the tool's list lives in
  // another process. The global list is emptied again afterwards.
  LandList.assign(2, LandData());
  StageData stage;
  ASSERT_TRUE(stage.LoadFile("out.stg", true));
  LandList.clear();
  EXPECT_EQ(stage.m_vPosGroup.size(), 4u);
  EXPECT_EQ(stage.m_vEvent.size(), 2u);
  EXPECT_EQ(stage.m_vEvent[0].m_vPage[0].m_nPosGroup, 3);
  // Terrains are bounded by the game's two terrains.
  EXPECT_EQ(stage.m_vCell[3], 0);
  EXPECT_EQ(stage.m_vCell[6], 1);

  ASSERT_EQ(Run("dump game data/stg/s.stg_004"), 0);
  const std::string out = ReadFile("stdout.txt");
  EXPECT_EQ(out.rfind("{\"version\":101,\"record\":{\"members\":[20,15,32,5,3,1000,40,120,30]", 0), 0u) << out;
  EXPECT_NE(out.find("\"commands\":[{\"members\":[3],\"strings\":[],\"params\":[2,3,0,0]"), std::string::npos) << out;
  EXPECT_NE(out.find("\"cells\":[[3,4],[5,5]]"), std::string::npos);

  WriteFile("game/data/stg/s.stg_005", old.Bytes().substr(0, 100));
  EXPECT_EQ(Run("dump game data/stg/s.stg_005"), 1);
  EXPECT_EQ(ReadFile("stderr.txt"), Utf8(u8"data/stg/s.stg_005 のロードに失敗！\n"));
}

TEST_F(RecfileTest, WorldMapAndStartEvent) {
  WorldMapData map;
  map.m_vPoint.resize(1);
  map.m_vPoint[0].m_vEntry[0].m_strStageFile = "data\\stg\\s.dat";
  ASSERT_TRUE(map.SaveFile("game\\data\\database\\WorldMap.dat"));
  ASSERT_EQ(Run("dump game data/database/WorldMap.dat"), 0);
  const std::string out = ReadFile("stdout.txt");
  EXPECT_NE(out.find(Utf8(u8"\"strings\":[\"ワールド\",\"\"]")), std::string::npos) << out;
  // JSON escapes each backslash, so the single one in the stored path is printed as two, written
  // as four in this literal.
  EXPECT_NE(out.find("\"entries\":[{\"members\":[0,0,0,0,0,0,0,0,0,0],\"strings\":[\"data\\\\stg\\\\s.dat\"]}]"),
            std::string::npos)
      << out;

  EventSet start;
  start.m_vPage[0].m_vAct.resize(1);
  start.m_vPage[0].m_vAct[0].m_nKind = CMD_MONEY;
  start.m_vPage[0].m_vAct[0].m_nValParam = {300};
  ASSERT_TRUE(start.SaveFile("game\\data\\database\\StartEvent.dat"));
  ASSERT_EQ(Run("upgrade game data/database/StartEvent.dat ev.dat"), 0);
  EventSet again;
  ASSERT_TRUE(again.LoadFile("ev.dat", true));
  EXPECT_EQ(again.m_vPage[0].m_vAct[0].m_nValParam, (Vector<int>{300}));
}

TEST_F(RecfileTest, NewestNamesTheCopyAPointLoads) {
  const std::string bytes = StageFile().Bytes();
  WriteFile("game/data/stg/s.stg_007", bytes);
  WriteFile("game/data/stg/s.stg_012", bytes);
  // Copy 13 has the highest number but is cut to 30 bytes, so the answer must be 12, the highest
  // copy that loads.
  WriteFile("game/data/stg/s.stg_013", bytes.substr(0, 30));
  ASSERT_EQ(Run("newest game data\\\\stg\\\\s.dat"), 0) << ReadFile("stderr.txt");
  EXPECT_EQ(ReadFile("stdout.txt"), "data\\stg\\s.stg_012\n");
  // A whole copy lies just above the game folder, so the failure below is due to the path leaving
  // that folder and not to a missing file.
  WriteFile("s.stg_001", bytes);
  EXPECT_EQ(Run("newest game ../s.dat"), 1);
  EXPECT_EQ(ReadFile("stderr.txt"), Utf8(u8"../s.dat のロードに失敗！\n"));
}

}  // namespace

