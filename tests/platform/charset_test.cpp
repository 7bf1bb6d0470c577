// The system's literals are Shift-JIS bytes in the program.
#include <gtest/gtest.h>

#include <string>

TEST(Charset, LiteralsAreShiftJis) {
  struct Case {
    std::string literal;
    std::string bytes;
  };
  const Case cases[] = {
      {"ソ", "\x83\x5C"},
      {"エラー", "\x83\x47\x83\x89\x81\x5B"},
      {"ゲーム", "\x83\x51\x81\x5B\x83\x80"},
      {"App : ver %s", "App : ver %s"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.literal, c.bytes);
}
