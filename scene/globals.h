// The long-lived objects that every scene reaches: the game surfaces and their load table, the
// system sound effects, the music front end, the pads, the menu cursor stack and the resolved
// System.ini values.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/bgm.h"
#include "platform/cursor.h"
#include "platform/ddsurface.h"
#include "platform/pad.h"
#include "platform/sound.h"
#include "platform/vector.h"

// Game surfaces by their row of the load table.
enum {
  SURFACE_PALETTE = 0,
  SURFACE_DEBUG = 1,          // the bitmap font sheet
  SURFACE_WINDOW = 2,
  SURFACE_TITLE = 3,
  SURFACE_TITLEWORD = 4,
  SURFACE_SYMBOL = 5,
  SURFACE_ACCESSORY = 6,
  SURFACE_CHARACTER = 7,
  SURFACE_CHARACTER_MIRROR = 8,
  SURFACE_WORLDMAPCHIP = 9,
  SURFACE_WORLDEVENT = 10,
  SURFACE_WORLDBACK = 11,
  SURFACE_MAPCHIP = 12,
  SURFACE_MAPCHARA = 13,
  SURFACE_MAPCHARA_ENEMY = 14,  // keeps palette numbers, shifted into the enemies' colours
  SURFACE_EVENT = 15,
  SURFACE_TIME = 16,
  SURFACE_EFFECT = 17,
  SURFACE_EFFECT_WORK = 18,
  SURFACE_NUMBER = 19,
  SURFACE_WORD = 20,
  SURFACE_BATTLEBACK = 21,
  SURFACE_WORLDMAP = 22,      // the world map's picture, rendered whenever its camera moves
  GAME_SURFACES = 23,
};

extern SURFACEDATA GameSurface[GAME_SURFACES];
extern SurfaceLoadInfo SurfaceLoadTable[GAME_SURFACES];

// The system sound effects, played by number from DSBufferGropes.
enum {
  SE_CURSOR = 0,
  SE_DECIDE = 1,
  SE_CANCEL = 2,
  SE_ERROR = 3,
  SE_EQUIP = 4,
  SE_MESSAGE = 5,
  SE_TRADE = 6,
  SE_CLEAR = 7,
  SE_ATTACK = 8,
  SE_CRITICAL = 9,
  SE_HEAL = 10,
  SYSTEM_SOUNDS = 11,
};

extern const char* const SystemSoundFiles[SYSTEM_SOUNDS];
extern std::vector<DSBufferGrope> DSBufferGropes;
extern std::vector<WaveEntry> WaveList;

// Plays system sound effect n (nothing when sound effects are silent). The game thread and the
// event-script thread (a shop's cursor) both play sounds, so every play takes one lock.
void PlaySe(int nSound);
// Plays effect n for the direction bits as a menu cursor moves (mask 1 sideways, 2 up and down).
void PlaySeOnCursor(const WORD* pDirection, int nMask, int nSound);

// The music front end; named apart from its class.
extern Bgm GameBgm;

// Bgm music numbers and slots; named apart from the progress record's slots of music names.
enum { MUSIC_TITLE = 0, MUSIC_WORLDMAP = 1, MUSIC_STAGE = 2, MUSIC_BATTLE = 3 };
enum { BGM_SLOT_SCENE = 0, BGM_SLOT_BATTLE = 1 };

extern Vector<Pad> PadList;
extern CursorStack MenuCursor;

// The System.ini values in the key table's order, as start-up resolved them.
enum {
  INI_DIRECT3D = 0,
  INI_BGM = 1,
  INI_SEVOLUME = 2,
  INI_WINDOWMODE = 3,
  INI_BPP = 4,
  INI_FRAMERATE = 5,
  INI_VSYNC = 6,
  INI_TESTMODE = 7,
  INI_MIDI_DIRECTMUSIC = 8,
  INI_SETTINGS = 9,
};
extern int32_t IniSettings[INI_SETTINGS];

// The wParam of the last WM_ACTIVATEAPP (0 before the first): written by the main thread, read by
// the game-side threads between their frames.
extern std::atomic<int32_t> bAppActive;
