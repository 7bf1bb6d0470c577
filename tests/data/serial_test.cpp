/*
 * Checks the binary record format by comparing it with bytes assembled by hand. TestRecord
 * declares its members according to a version, and its Read and Write add two lists after them. A
 * file is a version word, a member count with the values, a string count with the strings, and
 * then the lists. Loading leaves the file's version in the global nFileVersion, while saving
 * writes version 520. Loads that fail must change neither the record nor that global when the file
 * cannot be opened.
 */
#include "data/serial.h"

#include <gtest/gtest.h>

#include "recbytes.h"
#include "support/tempdir.h"

namespace {

// A record with members of three version groups, a pair, strings and two lists.
class TestRecord : public RecordOf<TestRecord> {
 public:
  // The plain numbers have no initialisers, so Clear gives them their zeros through
  // DeclareMembers.
  TestRecord() { Clear(); }
  // The order of the Add calls is the order in the file. ClearMembers comes first so that
  // declaring again for another version does not append to the old list. Version 100 has four
  // member groups, since m_nF starts at 325; version 520 has five.
  void DeclareMembers(int nVersion) override {
    ClearMembers();
    AddMember(&m_nA);
    AddMember(m_dB, 2);
    AddMemberPair(&m_nX, &m_nY);
    if (nVersion >= 77) AddMember(&m_nE);
    if (nVersion >= 325) AddMember(&m_nF);
    AddStringMembers(&m_strName);
    if (nVersion >= 77) AddStringMembers(&m_strText);
  }
  // The lists carry no tags, so Read and Write must handle them in the same order, after the
  // declared members.
  void Read(RecordFile* fp) override {
    SerialRecord::Read(fp);
    ReadIntList(fp, m_vInts);
    ReadRecordList(fp, m_vSubs);
  }
  void Write(RecordFile* fp) override {
    SerialRecord::Write(fp);
    WriteIntList(fp, m_vInts);
    WriteRecordList(fp, m_vSubs);
  }

  // Takes three words in a file: member count 1, the value, and string count 0.
  class Sub : public RecordOf<Sub> {
   public:
    void DeclareMembers(int) override {
      ClearMembers();
      AddMember(&m_nValue);
    }
    int m_nValue = 7;
  };

