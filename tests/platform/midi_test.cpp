// The own MIDI-file player: the format-0 image made from files the tests write, and playing it
// through the stand-in's MIDI stream and synthesiser, mixed by hand so that time is exact.
#include "platform/midi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "control.h"
#include "platform/log.h"
#include "sound_files.h"
#include "support/tempdir.h"

namespace {

using soundfiles::Be;
using soundfiles::Mix;
using soundfiles::Peak;
using soundfiles::WaitFor;

// Builds MIDI files byte by byte, has Smf turn them into a format-0 image in memory, and plays
// them through SmfPlay. Vlq, Track and SmfFile nest events in a chunk and chunks in a file, which
// a test writes to disk and opens by name. Vlq relies on WriteVLQ, itself checked first against
// literal bytes. In the playing tests sound time advances just through Mix, while the end of a
// piece is noticed on another thread, so those tests also wait in real time. Refusals are read
// back from the report log.
std::string Vlq(uint32_t v) {
  BYTE b[4];
  int n = WriteVLQ(b, v);
  return std::string(reinterpret_cast<char*>(b), static_cast<size_t>(n));
}

// The length field counts the events alone, not the 8 bytes of tag and length before them.
std::string Track(const std::string& events) { return "MTrk" + Be(static_cast<uint32_t>(events.size()), 4) + events; }

// The track count is written as given and not compared with the body, so a test can claim tracks
// that are not there. The header length 6 covers the three 2-byte fields.
std::string SmfFile(int format, int tracks, int division, const std::string& body) {
  return "MThd" + Be(6, 4) + Be(format, 2) + Be(tracks, 2) + Be(division, 2) + body;
}

// The explicit length keeps the final zero byte, at which a plain literal would end.
const std::string kEnd = std::string("\xFF\x2F\x00", 3);

// Needs a non-null image, so callers assert that first.
std::string ImageEvents(const Smf& smf) {
  const BYTE* image = smf.Image();
  return std::string(reinterpret_cast<const char*>(image) + Smf::kFirstEvent, smf.ImageEnd() - Smf::kFirstEvent);
}

class MidiTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    wincontrol::reset();
    // Opened once the temporary directory is set up; it starts empty, so tests can compare the
    // whole file.
    ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
  }
  void TearDown() override {
    // Switched on by SmfPlayTest; undone here so that later tests do not inherit it.
    wincontrol::set_sound_manual(false);
    wincontrol::reset();
    TempDirTest::TearDown();
  }
};

TEST(Vlq, WritesAndReadsEveryLengthUpToFourBytes) {
  struct Case {
    DWORD value;
    std::string bytes;
  };
  // The values sit on both sides of each change of length. Each byte carries 7 bits, with the top
  // bit set on all but the last: 0x80 is 1 x 128 + 0, hence 81 00, and four bytes end at 28 bits,
  // 0x0FFFFFFF.
  const Case cases[] = {
      {0, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, std::string("\x81\x00", 2)},
      {0x3FFF, "\xFF\x7F"},
      {0x4000, std::string("\x81\x80\x00", 3)},
      {0x1FFFFF, "\xFF\xFF\x7F"},
      {0x200000, std::string("\x81\x80\x80\x00", 4)},
      {0x0FFFFFFF, "\xFF\xFF\xFF\x7F"},
  };
  for (const Case& c : cases) {
    BYTE b[4] = {};
    ASSERT_EQ(WriteVLQ(b, c.value), static_cast<int>(c.bytes.size())) << c.value;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), c.bytes.size()), c.bytes);
    // Starts non-zero so that reading the value 0 shows as a change.
    DWORD back = 1;
    const BYTE* p = reinterpret_cast<const BYTE*>(c.bytes.data());
    EXPECT_EQ(ReadVLQ(p, p + c.bytes.size(), &back), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(back, c.value);
    // A number cut short by the end of the data is not read.
    EXPECT_EQ(ReadVLQ(p, p + c.bytes.size() - 1, &back), 0);
  }
  BYTE b[4] = {9, 9, 9, 9};
  // This needs 29 bits: nothing is written and the length is 0.
  EXPECT_EQ(WriteVLQ(b, 0x10000000), 0);
  EXPECT_EQ(b[0], 9);
  // All five bytes are present, but the fourth still announces another, so the number is refused
  // as too long.
  const BYTE five[] = {0x81, 0x80, 0x80, 0x80, 0x00};
  DWORD value = 0;
  EXPECT_EQ(ReadVLQ(five, five + 5, &value), 0);
}

