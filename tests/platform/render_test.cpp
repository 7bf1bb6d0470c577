// The whole chain in real time, captured to a WAV file: a MIDI file through the own player, the
// MIDI stream, the synthesiser and the mixer; an Ogg file through Vox.dll; an effect through
// DirectSound. KORV_SOUND_KEEP=folder keeps the captured files for listening.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/bgm.h"
#include "platform/log.h"
#include "platform/midi.h"
#include "platform/sound.h"
#include "sound_files.h"
#include "support/tempdir.h"

namespace {

struct Capture {
  int channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;  // interleaved
  double Seconds() const { return samples.size() / 2.0 / 44100; }
  // The time of the last sample above `level`, in seconds.
  double LastSound(int level) const {
    for (size_t i = samples.size(); i-- > 0;)
      if (std::abs(static_cast<int>(samples[i])) > level) return i / 2.0 / 44100;
    return 0;
  }
};

class RenderTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    wincontrol::reset();
    wincontrol::set_program_path((dir_ / "player").string());
    ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
  }

  void Start() { ASSERT_TRUE(wincontrol::capture_sound((dir_ / "capture.wav").string())); }

  Capture Finish(const char* keep_name) {
    wincontrol::end_sound_capture();
    std::ifstream in(dir_ / "capture.wav", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Capture c;
    EXPECT_GE(bytes.size(), 44u);
    if (bytes.size() < 44) return c;
    auto u16 = [&](size_t at) { return static_cast<int>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8); };
    uint32_t data_size;
    std::memcpy(&data_size, bytes.data() + 40, 4);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(data_size, bytes.size() - 44);
    c.channels = u16(22);
    c.rate = u16(24) | u16(26) << 16;
    c.bits = u16(34);
    c.samples.resize((bytes.size() - 44) / 2);
    std::memcpy(c.samples.data(), bytes.data() + 44, c.samples.size() * 2);
    if (const char* keep = std::getenv("KORV_SOUND_KEEP"))
      std::filesystem::copy_file(dir_ / "capture.wav", std::filesystem::path(keep) / keep_name,
                                 std::filesystem::copy_options::overwrite_existing);
    return c;
  }

  // In the device's format, at least `seconds` long, loud enough, and sounding until a time
  // between `from` and `to` (a sample above `level`).
  static void ExpectSound(const Capture& c, double seconds, double rms, int level, double from, double to) {
    EXPECT_EQ(c.channels, 2);
    EXPECT_EQ(c.rate, 44100);
    EXPECT_EQ(c.bits, 16);
    EXPECT_GT(c.Seconds(), seconds);
    EXPECT_GT(soundfiles::Rms(c.samples), rms);
    EXPECT_GT(c.LastSound(level), from);
    EXPECT_LT(c.LastSound(level), to);
  }
};

TEST_F(RenderTest, MidiThroughTheOwnPlayer) {
  WriteFile("bgm/song.mid", soundfiles::BeatsMidi(3));  // a second and a half
  Start();
  {
    SmfPlay play("bgm\\song.mid");
    ASSERT_NE(play.Image(), nullptr);
    play.Play(0);
    for (int i = 0; i < 400 && play.State() != 0; ++i) Sleep(10);
    EXPECT_EQ(play.State(), 0);
    Sleep(500);
  }
  Capture c = Finish("midi.wav");
  // The last chord ends at 1.5 s; its release dies away soon after.
  ExpectSound(c, 1.8, 300, 100, 1.2, 2.6);
  EXPECT_LT(c.Seconds(), 3.5);
}

TEST_F(RenderTest, OggThroughVox) {
  soundfiles::WriteOgg(dir_ / "bgm" / "Title.ogg", soundfiles::ToneWave(32000, 440, 1.0));
  Bgm bgm;
  BgmFile ogg[4];
  BgmMidiFile midi[4];
  std::memcpy(ogg, OggFileTable, sizeof ogg);
  std::memcpy(midi, MidiFileTable, sizeof midi);
  ASSERT_TRUE(bgm.Init(2, ogg, midi, 4, 0));
  ASSERT_TRUE(bgm.SetFile(0, "bgm\\Title.ogg", 100));
  Start();
  ASSERT_TRUE(bgm.Play(0, 0, 0, 0, 1));
  Sleep(1500);
  Capture c = Finish("ogg.wav");
  bgm.Release();
  // One second of tone at the file's rate is one second at the device's.
  ExpectSound(c, 1.3, 5000, 1000, 0.9, 1.2);
}

TEST_F(RenderTest, AnEffectThroughDirectSound) {
  WriteFile("wave/hit.wav", soundfiles::ToneWave(11025, 880, 0.5));
  ASSERT_TRUE(DSInit(nullptr, 22050, 8, 1));
  DSBufferGrope grope{};
  Start();
  ASSERT_TRUE(DSPlayFile(&grope, "wave\\hit.wav", 0));
  Sleep(900);
  Capture c = Finish("effect.wav");
  DSReleaseBufferGrope(&grope);
  DSUnInit();
  ExpectSound(c, 0.7, 3000, 1000, 0.4, 0.65);
}

}  // namespace
