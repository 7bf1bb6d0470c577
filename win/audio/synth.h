// A General MIDI synthesiser (FluidSynth with the General MIDI SoundFont) at the mixer's rate.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace winaudio {

class Synth {
 public:
  // None (with a line on stderr) when FluidSynth or the SoundFont cannot be had.
  static std::unique_ptr<Synth> create();
  ~Synth();
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;

  void short_message(uint32_t message);              // status in the low byte; 0xF0 and above ignored
  void system_exclusive(const uint8_t* data, size_t size);  // F0 ... F7 as in the file
  void all_notes_off();
  void reset();  // notes off and every controller and program back to its start
  bool sounding() const;  // a voice still plays (a note or its release)
  // Adds `frames` stereo frames, times `gain`, into `out`.
  void render(float* out, int frames, float gain = 1.0f);

  fluid_synth_t* handle() { return synth_; }
  fluid_settings_t* settings() { return settings_; }

 private:
  Synth(fluid_settings_t* settings, fluid_synth_t* synth) : settings_(settings), synth_(synth) {}
  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
  std::vector<float> left_, right_;
};

}  // namespace winaudio
