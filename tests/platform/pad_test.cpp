// Pads: the built-in keys and the key map over the stand-in's scripted keys and joysticks,
// key repeat, the trigger groups and CustomKey.dat.
#include "platform/pad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control.h"
#include "support/tempdir.h"

namespace {

class PadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wincontrol::reset();
    DefaultCustomKey(&KeyConfig);
    pad.InitButtonMasks();
    // A delay of 18 frames and an interval of 6 are the pair that the repeat test lists for 60
    // frames per second; the tests below that don't call SetRepeat themselves count with these.
    pad.SetRepeat(18, 6);
  }
  void TearDown() override {
    wincontrol::reset();
    DefaultCustomKey(&KeyConfig);
  }

  static void Hold(int vk, bool down = true) { wincontrol::script_key(0, vk, down); }
  // Both axes run from 0 (left, up) to 65535 (right, down), with 32767 for a centred stick;
  // buttons carries one bit for each button.
  static void Joystick(unsigned id, uint32_t x, uint32_t y, uint32_t buttons) {
    wincontrol::script_joystick(0, id, {true, x, y, buttons});
  }

  // One frame as the frame driver and a scene run it.
  void Frame(int nMask = 3) {
    // Poll and PollCustom each work in only one setting of bEnable, so the frame picks the one
    // that fits. Polling must come first: Repeat and Trigger overwrite m_wDir and m_wButton with
    // what counts on this frame, and only a new poll brings the held state back.
    if (KeyConfig.bEnable) pad.PollCustom(1, 60);
    else pad.Poll(0, PAD_SOURCE_JOYSTICK | PAD_SOURCE_KEYBOARD, 60);
    pad.Repeat();
    pad.Trigger(nMask);
  }

  Pad pad;
};

// A held direction counts on its first frame, again after the delay, then once every interval.
// With 18 and 6 that gives 0, 18, 24, 30, 36; with 36 and 12 the next frame after 36 would be 48,
// beyond the 40 checked here.
TEST_F(PadTest, RepeatFramesAtEachFrameRate) {
  struct Case {
    int rate, delay, interval;
    std::vector<int> frames;  // frames of the hold on which right counts, up to frame 40
  };
  const Case cases[] = {
      {30, 9, 3, {0, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39}},
      {60, 18, 6, {0, 18, 24, 30, 36}},
      {120, 36, 12, {0, 36}},
  };
  for (const Case& c : cases) {
    // A new pad drops the hold counted in the case before, so that frame 0 is a first press again.
    pad = Pad{};
    pad.SetRepeat(c.delay, c.interval);
    Hold(VK_RIGHT);
    std::vector<int> counted;
    for (int f = 0; f <= 40; ++f) {
      Frame();
      if (pad.m_wDir & PAD_RIGHT) counted.push_back(f);
    }
    EXPECT_EQ(counted, c.frames) << c.rate << " frames per second";
    Hold(VK_RIGHT, false);
  }
}

// Runs long enough to see the slow setting go on: 36 for the delay, then 48, 60 and 72 in steps of
// 12.
TEST_F(PadTest, RepeatAtOneHundredTwentyFramesContinuesEveryInterval) {
  pad.SetRepeat(36, 12);
  Hold(VK_DOWN);
  std::vector<int> counted;
  for (int f = 0; f <= 72; ++f) {
    Frame();
    if (pad.m_wDir & PAD_DOWN) counted.push_back(f);
  }
  EXPECT_EQ(counted, (std::vector<int>{0, 36, 48, 60, 72}));
}

// Right is pressed on frame 0, up on frame 5 and left, in place of right, on frame 6. Up is
// therefore due again on frame 5 + 18 = 23, the last frame run, and left only on 6 + 18 = 24.
TEST_F(PadTest, AxesRepeatApartAndAChangeCountsAtOnce) {
  Hold(VK_RIGHT);
  for (int f = 0; f < 5; ++f) Frame();
  Hold(VK_UP);  // the vertical axis starts on its own while right keeps its count
  Frame();
  EXPECT_EQ(pad.m_wDir, PAD_UP);
  Hold(VK_RIGHT, false);
  Hold(VK_LEFT);
  Frame();
  EXPECT_EQ(pad.m_wDir, PAD_LEFT);
  for (int f = 7; f <= 23; ++f) Frame();
  EXPECT_EQ(pad.m_wDir, PAD_UP);  // up's 18th frame; left, newer, is still silent
}

