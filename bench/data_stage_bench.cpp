// Loading a stage of 64 x 64 cells with 50 events of 5 pages (the target: well under 10 ms),
// measured against reading the same file's bytes alone; and the same load through the search
// for the newest numbered copy when only copy _001 exists (about a thousand names tried).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "data/database.h"
#include "data/friend.h"
#include "data/stagedata.h"

namespace {

// Builds one stage in memory, saves it as copy _001 and makes its own folder the working folder.
// The global lists are filled too, so that the numbers stored in the stage have records to point
// at.
class Stage {
 public:
  Stage() {
    m_dir = std::filesystem::temp_directory_path() / "korv_stage_bench";
    std::filesystem::create_directories(m_dir / "data" / "stg");
    std::filesystem::current_path(m_dir);
    LandList.assign(20, LandData());
    ItemList.assign(100, ItemData());
    FriendList.assign(20, FriendData());
    SkillList.assign(100, SkillData());
    StageData stage;
    stage.ResizeMap(64, 64);
    // Cell values stay within 0 to 19, matching the 20 land records: cell 25 gets 5.
    for (size_t i = 0; i < stage.m_vCell.size(); i++) stage.m_vCell[i] = static_cast<int>(i % 20);
    stage.m_vPosGroup.resize(10);
    for (PosGroup& group : stage.m_vPosGroup) {
      // The positions run from (0, 0) to (19, 38), all inside the 64 x 64 map.
      for (int i = 0; i < 20; i++) group.m_vCell.push_back({i, i * 2});
    }
    stage.m_vEnemyPlace.resize(20);
    for (EnemyPlace& place : stage.m_vEnemyPlace) {
      place.m_nEnemy = 1;
      place.m_nX = place.m_nY = 5;
      place.m_vAiOrder.resize(3);
    }
    stage.m_vEvent.resize(50);
    for (int e = 0; e < 50; e++) {
      EventSet& event = stage.m_vEvent[e];
      // With 50 events the row is always 0 and the columns run from 0 to 49, so no two events
      // share a cell.
      event.m_nX = e % 64;
      event.m_nY = e / 64;
      event.m_strName = "村人";
      event.m_vPage.resize(5);
      for (EventPage& page : event.m_vPage) {
        // Six acts a page, over 5 pages and 50 events, make 1,500 acts in the file.
        for (int kind : {CMD_MESSAGE, CMD_VARIABLE, CMD_CURSOR, CMD_MESSAGE, CMD_ITEM, CMD_SHOP}) {
          EventAct act;
          act.m_nKind = kind;
          // The kind has to be set before this call, which gets it from the act itself. Text and
          // goods are filled in afterwards, on the act already fitted.
          act.FitToKind(nullptr);
          if (kind == CMD_MESSAGE) act.m_vText[0].m_strText = "勇者よ、よくぞ来た。\r\n北の洞窟に魔物が住みついておる。";
          if (kind == CMD_SHOP) act.m_vGoods.resize(8);
          page.m_vAct.push_back(act);
        }
      }
    }
    stage.SaveFile("data\\stg\\map.stg_001");
  }
  ~Stage() { std::filesystem::remove_all(m_dir); }

 private:
  std::filesystem::path m_dir;
};

// Built on the first call and then shared. Each benchmark calls it before its loop, so writing the
// stage is not timed.
Stage& TheStage() {
  static Stage stage;
  return stage;
}

void BM_ReadStageBytesOnly(benchmark::State& state) {
  TheStage();
  for (auto _ : state) {
    RecordFile* fp = OpenRead("data\\stg\\map.stg_001");
    benchmark::DoNotOptimize(fp->BytesLeft());
    CloseFile(fp);
  }
}

void BM_LoadStage(benchmark::State& state) {
  TheStage();
  for (auto _ : state) {
    // Every iteration loads into the same global stage, so after the first one the load replaces a
    // stage that is already filled.
    if (!CurrentStage.LoadFile("data\\stg\\map.stg_001", true)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(CurrentStage.m_vEvent.data());
  }
  state.counters["events"] = static_cast<double>(CurrentStage.m_vEvent.size());
}

void BM_LoadNewestStage(benchmark::State& state) {
  TheStage();
  for (auto _ : state) {
    // No map.dat is written here; the name is only the base from which the search reaches
    // map.stg_001.
    if (!LoadStageFile(CurrentStage, "data\\stg\\map.dat")) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(CurrentStage.m_vEvent.data());
  }
}

BENCHMARK(BM_ReadStageBytesOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadStage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadNewestStage)->Unit(benchmark::kMicrosecond);

}  // namespace
