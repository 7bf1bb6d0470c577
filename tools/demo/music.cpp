/*
 * Composes the demo's music and writes each piece as a MIDI file, with the first piece also
 * encoded as Ogg Vorbis. WriteMusic holds the table of pieces. Compose turns one description into
 * note lists timed in ticks, and EncodeMidi packs those lists into tracks. For the first piece,
 * Render plays the same lists into samples and EncodeOgg compresses them, so both copies share one
 * melody and accompaniment. Random draws happen only in Compose, from the piece's own seed, so
 * adding, removing or reordering a draw changes the notes that follow it in that piece.
 */
#include "tools/demo/music.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/demo/rng.h"
#include "tools/demo/gamedb.h"

namespace {

constexpr int TICKS = 480;  // per quarter note
constexpr int OGG_RATE = 22050;

// Start times count from the beginning of the piece, not of the bar, and keys are MIDI key
// numbers.
struct NoteEvent {
  int nStart, nLength;  // ticks
  int nKey, nVelocity;
};

// One piece: a chord progression over a scale, and the instruments of its four parts.
struct PieceDesc {
  const char* lpFile;
  int nTempo;  // quarter notes a minute
  int nRoot;   // MIDI key of the tonic
  bool bMinor;
  // Compose places a cadence in every fourth bar, so a length that is a multiple of four makes the
  // piece end on one.
  std::vector<int> vProgression;  // scale degree (0-based) of each bar's chord
  int nRepeats;
  int nMelody, nChords, nBass;  // General MIDI programs
  bool bDrums;
  bool bArpeggio;
  uint32_t nSeed;
};

// nEnd is the tick where the last repeat ends. It closes every MIDI track and sets the length of
// the rendered samples.
struct Parts {
  std::vector<NoteEvent> melody, chords, bass, drums;
  int nEnd;
};

// Turns a scale degree into a MIDI key. Degrees outside 0 to 6 move by whole octaves, and floor
// keeps this right below zero: -1 gives octave -1 and step 6. With root 62 in minor, degree 9
// gives octave 1 and step 2, so 62 + 12 + 3 = 77.
int ScaleKey(const PieceDesc& p, int nDegree) {
  static const int Major[7] = {0, 2, 4, 5, 7, 9, 11};
  static const int Minor[7] = {0, 2, 3, 5, 7, 8, 10};
  const int nOctave = static_cast<int>(std::floor(nDegree / 7.0));
  const int d = nDegree - 7 * nOctave;
  return p.nRoot + 12 * nOctave + (p.bMinor ? Minor : Major)[d];
}

Parts Compose(const PieceDesc& p) {
  Parts parts;
  Rng rng(p.nSeed);
  const int nBar = 4 * TICKS;
  // The melody walks the scale near the chord tones; the same phrase returns in every repeat
  // with small changes, and each four-bar phrase ends on a long chord tone.
  std::vector<NoteEvent> phrase;
  // The melody starts on the tonic one octave above the root. The degree carries over from note to
  // note and bar to bar, which keeps the line moving in small steps.
  int degree = 7;
  const int nBars = static_cast<int>(p.vProgression.size());
  for (int bar = 0; bar < nBars; bar++) {
    const int chord = p.vProgression[bar];
    const bool bCadence = bar % 4 == 3;
    int t = 0;
    while (t < nBar) {
      int len = TICKS;
      // From the third beat of a cadence bar, one note fills what is left of the bar, and no
      // length is drawn for it.
      if (bCadence && t >= TICKS * 2) {
        len = nBar - t;
      } else {
        const int r = rng.Below(10);
        // Of ten draws, four give a half beat, four a beat, one a beat and a half and one two
        // beats. The cut on the next line stops a note from crossing the bar line.
        len = r < 4 ? TICKS / 2 : r < 8 ? TICKS : r < 9 ? TICKS * 3 / 2 : TICKS * 2;
        len = std::min(len, nBar - t);
      }
      const bool bStrong = t % TICKS == 0;
      int step = rng.Below(5) - 2;
      if (bStrong) {
        // Pull strong beats onto the chord's root, third or fifth.
        const int targets[3] = {chord + 7, chord + 9, chord + 11};
        int best = targets[0];
        // Picks the chord tone closest to where the random step would have landed, the lower one
        // on a tie. From degree 7 with step 2 over chord 0, the targets 7, 9 and 11 give 9.
        for (int target : targets)
          if (std::abs(target - degree - step) < std::abs(best - degree - step)) best = target;
        step = best - degree;
      }
      // Holds the melody between degrees 4 and 13, which also caps chord tones above 13.
      degree = std::clamp(degree + step, 4, 13);
      // Runs after the clamp, so a cadence note of two beats or more lands on the chord's root
      // whatever the walk chose. Chords run from 0 to 6, so the result stays within 13.
      if (bCadence && len >= TICKS * 2) degree = chord + 7;
      phrase.push_back({bar * nBar + t, len, ScaleKey(p, degree), bStrong ? 96 : 80});
      t += len;
    }
  }
  const int nLoop = nBars * nBar;
  for (int rep = 0; rep < p.nRepeats; rep++) {
    for (const NoteEvent& n : phrase) {
      NoteEvent e = n;
      e.nStart += rep * nLoop;
      // Only the second, fourth and later even passes are varied, by two semitones up or one down.
      // The change is made on the copy, so the phrase itself stays intact for the next pass.
      if (rep % 2 == 1 && rng.Below(6) == 0) e.nKey += rng.Below(2) ? 2 : -1;
      parts.melody.push_back(e);
    }
    for (int bar = 0; bar < nBars; bar++) {
      const int chord = p.vProgression[bar];
      const int t0 = rep * nLoop + bar * nBar;
      const int keys[3] = {ScaleKey(p, chord), ScaleKey(p, chord + 2), ScaleKey(p, chord + 4)};
      if (p.bArpeggio) {
        // Eight half-beat notes a bar, taking the chord's keys in the order 0, 1, 2, 1, 1, 2, 0,
        // 1.
        for (int i = 0; i < 8; i++) parts.chords.push_back({t0 + i * TICKS / 2, TICKS / 2, keys[(i % 4 == 3) ? 1 : i % 3] , 64});
      } else {
        for (int k : keys) parts.chords.push_back({t0, nBar, k, 60});
      }
      // Two octaves below the chord. The bar then plays the root, the key seven semitones up, and
      // last the root again, raised an octave in odd bars.
      const int root = ScaleKey(p, chord) - 24;
      parts.bass.push_back({t0, TICKS * 2 - 40, root, 100});
      parts.bass.push_back({t0 + TICKS * 2, TICKS, root + 7, 90});
      parts.bass.push_back({t0 + TICKS * 3, TICKS, bar % 2 ? root + 12 : root, 90});
      if (p.bDrums) {
        // Drum keys choose an instrument rather than a pitch on the General MIDI percussion
        // channel: 42 is the closed hi-hat, 36 the bass drum, 38 the snare and 49 the crash
        // cymbal.
        for (int i = 0; i < 8; i++) parts.drums.push_back({t0 + i * TICKS / 2, TICKS / 4, 42, i % 2 ? 60 : 80});
        parts.drums.push_back({t0, TICKS / 2, 36, 110});
        parts.drums.push_back({t0 + TICKS * 2, TICKS / 2, 36, 100});
        parts.drums.push_back({t0 + TICKS, TICKS / 2, 38, 100});
        parts.drums.push_back({t0 + TICKS * 3, TICKS / 2, 38, 100});
        if (bar % 4 == 3) parts.drums.push_back({t0 + TICKS * 3 + TICKS / 2, TICKS / 2, 38, 90});
        if (bar % 8 == 0) parts.drums.push_back({t0, TICKS * 2, 49, 90});
      }
    }
  }
  parts.nEnd = p.nRepeats * nLoop;
  return parts;
}

// Writes a MIDI variable-length number: seven bits a byte, highest group first, with the top bit
// set on all but the last byte. The groups are collected lowest first and then emitted backwards.
// 480 becomes 83 60 in hex. Five bytes are enough for any 32-bit value.
void PutVar(std::string& s, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  bytes[n++] = v & 0x7F;
  while (v >>= 7) bytes[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
  while (n) s += static_cast<char>(bytes[--n]);
}

// Writes the low nBytes bytes of v, highest first, and drops anything above them. 480 in two bytes
// is 01 E0 in hex.
void PutBE(std::string& s, uint32_t v, int nBytes) {
  for (int i = nBytes - 1; i >= 0; i--) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct MidiEvent {
  int nTick;
  int nOrder;  // note-offs before note-ons at the same tick
  std::string bytes;
};

// Builds a complete track chunk. MIDI stores the gap since the previous event instead of an
// absolute time, so the events must be sorted first, or a gap would go negative and wrap. The
// stable sort keeps events of equal tick and order as they were added.
std::string Track(std::vector<MidiEvent> events, int nEnd) {
  std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) {
    return a.nTick != b.nTick ? a.nTick < b.nTick : a.nOrder < b.nOrder;
  });
  std::string body;
  int last = 0;
  for (const MidiEvent& e : events) {
    PutVar(body, static_cast<uint32_t>(e.nTick - last));
    body += e.bytes;
    last = e.nTick;
  }
  // The end marker waits until nEnd, so tracks whose last note stops earlier still last as long as
  // the others.
  PutVar(body, static_cast<uint32_t>(std::max(0, nEnd - last)));
  // The length is given because the marker contains a zero byte, where a plain C string would end.
  body += std::string("\xFF\x2F\x00", 3);
  std::string s = "MTrk";
  PutBE(s, static_cast<uint32_t>(body.size()), 4);
  return s + body;
}

// Builds the track of one part on one channel. A negative nProgram leaves out the program change,
// as the drums need. The setup events have order 0, so they come before the notes at tick 0.
std::string NoteTrack(const std::vector<NoteEvent>& notes, int nChannel, int nProgram, int nVolume, int nPan, int nEnd) {
  std::vector<MidiEvent> ev;
  const char ch = static_cast<char>(nChannel);
  if (nProgram >= 0) ev.push_back({0, 0, std::string{static_cast<char>(0xC0 | ch), static_cast<char>(nProgram)}});
  ev.push_back({0, 0, std::string{static_cast<char>(0xB0 | ch), 7, static_cast<char>(nVolume)}});
  ev.push_back({0, 0, std::string{static_cast<char>(0xB0 | ch), 10, static_cast<char>(nPan)}});
  for (const NoteEvent& n : notes) {
    ev.push_back({n.nStart, 1, std::string{static_cast<char>(0x90 | ch), static_cast<char>(n.nKey), static_cast<char>(n.nVelocity)}});
    // Each note is released 10 ticks early, so the same key can sound again at once as a separate
    // note. Lengths must therefore exceed 10; the shortest that Compose makes is 120.
    ev.push_back({n.nStart + n.nLength - 10, 0, std::string{static_cast<char>(0x80 | ch), static_cast<char>(n.nKey), 0}});
  }
  return Track(ev, nEnd);
}

std::string EncodeMidi(const PieceDesc& p, const Parts& parts) {
  std::string s = "MThd";
  PutBE(s, 6, 4);
  PutBE(s, 1, 2);
  // Must match the number of tracks appended below: the tempo track, three parts and, if present,
  // the drums.
  PutBE(s, p.bDrums ? 5 : 4, 2);
  PutBE(s, TICKS, 2);
  // MIDI tempo is microseconds per quarter note: 84 a minute gives 714285.
  const uint32_t nMicros = 60000000u / static_cast<uint32_t>(p.nTempo);
  std::string tempo = "\xFF\x51\x03";
  PutBE(tempo, nMicros, 3);
  s += Track({{0, 0, std::string("\xFF\x58\x04\x04\x02\x18\x08", 7)}, {0, 0, tempo}}, parts.nEnd);
  s += NoteTrack(parts.melody, 0, p.nMelody, 110, 64, parts.nEnd);
  s += NoteTrack(parts.chords, 1, p.nChords, 80, 44, parts.nEnd);
  s += NoteTrack(parts.bass, 2, p.nBass, 100, 84, parts.nEnd);
  if (p.bDrums) s += NoteTrack(parts.drums, 9, -1, 90, 64, parts.nEnd);
  return s;
}

// The title piece played by a small synthesiser of our own: soft pipes over a plucked bass and
// a pad, for the Ogg copy of the music.
std::vector<float> Render(const PieceDesc& p, const Parts& parts) {
  const double dSecPerTick = 60.0 / p.nTempo / TICKS;
  // One mono sample per 1/22050 second. The 30720 ticks of the title at 84 a minute last about
  // 45.7 seconds.
  const size_t nSamples = static_cast<size_t>(parts.nEnd * dSecPerTick * OGG_RATE);
  std::vector<float> out(nSamples, 0.0f);
  auto play = [&](const std::vector<NoteEvent>& notes, double dGain, int nHarmonics, double dDecay) {
    for (const NoteEvent& n : notes) {
      // Equal temperament around key 69 at 440 Hz; key 81 gives 880.
      const double f = 440.0 * std::pow(2.0, (n.nKey - 69) / 12.0);
      const size_t s0 = static_cast<size_t>(n.nStart * dSecPerTick * OGG_RATE);
      const size_t len = static_cast<size_t>(n.nLength * dSecPerTick * OGG_RATE);
      const size_t tail = OGG_RATE / 10;
      for (size_t i = 0; i < len + tail && s0 + i < nSamples; i++) {
        const double t = static_cast<double>(i) / OGG_RATE;
        // A 20 ms rise avoids a click at the start, and the exponential then lets the note die
        // away, faster for a larger dDecay. The tenth of a second after the note's length fades to
        // zero so that its end does not click either.
        double env = std::min(1.0, t / 0.02) * std::exp(-dDecay * t);
        if (i >= len) env *= 1.0 - static_cast<double>(i - len) / tail;
        double v = 0;
        for (int h = 1; h <= nHarmonics; h++) v += std::sin(2 * M_PI * f * h * t) / (h * h);
        out[s0 + i] += static_cast<float>(dGain * env * v * n.nVelocity / 127.0);
      }
    }
  };
  play(parts.melody, 0.30, 3, 0.8);
  play(parts.chords, 0.10, 2, 0.3);
  play(parts.bass, 0.28, 4, 2.5);
  // Starting just above zero keeps the division below defined when every sample is silent.
  // Otherwise the loudest sample is scaled to 0.8, however many notes overlap.
  float peak = 1e-6f;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  for (float& v : out) v = v / peak * 0.8f;
  return out;
}

// Copies the page at once, because its pointers refer to memory that the stream reuses on later
// calls.
void AppendPage(std::string& s, const ogg_page& og) {
  s.append(reinterpret_cast<const char*>(og.header), og.header_len);
  s.append(reinterpret_cast<const char*>(og.body), og.body_len);
}

// Compresses mono samples into a whole Ogg Vorbis file in memory. An empty string means that the
// encoder refused the settings.
std::string EncodeOgg(const std::vector<float>& pcm) {
  std::string s;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, OGG_RATE, 0.3f) != 0) {
    vorbis_info_clear(&vi);
    return s;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Lanternvale");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A fixed serial number, so that every run writes the same bytes.
  ogg_stream_init(&os, 0x4C56);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  // The three header packets must come first and in this order. The flush after them forces out
  // their pages, so that audio begins on a fresh page as Vorbis requires.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page og;
  while (ogg_stream_flush(&os, &og)) AppendPage(s, og);
  // Moves every block that the encoder has ready through analysis and bitrate management into the
  // stream, and takes out the pages that are full. It runs after each chunk, and once more after
  // the end is signalled.
  auto drain = [&]() {
    ogg_packet op;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) AppendPage(s, og);
      }
    }
  };
  const size_t nChunk = 4096;
  for (size_t pos = 0; pos < pcm.size(); pos += nChunk) {
    const size_t n = std::min(nChunk, pcm.size() - pos);
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    std::copy(pcm.begin() + static_cast<long>(pos), pcm.begin() + static_cast<long>(pos + n), buffer[0]);
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  // Zero samples tells the encoder that the input has ended, so the next drain yields the
  // remaining blocks and marks the last packet.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og)) AppendPage(s, og);
  // Released in reverse order of setup, since the block depends on the encoder state and that
  // state on vi.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return s;
}

}  // namespace

