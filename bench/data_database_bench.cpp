// Loading a database of 1,000 records (start-up reads five of them), measured against reading
// the same file's bytes alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "data/database.h"
#include "data/friend.h"

namespace {

// Writes the file once in a folder of its own and makes that the working folder.
class Game {
 public:
  Game() {
    m_dir = std::filesystem::temp_directory_path() / "korv_data_bench";
    std::filesystem::create_directories(m_dir);
    std::filesystem::current_path(m_dir);
    GameSystem.m_vSkillType.resize(8);
    GameSystem.m_vAttribute.resize(8);
    ClassList.assign(20, ClassData());
    ItemList.assign(200, ItemData());
    SkillList.assign(200, SkillData());
    Vector<SkillData> skills(1000);
    for (SkillData& s : skills) {
      s.m_strName = "ファイアボール";
      s.m_strText = "敵一体に炎のダメージを与える。\r\n二行目の説明。";
      s.m_strSound = "wave\\SkillAndItem\\fire.wav";
    }
    SaveDatabase("Skill.dat", skills);
    // Characters as generation leaves them: one learned-skill slot per skill record (200), and
    // a lighter set with 20.
    for (auto [lpPath, nSkills] : {std::pair{"Friend.dat", 200}, {"Friend20.dat", 20}}) {
      Vector<FriendData> friends(1000);
      for (FriendData& f : friends) {
        f.m_strName = "アリス";
        f.m_strText = "剣の使い手。";
        f.m_vSkill.resize(nSkills);
        f.m_vSkillPlan.resize(10);
      }
      SaveDatabase(lpPath, friends);
    }
  }
  ~Game() { std::filesystem::remove_all(m_dir); }

 private:
  std::filesystem::path m_dir;
};

Game& TheGame() {
  static Game game;
  return game;
}

void BM_ReadBytesOnly(benchmark::State& state, const char* lpPath) {
  TheGame();
  for (auto _ : state) {
    RecordFile* fp = OpenRead(lpPath);
    benchmark::DoNotOptimize(fp->BytesLeft());
    CloseFile(fp);
  }
}

template <class T>
void BM_LoadDatabase(benchmark::State& state, const char* lpPath) {
  TheGame();
  Vector<T> list;
  for (auto _ : state) {
    if (!LoadDatabase(lpPath, list)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["records"] = static_cast<double>(list.size());
}

void BM_LoadSkills(benchmark::State& state) { BM_LoadDatabase<SkillData>(state, "Skill.dat"); }
void BM_LoadFriends(benchmark::State& state) { BM_LoadDatabase<FriendData>(state, "Friend.dat"); }
void BM_LoadFriends20(benchmark::State& state) { BM_LoadDatabase<FriendData>(state, "Friend20.dat"); }

BENCHMARK_CAPTURE(BM_ReadBytesOnly, skills, "Skill.dat")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadSkills)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadBytesOnly, friends, "Friend.dat")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFriends)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFriends20)->Unit(benchmark::kMicrosecond);

}  // namespace
