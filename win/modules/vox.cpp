// Vox.dll: Ogg Vorbis players made by CreateVox, decoding with libvorbisfile into the mixer.
#include <vorbis/vorbisfile.h>
#include <vox.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/mixer.h"
#include "audio/resampler.h"
#include "control.h"
#include "crt/paths.h"
#include "modules/modules.h"

namespace {

constexpr long kMaxRate = 384000;
constexpr int kMaxChannels = 8;

class OggVox final : public Vox, public winaudio::Source {
 public:
  // The file is opened and its headers read outside the mixer's lock, so that starting a piece
  // never holds up the sound already playing.
  BOOL Load(const char* path) override {
    Unload();
    if (!path) return FALSE;
    std::string name = wincore::resolve_path(path);
    auto opened = std::make_unique<OggVorbis_File>();
    if (ov_fopen(name.c_str(), opened.get()) != 0) {
      std::fprintf(stderr, "Vox: %s is not an Ogg Vorbis file that can be read\n", name.c_str());
      return FALSE;
    }
    // A damaged header's rate or channel count would make the mixer work for minutes on end.
    vorbis_info* info = ov_info(opened.get(), -1);
    if (!info || info->channels < 1 || info->channels > kMaxChannels || info->rate < 1 || info->rate > kMaxRate) {
      std::fprintf(stderr, "Vox: %s has a rate or channel count out of range\n", name.c_str());
      ov_clear(opened.get());
      return FALSE;
    }
    auto resampler = std::make_unique<winaudio::Resampler>(static_cast<double>(info->rate),
                                                           [this](float* out, size_t frames) { return pull(out, frames); });
    auto guard = winaudio::lock();
    channels_ = info->channels;
    // A file loaded afresh plays at full volume until its volume is set.
    volume_ = 1.0f;
    file_ = std::move(opened);
    resampler_ = std::move(resampler);
    clear_frames();
    return TRUE;
  }

  BOOL Play() override {
    auto guard = winaudio::lock();
    if (!file_) return FALSE;
    playing_ = true;
    winaudio::attach(this);
    return TRUE;
  }

  BOOL Pause() override {
    auto guard = winaudio::lock();
    playing_ = false;
    winaudio::detach(this);
    return TRUE;
  }

  BOOL Unload() override {
    std::unique_ptr<OggVorbis_File> closing;
    {
      auto guard = winaudio::lock();
      winaudio::detach(this);
      playing_ = false;
      closing = std::move(file_);
    }
    if (closing) ov_clear(closing.get());
    return TRUE;
  }

  BOOL SetLoop(int count) override {
    auto guard = winaudio::lock();
    loops_ = count < 0 ? 0 : count;
    return TRUE;
  }

  BOOL SetVolume(float volume) override {
    auto guard = winaudio::lock();
    volume_ = volume < 0 ? 0 : volume > 1 ? 1 : volume;
    return TRUE;
  }

  BOOL Seek(int sample) override {
    auto guard = winaudio::lock();
    if (!file_ || sample < 0 || ov_pcm_seek(file_.get(), sample) != 0) return FALSE;
    clear_frames();
    return TRUE;
  }

  void Delete() override {
    Unload();
    delete this;
  }

  BOOL Reserved5() override { return FALSE; }
  BOOL Reserved7() override { return FALSE; }
  BOOL Reserved8() override { return FALSE; }
  BOOL Reserved10() override { return FALSE; }
  BOOL Reserved11() override { return FALSE; }

  bool mix(float* out, int frames) override {
    mixed_.resize(static_cast<size_t>(frames) * winaudio::kChannels);
    const size_t got = resampler_->read(mixed_.data(), static_cast<size_t>(frames));
    for (size_t i = 0; i < got * winaudio::kChannels; ++i) out[i] += volume_ * mixed_[i];
    if (got < static_cast<size_t>(frames)) playing_ = false;
    return playing_;
  }

 private:
  void clear_frames() {
    decoded_ = used_ = 0;
    resampler_->restart();
  }

  // The file's next frames at its own rate, going round again as often as the loop count says;
  // fewer than asked only at the very end or where the file breaks off.
  size_t pull(float* out, size_t frames) {
    size_t done = 0;
    bool rewound = false;
    while (done < frames) {
      if (used_ == decoded_) {
        float** pcm = nullptr;
        int section = 0;
        long got = ov_read_float(file_.get(), &pcm, 1024, &section);
        if (got > 0) {
          block_.resize(static_cast<size_t>(got) * 2);
          for (long k = 0; k < got; ++k) {
            block_[2 * k] = pcm[0][k];
            block_[2 * k + 1] = pcm[channels_ > 1 ? 1 : 0][k];
          }
          decoded_ = got;
          used_ = 0;
          rewound = false;
        } else if (got == OV_HOLE) {
          continue;  // a gap in the stream: decoding goes on after it
        } else if (got == 0 && loops_ > 0 && !rewound) {
          --loops_;
          rewound = ov_pcm_seek(file_.get(), 0) == 0;
          if (!rewound) break;
        } else {
          break;
        }
        continue;
      }
      const size_t take = std::min(frames - done, static_cast<size_t>(decoded_ - used_));
      std::copy_n(block_.begin() + 2 * used_, 2 * take, out + 2 * done);
      used_ += static_cast<long>(take);
      done += take;
    }
    return done;
  }

  std::unique_ptr<OggVorbis_File> file_;  // none until a file is loaded
  std::unique_ptr<winaudio::Resampler> resampler_;  // from the file's rate, with the file
  bool playing_ = false;
  int channels_ = 0;
  int loops_ = 0;
  float volume_ = 1.0f;
  std::vector<float> block_;
  std::vector<float> mixed_;
  long decoded_ = 0, used_ = 0;
};

Vox* WINAPI CreateVox() {
  if (wincontrol::take_fault("CreateVox")) return nullptr;
  winaudio::device_available();  // players sound from the start
  return new OggVox();
}

}  // namespace

namespace winmodules {

const Module& vox_module() {
  static const Module module{"Vox.dll", false, {{"CreateVox", proc(&CreateVox)}}};
  return module;
}

}  // namespace winmodules