TEST_F(MidiTest, FormatZeroIsWrittenOutWithEveryStatus) {
  // The second note and the second program change leave out their status byte and rely on the one
  // before.
  std::string events = Vlq(0) + "\x90\x3C\x40" + Vlq(10) + "\x3E\x40" + Vlq(10) + "\xFF\x01\x02hi" + Vlq(5) +
                       std::string("\x80\x3C\x00", 3) + Vlq(3) + "\xC0\x05" + Vlq(0) + "\x07" + Vlq(0) +
                       "\xF0\x03\x7E\x7F\xF7" + Vlq(0) + kEnd;
  WriteFile("bgm/a.mid", SmfFile(0, 1, 480, Track(events)));
  // The name differs from the file on disk in case and separator and must still find it.
  Smf smf("bgm\\A.MID");
  ASSERT_NE(smf.Image(), nullptr);
  std::string head(reinterpret_cast<const char*>(smf.Image()), Smf::kFirstEvent);
  EXPECT_EQ(head.substr(0, 14), "MThd" + Be(6, 4) + Be(0, 2) + Be(1, 2) + Be(480, 2));
  EXPECT_EQ(head.substr(14, 4), "MTrk");
  std::string expected = Vlq(0) + "\x90\x3C\x40" + Vlq(10) + "\x90\x3E\x40" + Vlq(10) + "\xFF\x01\x02hi" + Vlq(5) +
                         std::string("\x80\x3C\x00", 3) + Vlq(3) + "\xC0\x05" + Vlq(0) + "\xC0\x07" + Vlq(0) +
                         "\xF0\x03\x7E\x7F\xF7" + Vlq(0) + kEnd;
  EXPECT_EQ(ImageEvents(smf), expected);
  // The two status bytes filled in make the events longer than in the source, so the chunk length
  // must be that of the new data.
  EXPECT_EQ(Be(static_cast<uint32_t>(expected.size()), 4), head.substr(18, 4));
}

TEST_F(MidiTest, FormatOneTracksAreMergedByTimeWithOneEndAtTheLatest) {
  // The tracks end at ticks 960, 1920 (100 + 1820) and 480 (100 + 380). One end is kept, at 1920,
  // which is 1820 after the last note-off. Events at the same tick follow track order, with delta
  // 0 after the first.
  std::string tempo = Vlq(0) + "\xFF\x51\x03\x07\xA1\x20" + Vlq(960) + kEnd;
  std::string one = Vlq(0) + "\x90\x40\x64" + Vlq(100) + std::string("\x80\x40\x00", 3) + Vlq(1820) + kEnd;
  std::string two = Vlq(0) + "\x91\x41\x64" + Vlq(100) + std::string("\x81\x41\x00", 3) + Vlq(380) + kEnd;
  WriteFile("m.mid", SmfFile(1, 3, 96, Track(tempo) + Track(one) + Track(two)));
  Smf smf("m.mid");
  ASSERT_NE(smf.Image(), nullptr);
  std::string expected = Vlq(0) + "\xFF\x51\x03\x07\xA1\x20" + Vlq(0) + "\x90\x40\x64" + Vlq(0) + "\x91\x41\x64" +
                         Vlq(100) + std::string("\x80\x40\x00", 3) + Vlq(0) + std::string("\x81\x41\x00", 3) +
                         Vlq(1820) + kEnd;
  EXPECT_EQ(ImageEvents(smf), expected);
}

