// DirectSound over the stand-in's mixer: each playing secondary buffer is a mixer source,
// resampled from its own rate and format to the device's.
#include <dsound.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/mixer.h"
#include "audio/pcm.h"
#include "audio/resampler.h"
#include "control.h"
#include "d3d9/unknown.h"

namespace winaudio {

// Turns hundredths of a decibel into a factor for the samples. Twenty decibels are a factor of
// ten, hence the 2000: -2000 gives 0.1 and -600 about 0.5. The lowest volume gives exact silence,
// where the formula would still leave 0.00001.
float volume_gain(int32_t hundredths_db) {
  if (hundredths_db <= DSBVOLUME_MIN) return 0.0f;
  if (hundredths_db >= DSBVOLUME_MAX) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredths_db / 2000.0));
}

}  // namespace winaudio

namespace {

// The one device the stand-in offers, after the primary driver's null GUID.
const GUID kDeviceGuid = {0x6b6f7276, 0x736e, 0x6400, {0x73, 0x64, 0x6c, 0x32, 0x61, 0x75, 0x64, 0x31}};

HRESULT refuse(const char* call, HRESULT result, const char* why) {
  std::fprintf(stderr, "dsound: %s refused: %s\n", call, why);
  return result;
}

// Play attaches the buffer to the mixer, which then calls mix(); that reads through the resampler,
// which fetches frames with pull(). The interface methods that use the play state take
// winaudio::lock() first, since mixing works on the same fields. mix() and pull() take no lock
// themselves.
class SoundBuffer final : public wincom::Unknown<IDirectSoundBuffer>, public winaudio::Source {
 public:
  // The primary buffer: holds the output format the game asks for; the mixer's own is fixed.
  SoundBuffer() : primary_(true) {}

  // The buffer starts silent: 8-bit PCM is unsigned with its middle at 128, while the wider
  // formats are signed and rest at 0.
  SoundBuffer(const WAVEFORMATEX& format, DWORD bytes)
      : primary_(false),
        format_(format),
        pcm_{format.nChannels, format.wBitsPerSample, static_cast<int>(format.nSamplesPerSec)},
        samples_(std::make_shared<std::vector<uint8_t>>(bytes, static_cast<uint8_t>(format.wBitsPerSample == 8 ? 128 : 0))) {}

  // A duplicate shares the sample memory, so writing through one buffer is heard in both. It
  // copies the volume, but starts stopped at frame 0 with a resampler of its own still to be made.
  SoundBuffer(const SoundBuffer& original)
      : primary_(false), format_(original.format_), pcm_(original.pcm_), samples_(original.samples_),
        volume_(original.volume_) {}

  bool is_primary() const { return primary_; }

  HRESULT WINAPI GetCurrentPosition(LPDWORD play, LPDWORD write) override {
    auto guard = winaudio::lock();
    if (primary_) return refuse("GetCurrentPosition", DSERR_UNSUPPORTED, "the primary buffer's cursors are not kept");
    DWORD size = static_cast<DWORD>(samples_->size());
    // Positions are kept in frames and reported in bytes, so the count is multiplied by the frame
    // size.
    DWORD at = static_cast<DWORD>(played_frame()) * static_cast<DWORD>(pcm_.block());
    // The write cursor runs about 10 ms ahead of the play cursor, as on the platform.
    DWORD ahead = static_cast<DWORD>(pcm_.rate / 100 * pcm_.block());
    if (play) *play = at;
    // At 22050 Hz in 16-bit mono the lead is 220 frames, or 440 bytes. In a 1000-byte buffer with
    // the play cursor at 800 it wraps to 240. When stopped, the two cursors are equal.
    if (write) *write = playing_ && size ? (at + ahead) % size : at;
    return DS_OK;
  }

