/*
 * Synthesises the game's sound effects and writes them out as WAVE files. A table entry pairs a
 * path and a length with a function that mixes tones and filtered noise into a floating-point
 * buffer; WriteSounds runs it, then the buffer is scaled to its peak, turned into 16-bit samples
 * and given a RIFF header. The second table is indexed by ActionSound, so its order must follow
 * that enum. Every entry gets a fresh buffer and its own random seed, so no sound depends on the
 * voices of another.
 */
#include "tools/demo/wave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/demo/rng.h"

namespace {

constexpr double PI = 3.14159265358979323846;

enum Shape { SINE, SQUARE, TRIANGLE, SAW };

// Phase counts cycles, not radians: only the fraction matters, so 3.25 and 0.25 give the same
// value. The square stops at 0.7 while the other shapes reach 1, so equal gains do not mean equal
// peaks.
double Oscillate(Shape shape, double phase) {
  const double p = phase - std::floor(phase);
  switch (shape) {
    case SINE:
      return std::sin(2 * PI * p);
    case SQUARE:
      return p < 0.5 ? 0.7 : -0.7;
    case TRIANGLE:
      // Runs from 1 at p = 0 down to -1 at p = 0.5 and back up.
      return 4 * std::fabs(p - 0.5) - 1;
    case SAW:
      return 2 * p - 1;
  }
  return 0;
}

// A short sound being put together in floating point, one voice at a time.
class Sound {
 public:
  // The length is cut to whole samples: 0.05 s gives 1102.5, so 1102. The buffer never grows;
  // voices that run past it lose their tail.
  explicit Sound(double dSeconds) : m_v(static_cast<size_t>(dSeconds * WAVE_RATE), 0.0) {}

  // A tone gliding from f0 to f1, with a quick attack and an exponential decay.
  void Tone(double dStart, double dLength, double f0, double f1, Shape shape, double dGain, double dDecay = 4.0,
            double dVibrato = 0) {
    // Phase is summed sample by sample because the frequency changes along the way; multiplying
    // the current frequency by the elapsed time would bend the pitch of a glide.
    double phase = 0;
    const size_t n0 = At(dStart), n = static_cast<size_t>(dLength * WAVE_RATE);
    for (size_t i = 0; i < n && n0 + i < m_v.size(); i++) {
      const double t = static_cast<double>(i) / n;
      // The glide is geometric, equal ratios in equal times: 300 to 1200 Hz passes 600 at the
      // middle, not 750. Both ends must therefore be above zero. Vibrato is a fraction of the
      // pitch, swinging six times a second, so 0.05 means 5 percent either way.
      const double f = f0 * std::pow(f1 / f0, t) * (1 + dVibrato * std::sin(2 * PI * 6 * i / WAVE_RATE));
      phase += f / WAVE_RATE;
      m_v[n0 + i] += dGain * Envelope(i, n, t, dDecay) * Oscillate(shape, phase);
    }
  }

  // Noise through a one-pole low-pass whose cut-off glides from c0 to c1 (0..1).
  void Noise(double dStart, double dLength, double c0, double c1, double dGain, double dDecay, Rng& rng) {
    // The filter's memory, local to the call, so two noise voices do not colour each other.
    double y = 0;
    const size_t n0 = At(dStart), n = static_cast<size_t>(dLength * WAVE_RATE);
    for (size_t i = 0; i < n && n0 + i < m_v.size(); i++) {
      const double t = static_cast<double>(i) / n;
      const double c = c0 + (c1 - c0) * t;
      // With c at 1 the output is the raw noise; the smaller c is, the more of the old value stays
      // and the duller the sound gets, as in the 0.04 to 0.02 of the quake.
      y += c * ((rng.Unit() * 2 - 1) - y);
      m_v[n0 + i] += dGain * Envelope(i, n, t, dDecay) * y * 2.2;
    }
  }

