// demo: writes the demo game, Lanternvale, into a folder: its records, pictures, sounds and
// music, the same bytes on every run.
//   demo <out-folder>
#include <cstdio>

#include "text/sjis.h"
#include "tools/demo/art.h"
#include "tools/demo/gamedb.h"
#include "tools/demo/music.h"
#include "tools/demo/output.h"
#include "tools/demo/stages.h"
#include "tools/demo/wave.h"

namespace {

// Direct3D in a window at the desktop's depth, 60 frames a second with vertical sync.
const char SystemIni[] =
    "Direct3D=1\r\nBgm=1\r\nSeVolume=0\r\nWindowMode=1\r\nBpp=0\r\nFrameRate=60\r\nVSync=1\r\nTestMode=0\r\n"
    "Midi_DirectMusic=0\r\nExit\r\n";

// Names that hired characters draw from.
const char RandomNames[] =
    "ハルト\r\nリナ\r\nゴード\r\nシオン\r\nマルタ\r\nテオ\r\nフィン\r\nノエル\r\nカイ\r\nエマ\r\nロイ\r\nサラ\r\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: demo <out-folder>\n");
    return 2;
  }
  GameFolder folder;
  if (!folder.Enter(argv[1])) {
    fprintf(stderr, "demo: cannot make the folder %s\n", argv[1]);
    return 1;
  }
  folder.WriteFile("System.ini", SystemIni);
  WriteDatabases(folder);
  folder.WriteFile("data\\RandomName.txt", RandomNames);
  WriteWorld(folder);
  WriteBitmaps(folder, WORLD_WIDTH, WORLD_HEIGHT);
  WriteSounds(folder);
  WriteMusic(folder);
  if (folder.Failed()) {
    fprintf(stderr, "demo: cannot write %s in %s\n", wincore::sjis_to_utf8(folder.FailedPath()).c_str(), argv[1]);
    return 1;
  }
  return 0;
}
