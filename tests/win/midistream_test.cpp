// The MIDI stream: event buffers timed by tempo and division, played by the synthesiser into
// the mixer (moved by hand here), with the callbacks posted to this test's own thread.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "control.h"

namespace {

class MidiStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wincontrol::set_sound_manual(true);
    headers_.reserve(8);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread's queue
    UINT device = MIDI_MAPPER;
    ASSERT_EQ(midiStreamOpen(&stream_, &device, 1, GetCurrentThreadId(), 0, CALLBACK_THREAD), MMSYSERR_NOERROR);
    EXPECT_EQ(Take(), (std::vector<UINT>{MM_MOM_OPEN}));
    MIDIPROPTIMEDIV division{sizeof division, 96};
    ASSERT_EQ(midiStreamProperty(stream_, reinterpret_cast<LPBYTE>(&division), MIDIPROP_SET | MIDIPROP_TIMEDIV),
              MMSYSERR_NOERROR);
  }
  void TearDown() override {
    midiOutReset(Out());
    for (MIDIHDR& h : headers_) midiOutUnprepareHeader(Out(), &h, sizeof h);
    EXPECT_EQ(midiStreamClose(stream_), MMSYSERR_NOERROR);
    Take();  // the close, and what the reset handed back
    wincontrol::mix_sound(64);
    wincontrol::set_sound_manual(false);
  }

  HMIDIOUT Out() { return reinterpret_cast<HMIDIOUT>(stream_); }

  MIDIHDR* Queue(std::vector<DWORD>& events) {
    headers_.push_back(MIDIHDR{});
    MIDIHDR* h = &headers_.back();
    h->lpData = reinterpret_cast<LPSTR>(events.data());
    h->dwBufferLength = h->dwBytesRecorded = static_cast<DWORD>(events.size() * sizeof(DWORD));
    EXPECT_EQ(midiOutPrepareHeader(Out(), h, sizeof *h), MMSYSERR_NOERROR);
    EXPECT_EQ(midiStreamOut(stream_, h, sizeof *h), MMSYSERR_NOERROR);
    return h;
  }

  // The callbacks posted so far, in order; a done buffer must already be marked done.
  std::vector<UINT> Take() {
    std::vector<UINT> messages;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      messages.push_back(msg.message);
      if (msg.message == MM_MOM_DONE || msg.message == MM_MOM_POSITIONCB) {
        EXPECT_EQ(reinterpret_cast<HMIDISTRM>(msg.wParam), stream_);
        auto* h = reinterpret_cast<MIDIHDR*>(msg.lParam);
        if (msg.message == MM_MOM_DONE) EXPECT_EQ(h->dwFlags & (MHDR_DONE | MHDR_INQUEUE), static_cast<DWORD>(MHDR_DONE));
        else positions_.push_back(h->dwOffset);
      }
    }
    return messages;
  }

  // Frames mixed until the next callback arrives (at most `limit`).
  int FramesUntilCallback(int limit) {
    for (int frames = 1; frames <= limit; ++frames) {
      wincontrol::mix_sound(1);
      MSG msg;
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return frames;
    }
    return -1;
  }

  HMIDISTRM stream_ = nullptr;
  std::vector<MIDIHDR> headers_;  // reserved, so that queued headers never move
  std::vector<DWORD> positions_;
};

constexpr DWORD kCallback = static_cast<DWORD>(MEVT_F_CALLBACK);
constexpr DWORD Tempo(DWORD t) { return static_cast<DWORD>(MEVT_TEMPO) << 24 | t; }

TEST_F(MidiStreamTest, EventsAreTimedByTempoAndDivisionAndCallBackAtTheirMoment) {
  // 96 ticks at 500,000 microseconds a quarter are half a second: 22,050 frames; then a tempo
  // of 250,000 halves the next wait.
  std::vector<DWORD> events = {0,  0, 0x00643C90 | kCallback,  // note on at once
                               96, 0, Tempo(250000) | kCallback,
                               96, 0, 0x00003C80 | kCallback};
  Queue(events);
  EXPECT_EQ(FramesUntilCallback(100), -1);  // a stream opens paused
  ASSERT_EQ(midiStreamRestart(stream_), MMSYSERR_NOERROR);
  EXPECT_EQ(FramesUntilCallback(10), 1);
  EXPECT_EQ(Take(), (std::vector<UINT>{MM_MOM_POSITIONCB}));
  EXPECT_NEAR(FramesUntilCallback(30000), 22050, 1);
  EXPECT_EQ(Take(), (std::vector<UINT>{MM_MOM_POSITIONCB}));
  EXPECT_NEAR(FramesUntilCallback(30000), 11025, 1);
  EXPECT_EQ(Take(), (std::vector<UINT>{MM_MOM_POSITIONCB, MM_MOM_DONE}));
  EXPECT_EQ(positions_, (std::vector<DWORD>{0, 12, 24}));
  MIDIPROPTEMPO tempo{sizeof tempo, 0};
  midiStreamProperty(stream_, reinterpret_cast<LPBYTE>(&tempo), MIDIPROP_GET | MIDIPROP_TEMPO);
  EXPECT_EQ(tempo.dwTempo, 250000u);
}

