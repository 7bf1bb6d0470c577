// Sound at other rates than the device's, mixed by hand and set against a conversion of the same
// file by SoX at its very high quality: a chirp that sweeps up to the file's own Nyquist limit.
// Linear interpolation reaches 0.987 to 0.991 at the lower rates and 0.89 for a 96 kHz Ogg file.
#include <dsound.h>
#include <gtest/gtest.h>
#include <vox.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control.h"
#include "support/tempdir.h"

namespace {

std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// A second of a sweep from 100 Hz to 45% of the rate, at half scale, 16-bit mono.
std::vector<int16_t> Chirp(int rate) {
  std::vector<int16_t> samples(static_cast<size_t>(rate));
  const double f0 = 100, f1 = 0.45 * rate, k = std::log(f1 / f0);
  for (int i = 0; i < rate; ++i) {
    const double t = static_cast<double>(i) / rate;
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(16384 * std::sin(2 * M_PI * f0 * (std::exp(k * t) - 1) / k));
  }
  return samples;
}

std::string WaveFile(const std::vector<int16_t>& samples, int rate) {
  std::string data(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
  std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) + Le(static_cast<uint32_t>(rate), 4) +
                    Le(static_cast<uint32_t>(rate) * 2, 4) + Le(2, 2) + Le(16, 2);
  std::string body = "WAVE" + fmt + "data" + Le(static_cast<uint32_t>(data.size()), 4) + data;
  return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

// The samples of a 16-bit mono WAVE file, wherever its data chunk lies.
std::vector<int16_t> WaveSamples(const std::string& file) {
  for (size_t at = 12; at + 8 <= file.size();) {
    uint32_t size;
    std::memcpy(&size, file.data() + at + 4, 4);
    if (file.compare(at, 4, "data") == 0) {
      std::vector<int16_t> samples(std::min<size_t>(size, file.size() - at - 8) / 2);
      std::memcpy(samples.data(), file.data() + at + 8, samples.size() * 2);
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

// The best normalised correlation of the mixed left channel with the reference over small lags.
double Correlation(const std::vector<int16_t>& stereo, const std::vector<int16_t>& reference) {
  double best = 0;
  for (int lag = -32; lag <= 32; ++lag) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
      const long j = static_cast<long>(i) + lag;
      if (j < 0 || 2 * static_cast<size_t>(j) >= stereo.size()) continue;
      const double a = stereo[2 * static_cast<size_t>(j)], b = reference[i];
      ab += a * b;
      aa += a * a;
      bb += b * b;
    }
    if (aa > 0 && bb > 0) best = std::max(best, ab / std::sqrt(aa * bb));
  }
  return best;
}

class ResampleTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    wincontrol::set_sound_manual(true);
  }
  void TearDown() override {
    wincontrol::mix_sound(64);
    wincontrol::set_sound_manual(false);
    TempDirTest::TearDown();
  }

  // SoX's very-high-quality conversion of a file to the device's rate, as 16-bit mono.
  std::vector<int16_t> Reference(const std::string& source) {
    const std::string command = "sox '" + (dir_ / source).string() + "' -b 16 '" + (dir_ / "ref.wav").string() +
                                "' rate -v 44100 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return WaveSamples(ReadFile("ref.wav"));
  }
};

TEST_F(ResampleTest, EffectsAtEveryRateMatchAHighQualityConversion) {
  IDirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  for (int rate : {8000, 11025, 22050, 32000, 48000, 96000}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    const std::vector<int16_t> chirp = Chirp(rate);
    WriteFile("in.wav", WaveFile(chirp, rate));
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, static_cast<DWORD>(rate), static_cast<DWORD>(rate) * 2, 2, 16, 0};
    DSBUFFERDESC d{sizeof d, DSBCAPS_STATIC, static_cast<DWORD>(chirp.size() * 2), 0, &f, {}};
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    void* p = nullptr;
    DWORD n = 0;
    ASSERT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    std::memcpy(p, chirp.data(), n);
    b->Unlock(p, n, nullptr, 0);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    const std::vector<int16_t> mixed = wincontrol::mix_sound(44100 + 4410);
    EXPECT_GE(Correlation(mixed, Reference("in.wav")), 0.999);
    b->Release();
  }
  ds->Release();
}

TEST_F(ResampleTest, OggMusicAtOtherRatesMatchesAHighQualityConversionOfItsDecodedSound) {
  HMODULE vox_dll = LoadLibraryA("Vox.dll");
  ASSERT_NE(vox_dll, nullptr);
  auto create = reinterpret_cast<CREATEVOX>(reinterpret_cast<void (*)()>(GetProcAddress(vox_dll, "CreateVox")));
  ASSERT_NE(create, nullptr);
  for (int rate : {22050, 48000, 96000}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    WriteFile("in.wav", WaveFile(Chirp(rate), rate));
    const std::string dir = dir_.string();
    const std::string command = "oggenc -Q -s 7 -q 8 -o '" + dir + "/in.ogg' '" + dir + "/in.wav' && oggdec -Q -o '" +
                                dir + "/decoded.wav' '" + dir + "/in.ogg'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Vox* vox = create();
    ASSERT_TRUE(vox->Load("in.ogg"));
    vox->Play();
    const std::vector<int16_t> mixed = wincontrol::mix_sound(44100 + 4410);
    EXPECT_GE(Correlation(mixed, Reference("decoded.wav")), 0.999);
    vox->Delete();
  }
  FreeLibrary(vox_dll);
}

}  // namespace
