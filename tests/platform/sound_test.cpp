// Sound effects from WAVE files written by the tests, played through the stand-in's mixer,
// which the tests move by hand so that every sample is known.
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "control.h"
#include "platform/log.h"
#include "sound_files.h"
#include "support/cost.h"
#include "support/tempdir.h"

namespace {

using soundfiles::Le;

// One RIFF chunk: name, size, body. An odd body gets a zero byte after it that the size does not
// count, so a 7-byte body is stored as size 7 and 8 bytes.
std::string Chunk(const std::string& id, const std::string& body) {
  std::string c = id + Le(static_cast<uint32_t>(body.size()), 4) + body;
  if (body.size() % 2) c.push_back('\0');
  return c;
}

// The block is the bytes of one frame over all channels, 4 for 16-bit stereo. A size above 16 adds
// zero bytes at the end, as the longer headers of the non-PCM cases need.
std::string Fmt(int tag, int channels, int rate, int bits, int size = 16) {
  int block = channels * bits / 8;
  std::string body = Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * block, 4) + Le(block, 2) + Le(bits, 2);
  body.resize(static_cast<size_t>(size), '\0');
  return Chunk("fmt ", body);
}

// The RIFF size counts what follows it, that is the four letters WAVE and the chunks.
std::string Wave(const std::string& chunks) { return "RIFF" + Le(static_cast<uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks; }

// A constant level at every sample of `frames` frames.
std::string Samples(int channels, int bits, int frames, int level) {
  // 8-bit samples are unsigned with silence at 0x80, 16-bit ones are signed with silence at 0, so
  // the same level means different things at the two widths.
  std::string s;
  for (int i = 0; i < frames * channels; ++i) s += bits == 8 ? Le(static_cast<uint32_t>(level), 1) : Le(static_cast<uint32_t>(level), 2);
  return s;
}

// The fixture for the sound tests. With the mixer in manual mode sound time moves only inside
// mix_sound, so play positions stand still between two calls and can be compared exactly.
class SoundTest : public TempDirTest {
 protected:
  void SetUp() override {
    // Goes first, because the logs and wave files below are named relative to the folder it sets
    // up.
    TempDirTest::SetUp();
    wincontrol::reset();
    wincontrol::set_sound_manual(true);
    ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
    WriteFile("EC_Game.txt", "");  // the trace log starts afresh only on a run's first line
    TraceLogInit(1, "EC_Game.txt");
  }
  void TearDown() override {
    // The sound layer remembers gropes_ and waves_ until this call, so it has to run while the
    // fixture's members still exist.
    DSUnInit();
    wincontrol::mix_sound(16);
    wincontrol::set_sound_manual(false);
    wincontrol::set_sound_device_missing(false);
    TraceLogInit(0, "EC_Game.txt");
    wincontrol::reset();
    TempDirTest::TearDown();
  }

  static bool Playing(IDirectSoundBuffer* b) {
    DWORD status = 0;
    b->GetStatus(&status);
    return status & DSBSTATUS_PLAYING;
  }

  static DSBufferGrope Empty() { return DSBufferGrope{}; }

  // The lists that the sound layer remembers, as the game's globals, until DSUnInit.
  void MakeLists(const char* file, int count, int copies, int volume) {
    // Puts empty groups over those of an earlier call, so a test that calls MakeLists again
    // releases the old groups first.
    gropes_.assign(static_cast<size_t>(count), DSBufferGrope{});
    waves_.assign(static_cast<size_t>(count), WaveEntry{});
    for (WaveEntry& w : waves_) {
      snprintf(w.szFileName, sizeof w.szFileName, "%s", file);
      w.nCopies = copies;
      w.nVolume = volume;
    }
  }

  std::vector<DSBufferGrope> gropes_;
  std::vector<WaveEntry> waves_;
};

// Chunks the reader has no use for stand before, between and after the two it needs, several with
// an odd size, so a reader that forgot the padding byte would lose its place.
TEST_F(SoundTest, ReadsPcmWavesOfEveryLayoutPastOtherChunks) {
  struct Case {
    const char* name;
    int channels, bits, rate;
    std::string before_fmt, before_data, after_data;
  };
  const Case cases[] = {
      {"mono8.wav", 1, 8, 22050, "", "", ""},
      {"stereo16.wav", 2, 16, 44100, "", "", ""},
      {"odd.wav", 1, 16, 11111, Chunk("LIST", "INFOabc"), Chunk("fact", "\x10\0\0\0"), Chunk("smpl", std::string(9, 'x'))},
      {"stereo8.wav", 2, 8, 8000, Chunk("JUNK", "z"), Chunk("cue ", std::string(5, '\0')), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 101 frames make the mono 8-bit data odd too: the size handed back must be 101, without the
    // padding byte.
    std::string data = Samples(c.channels, c.bits, 101, 0x40);
    WriteFile(c.name, Wave(c.before_fmt + Fmt(1, c.channels, c.rate, c.bits) + c.before_data + Chunk("data", data) + c.after_data));
    WaveData wave{};
    ASSERT_TRUE(ReadWaveFile(c.name, &wave));
    EXPECT_EQ(wave.wfFormat.nChannels, c.channels);
    EXPECT_EQ(wave.wfFormat.wBitsPerSample, c.bits);
    EXPECT_EQ(wave.wfFormat.nSamplesPerSec, static_cast<DWORD>(c.rate));
    ASSERT_EQ(wave.dwSize, data.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(wave.lpData), wave.dwSize), data);
    // The sample memory belongs to the caller after a successful read and is given back here; the
    // pointer is cleared with it.
    FreeWaveData(&wave);
    EXPECT_EQ(wave.lpData, nullptr);
  }
}

// Each file must be refused with no sample memory handed out. A wrong format or file type also
// writes a message to the report log; a null report marks the cases refused without one.
TEST_F(SoundTest, RefusesWhatIsNotAPlayablePcmWave) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* report;  // the line in the report log, or none
  };
  std::string data = Chunk("data", Samples(1, 8, 64, 0x80));
  const Case cases[] = {
      {"adpcm.wav", Wave(Fmt(2, 1, 22050, 4, 50) + data),
       "adpcm.wav の読み込みに失敗しました…\n対応していない形式か、不正なwavファイルです。\n本ソフトではPCM形式のみ再生できます。"},
      {"float.wav", Wave(Fmt(3, 1, 22050, 32, 18) + data),
       "float.wav の読み込みに失敗しました…\nPCM形式以外の形式です。\n本ソフトではPCM形式のみ再生できます。"},
      {"avi.wav", "RIFF" + Le(12, 4) + "AVI " + data, "avi.wav の読み込みに失敗しました…\n不正なファイルです。"},
      {"nofmt.wav", Wave(data), nullptr},
      {"nodata.wav", Wave(Fmt(1, 1, 22050, 8)), nullptr},
      // The data chunk claims more samples than the file holds.
      {"short.wav", Wave(Fmt(1, 1, 22050, 8) + "data" + Le(1000, 4) + std::string(10, '\x80')), nullptr},
      // A size near 4 GiB in a file of a few bytes.
      {"huge.wav", Wave(Fmt(1, 1, 22050, 8) + "data" + Le(0xFFFFFFF0u, 4) + std::string(2, '\x80')), nullptr},
      {"cutfmt.wav", "RIFF" + Le(24, 4) + "WAVEfmt " + Le(16, 4) + "\x01\0",
       "cutfmt.wav の読み込みに失敗しました…\n対応していない形式か、不正なwavファイルです。\n本ソフトではPCM形式のみ再生できます。"},
  };
  // The report log grows through all cases, so the expected text is gathered along the way and
  // compared once at the end. The missing file adds no line to it.
  std::string expected_report;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.name, c.bytes);
    WaveData wave{};
    // The cost is measured too, which matters most for huge.wav: its header claims nearly 4 GiB of
    // samples, and the refusal must not cost work on that scale.
    ExpectCheap(MeasureCost([&] { EXPECT_FALSE(ReadWaveFile(c.name, &wave)); }));
    EXPECT_EQ(wave.lpData, nullptr);
    // The report log is a text file: every line end is CR LF.
    for (const char* p = c.report; p && *p; ++p) expected_report += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    if (c.report) expected_report += "\r\n";
  }
  WaveData wave{};
  EXPECT_FALSE(ReadWaveFile("missing.wav", &wave));
  EXPECT_EQ(ReadFile("Report_Game.txt"), expected_report);
}

