// Bitmap files named by the program's Windows paths, read for GDI and for D3DX.
#pragma once
#include <string>

#include "pixel/bmp.h"

namespace wingdi {

// Reads and decodes the BMP file at a Shift-JIS Windows path; on failure `error` says why.
bool load_bitmap_file(const char* windows_path, winpixel::Bitmap& bitmap, std::string& error);

}  // namespace wingdi