  int m_nA, m_nX, m_nY, m_nE, m_nF;
  double m_dB[2];
  std::string m_strName, m_strText;
  Vector<int> m_vInts;
  Vector<Sub> m_vSubs;
};

// The block of a version-520 TestRecord: a 1, b {2.5, -1}, pair (3, 4), e 5, f 6.
RecBytes Block520(int nMembers = 5) {
  RecBytes b;
  // nMembers changes only the count word, never the values. An array and a pair each count as one
  // group: a, b, the pair, e and f make 5.
  b.Int(nMembers).Int(1).Real(2.5).Real(-1).Int(3).Int(4).Int(5).Int(6);
  b.Int(2).Str("name").Str("");
  return b;
}

RecBytes File520() {
  RecBytes b;
  // After the block come two ints, 10 and 11, and then one Sub with the value 9.
  b.Int(520).Add(Block520()).Int(2).Int(10).Int(11).Int(1).Int(1).Int(9).Int(0);
  return b;
}

class SerialTest : public TempDirTest {};

TEST_F(SerialTest, WritesTheDocumentedLayout) {
  TestRecord rec;
  rec.m_nA = 1;
  rec.m_dB[0] = 2.5;
  rec.m_dB[1] = -1;
  rec.m_nX = 3;
  rec.m_nY = 4;
  rec.m_nE = 5;
  rec.m_nF = 6;
  rec.m_strName = "name";
  rec.m_vInts = {10, 11};
  rec.m_vSubs.resize(1);
  rec.m_vSubs[0].m_nValue = 9;
  ASSERT_TRUE(rec.SaveFile("out.dat"));
  // m_strText was never set and is written as the empty second string.
  EXPECT_EQ(ReadFile("out.dat"), File520().str());
}

TEST_F(SerialTest, ReadsAFileOfAnOlderVersionAndWritesItAt520) {
  RecBytes b;
  // Version 100 stores four groups ending with e, so the word after the 5 is already the string
  // count.
  b.Int(100).Int(4).Int(1).Real(2.5).Real(-1).Int(3).Int(4).Int(5).Int(2).Str("abc").Str("t").Int(0).Int(0);
  WriteFile("old.dat", b.str());
  TestRecord rec;
  // The file has no m_nF, so loading must leave this 42 alone, and the save at 520 then writes it.
  rec.m_nF = 42;
  ASSERT_TRUE(rec.LoadFile("old.dat", false));
  EXPECT_EQ(nFileVersion, 100);
  EXPECT_EQ(rec.m_nE, 5);
  EXPECT_EQ(rec.m_nF, 42);
  EXPECT_EQ(rec.m_strName, "abc");
  ASSERT_TRUE(rec.SaveFile("new.dat"));
  TestRecord again;
  ASSERT_TRUE(again.LoadFile("new.dat", false));
  EXPECT_EQ(nFileVersion, 520);
  EXPECT_EQ(again.m_nF, 42);
  EXPECT_EQ(again.m_strText, "t");
}

TEST_F(SerialTest, AcceptsPairsDeclaredOneByOne) {
  RecBytes b;
  // A count of 6 means that the pair was counted as two members. The values are laid out as
  // before, so the same bytes must load.
  b.Int(520).Add(Block520(6)).Int(0).Int(0);
  WriteFile("split.dat", b.str());
  TestRecord rec;
  ASSERT_TRUE(rec.LoadFile("split.dat", false));
  EXPECT_EQ(rec.m_nX, 3);
  EXPECT_EQ(rec.m_nY, 4);
  EXPECT_EQ(rec.m_nF, 6);
  EXPECT_EQ(rec.m_strName, "name");
}

TEST_F(SerialTest, StringRules) {
  RecBytes b;
  // The first string claims 4 bytes and all are consumed, but the text ends at the zero byte,
  // giving "a". Length 1 is an empty string with no bytes of its own: the two zero words after it
  // are the list counts.
  b.Int(520).Int(0).Int(2).Int(4).Raw(std::string("a\0bc", 4)).Int(1).Int(0).Int(0);
  WriteFile("s.dat", b.str());
  TestRecord rec;
  rec.m_strText = "old";
  ASSERT_TRUE(rec.LoadFile("s.dat", false));
  EXPECT_EQ(rec.m_strName, "a");
  EXPECT_EQ(rec.m_strText, "");
}

TEST_F(SerialTest, StripsCarriageReturnsWhenAsked) {
  RecBytes b;
  // No members and one string of the two known is accepted; fewer than declared is no damage.
  b.Int(520).Int(0).Int(1).Str("a\r\nb").Int(0).Int(0);
  WriteFile("cr.dat", b.str());
  TestRecord kept, stripped;
  ASSERT_TRUE(kept.LoadFile("cr.dat", false));
  ASSERT_TRUE(stripped.LoadFile("cr.dat", true));
  EXPECT_EQ(kept.m_strName, "a\r\nb");
  EXPECT_EQ(stripped.m_strName, "a\nb");
}

TEST_F(SerialTest, WritesLongStringsWhole) {
  TestRecord rec;
  rec.m_strName.assign(20000, 'x');
  ASSERT_TRUE(rec.SaveFile("long.dat"));
  TestRecord back;
  ASSERT_TRUE(back.LoadFile("long.dat", false));
  EXPECT_EQ(back.m_strName.size(), 20000u);
}

// Every damaged file fails its load and leaves the record as it was.
struct DamagedCase {
  const char* name;
  std::string bytes;
};

class DamagedFileTest : public SerialTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileTest, FailsAndKeepsTheRecord) {
  WriteFile("bad.dat", GetParam().bytes);
  TestRecord rec;
  // Values set beforehand show whether anything read before the error reached the record.
  rec.m_nA = -5;
  rec.m_strName = "kept";
  rec.m_vInts = {1};
  EXPECT_FALSE(rec.LoadFile("bad.dat", false));
  EXPECT_EQ(rec.m_nA, -5);
  EXPECT_EQ(rec.m_strName, "kept");
  EXPECT_EQ(rec.m_vInts, Vector<int>{1});
}

