// The music front end over the stand-in's Vox.dll, GuruGuruSMF4.dll and the own MIDI player,
// with music files written by the tests and the mixer moved by hand.
#include "platform/bgm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/log.h"
#include "sound_files.h"
#include "support/cost.h"
#include "support/tempdir.h"

namespace {

using soundfiles::Mix;
using soundfiles::Rms;

// Fixture for the music tests: a Bgm with two slots over four music numbers, where Play takes the
// slot first and the music number second. SlotKind tells what a slot holds: 0 nothing, 1 Ogg, 2
// MIDI. Sound moves only through Mix, at 44100 frames a second with two samples a frame, so the
// offsets given to Rms count samples and 88200 of them make one second.
class BgmTest : public TempDirTest {
 protected:
  // The base class comes first because dir_ is needed for the program path, and the path must
  // stand before a test calls Init. The default tables are copied, since SetFile writes into the
  // rows handed to Init and would otherwise carry one test's names into the next.
  void SetUp() override {
    TempDirTest::SetUp();
    wincontrol::reset();
    wincontrol::set_sound_manual(true);
    wincontrol::set_program_path((dir_ / "player").string());
    ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
    std::memcpy(ogg_, OggFileTable, sizeof ogg_);
    std::memcpy(midi_, MidiFileTable, sizeof midi_);
  }
  // Releases the music while the manual mixer is still in force, then mixes 10 ms before the mixer
  // and the other settings are put back.
  void TearDown() override {
    bgm_.Release();
    wincontrol::set_module_missing("Vox.dll", false);
    Mix(441);
    wincontrol::set_sound_manual(false);
    wincontrol::reset();
    TempDirTest::TearDown();
  }

  // Called by each test rather than by SetUp, so that a missing module, an injected fault or a
  // player library can be arranged first.
  bool Init() { return bgm_.Init(2, ogg_, midi_, 4, 1); }

  // One second of a 440 Hz tone, then a second of silence.
  void WriteTone(const char* name) { soundfiles::WriteOgg(dir_ / name, soundfiles::ToneWave(22050, 440, 1.0, 1.0)); }

  // Row n of both tables belongs to music number n. The tables are declared before bgm_, so they
  // outlive it.
  BgmFile ogg_[4];
  BgmMidiFile midi_[4];
  Bgm bgm_;
};

TEST_F(BgmTest, WithoutVoxTheGameRunsOnWithoutMusic) {
  wincontrol::set_module_missing("Vox.dll", true);
  wincontrol::script_message_box_answers({IDOK});
  WriteTone("bgm/Title.ogg");
  EXPECT_FALSE(Init());
  std::vector<wincontrol::MessageBoxRecord> boxes = wincontrol::message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text_utf8, reinterpret_cast<const char*>(u8"oggの初期化に失敗！"));
  EXPECT_FALSE(bgm_.IsInit());
  // Setting and playing still report success without music, so only Init and IsInit tell the two
  // states apart.
  EXPECT_TRUE(bgm_.SetFile(0, "bgm\\Title.ogg", 100));
  EXPECT_TRUE(bgm_.Play(0, 0, 1, 0, 1));
  EXPECT_EQ(Rms(Mix(4410)), 0);
}

// Unlike a missing Vox.dll, a player that cannot be created leaves Init succeeding; the failure
// shows only when Play returns false.
TEST_F(BgmTest, PlayersThatCannotBeMadeAreReportedAndLeaveOggSilent) {
  wincontrol::inject_fault("CreateVox", -1);
  wincontrol::script_message_box_answers({IDOK});
  WriteTone("bgm/Title.ogg");
  EXPECT_TRUE(Init());
  ASSERT_EQ(wincontrol::message_boxes().size(), 1u);
  EXPECT_EQ(wincontrol::message_boxes()[0].text_utf8, reinterpret_cast<const char*>(u8"メモリが不足しています！"));
  bgm_.SetFile(0, "bgm\\Title.ogg", 100);
  EXPECT_FALSE(bgm_.Play(0, 0, 1, 0, 1));
  EXPECT_EQ(bgm_.SlotKind(0), 0);
}