  // 16-bit samples, the loudest peak at about 0.8 of full scale.
  std::vector<int16_t> Samples() const {
    // Starts just above zero so that a silent buffer divides cleanly and yields zeros. Scaling to
    // the peak also means that gains only set the balance between the voices of one sound, not its
    // final loudness.
    double peak = 1e-9;
    for (double s : m_v) peak = std::max(peak, std::fabs(s));
    std::vector<int16_t> out(m_v.size());
    for (size_t i = 0; i < m_v.size(); i++) {
      // The last 200 samples, about 9 ms, ramp down to 1/200, which also softens a voice cut off
      // by the end of the buffer.
      const double fade = std::min(1.0, (m_v.size() - i) / 200.0);
      // The largest possible value is 0.8 * 32767, about 26214, so the cast to 16 bits cannot
      // overflow.
      out[i] = static_cast<int16_t>(std::lround(m_v[i] / peak * 0.8 * fade * 32767));
    }
    return out;
  }

 private:
  size_t At(double dSeconds) const { return static_cast<size_t>(dSeconds * WAVE_RATE); }
  // A 4 ms attack, the decay, and a 6 ms release so that no voice ends in a click.
  static double Envelope(size_t i, size_t n, double t, double dDecay) {
    // The attack spans about 88 samples and the release about 132. In voices shorter than both
    // together the ramps overlap and multiply. The decay runs over the voice's own length, not
    // seconds: 4 leaves about 2 percent at the end, however long it is.
    const double attack = std::min(1.0, i / (0.004 * WAVE_RATE));
    const double release = std::min(1.0, (n - i) / (0.006 * WAVE_RATE));
    return attack * release * std::exp(-dDecay * t);
  }
  std::vector<double> m_v;
};

// Bytes go out lowest first, the order RIFF requires, whatever the byte order of the machine.
void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; i++) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutU16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}

std::string EncodeWave(const Sound& sound) {
  const std::vector<int16_t> samples = sound.Samples();
  const uint32_t nData = static_cast<uint32_t>(samples.size() * 2);
  std::string s = "RIFF";
  // The RIFF size leaves out its own eight bytes: 4 for "WAVE", 24 for the format chunk and 8 for
  // the data header make 36. A sound of 1102 samples has 2204 data bytes and so writes 2240.
  PutU32(s, 36 + nData);
  s += "WAVEfmt ";
  PutU32(s, 16);
  // Format 1 is plain PCM; the next field is the channel count.
  PutU16(s, 1);
  PutU16(s, 1);
  PutU32(s, WAVE_RATE);
  // Bytes per second, then bytes per sample frame; both follow from 16-bit mono and must change
  // with it.
  PutU32(s, WAVE_RATE * 2);
  PutU16(s, 2);
  PutU16(s, 16);
  s += "data";
  PutU32(s, nData);
  for (int16_t v : samples) PutU16(s, static_cast<uint16_t>(v));
  return s;
}

// Equal temperament: note 69 is 440 Hz and twelve steps double it, so 81 is 880 Hz.
double Note(int nMidi) { return 440.0 * std::pow(2.0, (nMidi - 69) / 12.0); }

// The length must cover the latest end among the voices that the function adds.
struct SoundDesc {
  const char* lpPath;
  double dSeconds;
  std::function<void(Sound&, Rng&)> make;
};

