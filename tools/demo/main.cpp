// demo: writes the demo game, Lanternvale, into a folder: its records, pictures, sounds and
// music, the same bytes on every run.
//   demo <out-folder>
#include <cstdio>

#include "tools/demo/art.h"
#include "tools/demo/output.h"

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
  WriteBitmaps(folder, 30, 22);
  if (folder.Failed()) {
    fprintf(stderr, "demo: cannot write %s in %s\n", folder.FailedPath().c_str(), argv[1]);
    return 1;
  }
  return 0;
}
