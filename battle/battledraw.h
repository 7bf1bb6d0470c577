// The battle screen: the background, both units' status windows and faces, the turn gauge, the
// menus and lists, the prediction window, the cursors, the effect animation with its palette
// ramps, the falling damage digits and the action's sound.
#pragma once

#include "battle/battle.h"

// The effect sequence ends on this cell; the frame animator hands it back unchanged.
enum { EFFECT_END = -4 };

// The face sequences (0 still, 1 acting) and the effect sequence, for the frame animators.
extern FrameAnimEntry* BattleFaceSequences[2];
extern FrameAnimEntry* BattleEffectSequences[1];

// Brings the durations of the face and effect sequences, written for 60 frames per second, to
// the frame rate (m_dFrameScale); start-up calls it once. The still face stays endless.
void ScaleBattleSequences(double dFrameScale);

// Both units' face squares, damage rectangles and face animations, and the effect's sequences.
void SetupBattlePanels(BattleChara& partyUnit, BattleChara& enemyUnit, ActionEffect& effect);
