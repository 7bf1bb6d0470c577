// A small game folder of the tests' own: System.dat and the databases as new records write them,
// 8-bit bitmaps on one palette, the eleven system sounds and a System.ini. Written into the
// working folder, through the system's own record classes.
#pragma once
#include <string>

namespace smallgame {

// Palette entry n is (n, 255 - n, n / 2); the map-character sheet holds every palette number
// once, row by row (16 x 16 pixels).
void Write(const std::string& strIni = "WindowMode=1\nDirect3D=0\nExit\n");
// The bitmaps of the whole surface table (a scene may load any of them).
void WriteAllBitmaps();

}  // namespace smallgame
