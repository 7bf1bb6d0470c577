// Saving and re-loading a full save slot (64 characters, 1,000 stage flags, 256 variables, a
// stock of 200 items, recruits and fallen), measured against writing and reading the same
// number of bytes with one fwrite and one record-file read.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "data/database.h"
#include "data/save.h"

namespace {

// Fills the global game state, saves it to slot 0 once and makes its own folder the working
// folder, so the relative paths used by the benchmarks resolve there. The folder is deleted at
// program exit.
class FullSlot {
 public:
  FullSlot() {
    m_dir = std::filesystem::temp_directory_path() / "korv_save_bench";
    std::filesystem::create_directories(m_dir / "user_data");
    std::filesystem::current_path(m_dir);
    GameSystem.m_vSkillType.resize(8);
    ClassList.assign(20, ClassData());
    // The item and skill lists get their sizes first, because the character's skill slots and the
    // item stock below are sized from them.
    ItemList.assign(200, ItemData());
    SkillList.assign(200, SkillData());
    SaveSlots.assign(SAVE_SLOT_COUNT, SaveSlot());
    FriendData chara;
    chara.m_nClass = 3;
    chara.m_strName = "アリス";
    chara.m_strText = "剣の使い手。";
    chara.m_vSkill.resize(SkillList.size());
    chara.m_vSkillPlan.resize(10);
    chara.FixIndices();
    PartyPool.assign(PARTY_SLOTS, chara);
    Progress.m_vItem.resize(ItemList.size());
    // Starts at 1, leaving item 0 out of the stock. The amounts cycle from 1 to 20: item 19 is
    // added 20 times over, item 20 once.
    for (int i = 1; i < 200; i++) Progress.AddItem(i, i % 20 + 1);
    Progress.m_vRecruit.assign(10, chara);
    Progress.m_vFallen.assign(5, chara);
    for (int i = 0; i < 1000; i++) Progress.m_vCleared[i] = i % 2;
    for (int i = 0; i < 256; i++) Progress.m_vVariable[i] = i * 1000;
    SaveGame(0);
    const std::string strPath = SaveFileName(0);
    RecordFile* fp = OpenRead(strPath.c_str());
    // A slot that does not open counts as 0 bytes, which makes the raw comparison write an empty
    // file.
    m_nBytes = fp ? fp->BytesLeft() + 4 : 0;
    CloseFile(fp);
  }
  ~FullSlot() { std::filesystem::remove_all(m_dir); }
  size_t Bytes() const { return m_nBytes; }

 private:
  std::filesystem::path m_dir;
  size_t m_nBytes = 0;
};

// The slot is built on the first call and shared from then on, so the benchmarks can run in any
// order or alone.
FullSlot& TheSlot() {
  static FullSlot slot;
  return slot;
}

void BM_SaveAndLoadFullSlot(benchmark::State& state) {
  // Called ahead of the loop to keep building the slot out of the measured time.
  TheSlot();
  for (auto _ : state) {
    // When the save fails, the load is not tried in that iteration.
    if (!SaveGame(0) || !LoadGame(0)) state.SkipWithError("save or load failed");
  }
  state.counters["bytes"] = static_cast<double>(TheSlot().Bytes());
}

void BM_SaveGame(benchmark::State& state) {
  TheSlot();
  for (auto _ : state) {
    if (!SaveGame(0)) state.SkipWithError("save failed");
  }
}

void BM_LoadGame(benchmark::State& state) {
  TheSlot();
  for (auto _ : state) {
    // Needs no earlier save benchmark, since the constructor has already written slot 0.
    if (!LoadGame(0)) state.SkipWithError("load failed");
  }
}

// The same bytes written with one fwrite through the platform and read back whole.
void BM_RawBytesSameSize(benchmark::State& state) {
  // Sized from the real save file and built outside the loop, so only the file work is timed.
  const std::string strBytes(TheSlot().Bytes(), 'x');
  for (auto _ : state) {
    FILE* fp = nullptr;
    if (fopen_s(&fp, "user_data\\Raw.dat", "wb") != 0) state.SkipWithError("open failed");
    fwrite(strBytes.data(), 1, strBytes.size(), fp);
    fclose(fp);
    RecordFile* in = OpenRead("user_data\\Raw.dat");
    benchmark::DoNotOptimize(in->BytesLeft());
    CloseFile(in);
  }
}

void BM_ScanSaveSlots(benchmark::State& state) {
  TheSlot();
  for (auto _ : state) ScanSaveSlots(SaveSlots);
}

BENCHMARK(BM_SaveAndLoadFullSlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBytesSameSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSaveSlots)->Unit(benchmark::kMillisecond);

}  // namespace
