// DirectSound over the mixer, mixed by hand (manual mode) so that every sample is known.
#include <dsound.h>
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "control.h"

namespace {

// Runs each test with manual mixing, where playback advances by the frames a test asks mix_sound
// for. The result is interleaved stereo at 44100 Hz, left sample first. Buffers listed in buffers_
// are released by TearDown.
class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wincontrol::set_sound_manual(true);
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
    ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  }
  void TearDown() override {
    // Buffers go before the device that made them, and the final mix runs while manual mode is
    // still on.
    for (IDirectSoundBuffer* b : buffers_) b->Release();
    ds_->Release();
    wincontrol::mix_sound(64);  // nothing left attached from this test
    wincontrol::set_sound_manual(false);
  }

  // Creates a PCM buffer exactly as long as the bytes and fills it. The fixture keeps ownership,
  // so callers do not release the result; it is null if creation failed.
  IDirectSoundBuffer* Make(int channels, int bits, int rate, const std::vector<uint8_t>& bytes) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = static_cast<WORD>(bits);
    // A frame holds one sample for each channel: 2 channels of 16 bits give 2 * 16 / 8 = 4 bytes.
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
    d.dwBufferBytes = static_cast<DWORD>(bytes.size());
    d.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    if (!b) return nullptr;
    Fill(b, bytes);
    buffers_.push_back(b);
    return b;
  }

  // DSBLOCK_ENTIREBUFFER makes Lock ignore the offset and size, and a lock from the start does not
  // wrap, so the second pointer and length can be left out.
  static void Fill(IDirectSoundBuffer* b, const std::vector<uint8_t>& bytes) {
    void* p1 = nullptr;
    DWORD n1 = 0;
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(n1, bytes.size());
    std::memcpy(p1, bytes.data(), n1);
    ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
  }

  // A buffer played without looping loses this flag by itself once its end has been mixed.
  static bool Playing(IDirectSoundBuffer* b) {
    DWORD status = 0;
    b->GetStatus(&status);
    return status & DSBSTATUS_PLAYING;
  }

  IDirectSound* ds_ = nullptr;
  // Holds one reference for each entry. Tests add the duplicates and primary buffers they create
  // themselves, and must remove an entry they release early.
  std::vector<IDirectSoundBuffer*> buffers_;
};

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

TEST(DirectSoundDevice, EnumeratesOneDeviceAfterThePrimaryDriver) {
  struct Found {
    int calls = 0;
    bool with_guid = false;
  } found;
  // The primary driver is reported with a null GUID and the real device with one, so two calls and
  // one GUID are expected. Returning TRUE keeps the enumeration going.
  auto callback = [](LPGUID guid, LPCSTR description, LPCSTR, LPVOID context) -> BOOL {
    auto* f = static_cast<Found*>(context);
    ++f->calls;
    if (guid && description && *description) f->with_guid = true;
    return TRUE;
  };
  ASSERT_EQ(DirectSoundEnumerateA(callback, &found), DS_OK);
  EXPECT_EQ(found.calls, 2);
  EXPECT_TRUE(found.with_guid);
}

TEST(DirectSoundDevice, WithoutADeviceNothingIsFoundAndNothingOpens) {
  wincontrol::set_sound_device_missing(true);
  int calls = 0;
  DirectSoundEnumerateA([](LPGUID, LPCSTR, LPCSTR, LPVOID c) -> BOOL { return ++*static_cast<int*>(c), TRUE; }, &calls);
  // Starts as a non-null value to prove that a failed creation clears the pointer.
  IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
  HRESULT created = DirectSoundCreate(nullptr, &ds, nullptr);
  // Switched back before the checks, because this test has no fixture to do it and later tests
  // need a device.
  wincontrol::set_sound_device_missing(false);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(created, DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
}

TEST_F(DirectSoundTest, PrimaryBufferKeepsItsFormatButIsNotLockable) {
  // A primary buffer is described without a size or format; its format is set afterwards with
  // SetFormat.
  DSBUFFERDESC d{};
  d.dwSize = sizeof d;
  d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds_->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
  buffers_.push_back(primary);
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
  EXPECT_EQ(primary->SetFormat(&f), DS_OK);
  WAVEFORMATEX back{};
  ASSERT_EQ(primary->GetFormat(&back, sizeof back, nullptr), DS_OK);
  EXPECT_EQ(back.nSamplesPerSec, 22050u);
  EXPECT_EQ(back.wBitsPerSample, 8);
  void* p = nullptr;
  DWORD n = 0;
  // Writing to the primary buffer needs DSSCL_WRITEPRIMARY, and the fixture sets only
  // DSSCL_PRIORITY.
  EXPECT_EQ(primary->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DSERR_PRIOLEVELNEEDED);
}

TEST_F(DirectSoundTest, RefusesWhatItCannotPlay) {
  WAVEFORMATEX adpcm{2, 1, 22050, 11025, 256, 4, 0};
  DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_STATIC, 1024, 0, &adpcm, {}};
  IDirectSoundBuffer* b = nullptr;
  EXPECT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), DSERR_BADFORMAT);
  WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 2, 22050, 88200, 3, 16, 0};  // block align does not match
  d.lpwfxFormat = &pcm;
  EXPECT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), DSERR_INVALIDPARAM);
  // Two 16-bit channels need 4 bytes a frame. With that corrected, the zero buffer size is the one
  // thing left to refuse.
  pcm.nBlockAlign = 4;
  d.dwBufferBytes = 0;
  EXPECT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(b, nullptr);
}