TEST_F(BgmTest, SetFileStoresTheNameByItsExtension) {
  ASSERT_TRUE(Init());
  struct Case {
    const char* path;
    bool result;
    const char* ogg;
    const char* midi;
    int volume;
  };
  // The cases run in order on row 0 and build on each other: the .OGG case leaves the MIDI name
  // that the case before it stored. A .mid name also sets the Ogg name beside it, an unknown
  // extension goes unchanged into both rows, and a name without extension empties both and sets
  // the volume to 0.
  const Case cases[] = {
      {"bgm\\Title.MID", true, "bgm\\Title.ogg", "bgm\\Title.mid", 80},
      {"bgm\\Title.mid", true, "bgm\\Title.ogg", "bgm\\Title.mid", 80},
      {"bgm\\Boss.OGG", true, "bgm\\Boss.OGG", "bgm\\Title.mid", 80},
      {"bgm\\Title.wav", false, "bgm\\Title.wav", "bgm\\Title.wav", 80},
      {"bgm\\Title", false, "", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bgm_.SetFile(0, c.path, 80), c.result) << c.path;
    EXPECT_STREQ(ogg_[0].szPath, c.ogg) << c.path;
    EXPECT_STREQ(midi_[0].szPath, c.midi) << c.path;
    EXPECT_EQ(midi_[0].nVolume, c.volume) << c.path;
  }
  EXPECT_FALSE(bgm_.SetFile(4, "bgm\\x.ogg", 100));  // no such music number
}

TEST_F(BgmTest, OggIsTriedFirstAndAFileThatNeitherPlaysLeavesTheSlotSilent) {
  ASSERT_TRUE(Init());
  WriteTone("bgm/Title.ogg");
  WriteFile("bgm/Title.mid", soundfiles::ChordMidi(8));
  EXPECT_TRUE(bgm_.Play(0, 0, 1, 0, 1));
  EXPECT_EQ(bgm_.SlotKind(0), 1);
  // The default Ogg rows carry volume 0: until a scene sets the file (at volume 100) the Ogg
  // plays silently, and the MIDI file does not play at all.
  EXPECT_EQ(Rms(Mix(4410)), 0);
  bgm_.SetFile(0, "bgm\\Title.ogg", 100);
  EXPECT_TRUE(bgm_.Play(0, 0, 1, 0, 1));
  EXPECT_GT(Rms(Mix(4410)), 5000);

  // The wave file really exists, so the refusal comes from its kind and not from a missing file.
  WriteFile("bgm/Title.wav", soundfiles::ToneWave(22050, 440, 1.0));
  bgm_.SetFile(0, "bgm\\Title.wav", 100);
  EXPECT_FALSE(bgm_.Play(0, 0, 1, 0, 1));
  EXPECT_EQ(bgm_.SlotKind(0), 0);
  EXPECT_EQ(Rms(Mix(4410)), 0);
}

TEST_F(BgmTest, AnOggWithARateOrChannelCountOutOfRangeIsRefusedAtLoad) {
  ASSERT_TRUE(Init());
  WriteTone("bgm/Good.ogg");
  const std::string good = ReadFile("bgm/Good.ogg");
  struct Case {
    uint32_t rate;
    uint8_t channels;
    bool plays;
  };
  // Both sides of each limit: 384000 Hz plays and 384001 does not, 8 channels play and 9 do not,
  // and zero is refused for either.
  const Case cases[] = {{4294967295u, 1, false}, {384001, 1, false}, {0, 1, false}, {22050, 9, false},
                        {22050, 0, false},        {384000, 1, true},  {22050, 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << int(c.channels) << " channels");
    WriteFile("bgm/Stage.ogg", soundfiles::WithOggFormat(good, c.rate, c.channels));
    bgm_.SetFile(2, "bgm\\Stage.ogg", 100);
    // Loading and mixing are measured together, so a huge rate or channel count may not cost much
    // in either step.
    ExpectCheap(MeasureCost([&] {
      EXPECT_EQ(bgm_.Play(0, 2, 1, 0, 1), c.plays);
      Mix(8820);
    }));
    EXPECT_EQ(bgm_.SlotKind(0), c.plays ? 1 : 0);
  }
}

