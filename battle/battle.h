// The battle scene: the one-on-one fight that the stage opens for every attack. Side A is the
// party unit, side B the enemy; they act by action points until one falls or the turn limit is
// reached, then the results are shown, both units written back and the stage resumes.
#pragma once
#include <windows.h>

#include <string>

#include "battle/battleai.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "scene/scene.h"

enum { BATTLE_PHASES = 15 };

// The phases of the fight, in the order of the handler table.
enum {
  BP_ENTER,
  BP_INTRO,
  BP_COMMAND,
  BP_ATTACK,
  BP_SKILL,
  BP_QUICK,
  BP_ITEM,
  BP_ENEMY,
  BP_ANIMATE,
  BP_DAMAGE,
  BP_MESSAGES,
  BP_KNOCKOUT,
  BP_TURNEND,
  BP_RESULTS,
  BP_LEAVE
};

// Battle command ids of the menu.
enum { BATTLE_CMD_ATTACK, BATTLE_CMD_SKILL, BATTLE_CMD_QUICK, BATTLE_CMD_ITEM, BATTLE_CMD_COUNT };

// The effect animation of an action, drawn from the work surface over its target.
struct ActionEffect {
  FrameAnim m_anim;
  int m_nX = 0;
  int m_nY = 0;
  int m_nSrcX = 0;
  int m_nSrcY = 0;
  int m_nWidth = 128;
  int m_nHeight = 96;
  int m_nSheet = SURFACE_EFFECT;
  int m_bRecolor = 0;
};

// Positions of the battle screen's windows; an x of 10000 centres the window.
enum { BATTLE_LAYOUT_COUNT = 12 };
extern const RECT BattleLayout[BATTLE_LAYOUT_COUNT];

class BattleScene : public SceneBase, public BattleAi {
 public:
  BattleScene();
  ~BattleScene() override;

  void Update() override;
  void Load() override;
  void Enter() override;
  void Leave() override;

  void Intro();
  void CommandMenu();
  void AttackConfirm();
  void SkillMenu();
  void ItemMenu();
  void EnemyAction();
  void Animate();
  void ShowDamage();
  void ShowMessages();
  void CheckKo();
  void TurnEnd();
  void ShowResults();

  // Results, experience and messages (results.cpp).
  void BattleResult(Vector<std::string>& list);
  void Regenerate(BattleChara& unit);
  void DrawMessage(const Vector<std::string>& list, unsigned nIndex);
  void DrawResult(const Vector<std::string>& list, unsigned nIndex);

  // The battle screen (battledraw.cpp).
  void Draw();
  void DrawTurnGauge(int x, int y);
  void DrawLand();
  void DrawCommands();
  void DrawPrediction();
  void DrawHandCursor();
  void PlaceTargetCursor(const BattleChara& actor, int nType, int nId);
  void DrawTargetCursor();
  void StartEffect(const BattleChara& actor, int nType, int nId);
  void PrepareEffect(int nKind);
  bool DrawEffect();
  bool DrawDamageNumbers();
  void PlayActionSound();
  // Shut-down gives the action sound up before DirectSound ends, which this scene outlives.
  void ReleaseActionSound();
  void LoadBattleBack() override;

  int m_nPhase = -1;
  int m_nStep = 0;
  void (BattleScene::*m_pfnPhase[BATTLE_PHASES])();
  int m_nCmdCount = 0;
  int m_nCmdId[BATTLE_CMD_COUNT] = {};
  int m_nListTop = 0;
  int m_nListRows = 0;
  BattleChara* m_pActor = nullptr;
  BattleChara* m_pTarget = nullptr;
  int m_bQuick = 0;
  ActionEffect m_effect;
  int m_nAnimFrame = 0;
  Vector<std::string> m_resultMessages;
  unsigned m_nResultIndex = 0;

 protected:
  void PlayCriticalSound() override;

 private:
  // Step 0 of a phase: the phase and the sub-step 0.
  void SetPhase(int nPhase);
  // The current action computed afresh, so that no target of an earlier action is shown.
  void Predict();
  // The actor's choice is made: its face acts and the effect starts, then the animation.
  void BeginAnimation(int nId);
  void ListOrTarget();
  void ListStep();
  void ConfirmTarget();
  // The six ramps of DDBasePalette rotated by the step from the reference, shown at 8 bits by
  // the hardware palette and at more bits by recolouring the area of the work surface.
  void RotateRamps(const PALETTEENTRY* lpReference, int nStep, int w, int h);
  void ShowRamps(const PALETTEENTRY* lpPrevious, int w, int h);

  int m_nWait = 0;
  int m_bSoundPlayed = 0;
  int m_nBlink = 0;
  int m_nEffectCycle = 0;
  int m_nEffectStep = 0;
  int m_nNumberCycle = 0;
  int m_nNumberStep = 0;
  PALETTEENTRY m_RampPalette[256] = {};  // the effect's recoloured palette before any rotation
  POINT m_ptTarget = {};
  DSBufferGrope m_ActionSound = {};
};
