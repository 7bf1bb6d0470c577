// The test control's sound block.
#include "audio/mixer.h"
#include "control.h"

namespace wincontrol {

bool capture_sound(const std::string& path) { return winaudio::start_capture(path.c_str()); }
void end_sound_capture() { winaudio::end_capture(); }
void set_sound_device_missing(bool missing) { winaudio::set_missing(missing); }
void set_sound_manual(bool manual) { winaudio::set_manual(manual); }

std::vector<int16_t> mix_sound(int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * winaudio::kChannels);
  winaudio::mix_into(out.data(), frames);
  return out;
}

}  // namespace wincontrol