TEST_F(BgmTest, MusicNamedOutsideTheGameFolderIsRefusedLikeAMissingFile) {
  WriteTone("outside.ogg");
  WriteFile("outside.mid", soundfiles::ChordMidi(8));
  std::filesystem::create_directories(dir_ / "game");
  std::filesystem::current_path(dir_ / "game");
  // Opened again after the change of folder, so that the report lands in game/, where it is read
  // below.
  ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
  ASSERT_TRUE(Init());
  const std::string absolute = (dir_ / "outside.ogg").string();
  // All of these files exist, so only their place can make Play fail.
  for (const char* path : {"..\\outside.ogg", "..\\outside.mid", absolute.c_str()}) {
    SCOPED_TRACE(path);
    bgm_.SetFile(0, path, 100);
    EXPECT_FALSE(bgm_.Play(0, 0, 1, 0, 1));
    EXPECT_EQ(bgm_.SlotKind(0), 0);
    EXPECT_EQ(Rms(Mix(4410)), 0);
  }
  const std::string report = ReadFile("game/Report_Game.txt");
  EXPECT_NE(report.find("..\\outside.ogg はゲームのフォルダの外を指しています\r\n"), std::string::npos);
  EXPECT_NE(report.find("..\\outside.mid はゲームのフォルダの外を指しています\r\n"), std::string::npos);
  EXPECT_NE(report.find(absolute + " はゲームのフォルダの外を指しています\r\n"), std::string::npos);
  std::filesystem::current_path(dir_);
}

TEST_F(BgmTest, SlotsSwitchBetweenMidiAndOgg) {
  ASSERT_TRUE(Init());
  WriteTone("bgm/Stage.ogg");
  WriteFile("bgm/Battle.mid", soundfiles::ChordMidi(8));
  ASSERT_TRUE(bgm_.SetFile(2, "bgm\\Stage.ogg", 100));
  ASSERT_TRUE(bgm_.SetFile(3, "bgm\\Battle.mid", 100));
  EXPECT_TRUE(bgm_.Play(0, 2, 1, 1, 1));
  EXPECT_EQ(bgm_.SlotKind(0), 1);
  // Loudness of the Ogg alone, the measure for its return below.
  double ogg = Rms(Mix(8820));
  EXPECT_TRUE(bgm_.Play(1, 3, 1, 0, 1));
  EXPECT_EQ(bgm_.SlotKind(1), 2);
  std::vector<int16_t> midi = Mix(22050);
  EXPECT_GT(Rms(midi, 8820), 300);  // the chord, after the Ogg has stopped
  EXPECT_TRUE(bgm_.Play(0, 2, 1, 1, 1));
  EXPECT_EQ(bgm_.SlotKind(0), 1);
  std::vector<int16_t> back = Mix(22050);
  // Skips the first quarter second; a MIDI still sounding would push the level off the reference.
  EXPECT_NEAR(Rms(back, 22050), ogg, ogg * 0.1);  // the Ogg alone again, the MIDI stopped
}

