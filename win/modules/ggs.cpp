// GuruGuruSMF4.dll: standard MIDI files played through FluidSynth's own file player, timed by
// the samples it renders into the mixer, with a master volume, fades and starts from a tick.
#include <fluidsynth.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "audio/mixer.h"
#include "audio/synth.h"
#include "crt/paths.h"
#include "modules/modules.h"

namespace {

// The library's result codes (0 is success).
constexpr int kNotOpen = 1;
constexpr int kNoDevice = 2;
constexpr int kFileUnreadable = 3;
constexpr int kNotStandardMidi = 4;
constexpr int kNotInList = 5;

// One synthesizer with at most one player on it. The exported functions below hold the mixer's
// lock around their calls, so the members need no lock of their own.
class Device final : public winaudio::Source {
 public:
  explicit Device(std::unique_ptr<winaudio::Synth> synth) : synth_(std::move(synth)) {}
  // Detached first, so the mixer no longer knows this source when its player goes. The player is
  // dropped here in the body because the synthesizer it plays on is still alive at this point.
  ~Device() override {
    winaudio::detach(this);
    drop_player();
  }

  // Adding under an id already in use replaces the earlier song.
  void add(int id, std::vector<char> bytes) { list_[id] = std::move(bytes); }

  int play(bool loop, int id, int start, int fade_in_ms, int key_shift) {
    auto it = list_.find(id);
    // Checked before the old player is dropped, so an unknown id leaves the current song playing.
    if (it == list_.end()) return kNotInList;
    drop_player();
    player_ = new_fluid_player(synth_->handle());
    fluid_player_add_mem(player_, it->second.data(), it->second.size());
    // FluidSynth repeats without end for -1 and plays once for 1.
    fluid_player_set_loop(player_, loop ? -1 : 1);
    // Channel 9, counted from zero, is percussion, where another key means another drum, so it is
    // not shifted. The shift is in semitones and is set on each start, so a shift of 0 undoes the
    // one before.
    for (int channel = 0; channel < 16; ++channel)
      if (channel != 9) fluid_synth_set_gen(synth_->handle(), channel, GEN_COARSETUNE, static_cast<float>(key_shift));
    fluid_player_play(player_);
    if (start > 0) fluid_player_seek(player_, start);
    id_ = id;
    fade_ = fade_in_ms > 0 ? 0.0f : 1.0f;
    // The change for each frame: a fade of 1000 ms moves by 1 / kRate and so reaches full volume
    // after kRate frames.
    fade_step_ = fade_in_ms > 0 ? 1.0f / (fade_in_ms * winaudio::kRate / 1000.0f) : 0.0f;
    winaudio::attach(this);
    return 0;
  }

  void stop(int fade_out_ms) {
    if (!player_) return;
    if (fade_out_ms <= 0) {
      drop_player();
      return;
    }
    // Only sets the direction; mix does the fading and drops the player at zero. It starts from
    // the present level, so a song at half volume in its fade-in is gone in half the time.
    fade_step_ = -1.0f / (fade_out_ms * winaudio::kRate / 1000.0f);
  }

  void pause() {
    // The player is kept along with its position, but held notes are ended so that none hangs on.
    if (player_) fluid_player_stop(player_);
    synth_->all_notes_off();
  }

  // The range -127 to 0 maps to silence up to full volume: -127 gives 0, -27 gives 100 / 127, and
  // 0 gives 1. Values outside are held at the nearer end.
  void set_volume(int volume) { volume_ = (volume < -127 ? 0 : volume > 0 ? 127 : volume + 127) / 127.0f; }

  void status(int32_t* out) const {
    bool playing = player_ && fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING;
    out[0] = playing ? 1 : 0;
    out[1] = player_ ? fluid_player_get_midi_tempo(player_) : 0;
    out[2] = player_ ? fluid_player_get_current_tick(player_) : 0;
    out[3] = player_ ? fluid_player_get_total_ticks(player_) : 0;
    // The id stays after a song is stopped, while the tempo and tick values then read 0. It is -1
    // until the first start.
    out[4] = id_;
  }

  bool mix(float* out, int frames) override {
    // Fades move in steps of 64 frames, fine enough to be heard as smooth.
    for (int done = 0; done < frames;) {
      // 150 frames are rendered as 64, 64 and 22, each run at one volume.
      int run = std::min(64, frames - done);
      // Two samples belong to each frame, hence the doubled offset.
      synth_->render(out + 2 * done, run, volume_ * fade_);
      done += run;
      if (fade_step_ != 0) {
        // The step is for one frame, so it is multiplied by the run. At either end the step
        // becomes zero, here or in drop_player, and the fade is over.
        fade_ += fade_step_ * run;
        if (fade_ >= 1.0f) {
          fade_ = 1.0f;
          fade_step_ = 0;
        } else if (fade_ <= 0.0f) {
          drop_player();
        }
      }
    }
    // Stays true after the last event while notes are still dying away, so their tails count as
    // activity.
    return (player_ && fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING) || synth_->sounding();
  }

