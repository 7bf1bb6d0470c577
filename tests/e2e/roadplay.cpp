/*
 * Plays a road against the real program and collects what went wrong as lines of text. PlayRoad
 * copies the demo game into a fresh folder, then for each start sets System.ini, passes the keys
 * and the frames to keep through the environment, runs the child and checks its exit code,
 * pictures, files and report. The starts share that folder and run in order, so settings and
 * frames of one remain for the next. A failed check does not stop the later ones, and the caller
 * decides what to do with the list.
 */
#include "e2e/roadplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pixel/bmp.h"
#include "text/sjis.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

// A file that cannot be opened gives an empty string, which LoadRoad reports as a missing road and
// the report check treats as a report lacking its text.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// System.ini with the road's keys set; a key the file lacks goes before its "Exit" line.
void SetIni(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& keys) {
  if (keys.empty()) return;
  std::istringstream in(ReadText(folder / "System.ini"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (const auto& [key, value] : keys) {
    bool found = false;
    // The "=" is part of the prefix, so a key does not match a longer key that begins with it.
    for (std::string& line : lines)
      if (line.rfind(key + "=", 0) == 0) line = key + "=" + value, found = true;
    // The new line goes before the last one, so the file must have at least one line and end with
    // its "Exit" line.
    if (!found) lines.insert(lines.end() - 1, key + "=" + value);
  }
  std::ofstream out(folder / "System.ini", std::ios::binary);
  for (const std::string& line : lines) out << line << "\n";
}

// The bitmap is meaningful only when ok is true; a missing file and one that does not decode look
// alike to the callers.
struct Picture {
  bool ok = false;
  winpixel::Bitmap bitmap;
};

Picture ReadPicture(const fs::path& path) {
  Picture p;
  std::vector<uint8_t> bytes;
  std::string error;
  p.ok = winpixel::read_whole_file(path.string(), bytes) && winpixel::decode_bmp(bytes, p.bitmap, error);
  return p;
}

// At 16 bits per pixel a palette colour keeps n bits of each 8-bit channel (six of green where
// the format has them), as the picture reached the surface: scaled, x * m / 255, when D3DX
// loaded the bitmap, or its top bits through GDI (win/pixel/format.h).
bool SameColour(uint32_t got, uint32_t want, bool sixteen) {
  if (!sixteen) return got == want;
  for (int shift : {16, 8, 0}) {
    uint32_t g = (got >> shift) & 0xFF, w = (want >> shift) & 0xFF;
    // Both roundings are accepted because they can differ: for 200, scaling gives 200 * 31 / 255 =
    // 24, while the top five bits give 25.
    bool ok = (g >> 3) == w * 31 / 255 || (g >> 3) == (w >> 3);
    // Green passes with either five or six bits: for 200 the six-bit values are 49 scaled and 50
    // by the top bits.
    if (shift == 8) ok = ok || (g >> 2) == w * 63 / 255 || (g >> 2) == (w >> 2);
    if (!ok) return false;
  }
  return true;
}

// Adds at most one failure for a look. A rectangle is read row by row and ends at its first wrong
// pixel, so one misplaced picture does not flood the list.
void CheckLook(const Look& look, const fs::path& frames, const std::vector<uint32_t>& palette, bool sixteen,
               std::vector<std::string>& failures) {
  std::string where = look.line > 0 ? "line " + std::to_string(look.line) + ": "
                                    : "line " + std::to_string(-look.line) + " of the steps played before it: ";
  Picture a = ReadPicture(frames / (look.shot + ".bmp"));
  if (!a.ok) return failures.push_back(where + "frame " + look.shot + " was not presented");
  if (look.kind == Look::kPalette) {
    // The top byte is masked off here and in the pixel read below, so only red, green and blue are
    // compared. The index is in range because ParseRoad limits it to 255 and PlayRoad makes the
    // palette 256 long.
    uint32_t want = palette.at(size_t(look.palette)) & 0xFFFFFF;
    for (int y = look.y; y < look.y + look.h; ++y)
      for (int x = look.x; x < look.x + look.w; ++x) {
        uint32_t got = a.bitmap.argb(x, y) & 0xFFFFFF;
        if (!SameColour(got, want, sixteen)) {
          char text[160];
          std::snprintf(text, sizeof text, "%s (%d, %d) is %06X, palette %d is %06X", look.shot.c_str(), x, y,
                        unsigned(got), look.palette, unsigned(want));
          return failures.push_back(where + text);
        }
      }
    return;
  }
  Picture b = ReadPicture(frames / (look.other + ".bmp"));
  if (!b.ok) return failures.push_back(where + "frame " + look.other + " was not presented");
  // This compares the stored pixel bytes exactly; the tolerance for 16 bits applies only to
  // palette looks.
  bool same = a.bitmap.bits == b.bitmap.bits;
  if (same != (look.kind == Look::kSame))
    failures.push_back(where + look.shot + (same ? " is the same picture as " : " differs from ") + look.other);
}

}  // namespace

// The static's initialiser runs once in a process, so the tool is called at the first use and
// later calls return the same folder. If the tool fails, the test is marked as failed but the path
// is still returned.
const std::string& DemoGame() {
  static const std::string folder = [] {
    fs::path out = fs::temp_directory_path() / ("korv-e2e-demo-" + std::to_string(getpid()));
    fs::remove_all(out);
    std::string command = std::string(DEMO_TOOL) + " '" + out.string() + "' >/dev/null";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "the demo game was not written";
    // atexit takes a plain function, so the lambda can capture nothing and builds the path again.
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("korv-e2e-demo-" + std::to_string(getpid()))); });
    return out.string();
  }();
  return folder;
}