TEST_F(MidiStreamTest, SmpteDivisionsCountFramesWhateverTheTempo) {
  // 25 frames a second of 40 ticks: 1,000 ticks a second, so 500 ticks are 22,050 frames.
  MIDIPROPTIMEDIV smpte{sizeof smpte, 0xE728};
  ASSERT_EQ(midiStreamProperty(stream_, reinterpret_cast<LPBYTE>(&smpte), MIDIPROP_SET | MIDIPROP_TIMEDIV),
            MMSYSERR_NOERROR);
  std::vector<DWORD> events = {0, 0, Tempo(100000), 500, 0, 0x00643C90 | kCallback};
  midiStreamRestart(stream_);
  Queue(events);
  EXPECT_NEAR(FramesUntilCallback(30000), 22050, 1);
}

TEST_F(MidiStreamTest, LongMessagesAreSkippedOverByTheirPaddedLength) {
  // A system exclusive message of 6 bytes takes 8 in the buffer; the next event follows it.
  std::vector<DWORD> events = {0, 0, static_cast<DWORD>(MEVT_LONGMSG) << 24 | 6, 0x047E7FF0, 0x0000F709,
                               10, 0, 0x00643C90 | kCallback};
  midiStreamRestart(stream_);
  Queue(events);
  EXPECT_NEAR(FramesUntilCallback(3000), 2297, 1);
  EXPECT_EQ(Take(), (std::vector<UINT>{MM_MOM_POSITIONCB, MM_MOM_DONE}));
  EXPECT_EQ(positions_, (std::vector<DWORD>{20}));
}

TEST_F(MidiStreamTest, StopAndResetHandQueuedBuffersBackBeforeTheyReturn) {
  std::vector<DWORD> a = {0, 0, 0x00643C90, 960, 0, 0x00003C80};
  std::vector<DWORD> b = {0, 0, 0x00643E90, 960, 0, 0x00003E80};
  MIDIHDR* first = Queue(a);
  MIDIHDR* second = Queue(b);
  midiStreamRestart(stream_);
  wincontrol::mix_sound(1000);
  EXPECT_EQ(midiOutUnprepareHeader(Out(), first, sizeof *first), MIDIERR_STILLPLAYING);
  EXPECT_EQ(midiStreamClose(stream_), MIDIERR_STILLPLAYING);
  ASSERT_EQ(midiStreamStop(stream_), MMSYSERR_NOERROR);
  EXPECT_EQ(first->dwFlags & (MHDR_DONE | MHDR_INQUEUE), static_cast<DWORD>(MHDR_DONE));
  EXPECT_EQ(second->dwFlags & (MHDR_DONE | MHDR_INQUEUE), static_cast<DWORD>(MHDR_DONE));
  EXPECT_EQ(Take(), (std::vector<UINT>{MM_MOM_DONE, MM_MOM_DONE}));
  // Silent once the notes have died away.
  wincontrol::mix_sound(44100);
  std::vector<int16_t> out = wincontrol::mix_sound(441);
  for (int16_t v : out) ASSERT_LT(std::abs(v), 20);
  EXPECT_EQ(midiStreamOut(stream_, first, sizeof *first), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutReset(Out()), MMSYSERR_NOERROR);
  EXPECT_EQ(Take(), (std::vector<UINT>{MM_MOM_DONE}));
}

TEST_F(MidiStreamTest, ShortMessagesSoundAtOnceButSystemMessagesAreIgnored) {
  EXPECT_EQ(midiOutShortMsg(Out(), 0x002FFF), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutShortMsg(Out(), 0x0000F8), MMSYSERR_NOERROR);
  std::vector<int16_t> quiet = wincontrol::mix_sound(4410);
  for (int16_t v : quiet) ASSERT_EQ(v, 0);
  ASSERT_EQ(midiOutShortMsg(Out(), 0x007F3C90), MMSYSERR_NOERROR);
  std::vector<int16_t> note = wincontrol::mix_sound(4410);
  int peak = 0;
  for (int16_t v : note) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_GT(peak, 1000);
  midiOutShortMsg(Out(), 0x00003C80);
}