const SoundDesc SystemSounds[] = {
    {"wave\\カーソル移動.wav", 0.05, [](Sound& s, Rng&) { s.Tone(0, 0.04, 1800, 1700, SQUARE, 0.5, 6); }},
    {"wave\\決定.wav", 0.16, [](Sound& s, Rng&) {
       s.Tone(0, 0.06, Note(81), Note(81), TRIANGLE, 0.6, 2);
       s.Tone(0.06, 0.10, Note(88), Note(88), TRIANGLE, 0.6, 4);
     }},
    {"wave\\キャンセル.wav", 0.14, [](Sound& s, Rng&) { s.Tone(0, 0.13, 660, 380, TRIANGLE, 0.6, 3); }},
    {"wave\\エラー.wav", 0.24, [](Sound& s, Rng&) {
       // The two squares stay 7 Hz apart, which makes them beat roughly against each other.
       s.Tone(0, 0.22, 140, 130, SQUARE, 0.5, 1, 0.05);
       s.Tone(0, 0.22, 147, 137, SQUARE, 0.4, 1);
     }},
    {"wave\\装備.wav", 0.30, [](Sound& s, Rng& rng) {
       s.Noise(0, 0.03, 0.9, 0.5, 0.4, 8, rng);
       s.Tone(0, 0.28, 2400, 2380, SINE, 0.5, 6);
       s.Tone(0, 0.25, 3150, 3120, SINE, 0.35, 8);
     }},
    {"wave\\メッセージ.wav", 0.08, [](Sound& s, Rng&) { s.Tone(0, 0.07, 1040, 1040, SINE, 0.6, 4); }},
    {"wave\\売買.wav", 0.26, [](Sound& s, Rng&) {
       s.Tone(0, 0.06, Note(95), Note(95), SQUARE, 0.4, 1);
       s.Tone(0.06, 0.20, Note(100), Note(100), SQUARE, 0.4, 3);
     }},
    {"wave\\クリア.wav", 1.40, [](Sound& s, Rng&) {
       const int arp[] = {72, 76, 79, 84};
       for (int i = 0; i < 4; i++) s.Tone(i * 0.11, 0.14, Note(arp[i]), Note(arp[i]), SQUARE, 0.35, 1);
       // The held chord comes in at 0.46 s, just as the last arpeggio note (0.33 + 0.14 s) fades.
       for (int n : {72, 76, 79, 84}) s.Tone(0.46, 0.9, Note(n), Note(n), TRIANGLE, 0.3, 2, 0.004);
       s.Tone(0.46, 0.9, Note(60), Note(60), SQUARE, 0.2, 2);
     }},
    {"wave\\攻撃.wav", 0.20, [](Sound& s, Rng& rng) {
       s.Noise(0, 0.16, 0.6, 0.15, 0.7, 5, rng);
       s.Tone(0, 0.15, 120, 55, SINE, 0.8, 4);
     }},
    {"wave\\必殺.wav", 0.42, [](Sound& s, Rng& rng) {
       s.Noise(0, 0.3, 0.9, 0.2, 0.8, 3, rng);
       s.Tone(0, 0.25, 150, 45, SINE, 0.9, 3);
       s.Tone(0.02, 0.38, 2200, 1900, SINE, 0.3, 5);
       s.Tone(0.02, 0.38, 3300, 2900, SINE, 0.2, 6);
     }},
    {"wave\\回復.wav", 0.60, [](Sound& s, Rng&) {
       const int arp[] = {76, 79, 83, 88, 91};
       for (int i = 0; i < 5; i++) s.Tone(i * 0.07, 0.3, Note(arp[i]), Note(arp[i]), SINE, 0.4, 3, 0.01);
     }},
};