  HRESULT WINAPI GetFormat(LPWAVEFORMATEX out, DWORD allocated, LPDWORD written) override {
    auto guard = winaudio::lock();
    DWORD size = sizeof(WAVEFORMATEX);
    if (written) *written = size;
    // A null format with a place for the size is a query for how much room to allocate; with
    // neither there is nothing to answer.
    if (!out) return written ? DS_OK : DSERR_INVALIDPARAM;
    if (allocated < size) return DSERR_INVALIDPARAM;
    *out = format_;
    return DS_OK;
  }

  HRESULT WINAPI GetVolume(LPLONG volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    auto guard = winaudio::lock();
    *volume = volume_;
    return DS_OK;
  }

  HRESULT WINAPI GetStatus(LPDWORD status) override {
    if (!status) return DSERR_INVALIDPARAM;
    auto guard = winaudio::lock();
    *status = playing_ ? DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0) : 0;
    return DS_OK;
  }

  HRESULT WINAPI Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1, LPVOID* ptr2, LPDWORD bytes2,
                      DWORD flags) override {
    auto guard = winaudio::lock();
    if (primary_) return DSERR_PRIOLEVELNEEDED;
    if (!ptr1 || !bytes1) return DSERR_INVALIDPARAM;
    DWORD size = static_cast<DWORD>(samples_->size());
    // Locking the entire buffer overrides whatever offset and length the caller passed.
    if (flags & DSBLOCK_ENTIREBUFFER) {
      offset = 0;
      bytes = size;
    } else if (flags & DSBLOCK_FROMWRITECURSOR) {
      offset = static_cast<DWORD>(played_frame()) * static_cast<DWORD>(pcm_.block());
    }
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    // A range past the end continues at the start: 300 bytes from offset 900 of a 1000-byte buffer
    // give 100 bytes in the first part and 200 in the second.
    DWORD first = std::min(bytes, size - offset);
    *ptr1 = samples_->data() + offset;
    *bytes1 = first;
    if (ptr2) *ptr2 = first < bytes ? samples_->data() : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    // A range that wraps needs the second pointer, otherwise the caller would not learn where the
    // rest goes.
    if (first < bytes && !ptr2) return DSERR_INVALIDPARAM;
    return DS_OK;
  }

  HRESULT WINAPI Play(DWORD, DWORD, DWORD flags) override {
    auto guard = winaudio::lock();
    if (primary_) return DS_OK;
    // Calling Play on a playing buffer changes whether it loops but does not move its position.
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    // A buffer shorter than one frame is not started: 4 bytes cannot hold an 8-byte stereo frame
    // of 32 bits. Without this test a looping pull() would read past the end of the data.
    if (samples_->size() < static_cast<size_t>(pcm_.block())) return DS_OK;
    playing_ = true;
    winaudio::attach(this);
    return DS_OK;
  }

  HRESULT WINAPI SetCurrentPosition(DWORD at) override {
    auto guard = winaudio::lock();
    if (primary_) return DSERR_INVALIDCALL;
    if (at >= samples_->size()) return DSERR_INVALIDPARAM;
    // The division rounds down to a whole frame, so byte 7 with 4-byte frames selects frame 1. The
    // restart flag makes the next mix() drop frames fetched from the old position.
    position_ = at / pcm_.block();
    restart_ = true;
    return DS_OK;
  }

  HRESULT WINAPI SetFormat(LPCWAVEFORMATEX format) override {
    if (!format) return DSERR_INVALIDPARAM;
    auto guard = winaudio::lock();
    if (!primary_) return DSERR_INVALIDCALL;
    format_ = *format;
    return DS_OK;
  }

  HRESULT WINAPI SetVolume(LONG volume) override {
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    auto guard = winaudio::lock();
    if (primary_) return refuse("SetVolume", DSERR_UNSUPPORTED, "the primary buffer has no volume of its own here");
    volume_ = volume;
    return DS_OK;
  }

  HRESULT WINAPI Stop() override {
    auto guard = winaudio::lock();
    // The position is left alone, so a later Play carries on from where the sound stopped.
    playing_ = false;
    winaudio::detach(this);
    return DS_OK;
  }

  // Lock hands out pointers into the sample memory itself, so there is nothing to copy back here.
  HRESULT WINAPI Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return primary_ ? DSERR_INVALIDCALL : DS_OK; }

  bool mix(float* out, int frames) override {
    if (!resampler_) {
      // The callback captures this buffer, which owns the resampler, so the two go together. A
      // resampler just made holds no old frames and needs no restart.
      resampler_ = std::make_unique<winaudio::Resampler>(pcm_.rate, [this](float* in, size_t n) { return pull(in, n); });
    } else if (restart_) {
      resampler_->restart();
    }
    restart_ = false;
    mixed_.resize(static_cast<size_t>(frames) * winaudio::kChannels);
    const size_t got = resampler_->read(mixed_.data(), static_cast<size_t>(frames));
    const float gain = winaudio::volume_gain(volume_);
    // Samples are added to the output rather than stored, so that the sources playing together are
    // summed.
    for (size_t i = 0; i < got * winaudio::kChannels; ++i) out[i] += gain * mixed_[i];
    // Too few frames means a buffer that does not loop has run out. It is rewound for the next
    // Play, and the false result tells the mixer that it has finished.
    if (got < static_cast<size_t>(frames)) {
      playing_ = false;
      position_ = 0;
      restart_ = true;
    }
    return playing_;
  }

 private:
  // The frame being heard: the resampler holds some frames already taken from the buffer.
  size_t played_frame() const {
    const size_t total = samples_->size() / static_cast<size_t>(pcm_.block());
    // After a move the frames still held belong to the old place, so they are not subtracted from
    // the new position.
    const size_t held = resampler_ && !restart_ ? resampler_->held_frames() : 0;
    if (held <= position_) return position_;
    // Going back past the start wraps when looping: with 1000 frames, position 10 and 30 held, the
    // frame heard is 980. Without looping the answer is 0. The remainder keeps the unsigned
    // subtraction from going below zero when more frames are held than the buffer has.
    return looping_ && total ? (position_ + total - held % total) % total : 0;
  }

  // The buffer's next frames at its own rate, going round when it loops.
  size_t pull(float* in, size_t frames) {
    const std::vector<uint8_t>& data = *samples_;
    const size_t block = static_cast<size_t>(pcm_.block());
    // Bytes left over after the last whole frame are not played: 1001 bytes of 4-byte frames make
    // 250 frames.
    const size_t total = data.size() / block;
    size_t done = 0;
    while (done < frames) {
      if (position_ >= total) {
        // Returning fewer frames than asked is how the end of the sound reaches the resampler and
        // then mix().
        if (!looping_) break;
        position_ = 0;
      }
      winaudio::read_frame(pcm_, data.data() + position_ * block, in[2 * done], in[2 * done + 1]);
      ++position_;
      ++done;
    }
    return done;
  }

  ~SoundBuffer() override {
    // The buffer is detached under the lock, before its members go, so that the mixer is not left
    // with a pointer to it.
    auto guard = winaudio::lock();
    winaudio::detach(this);
  }

  const bool primary_;
  // format_ is what GetFormat reports, while pcm_ is what mixing reads. On the primary buffer only
  // format_ is used, and SetFormat may change it.
  WAVEFORMATEX format_{};
  winaudio::PcmFormat pcm_{};
  std::shared_ptr<std::vector<uint8_t>> samples_;
  size_t position_ = 0;  // the next frame to resample, in frames of the buffer's own rate
  std::unique_ptr<winaudio::Resampler> resampler_;  // made on the mixing thread when first played
  bool restart_ = false;  // the position was moved: what the resampler holds is forgotten
  std::vector<float> mixed_;
  bool playing_ = false;
  bool looping_ = false;
  LONG volume_ = 0;
};