void WriteMusic(GameFolder& folder) {
  folder.MakeFolder("bgm");
  // Degrees: 0 tonic .. 6; each progression returns to its first chord so that the loop closes.
  const PieceDesc Title = {MusicTitleMid, 84, 62, true, {0, 5, 2, 6, 0, 5, 6, 4, 0, 3, 5, 2, 3, 6, 4, 4}, 1, 73, 48, 32, false, true, 11};
  const PieceDesc Pieces[] = {
      Title,
      {MusicWorld, 108, 60, false, {0, 3, 4, 0, 5, 3, 1, 4}, 2, 68, 21, 33, false, true, 23},
      {MusicStage, 120, 57, true, {0, 5, 2, 6, 0, 3, 4, 4}, 3, 56, 49, 38, true, false, 37},
      {MusicBattle, 150, 64, true, {0, 0, 5, 6, 0, 3, 4, 4}, 4, 30, 48, 34, true, true, 41},
      {MusicBoss, 140, 60, true, {0, 1, 0, 4, 5, 3, 1, 4}, 3, 19, 52, 38, true, false, 53},
  };
  for (const PieceDesc& piece : Pieces) {
    const Parts parts = Compose(piece);
    folder.WriteFile(piece.lpFile, EncodeMidi(piece, parts));
    // Comparing addresses works because the loop variable is a reference into the table, so the
    // title must stay first.
    if (&piece == &Pieces[0]) {
      const std::string ogg = EncodeOgg(Render(piece, parts));
      if (ogg.empty()) folder.Wrote(MusicTitleOgg, false);
      else folder.WriteFile(MusicTitleOgg, ogg);
    }
  }
}