// Without SetRepeat there is no delay to wait for: the second call with left still held reports it
// again, where the fixture's pad would be silent until its 18th frame.
TEST_F(PadTest, RepeatBeforeSetRepeatDoesNotFail) {
  Pad fresh;
  fresh.m_wDir = PAD_LEFT;
  fresh.Repeat();
  fresh.m_wDir = PAD_LEFT;
  fresh.Repeat();
  EXPECT_EQ(fresh.m_wDir, PAD_LEFT);
}

// The steps run on one pad, since Trigger compares each call with the one before. A group reports
// only when it goes from nothing held to something held: 1 then 3 then 2 stays silent after the
// first 1, because the group was never let go.
TEST_F(PadTest, TriggerReportsOncePerGroupPress) {
  struct Step {
    uint16_t held;
    uint16_t reported;
  };
  // Mask 3: confirm and cancel form one group; button 4 is outside it and passes as held.
  const Step steps[] = {
      {0, 0}, {1, 1}, {1, 0}, {3, 0}, {2, 0}, {0, 0}, {2, 2}, {0, 0},
      {3, 3}, {3, 0}, {4, 4}, {5, 5}, {5, 4}, {4, 4}, {0, 0},
  };
  int n = 0;
  for (const Step& s : steps) {
    pad.m_wButton = s.held;
    pad.Trigger(3);
    EXPECT_EQ(pad.m_wButton, s.reported) << "step " << n++;
  }
}

// Mask 0 puts all eight buttons in one group, so adding button 1 to a held button 8 (0x80, then
// 0x81) reports nothing.
TEST_F(PadTest, TriggerMaskZeroGroupsAllEight) {
  pad.m_wButton = 0x80;
  pad.Trigger(0);
  EXPECT_EQ(pad.m_wButton, 0x80);
  pad.m_wButton = 0x81;
  pad.Trigger(0);
  EXPECT_EQ(pad.m_wButton, 0);
}

TEST_F(PadTest, HoldingConfirmThenCancelThroughTheKeys) {
  Hold('Z');
  Frame();
  EXPECT_EQ(pad.m_wButton, 1);
  Frame();
  EXPECT_EQ(pad.m_wButton, 0);
  Hold('X');
  Frame();
  EXPECT_EQ(pad.m_wButton, 0);
  Hold('Z', false);
  Hold('X', false);
  // A frame with neither key down lets Trigger see the group released; only after that does X
  // count as a new press.
  Frame();
  Hold('X');
  Frame();
  EXPECT_EQ(pad.m_wButton, 2);
}

