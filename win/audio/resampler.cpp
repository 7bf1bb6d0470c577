/*
 * Converts a sound to the mixer's rate on demand. A read asks soxr for output, soxr calls supply
 * when it needs input, and supply fills input_ through the owner's pull function. Without a soxr
 * handle, read takes frames straight from that function.
 */
#include "audio/resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cstdio>

#include "audio/mixer.h"

namespace winaudio {
namespace {

constexpr size_t kInputBlock = 1024;

}  // namespace

Resampler::Resampler(double rate, Pull pull) : pull_(std::move(pull)), rate_(rate) {
  if (rate == kRate) return;
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_ = soxr_create(rate, kRate, kChannels, &error, &io, &quality, nullptr);
  if (!error) error = soxr_set_input_fn(soxr_, &Resampler::supply, this, kInputBlock);
  if (error) {
    // Without the resampler the sound plays at its own rate rather than not at all.
    std::fprintf(stderr, "audio: a resampler from %.0f Hz could not be made: %s\n", rate, error);
    soxr_delete(soxr_);
    soxr_ = nullptr;
  }
}

Resampler::~Resampler() { soxr_delete(soxr_); }

size_t Resampler::supply(void* self, const void** data, size_t requested) {
  auto* r = static_cast<Resampler*>(self);
  // Resized before its address is handed out, because growing may move the buffer.
  r->input_.resize(std::min(requested, kInputBlock) * kChannels);
  *data = r->input_.data();
  return r->pull_(r->input_.data(), r->input_.size() / kChannels);
}

size_t Resampler::read(float* out, size_t frames) {
  if (!soxr_) {
    size_t done = 0;
    // A short pull is not the end; only 0 is, so the loop keeps asking.
    while (done < frames) {
      const size_t got = pull_(out + done * kChannels, frames - done);
      if (got == 0) break;
      done += got;
    }
    return done;
  }
  return soxr_output(soxr_, out, frames);
}

size_t Resampler::held_frames() const {
  // soxr counts its delay in output frames: 441 of them for a 22050 Hz source are 220 source
  // frames, rounded down.
  return soxr_ ? static_cast<size_t>(soxr_delay(soxr_) * rate_ / kRate) : 0;
}

void Resampler::restart() {
  // Clearing forgets the input function too.
  if (soxr_ && (soxr_clear(soxr_) || soxr_set_input_fn(soxr_, &Resampler::supply, this, kInputBlock))) {
    std::fprintf(stderr, "audio: a resampler could not be started again\n");
    soxr_delete(soxr_);
    soxr_ = nullptr;
  }
}

}  // namespace winaudio
