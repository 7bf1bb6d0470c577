// The start of the real program on the tests' small game folder: from the process start to its
// first presented frame, against the machine report's own run in the same folder (the report
// is written at every start, and its processor clock alone waits one second).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "app/program_run.h"
#include "app/smallgame.h"

namespace {

std::string WriteGame() {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("korv-start-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / ".runtime");
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  smallgame::Write();
  std::filesystem::current_path(previous);
  return folder.string();
}

void BM_ProgramStartToFirstFrame(benchmark::State& state) {
  std::string folder = WriteGame();
  std::filesystem::path frame = std::filesystem::path(folder) / "first.bmp";
  double total = 0;
  for (auto _ : state) {
    std::filesystem::remove(frame);
    double start = programrun::NowMs();
    programrun::Run run = programrun::Start(folder, {{"KORV_SAVE_FRAMES", "1:first.bmp"}, {"KORV_KEYS", "2:27:d"}});
    while (!std::filesystem::exists(frame)) usleep(200);
    double elapsed = programrun::NowMs() - start;
    programrun::Wait(run, 10000);
    total += elapsed;
    state.SetIterationTime(elapsed / 1000);
  }
  double start = programrun::NowMs();
  programrun::Play(folder, {}, 10000, KORV_MACHINE_REPORT);
  double reportMs = programrun::NowMs() - start;
  double firstFrame = total / static_cast<double>(state.iterations());
  state.counters["first_frame_ms"] = firstFrame;
  state.counters["machine_report_ms"] = reportMs;
  state.counters["ratio"] = firstFrame / reportMs;
  state.counters["beyond_report_ms"] = firstFrame - reportMs;
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_ProgramStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
