// A road: one scripted play of the game, read from a road file (tests/e2e/roads/*.road), turned
// into the stand-in's scripted input (KORV_KEYS), the frames to keep (KORV_SAVE_FRAMES) and the
// checks of what the player sees and what the program leaves behind.
//
// A road file has one step a line, each with a comment after "#" that says what the player does
// or sees; lines holding only a comment are notes. The frame clock starts at 0 and moves with
// the steps:
//   wait N                      N frames pass
//   press KEY [COUNT [EVERY]]   KEY tapped COUNT times, down 2 frames, a tap every EVERY frames
//                               (default 8)
//   hold KEY N                  KEY held down for N frames
//   close                       the window's close box is clicked
//   shot NAME                   the frame now presented is kept as NAME
//   see NAME X Y palette P      pixel (X, Y) of frame NAME is the colour of palette number P
//                               (bmp\Palette.bmp; at 16 bits in its 5- or 6-bit channels)
//   see NAME X Y W H palette P  every pixel of that rectangle is
//   differ NAME OTHER           the two frames are not the same picture
//   same NAME OTHER             the two frames are the same picture (OTHER may be of an earlier run)
//   ini KEY VALUE               System.ini's KEY is set before the start
//   env NAME VALUE              the program's environment holds NAME=VALUE
//   file PATH                   the program leaves PATH (relative to the game folder)
//   report TEXT                 Report_Game.txt holds TEXT
//   exit CODE                   the program ends with CODE (default 0)
//   restart                     the program ends here; a new start in the same folder follows
// Keys by name: the letters and digits, RETURN, ESCAPE, SPACE, TAB, LEFT, UP, RIGHT, DOWN,
// SHIFT, CONTROL, F1 to F12; the game's confirm is Z and its cancel X.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct Shot {
  uint64_t frame;  // counted from 1, as the host counts presented frames
  std::string name;
};

struct Look {
  enum Kind { kPalette, kSame, kDiffer } kind;
  std::string shot, other;
  int x = 0, y = 0, w = 1, h = 1;
  int palette = 0;
  int line = 0;  // in the road file, for the failure's message; below 0 in the steps put before it
};

// One start of the program.
struct Start {
  std::vector<std::string> keys;  // KORV_KEYS items
  std::vector<Shot> shots;
  std::map<std::string, std::string> env;
  std::vector<std::pair<std::string, std::string>> ini;
  std::vector<Look> looks;
  std::vector<std::string> files, report;
  int exit_code = 0;
  uint64_t frames = 0;  // the clock at the road's last step of this start
};

struct Road {
  std::vector<Start> starts;
};

// False with the line's number and reason when the text is not a road.
bool ParseRoad(const std::string& text, Road& road, std::string& error);
// The virtual-key code of a key name; 0 for an unknown name.
int KeyCode(const std::string& name);

}  // namespace e2e