 private:
  // Can be called without a player. It also resets the fade, so play must set its own fade after
  // this call. The player is stopped before it is deleted.
  void drop_player() {
    if (player_) {
      fluid_player_stop(player_);
      delete_fluid_player(player_);
      player_ = nullptr;
    }
    synth_->all_notes_off();
    fade_ = 1.0f;
    fade_step_ = 0;
  }

  std::unique_ptr<winaudio::Synth> synth_;
  std::map<int, std::vector<char>> list_;
  fluid_player_t* player_ = nullptr;
  int id_ = -1;
  float volume_ = 1.0f;
  float fade_ = 1.0f;
  float fade_step_ = 0;  // per frame
};

Device* device;  // with the mixer's lock held

int WINAPI GGS4OpenDevice(int, HWND) {
  if (!winaudio::device_available()) return kNoDevice;
  auto guard = winaudio::lock();
  if (device) return 0;
  // The lock is released while the synthesizer is built, so the mixer is not held up by it.
  // Another call may open the device meanwhile, hence the second test; the spare synthesizer is
  // then freed by its pointer.
  guard.unlock();
  std::unique_ptr<winaudio::Synth> synth = winaudio::Synth::create();
  if (!synth) return kNoDevice;
  guard.lock();
  if (!device) device = new Device(std::move(synth));
  return 0;
}

void WINAPI GGS4CloseDevice() {
  auto guard = winaudio::lock();
  // The lock is held because the destructor detaches the source. The song list goes too, so files
  // must be added again after the next opening.
  delete device;
  device = nullptr;
}

int WINAPI GGS4AddListFromFileA(const char* path, int, int id) {
  if (!path) return kFileUnreadable;
  std::ifstream in(wincore::resolve_path(path), std::ios::binary);
  if (!in) return kFileUnreadable;
  // The whole file is read before the lock is taken, so a slow disk does not stall the mixer.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 14 bytes are the header chunk of a MIDI file: the four letters, a four-byte length and six
  // bytes of data.
  if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0) return kNotStandardMidi;
  auto guard = winaudio::lock();
  // Tested after the file, so a bad file is reported as such even while no device is open.
  if (!device) return kNotOpen;
  device->add(id, std::move(bytes));
  return 0;
}

int WINAPI GGS4Play(int option, int id, int start, int fade_in_ms, int key_shift) {
  auto guard = winaudio::lock();
  if (!device) return kNotOpen;
  // Only the lowest bit counts: option 1 or 3 loops, 0 or 2 plays once.
  return device->play(option & 1, id, start, fade_in_ms, key_shift);
}

void WINAPI GGS4Stop(int fade_out_ms) {
  auto guard = winaudio::lock();
  if (device) device->stop(fade_out_ms);
}

void WINAPI GGS4Pause() {
  auto guard = winaudio::lock();
  if (device) device->pause();
}

void WINAPI GGS4SetMasterVolume(int volume) {
  auto guard = winaudio::lock();
  if (device) device->set_volume(volume);
}

void WINAPI GGS4GetPlayerStatus(void* status, int size) {
  int32_t values[5] = {0, 0, 0, 0, -1};
  auto guard = winaudio::lock();
  if (device) device->status(values);
  // Copies no more than the caller has room for: a size of 8 gets the first two values. Without a
  // device these are zeros, with -1 as the id.
  if (status && size > 0) std::memcpy(status, values, std::min<size_t>(sizeof values, static_cast<size_t>(size)));
}

}  // namespace

namespace winmodules {

// Built once and kept at one address, which serves as the module's handle. The `true` makes
// loading depend on a file of this name being present, though the functions come from this table.
// GetProcAddress compares the names exactly, including case.
const Module& ggs_module() {
  static const Module module{"GuruGuruSMF4.dll",
                             true,
                             {{"GGS4OpenDevice", proc(&GGS4OpenDevice)},
                              {"GGS4CloseDevice", proc(&GGS4CloseDevice)},
                              {"GGS4AddListFromFileA", proc(&GGS4AddListFromFileA)},
                              {"GGS4Play", proc(&GGS4Play)},
                              {"GGS4Stop", proc(&GGS4Stop)},
                              {"GGS4Pause", proc(&GGS4Pause)},
                              {"GGS4SetMasterVolume", proc(&GGS4SetMasterVolume)},
                              {"GGS4GetPlayerStatus", proc(&GGS4GetPlayerStatus)}}};
  return module;
}

}  // namespace winmodules
