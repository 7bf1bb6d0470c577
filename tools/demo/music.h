// The game's music: pieces composed in code as standard MIDI files, and the title piece also
// rendered and encoded as Ogg Vorbis.
#pragma once
#include "tools/demo/output.h"

void WriteMusic(GameFolder& folder);
