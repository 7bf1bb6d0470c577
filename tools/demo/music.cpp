#include "tools/demo/music.h"

void WriteMusic(GameFolder& folder) { folder.MakeFolder("bgm"); }