// The music of the stage is paused for a battle and resumed after it; played again without
// force it runs on undisturbed.
TEST_F(BgmTest, OggResumesWhereItStopped) {
  ASSERT_TRUE(Init());
  WriteTone("bgm/Stage.ogg");
  WriteFile("bgm/Battle.mid", soundfiles::ChordMidi(8));
  bgm_.SetFile(2, "bgm\\Stage.ogg", 100);
  bgm_.SetFile(3, "bgm\\Battle.mid", 100);
  bgm_.Play(0, 2, 0, 1, 1);
  Mix(22050);  // half of the tone
  EXPECT_TRUE(bgm_.Play(0, 2, 0, 1, 0));
  std::vector<int16_t> on = Mix(44100);
  EXPECT_GT(Rms(on, 0, 40000), 5000);
  // Half the tone is left, 22050 frames or 44100 samples, so silence is due by sample 50000. A
  // restart would have filled all 88200 samples.
  EXPECT_LT(Rms(on, 50000), 10);  // the tone ended after one second, as if never touched
  bgm_.Play(0, 2, 0, 1, 1);
  Mix(22050);
  bgm_.Play(1, 3, 1, 0, 1);
  Mix(22050);
  // Half a second of battle music has passed; had the Ogg run on beneath it, its tone would now be
  // over and the next check would find silence.
  bgm_.Restart(0, 2, 0, 1, 1, 1);
  std::vector<int16_t> resumed = Mix(44100);
  EXPECT_GT(Rms(resumed, 4000, 40000), 5000);  // the rest of the tone...
  EXPECT_LT(Rms(resumed, 54000), 10);         // ...and no more
}

// No GuruGuruSMF4.dll is put beside the program here, so the own player handles the MIDI and
// Restart answers with a message box.
TEST_F(BgmTest, TheOwnPlayerCannotRestartMidi) {
  TraceLogInit(1, "EC_Game.txt");
  wincontrol::script_message_box_answers({IDOK});
  ASSERT_TRUE(Init());
  WriteFile("bgm/Stage.mid", soundfiles::ChordMidi(8));
  bgm_.SetFile(2, "bgm\\Stage.mid", 100);
  ASSERT_TRUE(bgm_.Play(0, 2, 1, 1, 1));
  EXPECT_GT(Rms(Mix(22050), 8820), 300);
  bgm_.Restart(0, 2, 1, 1, 1, 1);
  ASSERT_EQ(wincontrol::message_boxes().size(), 1u);
  EXPECT_EQ(wincontrol::message_boxes()[0].text_utf8, reinterpret_cast<const char*>(u8"MIDI(smfplay)のリスタートは非対応！"));
  TraceLogInit(0, "EC_Game.txt");
}

TEST_F(BgmTest, GuruGuruSmfBesideTheProgramPlaysMidiAndFadesInFromWhereItStopped) {
  // The content is no real library: the file's presence in the folder of the program path set by
  // SetUp is enough.
  WriteFile("GuruGuruSMF4.dll", "present");
  ASSERT_TRUE(Init());
  WriteFile("bgm/Stage.mid", soundfiles::BeatsMidi(64));
  WriteTone("bgm/Battle.ogg");
  bgm_.SetFile(2, "bgm\\Stage.mid", 100);
  bgm_.SetFile(3, "bgm\\Battle.ogg", 100);
  ASSERT_TRUE(bgm_.Play(0, 2, 1, 1, 1));
  EXPECT_EQ(bgm_.SlotKind(0), 2);
  double full = Rms(Mix(44100), 22050);
  EXPECT_GT(full, 300);
  ASSERT_TRUE(bgm_.Play(1, 3, 1, 0, 1));
  Mix(4410);
  bgm_.Restart(0, 2, 1, 1, 1, 1);
  std::vector<int16_t> fade = Mix(66150);
  // Compares the first 0.1 s with the last half second, which begins at sample 88200, just when a
  // one-second fade is complete.
  double start = Rms(fade, 0, 8820), end = Rms(fade, 88200);
  EXPECT_LT(start, end * 0.5);  // a one-second fade-in
  EXPECT_NEAR(end, full, full * 0.25);
}

}  // namespace