// A constant level plays at that level, for every layout, and lasts its own duration at the
// device's rate.
TEST_F(DirectSoundTest, EveryFormatPlaysAtItsLevelForItsDuration) {
  struct Case {
    int channels, bits, rate;
    std::vector<uint8_t> frame;  // one frame, repeated
    float left, right;
  };
  // 8-bit samples are unsigned around 128, so 192 is (192 - 128) / 128 = 0.5 and 96 is -0.25.
  // 16-bit samples are signed, so 16384 / 32768 is 0.5. A mono level is expected on both sides.
  const Case cases[] = {
      {1, 8, 22050, {192}, 0.5f, 0.5f},
      {1, 8, 11025, {64}, -0.5f, -0.5f},
      {1, 16, 44100, Pcm16({16384}), 0.5f, 0.5f},
      {2, 16, 22050, Pcm16({16384, -8192}), 0.5f, -0.25f},
      {2, 16, 8000, Pcm16({-16384, 8192}), -0.5f, 0.25f},
      {2, 8, 32000, {192, 96}, 0.5f, -0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits, " << c.rate << " Hz");
    // The division rounds down: 11025 / 10 gives 1102 frames, which last 4408 output frames
    // instead of 4410. The count of sounding frames below therefore allows a difference of 2.
    const int frames = c.rate / 10;  // 100 ms
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames; ++i) bytes.insert(bytes.end(), c.frame.begin(), c.frame.end());
    IDirectSoundBuffer* b = Make(c.channels, c.bits, c.rate, bytes);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // Twice the length of the sound, so it ends within this mix and the buffer must have stopped
    // by itself.
    std::vector<int16_t> out = wincontrol::mix_sound(8820);  // 200 ms
    int sounding = 0;
    // Here i counts samples, two to a frame. The level check between 882 and 4000 thus covers
    // about 10 to 45 ms, well before the sound ends at 100 ms.
    for (size_t i = 0; i < out.size(); i += 2) {
      if (out[i] == 0 && out[i + 1] == 0) continue;
      ++sounding;
      // Past the ringing of a resampled sound's first edge (a few milliseconds).
      if (i > 2 * 441 && i < 4000) {
        EXPECT_NEAR(out[i] / 32767.0, c.left, 0.01);
        EXPECT_NEAR(out[i + 1] / 32767.0, c.right, 0.01);
      }
    }
    EXPECT_NEAR(sounding, 4410, 2);
    EXPECT_FALSE(Playing(b));
  }
}

TEST_F(DirectSoundTest, VolumeIsInHundredthsOfADecibel) {
  std::vector<uint8_t> bytes = Pcm16(std::vector<int16_t>(4410, 20000));
  IDirectSoundBuffer* b = Make(1, 16, 44100, bytes);
  struct Case {
    LONG volume;
    double gain;
  };
  // The gain is 10 to the power volume / 2000: -600 gives 10^-0.3 = 0.501 and -2000 gives 0.1. At
  // -10000 a sample of 20000 shrinks to 0.2, which is silence.
  for (Case c : {Case{0, 1.0}, Case{-600, 0.501}, Case{-2000, 0.1}, Case{-10000, 0.0}}) {
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    // 1 is not a valid volume, so a GetVolume that wrote nothing would be noticed.
    LONG back = 1;
    b->GetVolume(&back);
    EXPECT_EQ(back, c.volume);
    // Stop keeps the play position, so each round rewinds to have the same samples to measure.
    b->SetCurrentPosition(0);
    b->Play(0, 0, 0);
    std::vector<int16_t> out = wincontrol::mix_sound(100);
    EXPECT_NEAR(out[50] / 20000.0, c.gain, 0.002) << c.volume;
    b->Stop();
  }
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, DuplicatesShareSamplesButKeepTheirOwnPositionAndVolume) {
  IDirectSoundBuffer* original = Make(1, 16, 44100, Pcm16(std::vector<int16_t>(4410, 10000)));
  IDirectSoundBuffer* copy = nullptr;
  ASSERT_EQ(ds_->DuplicateSoundBuffer(original, &copy), DS_OK);
  buffers_.push_back(copy);
  // Written after the duplication, so hearing 8000 instead of 10000 from the copy proves that the
  // memory is shared.
  Fill(original, Pcm16(std::vector<int16_t>(4410, 8000)));  // seen by the copy too
  copy->SetVolume(-10000);
  original->Play(0, 0, 0);
  wincontrol::mix_sound(1000);
  copy->Play(0, 0, 0);
  DWORD at_original = 0, at_copy = 0;
  original->GetCurrentPosition(&at_original, nullptr);
  copy->GetCurrentPosition(&at_copy, nullptr);
  // Positions are in bytes: 1000 mixed frames of 16-bit mono are 2000. The copy started after that
  // mix and is still at 0.
  EXPECT_EQ(at_original, 2000u);
  EXPECT_EQ(at_copy, 0u);
  std::vector<int16_t> out = wincontrol::mix_sound(10);
  EXPECT_NEAR(out[0], 8000, 2);  // the silent copy adds nothing
  copy->SetVolume(0);
  out = wincontrol::mix_sound(10);
  // Both buffers are now audible, and their samples add up: 8000 + 8000.
  EXPECT_NEAR(out[0], 16000, 2);
  // The copy outlives the original's release.
  original->Release();
  // Make put the original first in the list. Its entry has to go, or TearDown would release it a
  // second time.
  buffers_.erase(buffers_.begin());
  out = wincontrol::mix_sound(10);
  EXPECT_NEAR(out[0], 8000, 2);
}