// With no device DSInit fails, but creating and playing from a file still return true, with no
// buffers behind them, so callers carry on. Neither a message box nor a trace line appears, unlike
// the DirectSound failures in the next test.
TEST_F(SoundTest, WithoutADeviceEverythingIsASilentNoOp) {
  wincontrol::set_sound_device_missing(true);
  EXPECT_FALSE(DSInit(nullptr, 22050, 8, 1));
  WriteFile("wave/a.wav", Wave(Fmt(1, 1, 22050, 8) + Chunk("data", Samples(1, 8, 100, 200))));
  DSBufferGrope grope = Empty();
  EXPECT_TRUE(DSCreateBufferGropeFromFile(&grope, "wave\\a.wav", 2, 0));
  EXPECT_EQ(grope.lpBuffers, nullptr);
  EXPECT_EQ(DSPlay(&grope, 0), 0);
  EXPECT_TRUE(DSPlayFile(&grope, "wave\\a.wav", 0));
  EXPECT_EQ(DSSetVolume(&grope, 0, -100, false), 0);
  EXPECT_TRUE(wincontrol::message_boxes().empty());
  EXPECT_EQ(ReadFile("EC_Game.txt"), "");
}

TEST_F(SoundTest, AFailingDirectSoundIsTracedAndSilent) {
  wincontrol::inject_fault("DirectSoundCreate");
  EXPECT_FALSE(DSInit(nullptr, 22050, 8, 1));
  EXPECT_EQ(ReadFile("EC_Game.txt"), "DIRECTSOUNDCREATE_ERR!\r\n");
  // This second DSInit gets past DirectSoundCreate and fails one step later, so its own line is
  // added to the trace below the first.
  wincontrol::inject_fault("CreateSoundBuffer");
  EXPECT_FALSE(DSInit(nullptr, 22050, 8, 1));
  EXPECT_EQ(ReadFile("EC_Game.txt"), "DIRECTSOUNDCREATE_ERR!\r\nCREATESOUNDBUFFER_ERR!\r\n");
}

