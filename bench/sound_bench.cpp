// The cost of the sound: busy MIDI music through the own player and the synthesiser, with four
// overlapping sound effects, mixed by hand: the processor time it takes against the real time
// that the mixed sound lasts (percent_of_core: 100 would take all of one core to keep up).
// Mixing with nothing playing is the baseline.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <vox.h>

#include "control.h"
#include "platform/midi.h"
#include "platform/sound.h"

namespace {

constexpr int kChunk = 441;  // 10 ms

std::string Be(uint32_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// Eight parts of sixteenth notes at 120 beats a minute, one note a part at a time: busy game
// music, some 110 voices sounding on average with the releases (up to 150).
std::string BusyMidi() {
  std::string e;
  const int programs[8] = {0, 33, 48, 56, 73, 24, 80, 4};
  for (int ch = 0; ch < 8; ++ch) e += std::string(1, '\0') + static_cast<char>(0xC0 | ch) + static_cast<char>(programs[ch]);
  for (int step = 0; step < 64; ++step) {
    for (int ch = 0; ch < 8; ++ch)
      e += std::string(1, '\0') + static_cast<char>(0x90 | ch) + static_cast<char>(40 + ch * 4 + step % 5) + "\x50";
    std::string delta(1, '\x18');  // 24 ticks: a sixteenth, before the first note-off
    for (int ch = 0; ch < 8; ++ch) {
      e += delta + static_cast<char>(0x80 | ch) + static_cast<char>(40 + ch * 4 + step % 5) + std::string(1, '\0');
      delta = std::string(1, '\0');
    }
  }
  e += std::string("\0\xFF\x2F\x00", 4);
  return "MThd" + Be(6, 4) + Be(0, 2) + Be(1, 2) + Be(96, 2) + "MTrk" + Be(static_cast<uint32_t>(e.size()), 4) + e;
}

std::string EffectWave(double hz) {
  std::string data;
  for (int i = 0; i < 22050; ++i) data += Le(static_cast<uint32_t>(static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * i / 22050))), 2);
  std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) + Le(22050, 4) + Le(44100, 4) + Le(2, 2) + Le(16, 2);
  std::string body = "WAVE" + fmt + "data" + Le(static_cast<uint32_t>(data.size()), 4) + data;
  return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

class Folder {
 public:
  Folder() : path_(std::filesystem::temp_directory_path() / ("korv-bench-" + std::to_string(GetCurrentProcessId()))) {
    std::filesystem::create_directories(path_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~Folder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  void Write(const char* name, const std::string& bytes) { std::ofstream(path_ / name, std::ios::binary) << bytes; }

 private:
  std::filesystem::path path_, previous_;
};

void MixChunks(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(wincontrol::mix_sound(kChunk));
    state.PauseTiming();
    std::this_thread::yield();  // the player's callback thread refills between chunks
    state.ResumeTiming();
  }
  // Each iteration mixes 10 ms of sound: the processor seconds it takes, x 10,000, are the
  // percent of a core that keeping up in real time costs (an inverted rate is the time per unit
  // counted, shown in seconds).
  state.counters["percent_of_core"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-4,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MixNothing(benchmark::State& state) {
  wincontrol::set_sound_manual(true);
  MixChunks(state);
  wincontrol::set_sound_manual(false);
}
BENCHMARK(BM_MixNothing);

// Mixes with the busy music (when `music`) and four looping effects (when `effects`) playing.
void MixPlaying(benchmark::State& state, bool music, bool effects) {
  Folder folder;
  folder.Write("busy.mid", BusyMidi());
  wincontrol::set_sound_manual(true);
  DSInit(nullptr, 22050, 8, 1);
  DSBufferGrope groups[4] = {};
  const double tones[4] = {440, 660, 880, 1320};
  for (int i = 0; effects && i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "e%d.wav", i);
    folder.Write(name, EffectWave(tones[i]));
    DSCreateBufferGropeFromFile(&groups[i], name, 1, 0);
    DSPlayIndex(&groups[i], 0, DSBPLAY_LOOPING);
  }
  {
    std::unique_ptr<SmfPlay> player = music ? std::make_unique<SmfPlay>("busy.mid") : nullptr;
    if (player) player->Play(1);
    MixChunks(state);
  }
  for (DSBufferGrope& g : groups) DSReleaseBufferGrope(&g);
  DSUnInit();
  wincontrol::set_sound_manual(false);
}

// Four effects at 22,050 Hz and ten seconds of Ogg Vorbis music at 48,000 Hz, all resampled.
void BM_MixOggAndFourEffects(benchmark::State& state) {
  Folder folder;
  std::string data;
  for (int i = 0; i < 480000; ++i) {
    const double t = i / 48000.0;
    const int16_t v = static_cast<int16_t>(6000 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 3300 * t)));
    data += Le(static_cast<uint16_t>(v), 2) + Le(static_cast<uint16_t>(v), 2);
  }
  std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(2, 2) + Le(48000, 4) + Le(192000, 4) + Le(4, 2) + Le(16, 2);
  std::string body = "WAVE" + fmt + "data" + Le(static_cast<uint32_t>(data.size()), 4) + data;
  folder.Write("music.wav", "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body);
  if (std::system("oggenc -Q -o music.ogg music.wav") != 0) {
    state.SkipWithError("oggenc failed");
    return;
  }
  HMODULE vox_dll = LoadLibraryA("Vox.dll");
  Vox* vox = reinterpret_cast<CREATEVOX>(reinterpret_cast<void (*)()>(GetProcAddress(vox_dll, "CreateVox")))();
  vox->Load("music.ogg");
  vox->SetLoop(1000);
  vox->Play();
  MixPlaying(state, false, true);
  vox->Delete();
  FreeLibrary(vox_dll);
}
BENCHMARK(BM_MixOggAndFourEffects)->MinTime(3.0);

void BM_MixMusicAndFourEffects(benchmark::State& state) { MixPlaying(state, true, true); }
BENCHMARK(BM_MixMusicAndFourEffects)->MinTime(3.0);

void BM_MixMusic(benchmark::State& state) { MixPlaying(state, true, false); }
BENCHMARK(BM_MixMusic)->MinTime(3.0);

void BM_MixFourEffects(benchmark::State& state) { MixPlaying(state, false, true); }
BENCHMARK(BM_MixFourEffects);

// Opening and closing a MIDI stream, as every change of music does, against the real time it
// holds up the main thread (the first open of the process is not counted).
void BM_OpenMidiStream(benchmark::State& state) {
  UINT device = MIDI_MAPPER;
  HMIDISTRM first = nullptr;
  if (midiStreamOpen(&first, &device, 1, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    state.SkipWithError("no MIDI stream");
    return;
  }
  midiStreamClose(first);
  for (auto _ : state) {
    HMIDISTRM stream = nullptr;
    midiStreamOpen(&stream, &device, 1, 0, 0, CALLBACK_NULL);
    midiStreamClose(stream);
  }
}
BENCHMARK(BM_OpenMidiStream)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
