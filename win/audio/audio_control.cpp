// The test control's blocks for sound and the run-time libraries.
#include "audio/mixer.h"
#include "control.h"
#include "modules/modules.h"

namespace wincontrol {

bool capture_sound(const std::string& path) { return winaudio::start_capture(path.c_str()); }
void end_sound_capture() { winaudio::end_capture(); }
void set_sound_device_missing(bool missing) { winaudio::set_missing(missing); }
// In manual mode neither the device callback nor the null device advances the sources, so a test
// decides through mix_sound how much sound passes.
void set_sound_manual(bool manual) { winaudio::set_manual(manual); }

// The result is counted in samples, left and right in turn: 441 frames, or 10 ms, give 882 values.
std::vector<int16_t> mix_sound(int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * winaudio::kChannels);
  winaudio::mix_into(out.data(), frames);
  return out;
}

void set_module_missing(const std::string& file_name, bool missing) { winmodules::set_missing(file_name, missing); }
void set_program_path(const std::string& linux_path) { winmodules::set_program_path(linux_path); }

}  // namespace wincontrol
