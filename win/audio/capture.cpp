/*
 * Streams 16-bit PCM into a WAV file whose length is unknown until the end. Opening writes a
 * header with zero sizes, each write appends samples and adds to the byte count, and closing goes
 * back to fill in the final sizes.
 */
#include "audio/capture.h"

#include <cstring>

#include "audio/mixer.h"

namespace winaudio {
namespace {

void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// Both calls write the same 44 bytes at the front. On opening this leaves the file position at 44,
// where the samples then begin.
void write_header(std::FILE* file, uint32_t data_bytes) {
  unsigned char h[44];
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
  put32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, kChannels);
  put32(h + 24, kRate);
  put32(h + 28, kRate * kChannels * 2);
  put16(h + 32, kChannels * 2);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, data_bytes);
  std::fseek(file, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, file);
}

}  // namespace

bool WavCapture::open(const char* path) {
  close();
  file_ = std::fopen(path, "wb");
  if (!file_) {
    std::perror(path);
    return false;
  }
  data_bytes_ = 0;
  write_header(file_, 0);
  return true;
}

void WavCapture::write(const int16_t* frames, int count) {
  if (!file_) return;
  // Samples are little-endian in the file, as on every machine this runs on.
  size_t bytes = static_cast<size_t>(count) * kChannels * sizeof(int16_t);
  std::fwrite(frames, 1, bytes, file_);
  data_bytes_ += static_cast<uint32_t>(bytes);
}

void WavCapture::close() {
  if (!file_) return;
  write_header(file_, data_bytes_);
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace winaudio
