// Sound files written by the tests (WAVE, standard MIDI, Ogg Vorbis) and the hand-moved mixer.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "control.h"

namespace soundfiles {

inline std::string Le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

inline std::string Be(uint32_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// A 16-bit mono WAVE of a sine of `hz` for `seconds`, then `silence` seconds of nothing.
inline std::string ToneWave(int rate, double hz, double seconds, double silence = 0) {
  std::string data;
  int tone = static_cast<int>(rate * seconds), total = tone + static_cast<int>(rate * silence);
  for (int i = 0; i < total; ++i) {
    double v = i < tone ? 0.5 * std::sin(2 * M_PI * hz * i / rate) : 0;
    data += Le(static_cast<uint32_t>(static_cast<int16_t>(v * 32767)), 2);
  }
  std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) + Le(rate, 4) + Le(rate * 2, 4) + Le(2, 2) + Le(16, 2);
  std::string body = "WAVE" + fmt + "data" + Le(static_cast<uint32_t>(data.size()), 4) + data;
  return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

// An Ogg Vorbis file made by oggenc from the WAVE (the serial number keeps it the same each run).
inline void WriteOgg(const std::filesystem::path& ogg, const std::string& wave) {
  std::filesystem::path wav = ogg;
  wav.replace_extension(".src.wav");
  std::filesystem::create_directories(ogg.parent_path());
  std::ofstream(wav, std::ios::binary) << wave;
  std::string command = "oggenc -Q -s 7 -o '" + ogg.string() + "' '" + wav.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::filesystem::remove(wav);
}

// The Ogg file's first page with another sample rate and channel count in its Vorbis
// identification header, and the page's checksum made right again.
inline std::string WithOggFormat(std::string ogg, uint32_t rate, uint8_t channels) {
  const size_t segments = static_cast<uint8_t>(ogg[26]);
  size_t page = 27 + segments;
  for (size_t i = 0; i < segments; ++i) page += static_cast<uint8_t>(ogg[27 + i]);
  const size_t header = 27 + segments;  // packet type, "vorbis", version, channels, rate
  ogg[header + 11] = static_cast<char>(channels);
  ogg.replace(header + 12, 4, Le(rate, 4));
  ogg.replace(22, 4, std::string(4, '\0'));
  uint32_t crc = 0;
  for (size_t i = 0; i < page; ++i) {
    crc ^= static_cast<uint32_t>(static_cast<uint8_t>(ogg[i])) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
  }
  ogg.replace(22, 4, Le(crc, 4));
  return ogg;
}

// A format-0 file, 96 ticks a quarter at 120 beats a minute: a chord held for `beats` beats.
inline std::string ChordMidi(int beats) {
  std::string e = std::string("\0\xC0\x00", 3);
  for (int key : {60, 64, 67}) e += std::string(1, '\0') + "\x90" + static_cast<char>(key) + "\x64";
  uint32_t ticks = static_cast<uint32_t>(beats) * 96;
  e += static_cast<char>(0x80 | (ticks >> 7)) + std::string(1, static_cast<char>(ticks & 0x7F)) + "\x80\x3C" + std::string(1, '\0');
  e += std::string("\0\x80\x40\x00\0\x80\x43\x00\0\xFF\x2F\x00", 12);
  return "MThd" + Be(6, 4) + Be(0, 2) + Be(1, 2) + Be(96, 2) + "MTrk" + Be(static_cast<uint32_t>(e.size()), 4) + e;
}

// The same, but the chord struck anew on every beat (80 ticks on, 16 off), so that any stretch of
// the piece sounds alike.
inline std::string BeatsMidi(int beats) {
  std::string e = std::string("\0\xC0\x00", 3);
  for (int b = 0; b < beats; ++b) {
    e += std::string("\x10\x90\x3C\x64\0\x90\x40\x64\0\x90\x43\x64", 12);
    e += std::string("\x50\x80\x3C\x00\0\x80\x40\x00\0\x80\x43\x00", 12);
  }
  e += std::string("\0\xFF\x2F\x00", 4);
  return "MThd" + Be(6, 4) + Be(0, 2) + Be(1, 2) + Be(96, 2) + "MTrk" + Be(static_cast<uint32_t>(e.size()), 4) + e;
}

// Mixes by hand in steps of 10 ms, giving the players' callback threads a millisecond between
// them to refill their buffers.
inline std::vector<int16_t> Mix(int frames) {
  std::vector<int16_t> all;
  for (int done = 0; done < frames; done += 441) {
    std::vector<int16_t> part = wincontrol::mix_sound(std::min(441, frames - done));
    all.insert(all.end(), part.begin(), part.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return all;
}

inline int Peak(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

// Waits in real time, without mixing, until `done()` (at most two seconds): what a callback
// thread does with a callback already posted does not depend on how busy the machine is.
template <class Done>
bool WaitFor(Done done) {
  for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

inline double Rms(const std::vector<int16_t>& samples, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, samples.size());
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

}  // namespace soundfiles
