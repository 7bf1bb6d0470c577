// The game's sounds: the eleven system effects and the sounds that skills, items and weapons
// name, synthesised as PCM WAVE files.
#pragma once
#include "tools/demo/output.h"

enum ActionSound {
  SOUND_SWING,
  SOUND_THRUST,
  SOUND_ARROW,
  SOUND_FIRE,
  SOUND_ICE,
  SOUND_THUNDER,
  SOUND_CHIME,
  SOUND_SHIELD,
  SOUND_CLOCK,
  SOUND_RISE,
  SOUND_QUAKE,
  SOUND_DARK,
  SOUND_BITE,
  SOUND_DRINK,
  SOUND_COUNT
};

// "wave\<name>.wav" of an action sound.
const char* ActionSoundPath(ActionSound sound);

// 22,050 Hz, 16-bit mono: the rate the sound layer opens its primary buffer at.
constexpr int WAVE_RATE = 22050;

void WriteSounds(GameFolder& folder);
