#include "app/smallgame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/database.h"
#include "data/eventdata.h"
#include "data/friend.h"
#include "data/gamedata.h"
#include "data/system.h"
#include "data/worldmapdata.h"
#include "scene/globals.h"
#include "support/bmpfile.h"

namespace smallgame {
namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// 8-bit mono PCM at 22,050 Hz, a tenth of a second of a square wave.
std::string ShortWave() {
  std::string data;
  for (int i = 0; i < 2205; ++i) data.push_back(static_cast<char>((i / 50) % 2 ? 0xA0 : 0x60));
  std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) + Le(22050, 4) + Le(22050, 4) + Le(1, 2) + Le(8, 2);
  std::string body = "WAVE" + fmt + "data" + Le(static_cast<uint32_t>(data.size()), 4) + data;
  return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

testbmp::Image Sheet(int w, int h) {
  testbmp::Image image;
  image.width = w;
  image.height = h;
  image.bpp = 8;
  for (uint32_t n = 0; n < 256; ++n) image.colors.push_back(n << 16 | (255 - n) << 8 | n / 2);
  for (int i = 0; i < w * h; ++i) image.pixels.push_back(static_cast<uint32_t>(i % 256));
  return image;
}

// A Windows path as the file's name on disk: its Shift-JIS bytes, with "/" for every "\\" that
// is not the trail byte of a double-byte character.
std::string DiskPath(const char* lpWindowsPath) {
  std::string path = lpWindowsPath;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ++i;
    else if (c == '\\') path[i] = '/';
  }
  return path;
}

void WriteBitmap(const char* lpWindowsPath, int w, int h) {
  std::string path = DiskPath(lpWindowsPath);
  std::vector<uint8_t> bytes = testbmp::encode(Sheet(w, h), false);
  WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

template <class T>
void WriteList(const char* lpPath) {
  // Record 0 is the empty entry; a new record refers to entry 1 of the lists.
  Vector<T> list(2);
  ASSERT_TRUE(SaveDatabase(lpPath, list)) << lpPath;
}

}  // namespace

void Write(const std::string& strIni) {
  std::filesystem::create_directories("data/database");
  SystemData system;
  system.m_strTitle = "小さなゲーム";
  ASSERT_TRUE(system.SaveFile(SystemDatPath));
  WriteList<LandData>(LandDatPath);
  WriteList<SkillData>(SkillDatPath);
  WriteList<ItemData>(ItemDatPath);
  WriteList<ClassData>(ClassDatPath);
  WriteList<FriendData>(FriendDatPath);
  WorldMapData worldMap;
  ASSERT_TRUE(worldMap.SaveFile(WorldMapDatPath));
  EventSet startEvent;
  ASSERT_TRUE(startEvent.SaveFile(StartEventDatPath));
  // Every picture the title loads too, since the program's first frame is the title's.
  WriteAllBitmaps();
  WriteBitmap(SurfaceLoadTable[SURFACE_DEBUG].szFile, 128, 128);
  for (const char* lpFile : SystemSoundFiles) WriteBytes(DiskPath(lpFile), ShortWave());
  if (!strIni.empty()) WriteBytes("System.ini", strIni);
}

void WriteAllBitmaps() {
  for (const SurfaceLoadInfo& row : SurfaceLoadTable)
    if (std::string(row.szFile) != "E") WriteBitmap(row.szFile, 64, 64);
}

}  // namespace smallgame