// DSPlay returns the number of the copy it started, counted from 1, or 0 when nothing was played.
TEST_F(SoundTest, CopiesPlayInTurnAndTheFourthPlayRestartsTheFirst) {
  ASSERT_TRUE(DSInit(nullptr, 22050, 8, 1));
  // One second of sound, far longer than the 1010 frames mixed below, so all three copies are
  // still playing when the fourth play comes.
  WriteFile("wave/hit.wav", Wave(Fmt(1, 2, 44100, 16) + Chunk("data", Samples(2, 16, 44100, 1000))));
  DSBufferGrope grope = Empty();
  ASSERT_TRUE(DSCreateBufferGropeFromFile(&grope, "wave\\hit.wav", 3, 0));
  ASSERT_EQ(grope.nCount, 3);
  EXPECT_STREQ(grope.szName, "wave\\hit.wav");
  EXPECT_EQ(DSPlay(&grope, 0), 1);
  wincontrol::mix_sound(1000);
  EXPECT_EQ(DSPlay(&grope, 0), 2);
  EXPECT_EQ(DSPlay(&grope, 0), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Playing(grope.lpBuffers[i])) << i;
  // Three copies at level 1000 add up to about 3000.
  std::vector<int16_t> three = wincontrol::mix_sound(10);
  EXPECT_NEAR(three[0], 3000, 3);
  DWORD before = 0, after = 0;
  // Copy 1 has moved on by now, so a position of 0 after the next play can only come from a
  // restart.
  grope.lpBuffers[0]->GetCurrentPosition(&before, nullptr);
  EXPECT_EQ(DSPlay(&grope, 0), 1);
  grope.lpBuffers[0]->GetCurrentPosition(&after, nullptr);
  EXPECT_GT(before, 0u);
  EXPECT_EQ(after, 0u);
  // The turn went from the third copy back to the first, which leaves the second, index 1, as the
  // next.
  EXPECT_EQ(grope.nNext, 1);
  DSReleaseBufferGrope(&grope);
  EXPECT_EQ(grope.lpBuffers, nullptr);
  EXPECT_EQ(DSPlay(&grope, 0), 0);
}