TEST_F(MidiTest, RefusedFilesLeaveNoImageAndSayWhy) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* line;
  };
  // A sound track, so that the header cases fail by their header alone.
  std::string track = Track(Vlq(0) + "\x90\x3C\x40" + Vlq(0) + kEnd);
  const Case cases[] = {
      {"riff.mid", "RIFF" + std::string(30, '\0'), "Midi riff.mid Init 標準MIDIでない(4)"},
      {"tiny.mid", "MThd", "Midi tiny.mid Init 標準MIDIでない(4)"},
      {"len7.mid", "MThd" + Be(7, 4) + Be(0, 2) + Be(1, 2) + Be(96, 2) + track, "Midi len7.mid Init 標準MIDIでない(6)"},
      {"f2.mid", SmfFile(2, 1, 96, track), "Midi f2.mid Init 対応フォーマットが2でない"},
      {"f3.mid", SmfFile(3, 1, 96, track), "Midi f3.mid Init 対応フォーマットが0または1でない"},
      {"notrk.mid", SmfFile(0, 1, 96, "XTrk" + track.substr(4)), "Midi notrk.mid Init 標準MIDIでない(4)"},
      // Damaged files: the reader never reads past the bytes of the file.
      {"cut.mid", SmfFile(0, 1, 96, track.substr(0, track.size() - 2)), "Midi cut.mid Init データが壊れている"},
      {"count.mid", SmfFile(1, 3, 96, track), "Midi count.mid Init データが壊れている"},
      {"sysex.mid", SmfFile(0, 1, 96, Track(Vlq(0) + "\xF0" + Vlq(5000) + "\x01\x02")), "Midi sysex.mid Init データが壊れている"},
      {"vlq.mid", SmfFile(0, 1, 96, Track(std::string("\x81\x80\x80\x80\x00\x90\x3C\x40", 8) + Vlq(0) + kEnd)), "Midi vlq.mid Init データが壊れている"},
      {"nostatus.mid", SmfFile(0, 1, 96, Track(Vlq(0) + "\x3C\x40" + Vlq(0) + kEnd)), "Midi nostatus.mid Init データが壊れている"},
      {"missing.mid", "", "Midi nothere.mid Create ファイルが開けません"},
  };
  std::string expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name;
    // Empty bytes mean that no file is written and a name that does not exist is opened.
    if (!c.bytes.empty()) WriteFile(name, c.bytes);
    else name = "nothere.mid";
    Smf smf(name.c_str());
    EXPECT_EQ(smf.Image(), nullptr);
    // The log is not reopened between cases, so the final comparison also proves one line per
    // refused file, in order.
    expected += std::string(c.line) + "\r\n";
  }
  EXPECT_EQ(ReadFile("Report_Game.txt"), expected);
}

// A piece of `notes` short notes at tempo 50,000 (a tick is 50000 / 96 microseconds), with a
// text event 40 ticks after every 100th note and a system exclusive message larger than a
// stream buffer in the middle.
struct Piece {
  std::string bytes;
  // Sum of the delta times, from which the playing time is worked out.
  uint32_t ticks = 0;
  // A quarter note lasts 0.05 s and has 96 ticks, so 96 ticks make 2205 frames at 44100 a second.
  double Frames() const { return ticks * 0.05 / 96 * 44100; }
};

Piece MakePiece(int notes) {
  Piece piece;
  // General MIDI on (a system exclusive message that fits a buffer), the tempo, a piano.
  std::string events = Vlq(0) + "\xF0\x05\x7E\x7F\x09\x01\xF7" + Vlq(0) + "\xFF\x51\x03" + Be(50000, 3) + Vlq(0) +
                       std::string("\xC0\x00", 2);
  for (int i = 0; i < notes; ++i) {
    int key = 48 + i % 24;
    // The key and the zero velocity are added as single characters, since a zero inside a literal
    // would be lost. Whatever delta is written here must also go into ticks, or Frames no longer
    // matches the piece.
    events += Vlq(0) + "\x90" + static_cast<char>(key) + "\x60" + Vlq(2) + "\x80" + static_cast<char>(key) + '\0';
    piece.ticks += 2;
    if (i % 100 == 50) {
      events += Vlq(40) + "\xFF\x01\x04note";
      piece.ticks += 40;
    }
    if (i == notes / 2) {
      // The length 30000 counts the 29999 data bytes and the closing F7.
      events += Vlq(7) + "\xF0" + Vlq(30000) + std::string(29999, '\x01') + "\xF7";
      piece.ticks += 7;
    }
  }
  events += Vlq(0) + kEnd;
  piece.bytes = SmfFile(0, 1, 96, Track(events));
  return piece;
}

class SmfPlayTest : public MidiTest {
 protected:
  void SetUp() override {
    MidiTest::SetUp();
    // Set after the base SetUp, which resets wincontrol.
    wincontrol::set_sound_manual(true);
  }

