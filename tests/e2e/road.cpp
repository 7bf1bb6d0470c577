/*
 * Reads a road in one pass, line by line, keeping a frame clock that the wait, press and hold
 * steps move on and that stamps the key events and shots. Each line is cut at its "#", split into
 * words and matched against one chain of branches, where a word count or number that does not fit
 * falls through to the final refusal. Results go into the last start in the road; a restart closes
 * that one, adds another and sets the clock back to 0. The first refused line ends the reading and
 * leaves the road partly filled, so callers must look at the result before using it.
 */
#include "e2e/road.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace e2e {
namespace {

constexpr int kTapDown = 2;  // frames a tapped key stays down: the pad sees it in one poll at least
constexpr int kTapUp = 6;    // frames after the release before the next step

struct NamedKey {
  const char* name;
  int vk;
};
constexpr NamedKey kKeys[] = {{"RETURN", 0x0D}, {"ESCAPE", 0x1B}, {"SPACE", 0x20},   {"TAB", 0x09},
                              {"LEFT", 0x25},   {"UP", 0x26},     {"RIGHT", 0x27},   {"DOWN", 0x28},
                              {"SHIFT", 0x10},  {"CONTROL", 0x11}, {"PRIOR", 0x21}, {"NEXT", 0x22}};

// The whole word must be a number, so "12x" is refused. The empty word needs its own test, because
// strtol would stop at its end at once and it would pass as 0. A refused word can still overwrite
// value.
bool Number(const std::string& word, long& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtol(word.c_str(), &end, 10);
  return *end == 0;
}

}  // namespace

// Letters and digits have their upper-case character as code, so "z" and "Z" both give 90. A lone
// "F" is taken here as the letter; longer names go through the table and then the function keys,
// where F7 gives 0x70 + 7 - 1 = 0x76.
int KeyCode(const std::string& name) {
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return std::toupper(static_cast<unsigned char>(name[0]));
  for (const NamedKey& k : kKeys)
    if (name == k.name) return k.vk;
  if (name.size() >= 2 && name[0] == 'F') {
    long n = 0;
    if (Number(name.substr(1), n) && n >= 1 && n <= 12) return 0x70 + int(n) - 1;
  }
  return 0;
}

bool ParseRoad(const std::string& text, Road& road, std::string& error) {
  road = Road{};
  // A start exists from the beginning, so starts.back() is valid at the first step.
  road.starts.emplace_back();
  std::istringstream lines(text);
  std::string line;
  uint64_t now = 0;
  for (int number = 1; std::getline(lines, line); ++number) {
    size_t hash = line.find('#');
    std::string body = line.substr(0, hash);
    std::istringstream words(body);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Blank lines and notes have no words before the "#" and leave here, ahead of the check for a
    // comment.
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    // A "#" followed by nothing but spaces or more "#" counts as no comment.
    if (hash == std::string::npos || line.find_first_not_of(" #", hash) == std::string::npos)
      return fail("a step without its comment");
    Start& s = road.starts.back();
    const std::string& op = w[0];
    long a = 0;
    auto key_event = [&](int vk, uint64_t frame, bool down) {
      s.keys.push_back(std::to_string(frame) + ":" + std::to_string(vk) + (down ? ":d" : ":u"));
    };
    if (op == "wait" && w.size() == 2 && Number(w[1], a) && a >= 0) {
      now += uint64_t(a);
    } else if (op == "press" && w.size() >= 2 && w.size() <= 4) {
      int vk = KeyCode(w[1]);
      if (!vk) return fail("unknown key " + w[1]);
      // A tap without EVERY takes 2 + 6 = 8 frames.
      long count = 1, every = kTapDown + kTapUp;
      // EVERY must exceed the 2 frames a key stays down, or the next press would not come after
      // the release.
      if ((w.size() >= 3 && (!Number(w[2], count) || count < 1)) ||
          (w.size() == 4 && (!Number(w[3], every) || every <= kTapDown)))
        return fail("press KEY [COUNT [EVERY]], EVERY above " + std::to_string(kTapDown));
      for (long i = 0; i < count; ++i) {
        key_event(vk, now, true);
        key_event(vk, now + kTapDown, false);
        now += uint64_t(every);
      }
    } else if (op == "hold" && w.size() == 3 && Number(w[2], a) && a > 0) {
      int vk = KeyCode(w[1]);
      if (!vk) return fail("unknown key " + w[1]);
      key_event(vk, now, true);
      key_event(vk, now + uint64_t(a), false);
      // A hold of 5 frames at clock 18 presses at 18, releases at 23 and leaves the clock at 29.
      now += uint64_t(a) + kTapUp;
    } else if (op == "close" && w.size() == 1) {
      s.keys.push_back(std::to_string(now) + ":close");
    } else if (op == "shot" && w.size() == 2) {
      if (now == 0) return fail("no frame is presented before the first wait");
      s.shots.push_back({now, w[1]});
    } else if (op == "see" && (w.size() == 6 || w.size() == 8) && w[w.size() - 2] == "palette") {
      Look look{Look::kPalette, w[1], "", 0, 0, 1, 1, 0, number};
      long v[5] = {0, 0, 1, 1, 0};
      // Six words leave two numbers, X and Y, and the rectangle stays 1 by 1; eight words leave
      // four.
      size_t n = w.size() - 4;  // the numbers before "palette"
      for (size_t i = 0; i < n; ++i)
        if (!Number(w[2 + i], v[i])) return fail("a position is a number");
      if (!Number(w.back(), v[4]) || v[4] < 0 || v[4] > 255) return fail("a palette number is 0 to 255");
      look.x = int(v[0]), look.y = int(v[1]), look.palette = int(v[4]);
      if (n == 4) look.w = int(v[2]), look.h = int(v[3]);
      s.looks.push_back(look);
    } else if ((op == "same" || op == "differ") && w.size() == 3) {
      s.looks.push_back({op == "same" ? Look::kSame : Look::kDiffer, w[1], w[2], 0, 0, 1, 1, 0, number});
    } else if (op == "ini" && w.size() == 3) {
      s.ini.emplace_back(w[1], w[2]);
    } else if (op == "env" && w.size() == 3) {
      s.env[w[1]] = w[2];
    } else if (op == "file" && w.size() == 2) {
      s.files.push_back(w[1]);
    } else if (op == "report" && w.size() >= 2) {
      // The text is cut from the line instead of being joined from the words, so runs of spaces
      // inside it survive. The search begins after the 6 letters of "report", so that a first word
      // such as "port" is not found inside the step's own name.
      size_t at = body.find(w[1], body.find("report") + 6);
      s.report.push_back(body.substr(at, body.find_last_not_of(' ') + 1 - at));
    } else if (op == "exit" && w.size() == 2 && Number(w[1], a)) {
      s.exit_code = int(a);
    } else if (op == "restart" && w.size() == 1) {
      // The start's frames are set before emplace_back, which may move the starts and leave s
      // dangling.
      s.frames = now;
      road.starts.emplace_back();
      now = 0;
    } else {
      return fail("not a step: " + body);
    }
  }
  // The last start has no restart to record its clock. Text without steps still gives one empty
  // start.
  road.starts.back().frames = now;
  return true;
}

}  // namespace e2e
