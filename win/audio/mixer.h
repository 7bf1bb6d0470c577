// The one mixer of the stand-in: every sound (DirectSound buffers, MIDI streams, Ogg players)
// is a Source that the mixer pulls from, on one SDL audio device at 44,100 Hz stereo, 16 bits.
#pragma once
#include <cstdint>
#include <mutex>

namespace winaudio {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

class Source {
 public:
  virtual ~Source() = default;
  // Adds `frames` stereo frames (interleaved, full scale 1.0) into `out`. Called on the mixing
  // thread with the mixer's lock held; false when the source has ended, which detaches it.
  virtual bool mix(float* out, int frames) = 0;
};

// The mixer's lock. Holding it keeps the mixing thread out, so every change to a source's state
// made under it is seen whole; DirectSound calls from several threads are serialised by it too.
std::unique_lock<std::mutex> lock();

// Opens the device on first use; false when there is none (or the test control removed it).
bool device_available();

// With the lock held: after detach the source is not called again.
void attach(Source* source);
void detach(Source* source);
bool attached(const Source* source);

// Mixes `frames` frames of every attached source into `out` (16-bit stereo), capturing them when
// the test control asks. The device callback calls it; the test control calls it in manual mode.
void mix_into(int16_t* out, int frames);

// For the test control.
void set_missing(bool missing);
void set_manual(bool manual);
bool start_capture(const char* path);
void end_capture();

}  // namespace winaudio
