// The stand-in's keyboard and joystick state: the host's SDL events, scripted input by frame,
// and the platform calls that read them.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "control.h"
#include "input/input.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { wincontrol::reset(); }
  void TearDown() override { wincontrol::reset(); }

  // Everything but the type and scancode stays zero, the repeat flag included, so a second press
  // sent this way is not marked as auto-repeat.
  static void Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    wininput::on_sdl_event(e);
  }
  // Bit 15 means held now. The result is a signed short, so it widens to a negative int; the mask
  // strips the extra sign bits and the other state bits.
  static bool Down(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }
};

TEST_F(InputTest, ScancodesMapToVirtualKeys) {
  struct Case {
    SDL_Scancode scancode;
    int vk;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, 'A'},           {SDL_SCANCODE_Z, 'Z'},
      {SDL_SCANCODE_1, '1'},           {SDL_SCANCODE_9, '9'},
      {SDL_SCANCODE_0, '0'},           {SDL_SCANCODE_F1, VK_F1},
      {SDL_SCANCODE_F8, VK_F8},        {SDL_SCANCODE_F12, VK_F12},
      {SDL_SCANCODE_F24, VK_F24},      {SDL_SCANCODE_LEFT, VK_LEFT},
      {SDL_SCANCODE_RIGHT, VK_RIGHT},  {SDL_SCANCODE_UP, VK_UP},
      {SDL_SCANCODE_DOWN, VK_DOWN},    {SDL_SCANCODE_KP_0, VK_NUMPAD0},
      {SDL_SCANCODE_KP_5, VK_NUMPAD5}, {SDL_SCANCODE_KP_9, VK_NUMPAD9},
      {SDL_SCANCODE_KP_PLUS, VK_ADD},  {SDL_SCANCODE_KP_ENTER, VK_RETURN},
      {SDL_SCANCODE_RETURN, VK_RETURN}, {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
      {SDL_SCANCODE_SPACE, VK_SPACE},  {SDL_SCANCODE_LSHIFT, VK_LSHIFT},
      {SDL_SCANCODE_RSHIFT, VK_RSHIFT}, {SDL_SCANCODE_LCTRL, VK_LCONTROL},
      {SDL_SCANCODE_RCTRL, VK_RCONTROL}, {SDL_SCANCODE_LALT, VK_LMENU},
      {SDL_SCANCODE_RALT, VK_RMENU},   {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
      {SDL_SCANCODE_MINUS, VK_OEM_MINUS}, {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
      {SDL_SCANCODE_SLASH, VK_OEM_2},  {SDL_SCANCODE_GRAVE, VK_OEM_3},
      {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4}, {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
      {SDL_SCANCODE_INTERNATIONAL3, VK_OEM_5}, {SDL_SCANCODE_INTERNATIONAL1, VK_OEM_102},
      {SDL_SCANCODE_PAGEUP, VK_PRIOR}, {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
  };
  // Each key is released before the next is pressed because some share a virtual key: keypad Enter
  // and Return both give VK_RETURN, so one left down would fail the other's release check.
  for (const Case& c : cases) {
    EXPECT_EQ(wininput::vk_from_scancode(c.scancode), c.vk) << "scancode " << c.scancode;
    Key(c.scancode, true);
    EXPECT_TRUE(Down(c.vk)) << "scancode " << c.scancode;
    Key(c.scancode, false);
    EXPECT_FALSE(Down(c.vk)) << "scancode " << c.scancode;
  }
  // Zero means no virtual key. SDL_NUM_SCANCODES is one past the last valid scancode, so it and -1
  // test both ends of the range.
  EXPECT_EQ(wininput::vk_from_scancode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(wininput::vk_from_scancode(-1), 0);
  EXPECT_EQ(wininput::vk_from_scancode(SDL_NUM_SCANCODES), 0);
}

TEST_F(InputTest, UnknownCodesReadAsUp) {
  Key(SDL_SCANCODE_A, true);
  // A is held so that the state is not simply empty. 0, -1, 256 and 0x10000 lie outside the key
  // codes 1 to 255; the other two lie inside but have no key down.
  for (int vk : {0, -1, 256, 0x10000, 0xFF, 0x0A}) EXPECT_EQ(GetAsyncKeyState(vk), 0) << vk;
  // The cast turns the negative short into 0x8000, and exact equality also requires the low bit to
  // be clear.
  EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState('A')), 0x8000u);
}

TEST_F(InputTest, GenericModifiersFollowEitherSide) {
  const struct {
    SDL_Scancode left, right;
    int generic, left_vk, right_vk;
  } cases[] = {{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
               {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL, VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
               {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT, VK_MENU, VK_LMENU, VK_RMENU}};
  for (const auto& c : cases) {
    // The sides overlap: right down, left down, right up. A single flag for the generic code,
    // cleared by any release, would read up while the left key is still held.
    Key(c.right, true);
    EXPECT_TRUE(Down(c.generic));
    EXPECT_TRUE(Down(c.right_vk));
    EXPECT_FALSE(Down(c.left_vk));
    Key(c.left, true);
    Key(c.right, false);
    EXPECT_TRUE(Down(c.generic));
    Key(c.left, false);
    EXPECT_FALSE(Down(c.generic));
  }
}

// Return and keypad Enter share VK_RETURN, so holding has to be tracked per physical key. A plain
// counter would fail: three presses and two releases leave it at 1, still down, where the test
// expects up.
TEST_F(InputTest, TwoKeysOfOneCodeReleaseSeparately) {
  Key(SDL_SCANCODE_RETURN, true);
  Key(SDL_SCANCODE_KP_ENTER, true);
  Key(SDL_SCANCODE_RETURN, true);  // the host's auto-repeat
  Key(SDL_SCANCODE_RETURN, false);
  EXPECT_TRUE(Down(VK_RETURN));
  Key(SDL_SCANCODE_KP_ENTER, false);
  EXPECT_FALSE(Down(VK_RETURN));
  Key(SDL_SCANCODE_KP_ENTER, false);  // a stray release leaves nothing behind
  Key(SDL_SCANCODE_RETURN, true);
  EXPECT_TRUE(Down(VK_RETURN));
}

TEST_F(InputTest, ScriptedKeysActAtTheirFrame) {
  // Due frames are set relative to the current count, so the test does not rely on it being zero.
  uint64_t start = wincontrol::presented_frames();
  wincontrol::script_key(start + 2, 'Z', true);
  wincontrol::script_key(start + 3, 'Z', false);
  // This entry is added last but is due first, so scripts need not be written in frame order.
  wincontrol::script_key(start, VK_SHIFT, true);  // a frame that has come acts at once
  EXPECT_TRUE(Down(VK_SHIFT));
  // Scripting the generic Shift holds the left one as well, so the generic and sided codes agree
  // as they do for real keys.
  EXPECT_TRUE(Down(VK_LSHIFT));
  EXPECT_FALSE(Down('Z'));
  wininput::on_frame_presented();
  EXPECT_FALSE(Down('Z'));
  wininput::on_frame_presented();
  EXPECT_TRUE(Down('Z'));
  // One step counts as one presented frame: with the two calls above, the count reaches start + 3
  // and the release is due.
  wincontrol::step_frames();
  EXPECT_FALSE(Down('Z'));
  EXPECT_EQ(wincontrol::presented_frames(), start + 3);
}

TEST_F(InputTest, ScriptedAndPhysicalKeysAreHeldApart) {
  // Frame 0 is never in the future, so the press acts at once. The physical release must not lift
  // it, while clearing the script also drops keys that it already holds.
  wincontrol::script_key(0, 'X', true);
  Key(SDL_SCANCODE_X, true);
  Key(SDL_SCANCODE_X, false);
  EXPECT_TRUE(Down('X'));
  wincontrol::clear_input_script();
  EXPECT_FALSE(Down('X'));
}

TEST_F(InputTest, GameThreadSeesTheHostsKeys) {
  std::atomic<bool> seen{false};
  std::thread game([&] {
    while (!Down(VK_LEFT)) std::this_thread::yield();
    seen = true;
  });
  for (int i = 0; i < 1000; ++i) {  // the host toggles other keys meanwhile
    Key(SDL_SCANCODE_UP, i % 2 == 0);
  }
  // Left is pressed after the toggling and never released, because a short press could fall
  // between two polls of the game thread. The join returns only once that thread has seen it.
  Key(SDL_SCANCODE_LEFT, true);
  game.join();
  EXPECT_TRUE(seen);
}

TEST_F(InputTest, CursorPositionAndItsFault) {
  // Starting from -1 shows that the call really wrote the 0.
  POINT p{-1, -1};
  EXPECT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 0);
  // An injected fault is used up by one call: the next GetCursorPos fails and the one after it
  // succeeds.
  wincontrol::inject_fault("GetCursorPos");
  EXPECT_FALSE(GetCursorPos(&p));
  EXPECT_TRUE(GetCursorPos(&p));
}

TEST_F(InputTest, MouseButtonsReadAsKeys) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  // SDL numbers the right button 3 while VK_RBUTTON is 2, so the button number cannot serve as the
  // key code.
  e.button.button = SDL_BUTTON_RIGHT;
  wininput::on_sdl_event(e);
  EXPECT_TRUE(Down(VK_RBUTTON));
  EXPECT_FALSE(Down(VK_LBUTTON));
  e.type = SDL_MOUSEBUTTONUP;
  wininput::on_sdl_event(e);
  EXPECT_FALSE(Down(VK_RBUTTON));
}

// joyGetPosEx checks dwSize and fills the fields chosen by dwFlags, so both must be set before the
// call.
JOYINFOEX Reading(DWORD flags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS) {
  JOYINFOEX info{};
  info.dwSize = sizeof info;
  info.dwFlags = flags;
  return info;
}

TEST_F(InputTest, ScriptedJoystickReadsByFrame) {
  uint64_t start = wincontrol::presented_frames();
  JOYINFOEX info = Reading();
  EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
  // Joystick 1 is scripted and joystick 0 must stay unplugged. Buttons 0x5 has bits 0 and 2 set,
  // hence the count of 2 in dwButtonNumber.
  wincontrol::script_joystick(start + 1, 1, {true, 0, 65535, 0x5});
  wincontrol::step_frames();
  EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
  ASSERT_EQ(joyGetPosEx(1, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.dwXpos, 0u);
  EXPECT_EQ(info.dwYpos, 65535u);
  EXPECT_EQ(info.dwButtons, 0x5u);
  EXPECT_EQ(info.dwButtonNumber, 2u);

  JOYCAPSA caps{};
  ASSERT_EQ(joyGetDevCapsA(1, &caps, sizeof caps), JOYERR_NOERROR);
  EXPECT_EQ(caps.wXmax, 65535u);
  EXPECT_EQ(caps.wNumAxes, 2u);
  // For an absent joystick the capabilities call answers JOYERR_PARMS, whereas the position call
  // answers JOYERR_UNPLUGGED.
  EXPECT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_PARMS);

  wincontrol::script_joystick(start + 2, 1, {false});
  wincontrol::step_frames();
  EXPECT_EQ(joyGetPosEx(1, &info), JOYERR_UNPLUGGED);
}

TEST_F(InputTest, JoystickCallsRefuseBadArguments) {
  wincontrol::script_joystick(0, 0, {});
  // This is the number of slots, not of joysticks attached: ids run from 0 to 15, and 16 is the
  // first one refused below.
  EXPECT_EQ(joyGetNumDevs(), 16u);
  JOYINFOEX info = Reading();
  EXPECT_EQ(joyGetPosEx(16, &info), JOYERR_PARMS);
  EXPECT_EQ(joyGetPosEx(0, nullptr), MMSYSERR_INVALPARAM);
  // 40 bytes is less than the full structure, as is the 100 given for the capabilities below.
  info.dwSize = 40;
  EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_PARMS);
  JOYCAPSA caps{};
  EXPECT_EQ(joyGetDevCapsA(0, &caps, 100), MMSYSERR_INVALPARAM);
  EXPECT_EQ(joyGetDevCapsA(99, &caps, sizeof caps), JOYERR_PARMS);
}

TEST_F(InputTest, OnlyTheAskedFieldsAreFilled) {
  wincontrol::script_joystick(0, 0, {true, 100, 200, 1});
  JOYINFOEX info = Reading(JOY_RETURNX);
  // 7 and 9 differ from the scripted 200 and 1, so an unasked write to either field would show.
  info.dwYpos = 7;
  info.dwButtons = 9;
  ASSERT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.dwXpos, 100u);
  EXPECT_EQ(info.dwYpos, 7u);
  EXPECT_EQ(info.dwButtons, 9u);
}

// A virtual SDL joystick drives the whole host path: device added, axis and button events, removed.
TEST_F(InputTest, SdlJoystickEvents) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 8, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  // Values set on a virtual joystick become events when SDL updates its joysticks, so each change
  // needs a pump before the Windows calls can see it.
  auto pump = [] {
    SDL_Event e;
    SDL_JoystickUpdate();
    while (SDL_PollEvent(&e)) wininput::on_sdl_event(e);
  };
  pump();
  JOYINFOEX info = Reading();
  ASSERT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR);
  // A centred axis lies between 32767 and 32768 on the 0 to 65535 scale, so either is accepted.
  EXPECT_NEAR(static_cast<int>(info.dwXpos), 32767, 1);
  JOYCAPSA caps{};
  ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
  EXPECT_EQ(caps.wNumButtons, 8u);

  SDL_Joystick* handle = SDL_JoystickOpen(device);
  ASSERT_NE(handle, nullptr);
  // SDL's range of -32768 to 32767 moves up to 0 to 65535, so the two ends read 0 and 65535.
  // Button 2 becomes bit 2, which is 0x4.
  SDL_JoystickSetVirtualAxis(handle, 0, -32768);
  SDL_JoystickSetVirtualAxis(handle, 1, 32767);
  SDL_JoystickSetVirtualButton(handle, 2, SDL_PRESSED);
  pump();
  ASSERT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.dwXpos, 0u);
  EXPECT_EQ(info.dwYpos, 65535u);
  EXPECT_EQ(info.dwButtons, 0x4u);
  SDL_JoystickClose(handle);

  SDL_JoystickDetachVirtual(device);
  pump();
  EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(InputTest, JoystickNameInTheProgramsCodePageCutAtACharacter) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 2;
  desc.nbuttons = 4;
  // szPname has 32 bytes, terminator included. The two single-byte letters put every lead byte at
  // an even offset, so a cut after 31 bytes would split a character.
  desc.name = "AB\u30b8\u30e7\u30a4\u30b9\u30c6\u30a3\u30c3\u30af\u30b3\u30f3\u30c8\u30ed\u30fc\u30e9\u30fc\u6e2c\u5b9a";
  int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Event e;
  while (SDL_PollEvent(&e)) wininput::on_sdl_event(e);
  JOYCAPSA caps{};
  ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
  // "AB" and fourteen two-byte characters fill 30 bytes; the fifteenth would leave its lead
  // byte alone in the 31st.
  std::string name = caps.szPname;
  ASSERT_EQ(name.size(), 30u);
  EXPECT_EQ(name.substr(0, 4), "AB\x83\x57");  // katakana ji
  EXPECT_EQ(name.substr(28), "\x83\x89");       // katakana ra, whole
  SDL_JoystickDetachVirtual(device);
  while (SDL_PollEvent(&e)) wininput::on_sdl_event(e);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace

