// Stereo sound at any rate brought to the mixer's rate by libsoxr, pulling its input as it goes.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

typedef struct soxr* soxr_t;

namespace winaudio {

class Resampler {
 public:
  // Fills up to `frames` interleaved stereo frames at the source's rate and returns how many;
  // 0 ends the sound.
  using Pull = std::function<size_t(float* out, size_t frames)>;

  Resampler(double rate, Pull pull);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Up to `frames` frames at the mixer's rate into `out`; fewer only once the sound has ended
  // and the filter has given out its tail.
  size_t read(float* out, size_t frames);
  // Frames pulled from the source that have not been given out yet.
  size_t held_frames() const;
  // Forgets what was pulled so far, for a sound that starts again from elsewhere.
  void restart();

 private:
  static size_t supply(void* self, const void** data, size_t requested);

  Pull pull_;
  double rate_;
  soxr_t soxr_ = nullptr;  // none when the rates are the same
  std::vector<float> input_;
};

}  // namespace winaudio