  // Plays on to the piece's end, `frames` from now: still playing a little before it, stopped
  // (once the callback thread has seen the end) a little after it.
  static void ExpectEndAfter(SmfPlay& play, double frames) {
    // 1764 frames, or 40 ms: the state is checked that long before the expected end and again that
    // long after it.
    const int margin = 4 * 441;
    Mix(static_cast<int>(frames) - margin);
    EXPECT_EQ(play.State(), 1);
    Mix(2 * margin);
    EXPECT_TRUE(WaitFor([&] { return play.State() == 0; }));
  }
};

TEST_F(SmfPlayTest, APieceLongerThanTwoBuffersPlaysToItsEndInTime) {
  Piece piece = MakePiece(2600);  // 5,200 note events and some more: three buffers
  WriteFile("long.mid", piece.bytes);
  SmfPlay play("long.mid");
  ASSERT_NE(play.Image(), nullptr);
  EXPECT_EQ(play.State(), 0);
  play.Play(0);
  EXPECT_EQ(play.State(), 1);
  EXPECT_GT(Peak(Mix(4410)), 1000);
  // The 4410 frames mixed for the peak have already been played.
  ExpectEndAfter(play, piece.Frames() - 4410);
}

TEST_F(SmfPlayTest, PauseKeepsThePlaceAndStopRewinds) {
  Piece piece = MakePiece(600);
  WriteFile("p.mid", piece.bytes);
  SmfPlay play("p.mid");
  play.Play(0);
  Mix(22050);
  play.Stop(1);
  EXPECT_EQ(play.State(), 2);
  // The piece lasts 1447 ticks, about 33,200 frames, so some 11,200 remain. The pause is longer
  // than that: a player whose place moved on meanwhile would be at its end.
  Mix(44100);
  EXPECT_LT(Peak(Mix(4410)), 50);  // silent while paused, once the released notes and their reverb have died away
  play.Play(0);
  EXPECT_EQ(play.State(), 1);
  ExpectEndAfter(play, piece.Frames() - 22050);

  play.Play(0);
  Mix(22050);
  play.Stop(0);
  EXPECT_EQ(play.State(), 0);
  play.Play(0);
  // After Stop(0) the full length is due again, not the rest.
  ExpectEndAfter(play, piece.Frames());
}

TEST_F(SmfPlayTest, ALoopedPieceStartsAgainFromItsFirstEvent) {
  Piece piece = MakePiece(300);
  WriteFile("loop.mid", piece.bytes);
  SmfPlay play("loop.mid");
  play.Play(1);
  // 300 notes give 727 ticks, about 16,700 frames; mixing goes 8820 beyond that, into the second
  // round.
  Mix(static_cast<int>(piece.Frames()) + 8820);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the end is seen, the piece queued again
  EXPECT_EQ(play.State(), 1);
  EXPECT_GT(Peak(Mix(8820)), 1000);  // the second time round sounds as the first
}

TEST_F(SmfPlayTest, AStreamThatCannotOpenLeavesASilentPlayerAndIsReported) {
  WriteFile("s.mid", MakePiece(10).bytes);
  wincontrol::inject_fault("midiStreamOpen");
  SmfPlay play("s.mid");
  // The file itself is good; the failed stream alone leaves the player without an image, and Play
  // then has no effect.
  EXPECT_EQ(play.Image(), nullptr);
  play.Play(1);
  EXPECT_EQ(play.State(), 0);
  EXPECT_EQ(ReadFile("Report_Game.txt"), "Midi s.mid Open There is no driver installed on your system.\r\n");
}

TEST_F(SmfPlayTest, APlayerDeletedWhilePlayingEndsItsThreadFirst) {
  WriteFile("d.mid", MakePiece(3000).bytes);
  for (int i = 0; i < 3; ++i) {
    auto play = std::make_unique<SmfPlay>("d.mid");
    play->Play(1);
    // 10, 20 and 30 ms into a much longer piece, so each player is deleted in mid-play, at a
    // different point.
    Mix(441 * (i + 1));
    play.reset();  // the sanitizer build sees any use of freed buffers
  }
  // Mixes once more with the players gone.
  Mix(441);
  EXPECT_EQ(ReadFile("Report_Game.txt"), "");
}

}  // namespace