namespace {

// The environment is read once per process, so the checks run in a child of this test program.
TEST(InputEnvironment, KeysJoysticksAndDesktopFromTheEnvironment) {
  // The same test plays both parts: with the variable set it is the child and does the checks,
  // otherwise it starts that child.
  if (std::getenv("KORV_INPUT_CHILD")) {
    auto down = [](int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; };
    // The script gives this key as a lower-case x, yet it acts on the virtual key 'X'.
    EXPECT_TRUE(down('X'));  // due at frame 0: there before the first frame
    EXPECT_FALSE(down('Z'));
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
    EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
    wincontrol::step_frames();
    ASSERT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.dwXpos, 0u);
    EXPECT_EQ(info.dwYpos, 65535u);
    EXPECT_EQ(info.dwButtons, 3u);
    wincontrol::step_frames();
    EXPECT_TRUE(down('Z'));
    EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_UNPLUGGED);
    wincontrol::step_frames();
    EXPECT_FALSE(down('Z'));
    EXPECT_TRUE(down(VK_RETURN));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    return;
  }
  // Keys are written frame:key:d or u, the key being a character or a decimal or hexadecimal code:
  // 3:90:u releases Z, whose code is 90, and 3:0x0D:d presses Return. Pads are
  // frame:joystick:x:y:buttons, or off to unplug.
  std::string command =
      "KORV_INPUT_CHILD=1 KORV_KEYS=0:x:d,2:Z:d,3:90:u,3:0x0D:d KORV_PADS=1:0:0:65535:3,2:0:off "
      "KORV_DESKTOP=800x600 '" +
      std::filesystem::read_symlink("/proc/self/exe").string() + "' --gtest_filter=InputEnvironment.* >/dev/null";
  // The child's output is discarded, so its exit status is the only result; a Google Test program
  // returns 0 when no check failed.
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