TEST_F(SoundTest, VolumesAreClampedAndTheOverrideWins) {
  ASSERT_TRUE(DSInit(nullptr, 22050, 8, 1));
  WriteFile("wave/a.wav", Wave(Fmt(1, 1, 22050, 8) + Chunk("data", Samples(1, 8, 100, 200))));
  struct Case {
    int entry, override_volume, expected;
  };
  // Volumes are hundredths of a decibel from -10000 to 0. An override of 0 means the entry's own
  // volume counts; any other override here replaces it, and the result is then clamped: 500
  // becomes 0 and -20000 becomes -10000.
  for (Case c : {Case{-500, 0, -500}, Case{500, 0, 0}, Case{-500, -20000, -10000}, Case{-500, -300, -300}, Case{0, 0, 0}}) {
    MakeLists("wave\\a.wav", 2, 2, c.entry);
    EXPECT_TRUE(DSCreateBufferGropeFromList(&gropes_, &waves_, c.override_volume));
    for (DSBufferGrope& g : gropes_)
      for (int i = 0; i < 2; ++i) EXPECT_EQ(DSGetVolume(&g, i), c.expected) << c.entry << " " << c.override_volume;
    for (DSBufferGrope& g : gropes_) DSReleaseBufferGrope(&g);
  }
  DSBufferGrope grope = Empty();
  ASSERT_TRUE(DSCreateBufferGropeFromFile(&grope, "wave\\a.wav", 1, 0));
  EXPECT_EQ(DSSetVolume(&grope, 0, -6000, false), -6000);
  // With true the value is added to the present volume: -6000 - 6000 = -12000 is clamped to
  // -10000, and from there +20000 ends at 0.
  EXPECT_EQ(DSSetVolume(&grope, 0, -6000, true), -10000);
  EXPECT_EQ(DSSetVolume(&grope, 0, 20000, true), 0);
  EXPECT_EQ(DSSetVolume(&grope, 1, -100, false), 0);  // no such buffer
  DSReleaseBufferGrope(&grope);
}

// Directions 1 and 2 belong to the horizontal axis, mask bit 1, and 4 and 8 to the vertical, mask
// bit 2. So 2 | 8 with mask 3 plays twice, and 1 | 4 with mask 2 once.
TEST_F(SoundTest, CursorSoundPlaysOncePerMovedAxisOfTheMask) {
  ASSERT_TRUE(DSInit(nullptr, 22050, 8, 1));
  WriteFile("wave/c.wav", Wave(Fmt(1, 1, 22050, 8) + Chunk("data", Samples(1, 8, 100, 200))));
  MakeLists("wave\\c.wav", 1, 4, 0);
  DSCreateBufferGropeFromList(&gropes_, &waves_, 0);
  struct Case {
    WORD direction;
    int mask, plays;
  };
  for (Case c : {Case{1, 1, 1}, Case{2 | 8, 3, 2}, Case{4, 1, 0}, Case{8, 2, 1}, Case{1 | 4, 2, 1}, Case{0, 3, 0}}) {
    // nNext serves as the play counter. The group has four copies and a call plays at most two, so
    // it can't wrap round to 0.
    gropes_[0].nNext = 0;
    DSPlayOnCursor(&c.direction, c.mask, 0);
    EXPECT_EQ(gropes_[0].nNext, c.plays) << c.direction << " " << c.mask;
  }
  WORD left = 1;
  DSPlayOnCursor(&left, 1, 5);  // no such effect: nothing
}