std::vector<DamagedCase> DamagedCases() {
  std::vector<DamagedCase> cases;
  const std::string whole = File520().str();
  // Cut anywhere after the version word: the file ends early.
  for (size_t n = 4; n < whole.size(); n++) cases.push_back({"truncated", whole.substr(0, n)});
  cases.push_back({"more members than known", RecBytes().Int(520).Int(7).Ints(1, 9).Int(0).Int(0).Int(0).str()});
  // The same block loads with a count of 5, or of 6 with the pair split, but not with 4.
  cases.push_back({"between the groupings", RecBytes().Int(520).Add(Block520(4)).Int(0).Int(0).str()});
  cases.push_back({"more strings than known", RecBytes().Int(520).Int(0).Int(3).Str("a").Str("b").Str("c").Int(0).Int(0).str()});
  cases.push_back({"string length 0", RecBytes().Int(520).Int(0).Int(1).Int(0).Int(0).Int(0).str()});
  cases.push_back({"negative string length", RecBytes().Int(520).Int(0).Int(1).Int(-3).Int(0).Int(0).str()});
  cases.push_back({"string longer than the file", RecBytes().Int(520).Int(0).Int(1).Int(1000).Raw("abc").str()});
  cases.push_back({"negative count", RecBytes().Int(520).Int(0).Int(0).Int(-1).Int(0).str()});
  // 0x40000000 ints of four bytes are 2^32 bytes, which wraps to 0 in 32 bits, so a size check
  // must not multiply in that width.
  cases.push_back({"count beyond the file", RecBytes().Int(520).Int(0).Int(0).Int(0x40000000).Int(0).str()});
  // Two records are announced, but the two words left are enough for one empty record.
  cases.push_back({"record count beyond the file", RecBytes().Int(520).Int(0).Int(0).Int(0).Int(2).Int(0).Int(0).str()});
  return cases;
}

// The cases are generated before any fixture has been set up, so DamagedCases builds strings in
// memory and touches no files.
INSTANTIATE_TEST_SUITE_P(Damaged, DamagedFileTest, ::testing::ValuesIn(DamagedCases()));

TEST_F(SerialTest, MissingFileChangesNothing) {
  // An empty record of version 333 gives nFileVersion a value that the failed loads below must not
  // change.
  WriteFile("v.dat", RecBytes().Int(333).Int(0).Int(0).Int(0).Int(0).str());
  TestRecord rec;
  ASSERT_TRUE(rec.LoadFile("v.dat", false));
  rec.m_nA = 8;
  EXPECT_FALSE(rec.LoadFile("missing.dat", false));
  EXPECT_FALSE(rec.LoadFile("", false));
  EXPECT_EQ(nFileVersion, 333);
  EXPECT_EQ(rec.m_nA, 8);
}

TEST_F(SerialTest, AFailedWriteIsReported) {
  TestRecord rec;
  rec.m_strName.assign(100000, 'x');
  // On Linux /dev/full can be opened, but writing to it fails for lack of space. The second path
  // already fails at opening.
  EXPECT_FALSE(rec.SaveFile("/dev/full"));
  EXPECT_FALSE(rec.SaveFile("no\\such\\folder\\x.dat"));
}

TEST_F(SerialTest, ClearAndAssignCoverEveryDeclaredMember) {
  TestRecord a;
  a.m_nA = 1;
  a.m_dB[1] = 2;
  a.m_nY = 3;
  a.m_nF = 4;
  a.m_strText = "t";
  a.m_vInts = {5};
  TestRecord b;
  b.Assign(a);
  EXPECT_EQ(b.m_nA, 1);
  EXPECT_EQ(b.m_dB[1], 2);
  EXPECT_EQ(b.m_nY, 3);
  EXPECT_EQ(b.m_nF, 4);
  EXPECT_EQ(b.m_strText, "t");
  // The lists are handled in Read and Write and are not declared members, so Assign does not copy
  // them and Clear does not empty them.
  EXPECT_TRUE(b.m_vInts.empty());
  a.Clear();
  EXPECT_EQ(a.m_nY, 0);
  EXPECT_EQ(a.m_dB[1], 0);
  EXPECT_EQ(a.m_strText, "");
  EXPECT_EQ(a.m_vInts, Vector<int>{5});
}

TEST_F(SerialTest, NewestNumberedTakesTheHighestGenerationThatLoads) {
  WriteFile("data/stg/map1.stg_007", File520().str());
  // The highest number is cut to 20 bytes and fails, so the search goes down to 007 and never
  // needs 003.
  WriteFile("data/stg/map1.stg_012", File520().str().substr(0, 20));
  WriteFile("data/stg/map1.stg_003", File520().str());
  TestRecord rec;
  std::string strChosen;
  ASSERT_TRUE(rec.LoadNewestNumbered("data\\stg\\map1.dat", "stg", true, &strChosen));
  EXPECT_EQ(strChosen, "data\\stg\\map1.stg_007");
  EXPECT_EQ(rec.m_strName, "name");

  // A name without an extension gets the number directly, without "stg".
  WriteFile("map2_000", File520().str());
  ASSERT_TRUE(rec.LoadNewestNumbered("map2", "stg", true, &strChosen));
  EXPECT_EQ(strChosen, "map2_000");
  EXPECT_FALSE(rec.LoadNewestNumbered("map3.dat", "stg", true, &strChosen));
}

}  // namespace
