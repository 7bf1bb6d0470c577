// The graphics settings that the test control steers, as the graphics interfaces read them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wingfx {

struct TextureCaps {
  bool pow2;
  bool square_only;
  int max_width;
  int max_height;
};

TextureCaps texture_caps();
int desktop_bpp();
void count_call(const char* name);

}  // namespace wingfx

namespace wingfx {

// Keeps a shown picture as the last frame (X8R8G8B8 rows); `new_frame` also counts it.
void store_frame(std::shared_ptr<const std::vector<uint32_t>> pixels, int width, int height, bool new_frame);
bool headless();
int refresh_rate();

}  // namespace wingfx