int Peak(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

// Every stream plays from the one SoundFont of the process: opening one costs no reading of it,
// and closing one leaves the others sounding.
TEST_F(MidiStreamTest, StreamsShareOneSoundFontOpenQuicklyAndCloseWithoutSilencingOthers) {
  UINT device = MIDI_MAPPER;
  std::vector<double> opens;
  for (int i = 0; i < 5; ++i) {
    HMIDISTRM other = nullptr;
    LARGE_INTEGER start, end, frequency;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    ASSERT_EQ(midiStreamOpen(&other, &device, 1, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    QueryPerformanceCounter(&end);
    opens.push_back(1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
    if (i == 2) {
      ASSERT_EQ(midiOutShortMsg(Out(), 0x007F3C90), MMSYSERR_NOERROR);
      ASSERT_EQ(midiOutShortMsg(reinterpret_cast<HMIDIOUT>(other), 0x007F4090), MMSYSERR_NOERROR);
      wincontrol::mix_sound(441);
    }
    EXPECT_EQ(midiStreamClose(other), MMSYSERR_NOERROR);
  }
  std::sort(opens.begin(), opens.end());
  // Reading the SoundFont costs 80 ms or more even optimised; an open without it takes well under
  // a millisecond there (the benchmark shows it), and the margin is for sanitizer builds on a busy
  // machine.
  EXPECT_LT(opens[2], 50.0) << "median open in ms";
  EXPECT_GT(Peak(wincontrol::mix_sound(4410)), 1000);
  midiOutShortMsg(Out(), 0x00003C80);
}

// A note's tail after its release: a General MIDI file's reverb send (controller 91) is heard.
TEST_F(MidiStreamTest, TheReverbSendOfAFileIsHeard) {
  auto tail = [&](int send) {
    midiOutShortMsg(Out(), 0x0000005BB0 | static_cast<DWORD>(send) << 16);
    midiOutShortMsg(Out(), 0x00005DB0);  // no chorus
    midiOutShortMsg(Out(), 0x007F3C90);
    wincontrol::mix_sound(4410);
    midiOutShortMsg(Out(), 0x00003C80);
    wincontrol::mix_sound(8820);
    std::vector<int16_t> after = wincontrol::mix_sound(22050);
    double sum = 0;
    for (int16_t v : after) sum += static_cast<double>(v) * v;
    midiOutReset(Out());
    wincontrol::mix_sound(44100);
    return std::sqrt(sum / static_cast<double>(after.size()));
  };
  const double dry = tail(0);
  const double wet = tail(127);
  EXPECT_GT(wet, 1.5 * dry + 1) << "dry " << dry << ", wet " << wet;
}

TEST_F(MidiStreamTest, RefusesWhatItCannotPlay) {
  std::vector<DWORD> events = {0, 0, 0x00643C90};
  MIDIHDR h{};
  h.lpData = reinterpret_cast<LPSTR>(events.data());
  h.dwBufferLength = h.dwBytesRecorded = 12;
  EXPECT_EQ(midiStreamOut(stream_, &h, sizeof h), MIDIERR_UNPREPARED);
  EXPECT_EQ(midiStreamOut(nullptr, &h, sizeof h), MMSYSERR_INVALHANDLE);
  MIDIPROPTIMEDIV smpte{sizeof smpte, 0xE928};  // -23 frames a second is no SMPTE rate
  EXPECT_EQ(midiStreamProperty(stream_, reinterpret_cast<LPBYTE>(&smpte), MIDIPROP_SET | MIDIPROP_TIMEDIV),
            MMSYSERR_INVALPARAM);
  HMIDISTRM other;
  UINT device = MIDI_MAPPER;
  EXPECT_EQ(midiStreamOpen(&other, &device, 1, 0, 0, CALLBACK_FUNCTION), MMSYSERR_NOTSUPPORTED);
  wincontrol::set_sound_device_missing(true);
  EXPECT_EQ(midiStreamOpen(&other, &device, 1, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
  wincontrol::set_sound_device_missing(false);
  char text[512];
  EXPECT_TRUE(mciGetErrorStringA(MMSYSERR_NODRIVER, text, sizeof text));
  EXPECT_STREQ(text, "There is no driver installed on your system.");
}

}  // namespace