Road LoadRoad(const std::string& name, const std::string& before) {
  Road road;
  std::string error;
  std::string text = ReadText(fs::path(ROADS_DIR) / (name + ".road"));
  EXPECT_FALSE(text.empty()) << name << ".road is missing";
  EXPECT_TRUE(ParseRoad(before + text, road, error)) << name << ".road, after " << before.size()
                                                     << " bytes of steps put before it: " << error;
  // A failure names the line in the road file; a check of the steps put before it, a line of those.
  const int nBefore = static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  for (Start& s : road.starts)
    for (Look& look : s.looks) look.line = look.line > nBefore ? look.line - nBefore : -look.line;
  return road;
}

// Takes the lines of each road up to and including its first restart, and adds a restart where
// there is none. The pieces can therefore be joined, and put before another road in LoadRoad,
// without two roads sharing a start. Each line gets its newline back, which LoadRoad's line count
// needs.
std::string FirstStartsOf(const std::vector<std::string>& names) {
  std::string steps;
  for (const std::string& name : names) {
    std::istringstream in(ReadText(fs::path(ROADS_DIR) / (name + ".road")));
    bool closed = false;
    for (std::string line; !closed && std::getline(in, line);) {
      steps += line + "\n";
      closed = line.rfind("restart", 0) == 0;
    }
    if (!closed) steps += "restart            # the next road's start\n";
  }
  return steps;
}

RoadResult PlayRoad(const std::string& program, const Road& road, const std::string& folder,
                    const std::map<std::string, std::string>& env, int timeout_ms) {
  RoadResult result;
  result.folder = folder;
  // Whatever the folder held is deleted, so a play never sees the files of an earlier one.
  fs::remove_all(folder);
  fs::copy(DemoGame(), folder, fs::copy_options::recursive);
  fs::path frames = fs::path(folder) / "frames";
  fs::create_directories(frames);

  std::vector<uint32_t> palette;
  Picture palette_file = ReadPicture(fs::path(folder) / "bmp" / "Palette.bmp");
  if (palette_file.ok) palette = palette_file.bitmap.colors;
  // Without a readable palette file the entries are all 0, so palette looks are compared with
  // black instead of throwing.
  palette.resize(256);

  for (size_t i = 0; i < road.starts.size(); ++i) {
    const Start& s = road.starts[i];
    SetIni(folder, s.ini);
    // Later settings win: the caller's environment, then the start's own, then the keys and saves
    // built from the road. The clock start is added with emplace, so a value set earlier stays.
    std::map<std::string, std::string> all = env;
    for (const auto& [name, value] : s.env) all[name] = value;
    std::string keys, saves;
    for (const std::string& k : s.keys) keys += (keys.empty() ? "" : ",") + k;
    // A shot "camp" at frame 18 becomes "18:" and the path of camp.bmp in the frames folder, with
    // commas between items.
    for (const Shot& shot : s.shots)
      saves += (saves.empty() ? "" : ",") + std::to_string(shot.frame) + ":" + (frames / (shot.name + ".bmp")).string();
    all["KORV_KEYS"] = keys;
    all["KORV_SAVE_FRAMES"] = saves;
    all.emplace("KORV_CLOCK_START", "1000");
    // The old report goes first, so that a start which writes none cannot pass on the text of the
    // one before. Kept frames stay, which lets a look compare pictures from two starts.
    fs::remove(fs::path(folder) / "Report_Game.txt");
    result.runs.push_back(RunChild(program, folder, all, timeout_ms));

    std::string start = "start " + std::to_string(i + 1) + ": ";
    const ChildRun& run = result.runs.back();
    if (run.exit_code != s.exit_code)
      result.failures.push_back(start + "exit code " + std::to_string(run.exit_code) + ", not " +
                                std::to_string(s.exit_code) + (run.exit_code == -2 ? " (timed out)" : ""));
    // count comes first because [] on a missing name would add an empty entry.
    bool sixteen = all.count("KORV_DESKTOP_BPP") && all["KORV_DESKTOP_BPP"] == "16";
    for (const auto& [key, value] : s.ini)
      if (key == "Bpp" && value == "16") sixteen = true;
    // The checks run even after a wrong exit code or a timeout, so the list also shows how far the
    // play got.
    for (const Look& look : s.looks) CheckLook(look, frames, palette, sixteen, result.failures);
    for (const std::string& file : s.files)
      if (!fs::exists(fs::path(folder) / file)) result.failures.push_back(start + file + " was not written");
    // The program writes its report in Shift-JIS; the roads are UTF-8.
    std::string report = wincore::sjis_to_utf8(ReadText(fs::path(folder) / "Report_Game.txt"));
    for (const std::string& text : s.report)
      if (report.find(text) == std::string::npos) result.failures.push_back(start + "the report lacks " + text);
  }
  return result;
}

}  // namespace e2e