TEST_F(SoundTest, PlayFileReplacesTheGroupAndReportsAFailure) {
  ASSERT_TRUE(DSInit(nullptr, 22050, 8, 1));
  WriteFile("wave/SkillAndItem/fire.wav", Wave(Fmt(1, 1, 22050, 8) + Chunk("data", Samples(1, 8, 2205, 0xC0))));
  DSBufferGrope grope = Empty();
  // The file on disk is fire.wav; the name is found in capitals and with backslashes as well.
  ASSERT_TRUE(DSPlayFile(&grope, "wave\\SkillAndItem\\FIRE.WAV", -2000));
  std::vector<int16_t> out = wincontrol::mix_sound(882);
  // The level 0xC0 is 64 above the middle of 128, or 0.5, and -2000 is -20 dB, a factor of 0.1:
  // about 1638. Index 2 * 441 is the left sample of frame 441.
  EXPECT_NEAR(out[2 * 441], 0.5 * 0.1 * 32767, 20);  // 10 ms in, past the ringing of the first edge
  EXPECT_EQ(DSGetVolume(&grope, 0), -2000);
  EXPECT_FALSE(DSPlayFile(&grope, "wave\\SkillAndItem\\none.wav", 0));
  EXPECT_EQ(grope.lpBuffers[0], nullptr);
  EXPECT_EQ(ReadFile("EC_Game.txt"), "wave\\SkillAndItem\\none.wav読み込み失敗！\r\nDSCreateBufferGropeFromFile失敗！\r\n");
  // The first sound lasts 100 ms and only 20 were mixed, so silence here shows that the failed
  // call had already taken it away.
  out = wincontrol::mix_sound(100);
  EXPECT_EQ(out[0], 0);
  DSReleaseBufferGrope(&grope);
}

TEST_F(SoundTest, SoundsNamedOutsideTheGameFolderAreRefusedLikeMissingFiles) {
  ASSERT_TRUE(DSInit(nullptr, 22050, 8, 1));
  const std::string wave = Wave(Fmt(1, 1, 22050, 8) + Chunk("data", Samples(1, 8, 2205, 0xC0)));
  // A playable file really lies outside the game folder, so the refusals below come from the path
  // and not from a file that isn't there.
  WriteFile("outside.wav", wave);
  WriteFile("game/wave/inside.wav", wave);
  // The game folder becomes the current one, which makes outside.wav one level up; the report log
  // is then opened again so that it lands inside it.
  std::filesystem::current_path(dir_ / "game");
  ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
  const std::string absolute = (dir_ / "outside.wav").string();
  DSBufferGrope grope = Empty();
  std::string expected;
  for (const char* path : {"..\\outside.wav", "wave\\..\\..\\outside.wav", "../outside.wav", absolute.c_str()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(DSPlayFile(&grope, path, 0));
    EXPECT_EQ(wincontrol::mix_sound(10)[0], 0);
    expected += std::string(path) + " はゲームのフォルダの外を指しています\r\n";
  }
  EXPECT_EQ(ReadFile("game/Report_Game.txt"), expected);
  // A name inside the folder still plays through the same group after four refusals.
  EXPECT_TRUE(DSPlayFile(&grope, "wave\\inside.wav", 0));
  EXPECT_NE(wincontrol::mix_sound(10)[0], 0);
  DSReleaseBufferGrope(&grope);
  // Back to the test's own folder before TearDown, which names the trace log relative to it.
  std::filesystem::current_path(dir_);
}

TEST_F(SoundTest, AGroupThatStopsHalfWayIsFreedWhole) {
  ASSERT_TRUE(DSInit(nullptr, 22050, 8, 1));
  WriteFile("a.wav", Wave(Fmt(1, 1, 22050, 8) + Chunk("data", Samples(1, 8, 100, 200))));
  DSBufferGrope grope = Empty();
  // The first copy is loaded from the file and the others are duplicates sharing its memory, so
  // this fault strikes when one buffer already exists. The group must then end up with none: a
  // count of 0 and nothing to play.
  wincontrol::inject_fault("DuplicateSoundBuffer");
  EXPECT_FALSE(DSCreateBufferGropeFromFile(&grope, "a.wav", 3, 0));
  EXPECT_EQ(grope.nCount, 0);
  EXPECT_EQ(DSPlay(&grope, 0), 0);
  EXPECT_EQ(ReadFile("EC_Game.txt"), "a.wavのメモリ共用バッファの生成失敗！\r\n");
  DSReleaseBufferGrope(&grope);  // the sanitizer build sees any buffer left behind
  EXPECT_EQ(grope.lpBuffers, nullptr);
}

}  // namespace