// Entries stand in the order of ActionSound. Too many will not compile, but a short list does,
// leaving a null path and an empty function that throws when called.
const SoundDesc ActionSounds[SOUND_COUNT] = {
    {"wave\\Swing.wav", 0.25, [](Sound& s, Rng& rng) { s.Noise(0, 0.22, 0.05, 0.5, 0.8, 2, rng); }},
    {"wave\\Thrust.wav", 0.2, [](Sound& s, Rng& rng) {
       s.Noise(0, 0.08, 0.3, 0.7, 0.6, 2, rng);
       s.Tone(0.07, 0.1, 400, 200, TRIANGLE, 0.6, 6);
     }},
    {"wave\\Arrow.wav", 0.35, [](Sound& s, Rng& rng) {
       s.Tone(0, 0.25, 2600, 1500, SINE, 0.3, 1);
       s.Noise(0.24, 0.1, 0.5, 0.1, 0.8, 6, rng);
     }},
    {"wave\\Fire.wav", 0.6, [](Sound& s, Rng& rng) {
       s.Noise(0, 0.55, 0.15, 0.05, 0.9, 2, rng);
       for (int i = 0; i < 8; i++) s.Noise(0.05 + i * 0.06, 0.015, 0.9, 0.9, 0.4, 4, rng);
       s.Tone(0, 0.5, 90, 60, SINE, 0.4, 2);
     }},
    {"wave\\Ice.wav", 0.6, [](Sound& s, Rng&) {
       const int notes[] = {96, 100, 103, 98, 101};
       for (int i = 0; i < 5; i++) s.Tone(i * 0.06, 0.3, Note(notes[i]), Note(notes[i]), SINE, 0.3, 5);
     }},
    {"wave\\Thunder.wav", 0.9, [](Sound& s, Rng& rng) {
       s.Noise(0, 0.05, 1.0, 0.8, 1.0, 2, rng);
       s.Noise(0.03, 0.85, 0.3, 0.03, 0.9, 3, rng);
       s.Tone(0.03, 0.6, 70, 40, SINE, 0.5, 3);
     }},
    {"wave\\Chime.wav", 0.8, [](Sound& s, Rng&) {
       s.Tone(0, 0.75, Note(84), Note(84), SINE, 0.5, 4);
       // A partial at 2.76 times the base is no whole multiple of it, which gives the metallic
       // ring of a bell.
       s.Tone(0, 0.75, Note(84) * 2.76, Note(84) * 2.76, SINE, 0.2, 6);
       s.Tone(0.12, 0.6, Note(91), Note(91), SINE, 0.4, 4);
     }},
    {"wave\\Shield.wav", 0.6, [](Sound& s, Rng&) {
       s.Tone(0, 0.55, 220, 330, TRIANGLE, 0.4, 2, 0.02);
       s.Tone(0.05, 0.5, 1320, 1760, SINE, 0.2, 3);
     }},
    {"wave\\Clock.wav", 0.7, [](Sound& s, Rng& rng) {
       for (int i = 0; i < 6; i++) {
         s.Noise(i * 0.11, 0.02, 0.9, 0.9, 0.5, 8, rng);
         s.Tone(i * 0.11, 0.05, i % 2 ? 1500 : 1200, i % 2 ? 1500 : 1200, SINE, 0.4, 8);
       }
       s.Tone(0.0, 0.7, 300, 150, SINE, 0.2, 1, 0.03);
     }},
    {"wave\\Rise.wav", 0.5, [](Sound& s, Rng&) {
       s.Tone(0, 0.45, 300, 1200, SQUARE, 0.3, 1);
       s.Tone(0, 0.45, 450, 1800, TRIANGLE, 0.3, 1);
     }},
    {"wave\\Quake.wav", 0.9, [](Sound& s, Rng& rng) {
       s.Noise(0, 0.85, 0.04, 0.02, 1.0, 1.5, rng);
       s.Tone(0, 0.8, 50, 35, SQUARE, 0.3, 2, 0.1);
     }},
    {"wave\\Dark.wav", 0.7, [](Sound& s, Rng&) {
       s.Tone(0, 0.65, 330, 80, SAW, 0.4, 2, 0.06);
       s.Tone(0, 0.65, 335, 82, SAW, 0.3, 2);
     }},
    {"wave\\Bite.wav", 0.3, [](Sound& s, Rng& rng) {
       s.Noise(0, 0.05, 0.8, 0.4, 0.8, 5, rng);
       s.Noise(0.12, 0.06, 0.8, 0.3, 0.9, 5, rng);
       s.Tone(0.12, 0.1, 180, 90, SINE, 0.5, 5);
     }},
    {"wave\\Drink.wav", 0.45, [](Sound& s, Rng& rng) {
       for (int i = 0; i < 5; i++) {
         const double f = 500 + rng.Below(400);
         s.Tone(i * 0.08, 0.07, f, f * 1.8, SINE, 0.5, 3);
       }
     }},
};

}  // namespace

// The value is used as an index without a check, so it must be below SOUND_COUNT.
const char* ActionSoundPath(ActionSound sound) { return ActionSounds[sound].lpPath; }

void WriteSounds(GameFolder& folder) {
  folder.MakeFolder("wave");
  // Seeds follow table position: system sounds start at 300 and action sounds go on at 311. An
  // entry inserted in the middle shifts the seeds, and so the noise, of those after it.
  uint32_t nSeed = 300;
  for (const SoundDesc* list : {SystemSounds, ActionSounds}) {
    // In the list both tables have become bare pointers, so the length has to be found again by
    // asking which one this is.
    const size_t nCount = list == SystemSounds ? sizeof SystemSounds / sizeof SystemSounds[0] : static_cast<size_t>(SOUND_COUNT);
    for (size_t i = 0; i < nCount; i++) {
      Sound sound(list[i].dSeconds);
      Rng rng(nSeed++);
      list[i].make(sound, rng);
      folder.WriteFile(list[i].lpPath, EncodeWave(sound));
    }
  }
}
