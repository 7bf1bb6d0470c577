#include "scene/globals.h"

#include <mutex>

// These objects read nothing of one another when they are made, so their order among the other
// rooms' globals does not matter; the surfaces and the load table are constant data.
SURFACEDATA GameSurface[GAME_SURFACES];

// file, colour key, memory kind, texture memory type, shared, palette-index map, optional,
// mirror cell width and height, empty width and height.
SurfaceLoadInfo SurfaceLoadTable[GAME_SURFACES] = {
    {"bmp\\Palette.bmp", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Debug.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Window.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Title.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\TitleWord.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Symbol.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Accessory.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Character.bmp", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Character.bmp", 1, 1, 0, 1, 0, 0, 48, 0, 0, 0},
    {"bmp\\WorldMapChip.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\WorldEvent.bmp", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\WorldBack.bmp", 0, 1, 0, 0, 0, 1, 0, 0, 0, 0},
    {"bmp\\MapChip.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\MapChara.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\MapChara.bmp", 1, 1, 0, 0, 1, 0, 0, 0, 0, 0},
    {"bmp\\Event.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Time.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Effect.bmp", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {"E", 1, 1, 1, 0, 0, 0, 0, 0, 128, 96},
    {"bmp\\Number.bmp", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Word.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\back\\Back_Grass.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"E", 0, 0, 0, 0, 0, 0, 0, 0, 640, 480},
};

const char* const SystemSoundFiles[SYSTEM_SOUNDS] = {
    "wave\\カーソル移動.wav", "wave\\決定.wav", "wave\\キャンセル.wav", "wave\\エラー.wav",
    "wave\\装備.wav",         "wave\\メッセージ.wav", "wave\\売買.wav", "wave\\クリア.wav",
    "wave\\攻撃.wav",         "wave\\必殺.wav", "wave\\回復.wav",
};

std::vector<DSBufferGrope> DSBufferGropes;
std::vector<WaveEntry> WaveList;
Bgm GameBgm;
Vector<Pad> PadList(1);
CursorStack MenuCursor;
int32_t IniSettings[INI_SETTINGS];
std::atomic<int32_t> bAppActive{0};

namespace {
std::mutex SoundLock;
}

void PlaySe(int nSound) {
  if (nSound < 0 || static_cast<size_t>(nSound) >= DSBufferGropes.size()) return;
  std::lock_guard lock(SoundLock);
  DSPlay(&DSBufferGropes[nSound], 0);
}

void PlaySeOnCursor(const WORD* pDirection, int nMask, int nSound) {
  std::lock_guard lock(SoundLock);
  DSPlayOnCursor(pDirection, nMask, nSound);
}
