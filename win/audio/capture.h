// A WAV file that receives the mixed sound (16-bit stereo, 44,100 Hz) for tests and listening.
#pragma once
#include <cstdint>
#include <cstdio>

namespace winaudio {

class WavCapture {
 public:
  ~WavCapture() { close(); }
  bool open(const char* path);  // a capture already open is finished first
  void write(const int16_t* frames, int count);
  void close();  // writes the final sizes into the header

 private:
  std::FILE* file_ = nullptr;
  uint32_t data_bytes_ = 0;
};

}  // namespace winaudio