TEST_F(DirectSoundTest, LoopingPlaysOnUntilStopped) {
  // 441 frames at 22050 Hz last 20 ms, so the one-second mix below has to wrap about 50 times.
  IDirectSoundBuffer* b = Make(1, 8, 22050, std::vector<uint8_t>(441, 192));
  b->Play(0, 0, DSBPLAY_LOOPING);
  DWORD status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status, static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  std::vector<int16_t> out = wincontrol::mix_sound(44100);
  // Sample 88000 is the left side of frame 44000, close to the end of the second. The wide
  // tolerance leaves room for resampling.
  EXPECT_NEAR(out[88000], 16384, 200);
  EXPECT_TRUE(Playing(b));
  b->Stop();
  out = wincontrol::mix_sound(10);
  EXPECT_EQ(out[0], 0);
}

// The game thread and the event thread play effects while the mixer mixes: every call is
// serialised inside the stand-in (the sanitizer build sees any race on a buffer).
TEST_F(DirectSoundTest, CallsFromSeveralThreadsAtOnceAreSerialised) {
  IDirectSoundBuffer* original = Make(2, 16, 22050, Pcm16(std::vector<int16_t>(2000, 3000)));
  // Four buffers in all, sharing one block of samples. They are all made before a thread starts,
  // since a failed ASSERT returning past a joinable thread would end the process.
  std::vector<IDirectSoundBuffer*> copies = {original};
  for (int i = 0; i < 3; ++i) {
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(ds_->DuplicateSoundBuffer(original, &copy), DS_OK);
    buffers_.push_back(copy);
    copies.push_back(copy);
  }
  std::atomic<bool> running = true;
  std::thread mixer([&] {
    while (running) wincontrol::mix_sound(64);
  });
  // Both players walk through all four buffers but begin one apart, so they and the mixer keep
  // meeting on the same ones. Volumes run from 0 down to -990, and every seventh play loops.
  auto player = [&](int first) {
    for (int i = 0; i < 2000; ++i) {
      IDirectSoundBuffer* b = copies[(first + i) % copies.size()];
      b->Stop();
      b->SetCurrentPosition(0);
      b->SetVolume(-(i % 100) * 10);
      b->Play(0, 0, i % 7 == 0 ? DSBPLAY_LOOPING : 0);
      DWORD status, position;
      b->GetStatus(&status);
      b->GetCurrentPosition(&position, nullptr);
    }
  };
  std::thread game(player, 0), event(player, 1);
  // The players finish first, so the mixer runs alongside all of their calls. It is joined before
  // TearDown releases the buffers.
  game.join();
  event.join();
  running = false;
  mixer.join();
  for (IDirectSoundBuffer* b : copies) EXPECT_EQ(b->Stop(), DS_OK);
}

TEST_F(DirectSoundTest, InjectedFaultsFailTheirCall) {
  wincontrol::inject_fault("CreateSoundBuffer");
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
  DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_STATIC, 100, 0, &f, {}};
  IDirectSoundBuffer* b = nullptr;
  EXPECT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), DSERR_OUTOFMEMORY);
  // A fault is used up by the call it fails, so the same request now succeeds.
  ASSERT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
  buffers_.push_back(b);
  wincontrol::inject_fault("DuplicateSoundBuffer");
  IDirectSoundBuffer* copy = nullptr;
  EXPECT_EQ(ds_->DuplicateSoundBuffer(b, &copy), DSERR_OUTOFMEMORY);
  EXPECT_EQ(copy, nullptr);
}

}  // namespace