// Polls without Repeat and Trigger, so the raw held state is checked: the key at place i of the
// list sets bit i.
TEST_F(PadTest, BuiltInKeys) {
  const int keys[8] = {'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};
  for (int i = 0; i < 8; ++i) {
    Hold(keys[i]);
    EXPECT_EQ(pad.Poll(0, 3, 60), 1);
    EXPECT_EQ(pad.m_wButton, 1 << i);
    Hold(keys[i], false);
  }
  // The built-in keys pass left and right together as held; the key map, tested further down,
  // drops one of the two.
  Hold(VK_LEFT);
  Hold(VK_RIGHT);
  Hold(VK_DOWN);
  pad.Poll(0, 3, 60);
  EXPECT_EQ(pad.m_wDir, PAD_LEFT | PAD_RIGHT | PAD_DOWN);
}

// Directions and buttons are decided apart. In the first poll the stick gives the directions and X
// the buttons; in the second the centred stick leaves the direction to the left key, while
// joystick buttons 0x84 replace X.
TEST_F(PadTest, JoystickWinsOverTheKeysForWhatItGives) {
  Hold(VK_LEFT);
  Hold('X');
  Joystick(0, 65535, 0, 0);  // pushed right and up, no button
  pad.Poll(0, 3, 60);
  EXPECT_EQ(pad.m_wDir, PAD_RIGHT | PAD_UP);
  EXPECT_EQ(pad.m_wButton, 2);  // no joystick button: the keys give them
  Joystick(0, 32767, 32767, 0x84);
  pad.Poll(0, 3, 60);
  EXPECT_EQ(pad.m_wDir, PAD_LEFT);
  EXPECT_EQ(pad.m_wButton, 0x84);
}

// Each source is polled alone with both in use, so anything leaking in from the other would show:
// the up key in the first poll, the stick's left and its button in the second.
TEST_F(PadTest, JoystickOnlyAndKeyboardOnlySources) {
  Hold(VK_UP);
  Joystick(0, 0, 32767, 1);
  pad.Poll(0, PAD_SOURCE_JOYSTICK, 60);
  EXPECT_EQ(pad.m_wDir, PAD_LEFT);
  pad.Poll(0, PAD_SOURCE_KEYBOARD, 60);
  EXPECT_EQ(pad.m_wDir, PAD_UP);
  EXPECT_EQ(pad.m_wButton, 0);
}

TEST_F(PadTest, MissingJoystickIsAskedAgainAfterItsCountdown) {
  Hold(VK_DOWN);
  pad.Poll(0, 3, 60);  // fails: the countdown starts at 120
  EXPECT_EQ(pad.m_nJoyRetry[0], 120);
  // The joystick is attached only after the failed poll, so the frames until it is noticed measure
  // the countdown alone.
  Joystick(0, 0, 32767, 0);
  int first_seen = -1;
  for (int f = 1; f <= 200 && first_seen < 0; ++f) {
    pad.Poll(0, 3, 60);
    if (pad.m_wDir & PAD_LEFT) first_seen = f;
    else EXPECT_EQ(pad.m_wDir, PAD_DOWN) << "frame " << f;  // the keyboard works meanwhile
  }
  EXPECT_EQ(first_seen, 121);  // 120 frames without asking
}

// The button changes on every frame, so a frame on which joystick 0 was not read would show the
// wrong value. Joystick 1 stays missing and its countdown must not hold up the other.
TEST_F(PadTest, KeyMapReadsAnAttachedJoystickEveryFrameBesideAMissingOne) {
  KeyConfig.bEnable = 1;
  KeyConfig.nJoyCount = 2;
  KeyConfig.Bind[4] = {0, 0x1, 0};  // confirm: joystick 0, button 1
  KeyConfig.Bind[5] = {1, 0x1, 0};  // cancel: joystick 1, missing
  for (int f = 0; f < 10; ++f) {
    uint32_t buttons = f % 2;
    Joystick(0, 32767, 32767, buttons);
    EXPECT_EQ(pad.PollCustom(1, 60), 1);
    EXPECT_EQ(pad.m_wButton, buttons) << "frame " << f;
  }
  EXPECT_EQ(pad.m_bJoyPresent[0], 1);
  EXPECT_EQ(pad.m_bJoyPresent[1], 0);
  EXPECT_GT(pad.m_nJoyRetry[1], 100);
}

// Bindings 0 to 3 are left, right, up and down, and 4 to 11 are buttons 1 to 8. Joystick buttons
// 0x12 are 0x10 for down and 0x2 for binding 6, which sets bit 2; Return sets bit 0.
TEST_F(PadTest, KeyMapDirectionsAndButtons) {
  KeyConfig.bEnable = 1;
  KeyConfig.Bind[0] = {0, JOYAXIS_LEFT, 0};
  KeyConfig.Bind[3] = {0, 0x10, 0};  // down on joystick button 5
  KeyConfig.Bind[4] = {CUSTOMKEY_KEYBOARD, VK_RETURN, 0};
  KeyConfig.Bind[6] = {0, 0x2, 0};
  Hold(VK_RIGHT);
  Hold(VK_RETURN);
  Joystick(0, 0, 32767, 0x12);
  pad.PollCustom(1, 60);
  EXPECT_EQ(pad.m_wDir, PAD_LEFT | PAD_DOWN);  // left wins over right held on the keyboard
  EXPECT_EQ(pad.m_wButton, 1 | 4);
}

TEST_F(PadTest, KeyMapOppositeBindingsLeftAndUpWin) {
  KeyConfig.bEnable = 1;
  for (int vk : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) Hold(vk);
  pad.PollCustom(1, 60);
  EXPECT_EQ(pad.m_wDir, PAD_LEFT | PAD_UP);
}

// With nJoyCount 1 only joystick 0 is polled, so bindings to joystick 2 are dead although it is
// attached. A count of 3 brings them to life, while device -3 still gives nothing: the buttons are
// 1 and not 3.
TEST_F(PadTest, KeyMapJoystickOutsideThePolledOnesNeverCounts) {
  KeyConfig.bEnable = 1;
  KeyConfig.nJoyCount = 1;
  KeyConfig.Bind[2] = {2, JOYAXIS_UP, 0};
  KeyConfig.Bind[4] = {2, 0x1, 0};
  KeyConfig.Bind[5] = {-3, 0x1, 0};
  Joystick(2, 32767, 0, 1);
  pad.PollCustom(1, 60);
  EXPECT_EQ(pad.m_wDir, 0);
  EXPECT_EQ(pad.m_wButton, 0);
  KeyConfig.nJoyCount = 3;
  pad.PollCustom(1, 60);
  EXPECT_EQ(pad.m_wDir, PAD_UP);
  EXPECT_EQ(pad.m_wButton, 1);
}

// Z, X, C and F are bindings 4, 5, 6 and 11, hence bits 0, 1, 2 and 7, or 0x87. A count of 40 acts
// like 12, 6 leaves Z and X, and 4 or less leaves no button.
TEST_F(PadTest, KeyMapBindingsInUse) {
  KeyConfig.bEnable = 1;
  for (int vk : {'Z', 'X', 'C', 'F'}) Hold(vk);
  struct Case {
    int32_t binds;
    uint16_t buttons;
  };
  for (const Case& c : {Case{12, 0x87}, Case{40, 0x87}, Case{6, 0x03}, Case{4, 0}, Case{-1, 0}}) {
    KeyConfig.nBindCount = c.binds;
    pad.PollCustom(1, 60);
    EXPECT_EQ(pad.m_wButton, c.buttons) << c.binds << " bindings";
  }
}

// A poll in the wrong mapping returns 0 and keeps the values set here, although the held Z would
// have changed them.
TEST_F(PadTest, EachPollLeavesThePadAloneInTheOtherMapping) {
  pad.m_wDir = 0xF;
  pad.m_wButton = 0xAA;
  Hold('Z');
  EXPECT_EQ(pad.PollCustom(1, 60), 0);
  EXPECT_EQ(pad.m_wButton, 0xAA);
  KeyConfig.bEnable = 1;
  EXPECT_EQ(pad.Poll(0, 3, 60), 0);
  EXPECT_EQ(pad.m_wDir, 0xF);
  EXPECT_EQ(pad.m_wButton, 0xAA);
}

// The limits themselves count: up to 10000 is left or up, from 55535 on is right or down. In the
// last row pair the stick is far left and up, yet codes 1 and 768 match nothing.
TEST_F(PadTest, CheckAxisThresholds) {
  struct Case {
    DWORD x, y;
    uint16_t code;
    bool result;
  };
  const Case cases[] = {
      {10000, 32767, JOYAXIS_LEFT, true},  {10001, 32767, JOYAXIS_LEFT, false},
      {55535, 32767, JOYAXIS_RIGHT, true}, {55534, 32767, JOYAXIS_RIGHT, false},
      {32767, 0, JOYAXIS_UP, true},        {32767, 10001, JOYAXIS_UP, false},
      {32767, 65535, JOYAXIS_DOWN, true},  {32767, 55534, JOYAXIS_DOWN, false},
      {0, 0, 0x1, false},                  {0, 0, 768, false},
  };
  for (const Case& c : cases) {
    JOYINFOEX info{};
    info.dwXpos = c.x;
    info.dwYpos = c.y;
    EXPECT_EQ(Pad::CheckAxis(info, c.code), c.result) << c.x << "," << c.y << " code " << c.code;
  }
}

// The codes are the Windows virtual keys for left, right, up and down, then the letters Z X C V A
// S D F. The record starts zeroed, so each value seen was set by the call.
TEST(CustomKeyDefaults, TheBuiltInMap) {
  CustomKey key{};
  DefaultCustomKey(&key);
  const uint16_t codes[12] = {37, 39, 38, 40, 90, 88, 67, 86, 65, 83, 68, 70};
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(key.Bind[k].nDevice, 8);
    EXPECT_EQ(key.Bind[k].wCode, codes[k]);
  }
  EXPECT_EQ(key.nBindCount, 12);
  EXPECT_EQ(key.nJoyCount, 1);
  EXPECT_EQ(key.bEnable, 0);
}

