// Reading PCM frames of any integer format and turning DirectSound volumes into gains.
#pragma once
#include <cstdint>
#include <cstring>

namespace winaudio {

struct PcmFormat {
  int channels;  // 1 or 2
  int bits;      // 8 (unsigned), 16, 24 or 32 (signed)
  int rate;
  int block() const { return channels * bits / 8; }
};

// Reads the frame at p as left and right in -1..1 (a mono frame gives the same value twice).
inline void read_frame(const PcmFormat& f, const uint8_t* p, float& left, float& right) {
  auto sample = [&](const uint8_t* s) -> float {
    switch (f.bits) {
      case 8: return (static_cast<int>(s[0]) - 128) / 128.0f;
      case 16: {
        int16_t v;
        std::memcpy(&v, s, 2);
        return v / 32768.0f;
      }
      case 24: {
        int32_t v = static_cast<int32_t>(static_cast<uint32_t>(s[0]) << 8 | static_cast<uint32_t>(s[1]) << 16 |
                                         static_cast<uint32_t>(s[2]) << 24);
        return static_cast<float>(v / 2147483648.0);
      }
      default: {
        int32_t v;
        std::memcpy(&v, s, 4);
        return static_cast<float>(v / 2147483648.0);
      }
    }
  };
  left = sample(p);
  right = f.channels == 2 ? sample(p + f.bits / 8) : left;
}

// Hundredths of a decibel (0 full, -10000 silent) as an amplitude factor.
float volume_gain(int32_t hundredths_db);

}  // namespace winaudio
