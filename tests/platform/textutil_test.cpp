// Extensions, displayed characters and bounded formatting of Shift-JIS texts.
#include "platform/textutil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the path, copy, count and format helpers on short literals and compares both the return
// value and the text left in the caller's buffer. Shift-JIS drives many cases: a character can
// take two bytes and its second byte can equal a backslash, so the helpers have to step by
// character, not by byte. The bounded tests use buffers of 4 to 16 bytes, which puts the cut at a
// known offset. The tests share no state.
TEST(ChangeExt, ReplacesOrCutsTheExtensionOfTheFileName) {
  struct Case {
    const char* source;
    const char* extension;
    bool result;
    const char* expected;
  } cases[] = {
      {"data\\stg\\map1.dat", "stg", true, "data\\stg\\map1.stg"},
      {"bgm\\Title", "mid", false, "bgm\\Title"},
      {"bgm\\Title.mid", nullptr, true, "bgm\\Title"},
      {"a.b\\c", "x", false, "a.b\\c"},                  // a dotted folder is no extension
      {"data\\stg\\ソフト.dat", "stg", true, "data\\stg\\ソフト.stg"},  // "ソ" ends in 0x5C
      {"ソ", "stg", false, "ソ"},
      {"name.", "ogg", true, "name.ogg"},
  };
  for (const Case& c : cases) {
    char out[MAX_PATH];
    // The buffer starts uninitialised, so the false cases also prove that ChangeExt copies the
    // source through unchanged when there is no extension to replace.
    EXPECT_EQ(ChangeExt(out, c.source, c.extension), c.result) << c.source;
    EXPECT_STREQ(out, c.expected) << c.source;
  }
}

TEST(ChangeExt, NeverWritesPastTheDestination) {
  std::string longName(300, 'a');
  longName += ".dat";
  char out[16];
  // The dot sits at offset 300, far beyond the 16 bytes, so neither it nor the new extension
  // arrives: 15 letters and the end mark fill the buffer.
  ChangeExt(out, longName.c_str(), "stg", sizeof out);
  EXPECT_EQ(std::string(out), std::string(15, 'a'));
}

TEST(CopyBounded, CutsALongTextBetweenCharacters) {
  char out[4];
  CopyBounded(out, "ab", sizeof out);
  EXPECT_STREQ(out, "ab");
  CopyBounded(out, "abcd", sizeof out);
  EXPECT_STREQ(out, "abc");
  CopyBounded(out, "aソ", sizeof out);  // two bytes and the end mark fit
  EXPECT_STREQ(out, "aソ");
  CopyBounded(out, "abソ", sizeof out);  // the lead byte would lose its trail
  EXPECT_STREQ(out, "ab");
}

TEST(GetExt, CopiesTheTextAfterTheLastDot) {
  struct Case {
    const char* source;
    bool result;
    const char* expected;
  } cases[] = {{"bgm\\Stage.mid", true, "mid"}, {"bgm\\Stage.", true, ""}, {"bgm\\Stage", false, "?"},
               {"a.tar.ogg", true, "ogg"}};
  for (const Case& c : cases) {
    // The "?" is a marker: for a name without a dot GetExt must return false and leave the buffer
    // alone, while "Stage." has an extension that is merely empty.
    char out[MAX_PATH] = "?";
    EXPECT_EQ(GetExt(out, c.source), c.result) << c.source;
    EXPECT_STREQ(out, c.expected) << c.source;
  }
}

TEST(CountDisplayChars, CountsCharactersNotBytes) {
  struct Case {
    const char* text;
    int count;
  } cases[] = {{"", 0}, {"abc", 3}, {"エラー", 3}, {"ソフト\nabc", 6}, {"a\x83", 2}, {"\x83" "a", 1}, {"ｱｲ", 2}};
  // The line break is not counted, so "ソフト\nabc" gives 3 + 3 = 6. A lead byte at the very end
  // counts as one character, but followed by "a" it takes that byte as its trail and the pair
  // counts once.
  for (const Case& c : cases) EXPECT_EQ(CountDisplayChars(c.text), c.count) << c.text;
}

TEST(FormatBounded, CutsATooLongTextAtACharacterBoundary) {
  char out[6];
  EXPECT_EQ(FormatBounded(out, sizeof out, "%s", "abcde"), 5u);
  EXPECT_STREQ(out, "abcde");
  // The result is the length kept after the cut, 5, not the 6 the full text needed as snprintf
  // would return.
  EXPECT_EQ(FormatBounded(out, sizeof out, "%s", "abcdef"), 5u);
  EXPECT_STREQ(out, "abcde");
  // In five bytes "a" + "エラー" keeps "aエ": the lead byte of "ラ" goes with its character.
  char small[5];
  EXPECT_EQ(FormatBounded(small, sizeof small, "a%s", "エラー"), 3u);
  EXPECT_STREQ(small, "aエ");
  EXPECT_EQ(FormatBounded(small, sizeof small, "ab%s", "エラー"), 4u);
  EXPECT_STREQ(small, "abエ");
}

}  // namespace
