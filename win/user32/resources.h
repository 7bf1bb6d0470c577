// The program's resources: its resource script, carried in the program (the symbol
// korv_resource_script, made from the script at build time), read on first use.
#pragma once
#include <string>
#include <vector>

namespace wincore {

struct DialogControl {
  enum Kind { Static, Picture, Group, Radio, Check, Push, DefPush };
  int id = -1;
  Kind kind = Static;
  std::string text_sjis;
  int x = 0, y = 0, w = 0, h = 0;  // dialog units
};

struct DialogTemplate {
  int id = 0;
  int w = 0, h = 0;  // dialog units
  std::string caption_sjis;
  int font_points = 9;
  std::vector<DialogControl> controls;
};

// The dialog of a numbered resource, or null when the program has none.
const DialogTemplate* find_dialog_template(int id);

}  // namespace wincore
