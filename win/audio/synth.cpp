#include "audio/synth.h"

#include <fluidsynth.h>

#include <cstdio>

#include "audio/mixer.h"

namespace winaudio {
namespace {

// Debian's General MIDI SoundFont (timgm6mb-soundfont).
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// The synthesiser's output level (FluidSynth's own default is 0.2).
constexpr double kGain = 0.5;

// FluidSynth's own messages would go to the terminal of every test; keep its errors only.
void quiet_logging() {
  static bool done = [] {
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    return true;
  }();
  (void)done;
}

// The SoundFont, read once for the whole process and lent to every synthesiser: reading it takes
// tens of milliseconds, which every change of music would otherwise spend on the main thread.
// A synthesiser that never sounds holds it for as long as the process lives.
fluid_sfont_t* shared_sound_font() {
  static fluid_sfont_t* font = [] {
    fluid_settings_t* settings = new_fluid_settings();
    if (settings) fluid_settings_setint(settings, "synth.polyphony", 1);
    fluid_synth_t* holder = settings ? new_fluid_synth(settings) : nullptr;
    const int id = holder ? fluid_synth_sfload(holder, kSoundFont, 0) : FLUID_FAILED;
    if (id == FLUID_FAILED) {
      std::fprintf(stderr, "audio: the General MIDI SoundFont %s could not be loaded\n", kSoundFont);
      if (holder) delete_fluid_synth(holder);
      if (settings) delete_fluid_settings(settings);
      return static_cast<fluid_sfont_t*>(nullptr);
    }
    return fluid_synth_get_sfont_by_id(holder, id);
  }();
  return font;
}

}  // namespace

std::unique_ptr<Synth> Synth::create() {
  quiet_logging();
  fluid_sfont_t* font = shared_sound_font();
  if (!font) return nullptr;
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) {
    std::fprintf(stderr, "audio: FluidSynth settings could not be made\n");
    return nullptr;
  }
  fluid_settings_setnum(settings, "synth.sample-rate", kRate);
  fluid_settings_setnum(settings, "synth.gain", kGain);
  // Reverb and chorus stay on, as on a General MIDI player: files set their sends with
  // controllers 91 and 93.
  fluid_settings_setint(settings, "synth.reverb.active", 1);
  fluid_settings_setint(settings, "synth.chorus.active", 1);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  // General MIDI asks for 24 voices at the least; 64 keep busy music whole and bound the cost of
  // the busiest, whose oldest releases give way first.
  fluid_settings_setint(settings, "synth.polyphony", 64);
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (!synth || fluid_synth_add_sfont(synth, font) == FLUID_FAILED) {
    std::fprintf(stderr, "audio: a FluidSynth synthesiser could not be made\n");
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return nullptr;
  }
  return std::unique_ptr<Synth>(new Synth(settings, synth));
}

Synth::~Synth() {
  // The shared SoundFont is taken back first: deleting a synthesiser deletes the fonts it holds.
  fluid_synth_remove_sfont(synth_, shared_sound_font());
  delete_fluid_synth(synth_);
  delete_fluid_settings(settings_);
}

void Synth::short_message(uint32_t message) {
  int status = message & 0xFF;
  int d1 = (message >> 8) & 0x7F;
  int d2 = (message >> 16) & 0x7F;
  int channel = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth_, channel, d1); break;
    case 0x90: fluid_synth_noteon(synth_, channel, d1, d2); break;
    case 0xA0: fluid_synth_key_pressure(synth_, channel, d1, d2); break;
    case 0xB0: fluid_synth_cc(synth_, channel, d1, d2); break;
    case 0xC0: fluid_synth_program_change(synth_, channel, d1); break;
    case 0xD0: fluid_synth_channel_pressure(synth_, channel, d1); break;
    case 0xE0: fluid_synth_pitch_bend(synth_, channel, d1 | d2 << 7); break;
    default: break;  // system messages (0xF0 and above) are not played
  }
}

void Synth::system_exclusive(const uint8_t* data, size_t size) {
  if (size < 2 || data[0] != 0xF0) return;
  size_t body = size - 1;
  if (data[size - 1] == 0xF7) --body;
  fluid_synth_sysex(synth_, reinterpret_cast<const char*>(data + 1), static_cast<int>(body), nullptr, nullptr,
                    nullptr, 0);
}

void Synth::all_notes_off() { fluid_synth_all_notes_off(synth_, -1); }

void Synth::reset() {
  fluid_synth_all_sounds_off(synth_, -1);
  fluid_synth_system_reset(synth_);
}

bool Synth::sounding() const { return fluid_synth_get_active_voice_count(synth_) > 0; }

void Synth::render(float* out, int frames, float gain) {
  left_.resize(static_cast<size_t>(frames));
  right_.resize(static_cast<size_t>(frames));
  fluid_synth_write_float(synth_, frames, left_.data(), 0, 1, right_.data(), 0, 1);
  for (int i = 0; i < frames; ++i) {
    out[2 * i] += gain * left_[i];
    out[2 * i + 1] += gain * right_[i];
  }
}

}  // namespace winaudio