class CustomKeyFile : public TempDirTest {
 protected:
  // Builds the 108-byte file, low byte first: twelve bindings of 8 bytes (device 4, code 2, two
  // zero bytes), then the binding count at 96, the joystick count at 100 and the switch at 104.
  // Binding 4 differs from its neighbours and has a code above 255, so a wrong offset or byte
  // order shows.
  static std::string Bytes() {
    std::string b;
    auto put = [&](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    for (int k = 0; k < 12; ++k) {
      put(k == 4 ? 1 : 8, 4);
      put(k == 4 ? 0x0100 + k : 0x41 + k, 2);
      put(0, 2);
    }
    put(9, 4);
    put(2, 4);
    put(1, 4);
    return b;
  }
};

TEST_F(CustomKeyFile, DecodesTheLayout) {
  WriteFile("user_data/CustomKey.dat", Bytes() + "trailing bytes are not read");
  CustomKey key{};
  ASSERT_TRUE(LoadCustomKey("user_data\\CustomKey.dat", &key));
  EXPECT_EQ(key.Bind[0].nDevice, 8);
  EXPECT_EQ(key.Bind[0].wCode, 0x41);
  EXPECT_EQ(key.Bind[4].nDevice, 1);
  EXPECT_EQ(key.Bind[4].wCode, 0x0104);
  EXPECT_EQ(key.Bind[11].wCode, 0x41 + 11);
  EXPECT_EQ(key.nBindCount, 9);
  EXPECT_EQ(key.nJoyCount, 2);
  EXPECT_EQ(key.bEnable, 1);
}

// The first 50 bytes hold bindings 0 to 5 (48 bytes) and the low half of binding 6's device. What
// the file doesn't reach becomes zero instead of keeping the defaults put in beforehand, and so
// the switch set to 1 here goes off.
TEST_F(CustomKeyFile, ShortFileFillsOnlyItsBytesAndLeavesTheSwitchOff) {
  WriteFile("user_data/CustomKey.dat", Bytes().substr(0, 50));
  CustomKey key;
  DefaultCustomKey(&key);
  key.bEnable = 1;
  ASSERT_TRUE(LoadCustomKey("user_data\\CustomKey.dat", &key));
  EXPECT_EQ(key.Bind[5].wCode, 0x41 + 5);
  EXPECT_EQ(key.Bind[6].nDevice, 8);  // bytes 48-49 of its device are in the file
  EXPECT_EQ(key.Bind[6].wCode, 0);
  EXPECT_EQ(key.Bind[11].nDevice, 0);
  EXPECT_EQ(key.nBindCount, 0);
  EXPECT_EQ(key.bEnable, 0);

  // The pads read the global record, so the loaded one is copied there, and the defaults are
  // restored at the end because this fixture does not do it.
  KeyConfig = key;
  Pad pad;
  EXPECT_EQ(pad.PollCustom(1, 60), 0);
  EXPECT_EQ(pad.Poll(0, 3, 60), 1);
  DefaultCustomKey(&KeyConfig);
}

TEST_F(CustomKeyFile, SwitchOffKeepsTheBuiltInKeys) {
  std::string bytes = Bytes();
  // The low byte of the switch: 12 * 8 + 4 + 4 = 104.
  bytes[104] = 0;
  WriteFile("user_data/CustomKey.dat", bytes);
  ASSERT_TRUE(LoadCustomKey("user_data\\CustomKey.dat", &KeyConfig));
  wincontrol::reset();
  wincontrol::script_key(0, 'Z', true);
  Pad pad;
  EXPECT_EQ(pad.PollCustom(1, 60), 0);
  EXPECT_EQ(pad.Poll(0, 3, 60), 1);
  EXPECT_EQ(pad.m_wButton, 1);
  wincontrol::reset();
  DefaultCustomKey(&KeyConfig);
}

TEST_F(CustomKeyFile, MissingOrUnreadableFileFailsAndLeavesTheRecord) {
  CustomKey key;
  DefaultCustomKey(&key);
  EXPECT_FALSE(LoadCustomKey("user_data\\CustomKey.dat", &key));
  // A folder with the file's name exists but can't be read as a file; this is the unreadable case,
  // after the missing one above.
  std::filesystem::create_directories(dir_ / "user_data" / "CustomKey.dat");
  EXPECT_FALSE(LoadCustomKey("user_data\\CustomKey.dat", &key));
  EXPECT_EQ(key.nBindCount, 12);
  EXPECT_EQ(key.Bind[0].wCode, VK_LEFT);
}

}  // namespace