class DirectSound final : public wincom::Unknown<IDirectSound> {
 public:
  HRESULT WINAPI CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) override {
    if (!out || !desc || desc->dwSize != sizeof(DSBUFFERDESC) || outer) return DSERR_INVALIDPARAM;
    *out = nullptr;
    // The level starts at 0, so SetCooperativeLevel must succeed before a buffer can be created.
    if (level_ == 0) return DSERR_PRIOLEVELNEEDED;
    if (wincontrol::take_fault("CreateSoundBuffer")) return DSERR_OUTOFMEMORY;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
      // The primary buffer's size and format are not the caller's to choose at creation, so both
      // must be left empty.
      if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
      *out = new SoundBuffer();
      return DS_OK;
    }
    const WAVEFORMATEX* f = desc->lpwfxFormat;
    if (!f) return DSERR_INVALIDPARAM;
    if (f->wFormatTag != WAVE_FORMAT_PCM) return refuse("CreateSoundBuffer", DSERR_BADFORMAT, "not PCM");
    bool bits_ok = f->wBitsPerSample == 8 || f->wBitsPerSample == 16 || f->wBitsPerSample == 24 || f->wBitsPerSample == 32;
    if (f->nChannels < 1 || f->nChannels > 2 || !bits_ok || f->nSamplesPerSec < 100 || f->nSamplesPerSec > 200000)
      return refuse("CreateSoundBuffer", DSERR_BADFORMAT, "only mono or stereo PCM of 8 to 32 bits, 100 to 200,000 Hz");
    // The frame size must agree with the other fields, as positions are worked out from it: 2
    // channels of 16 bits make 4 bytes.
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return DSERR_INVALIDPARAM;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    if (!(desc->dwFlags & DSBCAPS_STATIC))
      return refuse("CreateSoundBuffer", DSERR_UNSUPPORTED, "only static buffers are offered");
    *out = new SoundBuffer(*f, desc->dwBufferBytes);
    return DS_OK;
  }

  HRESULT WINAPI DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* out) override {
    if (!original || !out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (wincontrol::take_fault("DuplicateSoundBuffer")) return DSERR_OUTOFMEMORY;
    // Every buffer handed out is a SoundBuffer.
    auto* source = static_cast<SoundBuffer*>(original);
    if (source->is_primary()) return DSERR_INVALIDCALL;
    // The lock keeps the original's volume from changing while it is copied.
    auto guard = winaudio::lock();
    *out = new SoundBuffer(*source);
    return DS_OK;
  }

  HRESULT WINAPI SetCooperativeLevel(HWND, DWORD level) override {
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    if (level == DSSCL_WRITEPRIMARY)
      return refuse("SetCooperativeLevel", DSERR_UNSUPPORTED, "writing the primary buffer is not offered");
    auto guard = winaudio::lock();
    level_ = level;
    return DS_OK;
  }

 private:
  ~DirectSound() override = default;

  DWORD level_ = 0;
};

}  // namespace

HRESULT WINAPI DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context) {
  if (!callback) return DSERR_INVALIDPARAM;
  // Without an output device the enumeration succeeds but the callback is not called.
  if (!winaudio::device_available()) return DS_OK;
  GUID guid = kDeviceGuid;
  // The callback's result decides whether to go on: false after the first entry ends the list. The
  // GUID is passed as a local copy because the callback takes a pointer it could write through.
  if (callback(nullptr, "Primary Sound Driver", "", context))
    callback(&guid, "Stand-in sound output (SDL)", "sdl", context);
  return DS_OK;
}

HRESULT WINAPI DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* out, LPUNKNOWN outer) {
  if (!out || outer) return DSERR_INVALIDPARAM;
  *out = nullptr;
  // A null device means the default, which is the same output as the one named by the GUID; other
  // GUIDs find no driver.
  if (device && !IsEqualGUID(*device, kDeviceGuid)) return DSERR_NODRIVER;
  if (!winaudio::device_available() || wincontrol::take_fault("DirectSoundCreate")) return DSERR_NODRIVER;
  *out = new DirectSound();
  return DS_OK;
}
