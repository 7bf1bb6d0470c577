/*
 * Paints the battle picture anew for each frame, background first, and plays the effect and the
 * damage numbers over it. Starting an effect or a number composes its cells into one shared work
 * surface; the drawing calls then copy from there, advance the counters and report the end with
 * true. Colour ramps in the palette are turned meanwhile: at 8 bits by changing the hardware
 * palette, at other depths by recolouring the work surface. DDPalette holds the unchanged colours
 * and DDBasePalette the ones now shown. The panels must be set up before an effect is started, as
 * that gives the animators their tables.
 */
#include "battle/battledraw.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "data/database.h"
#include "data/progress.h"
#include "platform/dddraw.h"
#include "platform/ddeffect.h"
#include "platform/ddinit.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/textutil.h"
#include "platform/window.h"

// The drawing here reads just left and top of an entry; widths and heights are given where a
// window is drawn.
const RECT BattleLayout[BATTLE_LAYOUT_COUNT] = {
    {0, 360, 0, 0},   {64, 192, 0, 0},  {480, 192, 0, 0},   {160, 224, 0, 0}, {216, 104, 0, 0}, {216, 104, 0, 0},
    {70, 40, 0, 0},   {10000, 300, 0, 0}, {184, 224, 0, 0}, {256, 80, 0, 0},  {10000, 80, 0, 0}, {144, 104, 0, 0}};

namespace {

constexpr int kForever = INT_MAX;
constexpr int kLineColor = 189;
// Six ramps of eight colours follow one another from here, so they fill the palette entries 192 to
// 239.
constexpr int kRampFirst = 192;
constexpr int kRampCount = 6;
constexpr int kRampLength = 8;
constexpr int kRampColors = kRampCount * kRampLength;

// Durations at 60 frames per second; the tables the animators read are made from them.
const FrameAnimEntry kFaceStill[] = {{0, kForever, 0}, {-2, 0, 0}};
const FrameAnimEntry kFaceActing[] = {{0, 6, 0}, {1, 6, 0}, {2, 6, 0}, {-3, 0, 0}};
// The end code holds, so that a further step never runs past the sequence.
const FrameAnimEntry kEffect[] = {{0, 11, 0}, {1, 18, 0}, {EFFECT_END, 0, 0}, {-1, 0, 0}};

FrameAnimEntry FaceStill[std::size(kFaceStill)];
FrameAnimEntry FaceActing[std::size(kFaceActing)];
FrameAnimEntry EffectSequence[std::size(kEffect)];

template <size_t N>
void ScaleSequence(FrameAnimEntry (&dest)[N], const FrameAnimEntry (&source)[N], double dFrameScale) {
  // The durations are worked out from the constant source, so scaling again does not build on an
  // earlier result. Fractions are dropped: 11 frames at a scale of 0.5 become 5.
  for (size_t i = 0; i < N; i++) {
    dest[i] = source[i];
    // Control entries keep their values: a jump's duration names a sequence.
    if (source[i].nCell >= 0 && source[i].nDuration != kForever) dest[i].nDuration = static_cast<int>(source[i].nDuration * dFrameScale);
  }
}

// Until start-up scales them, the tables hold the durations for 60 frames per second.
const bool bSequencesMade = (ScaleBattleSequences(1.0), true);

SURFACEDATA* Surface(int n) { return &GameSurface[n]; }
// A sheet that failed to load has neither back end's part; nothing is drawn from it.
bool Loaded(const SURFACEDATA* lpSD) { return lpSD->lpDT || lpSD->lpDDS; }
double FrameScale() { return SceneMgr.m_dFrameScale; }

void SetHardwareRamps(int nCount) {
  // Does nothing at other depths, where the colours are in the pixels themselves and a palette
  // change would not reach them.
  if (DDBpp == 8 && lpDDPal) lpDDPal->SetEntries(0, kRampFirst, static_cast<DWORD>(nCount), &DDBasePalette[kRampFirst]);
}

void DrawFramedWindow(int x, int y, int w, int h) { DDDrawWindow(&BackBuffer, x, y, w, h, Surface(SURFACE_WINDOW), 1, kLineColor); }

}  // namespace

FrameAnimEntry* BattleFaceSequences[2] = {FaceStill, FaceActing};
FrameAnimEntry* BattleEffectSequences[1] = {EffectSequence};

void ScaleBattleSequences(double dFrameScale) {
  ScaleSequence(FaceStill, kFaceStill, dFrameScale);
  ScaleSequence(FaceActing, kFaceActing, dFrameScale);
  ScaleSequence(EffectSequence, kEffect, dFrameScale);
}

// The damage rectangles also place the target cursor and the effect. The enemy's face spans 480 to
// 576 and its damage part 512 to 576; the party's spans 64 to 160 with the part 64 to 128.
void SetupBattlePanels(BattleChara& partyUnit, BattleChara& enemyUnit, ActionEffect& effect) {
  const RECT& a = BattleLayout[1];
  const RECT& b = BattleLayout[2];
  partyUnit.m_rcFace = {a.left, a.top, a.left + 96, a.top + 96};
  partyUnit.m_rcDamage = {a.left, a.top, a.left + 64, a.top + 96};
  enemyUnit.m_rcFace = {b.left, b.top, b.left + 96, b.top + 96};
  enemyUnit.m_rcDamage = {b.left + 32, b.top, b.left + 96, b.top + 96};
  for (BattleChara* pUnit : {&partyUnit, &enemyUnit}) {
    pUnit->m_anim.m_ppTable = BattleFaceSequences;
    pUnit->m_anim.Start(0);
  }
  effect.m_anim.m_ppTable = BattleEffectSequences;
}

// ---- The picture ----

void BattleScene::Draw() {
  // The opaque background wipes the last frame's faces and numbers in its area, so it has to come
  // first.
  DDBlt(&BackBuffer, 0, 0, 640, 320, Surface(SURFACE_BATTLEBACK), 0, 0, DDBLT_OPAQUE);
  m_charaFriend.DrawStatus(&BackBuffer, 1, 319);
  m_charaEnemy.DrawStatus(&BackBuffer, 321, 319);
  m_charaFriend.DrawFace(&BackBuffer, BattleLayout[1].left, BattleLayout[1].top);
  m_charaEnemy.DrawFace(&BackBuffer, BattleLayout[2].left, BattleLayout[2].top);
  DrawTurnGauge(BattleLayout[6].left, BattleLayout[6].top);
  DrawLand();
}

void BattleChara::DrawStatus(SURFACEDATA* lpDest, int x, int y) {
  if (m_nClass == 0) return;
  Font& font = GameFont[0];
  // The window would reach below the picture: it ends, frame included, at the screen's edge.
  const int w = std::min(318, lpDest->nWidth - x - font.m_nBorder);
  // On a surface 480 rows high, y 319 leaves 161 rows less the border instead of the full 176.
  const int h = std::min(176, lpDest->nHeight - y - font.m_nBorder);
  font.DrawWindow(lpDest, x, y, w, h);
  Font::DrawTextF(font, lpDest, x + 34, y, "%s  LV%2d", m_strName.c_str(), m_pChara->m_nLevel);
  // The record is not touched during the fight, so the value in brackets shows the stat without
  // the land's bonus.
  auto own = [this](int s) { return m_pChara->m_Stat[s].m_nCurrent; };
  Font::DrawTextF(font, lpDest, x + 34, y + 16,
                  "HP   %3d / %3d\nSP   %3d / %3d\nこうげき %3d  (%3d)\nまもり  %3d  (%3d)\nまりょく %3d  (%3d)\nていこう %3d  (%3d)\n"
                  "わざ   %3d  (%3d)\nはんのう %3d  (%3d)\nはやさ  %3d  (%3d)\n",
                  Current(STAT_HP), Maximum(STAT_HP), Current(STAT_SP), Maximum(STAT_SP), Current(STAT_ATTACK), own(STAT_ATTACK),
                  Current(STAT_DEFENCE), own(STAT_DEFENCE), Current(STAT_MAGIC), own(STAT_MAGIC), Current(STAT_RESIST), own(STAT_RESIST),
                  Current(STAT_SKILL), own(STAT_SKILL), Current(STAT_REACTION), own(STAT_REACTION), Current(STAT_SPEED), own(STAT_SPEED));
}

void BattleChara::DrawFace(SURFACEDATA* lpDest, int x, int y) {
  // State 1, set when HP reaches 0, still shows the face; state 2 hides it.
  if (m_nClass == 0 || m_nKo == 2) return;
  // Drawing is what moves the animation on, so a second call in the same frame would make it run
  // faster.
  const int nCell = m_anim.m_ppTable ? m_anim.Advance() : 0;
  const int g = ClassList.At(m_nClass).m_nGraphic;
  SURFACEDATA* lpSheet = Surface(m_bAI ? SURFACE_CHARACTER : SURFACE_CHARACTER_MIRROR);
  // A narrow sheet has one class per row. A wide one has 15 classes per column, each three cells
  // wide: graphic 17 with cell 1 is read from x 48 * (1 + 3) = 192 and y 48 * 2 = 96.
  const bool bNarrow = lpSheet->nWidth < 288;
  const int sx = bNarrow ? 48 * nCell : 48 * (nCell + 3 * (g / 15));
  const int sy = bNarrow ? 48 * g : 48 * (g % 15);
  // A class graphic beyond the sheet has no face to show.
  if (g < 0 || nCell < 0 || sx + 48 > lpSheet->nWidth || sy + 48 > lpSheet->nHeight) return;
  DDBltD3D(lpDest, x, y, 96, 96, lpSheet, sx, sy, 48, 48, DDBLT_COLORKEY);
}

void BattleScene::DrawTurnGauge(int x, int y) {
  SURFACEDATA* lpTime = Surface(SURFACE_TIME);
  DDBlt(&BackBuffer, x, y, 500, 32, lpTime, 0, 0, DDBLT_OPAQUE);
  ++m_nBlink;
  // At a frame scale of 1, counts 1 to 20 show one picture of the marker and 21 to 40 the other;
  // then the counter starts again.
  const int nBlink = m_nBlink <= 20 * FrameScale() ? 0 : 4;
  if (m_nBlink >= 40 * FrameScale()) m_nBlink = 0;
  // A limit of 0 or less leaves no room for a notch.
  if (m_nTurnMax <= 0) return;
  // The whole gauge stands for the turn limit: with a limit of 50 a turn is 10 pixels wide, and
  // turn 12 is marked 120 pixels from the left.
  const double dScale = 500.0 / m_nTurnMax;
  auto notch = [&](int nTurn, int sx) { DDBlt(&BackBuffer, static_cast<int>(nTurn * dScale + x), y, 4, 32, lpTime, sx, 0, DDBLT_OPAQUE); };
  for (const TurnEffect& entry : m_charaFriend.m_turns) notch(entry.m_nTurn, entry.m_bApplied ? 536 : 528);
  for (const TurnEffect& entry : m_charaEnemy.m_turns) notch(entry.m_nTurn, entry.m_bApplied ? 552 : 544);
  // Drawn last, so that the current turn stays visible where a unit's notch lies at the same
  // place.
  notch(m_nTurn, 512 + nBlink);
}

void BattleScene::DrawLand() { DrawLandMove(LandList.At(m_nLand), &BackBuffer, BattleLayout[7].left, BattleLayout[7].top, false); }

// ---- Menus and cursors ----

void BattleScene::DrawCommands() {
  static const char* const kLabels[BATTLE_CMD_COUNT] = {"こうげき", "スキル", "クイック", "もちもの"};
  const RECT& at = BattleLayout[3];
  DrawFramedWindow(at.left, at.top, 80, 16 * m_nCmdCount);
  // The label goes by the command's id, not by its row, because the menu may hold a selection of
  // the commands.
  for (int i = 0; i < m_nCmdCount; i++) GameFont[0].DrawText(&BackBuffer, at.left + 16, at.top + 16 * i, kLabels[m_nCmdId[i]]);
}

void BattleChara::DrawSkillList(SURFACEDATA* lpDest, int x, int y, int nTop, int nRows, int bQuick) {
  // One row more than the list needs: the top row shows the SP, and the line below separates it
  // from the skills.
  GameFont[0].DrawWindow(lpDest, x, y, 208, 16 * (nRows + 1));
  DDFillRect(lpDest, x, y + 15, 208, 1, kLineColor);
  if (m_nClass == 0) return;
  Font::DrawTextF(GameFont[0], lpDest, x, y, "SP %d / %d", Current(STAT_SP), Maximum(STAT_SP));
  // A negative top index ends the loop at once; this test must precede the cast, which would turn
  // it into a huge index.
  for (int j = 0; j < nRows && nTop + j >= 0 && static_cast<size_t>(nTop + j) < m_skills.size(); j++) {
    const int nSkill = m_skills[static_cast<size_t>(nTop + j)].m_nSkill;
    // An empty slot leaves its row blank rather than closing the gap, so row j still stands for
    // slot nTop + j.
    if (nSkill == 0) continue;
    SkillData& skill = SkillList.At(nSkill);
    // SP equal to the cost is enough. Greying only changes the font; the entry stays in the list.
    const bool bGreyed = (bQuick && !skill.m_nQuick) || Current(STAT_SP) < skill.m_nSp;
    skill.DrawEntry(lpDest, x + 16, y + 16 * (j + 1), GameFont[bGreyed ? 1 : 0], true);
  }
}

void BattleScene::DrawHandCursor() {
  const CursorPos& c = *MenuCursor.m_pCur;
  if (c.nY != CURSOR_HIDDEN) DDBlt(&BackBuffer, c.nX, c.nY, 16, 16, Surface(SURFACE_ACCESSORY), 64, 0, DDBLT_COLORKEY);
}

void BattleScene::PlaceTargetCursor(const BattleChara& actor, int nType, int nId) {
  // The 32-pixel cursor is centred on its target: 16 pixels into the 64-pixel damage rectangle,
  // 234 into the 500-pixel gauge, or at 304 in the 640-pixel picture.
  switch (SkillSide(actor, nType, nId)) {
    case SIDE_A:
      m_ptTarget = {m_charaFriend.m_rcDamage.left + 16, m_charaFriend.m_rcDamage.top};
      break;
    case SIDE_B:
      m_ptTarget = {m_charaEnemy.m_rcDamage.left + 16, m_charaEnemy.m_rcDamage.top};
      break;
    case SIDE_TIME:
      m_ptTarget = {BattleLayout[6].left + 234, BattleLayout[6].top - 32};
      break;
    default:
      m_ptTarget = {304, BattleLayout[7].top - 32};
      break;
  }
}

void BattleScene::DrawTargetCursor() { DDBlt(&BackBuffer, m_ptTarget.x, m_ptTarget.y, 32, 32, Surface(SURFACE_ACCESSORY), 0, 96, DDBLT_COLORKEY); }

void BattleScene::DrawPrediction() {
  const RECT& at = BattleLayout[8];
  DrawFramedWindow(at.left, at.top, 272, 48);
  const char* lpName = "こうげき";
  if (m_nActionType == ACTION_SKILL || m_nActionType == ACTION_QUICK) lpName = SkillList.At(m_nSkill).m_strName.c_str();
  if (m_nActionType == ACTION_ITEM) lpName = ItemList.At(m_nItem).m_strName.c_str();
  Font& font = GameFont[0];
  Font::DrawTextF(font, &BackBuffer, at.left, at.top, "%s", lpName);
  Font::DrawTextF(font, &BackBuffer, at.left, at.top + 16, "HIT %d%%", m_result.m_nHit);
  // Without a target there are no HP to foresee, so the window ends after the hit rate.
  if (!m_result.m_pTarget) return;
  const int nHp = m_result.m_pTarget->Current(STAT_HP);
  const int v = m_result.m_nValue;
  // A negative value is healing: -30 at 50 HP reads "HP +30 (50+30)". The maximum is not taken
  // into account here.
  if (v < 0) {
    Font::DrawTextF(font, &BackBuffer, at.left, at.top + 32, "HP +%d (%d+%d)", -v, nHp, -v);
  } else {
    Font::DrawTextF(font, &BackBuffer, at.left, at.top + 32, "HP -%d (%d-%d)", v, nHp, v);
  }
}

// ---- The effect and its palette ramps ----

void BattleScene::StartEffect(const BattleChara& actor, int nType, int nId) {
  m_effect.m_anim.Start(0);
  m_effect.m_nSheet = SURFACE_EFFECT;
  m_effect.m_nWidth = 128;
  m_effect.m_nHeight = 96;
  // These values stay for an attack with an empty weapon slot: the first graphic with colour kind
  // 1.
  int e = 0;
  int k = 1;
  if (nType == ACTION_ATTACK) {
    const int nWeapon = actor.m_equip[0].m_nItem;
    if (nWeapon != 0) {
      e = ItemList.At(nWeapon).m_nAnime;
      k = ItemList.At(nWeapon).m_nColorAnime;
    }
  } else if (nType == ACTION_ITEM) {
    e = ItemList.At(nId).m_nAnime;
    k = ItemList.At(nId).m_nColorAnime;
  } else {
    e = SkillList.At(nId).m_nAnime;
    k = SkillList.At(nId).m_nColorAnime;
  }
  const SURFACEDATA* lpSheet = Surface(SURFACE_EFFECT);
  // A narrow sheet has one strip per row, a wide one columns of 20 strips. Graphic 23 then lies at
  // x 128 and y 48 * 3 = 144.
  if (lpSheet->nWidth < 256) {
    m_effect.m_nSrcX = 0;
    m_effect.m_nSrcY = 48 * e;
  } else {
    m_effect.m_nSrcX = 128 * (e / 20);
    m_effect.m_nSrcY = 48 * (e % 20);
  }
  // Must follow the source position, since it copies the strip from there.
  PrepareEffect(k);
  // The effect is 128 pixels wide, twice the damage rectangle, so it starts 32 pixels further left
  // to be centred on it.
  switch (SkillSide(actor, nType, nId)) {
    case SIDE_A:
      m_effect.m_nX = m_charaFriend.m_rcDamage.left - 32;
      m_effect.m_nY = m_charaFriend.m_rcDamage.top;
      break;
    case SIDE_B:
      m_effect.m_nX = m_charaEnemy.m_rcDamage.left - 32;
      m_effect.m_nY = m_charaEnemy.m_rcDamage.top;
      break;
    case SIDE_TIME:
      m_effect.m_nX = BattleLayout[6].left - 64 + 250;
      m_effect.m_nY = BattleLayout[6].top - 48;
      break;
    default:
      m_effect.m_nX = 256;
      m_effect.m_nY = BattleLayout[7].top - 96;
      break;
  }
}

void BattleScene::PrepareEffect(int nKind) {
  // Kinds beyond the six ramps name no colours of the palette: they count as no recolouring.
  if (nKind < 0 || nKind > 1 + kRampCount) nKind = 0;
  // Kind 0 leaves the colours still, and kind 1 turns the ramps in their own colours. Kinds 2 to 7
  // first fill all six ramps with a single one: kind 4 copies entries 208 to 215 into each.
  m_effect.m_bRecolor = nKind != 0;
  // Starting from the unchanged palette drops whatever turns and recolouring the last effect or
  // number left behind.
  std::memcpy(DDBasePalette, DDPalette, sizeof DDBasePalette);
  if (nKind >= 2) {
    for (int r = 0; r < kRampCount; r++) {
      std::memcpy(&DDBasePalette[kRampFirst + kRampLength * r], &DDPalette[kRampFirst + kRampLength * (nKind - 2)],
                  kRampLength * sizeof(PALETTEENTRY));
    }
  }
  // Keeps the ramps as they are before the first turn; the first ramp is later turned from this
  // copy.
  std::memcpy(m_RampPalette, DDBasePalette, sizeof m_RampPalette);
  SURFACEDATA* lpWork = Surface(SURFACE_EFFECT_WORK);
  SURFACEDATA* lpSheet = Surface(SURFACE_EFFECT);
  if (!Loaded(lpWork)) return;
  // Clearing first keeps the previous effect or number from showing when there is no strip to
  // copy.
  DDFillRect(lpWork, 0, 0, 128, 48, 0);
  // An effect graphic beyond the sheet leaves the strip empty.
  const bool bOnSheet = m_effect.m_nSrcX >= 0 && m_effect.m_nSrcY >= 0 && m_effect.m_nSrcX + 128 <= lpSheet->nWidth &&
                        m_effect.m_nSrcY + 48 <= lpSheet->nHeight;
  if (Loaded(lpSheet) && bOnSheet) DDBlt(lpWork, 0, 0, 128, 48, lpSheet, m_effect.m_nSrcX, m_effect.m_nSrcY, DDBLT_OPAQUE);
  if (DDBpp == 8) {
    SetHardwareRamps(64);
  } else {
    // The strip arrives in the colours of DDPalette, so those are the ones to look for and
    // replace.
    DDChangeColor(lpWork, 0, 0, 128, 48, &DDBasePalette[kRampFirst], &DDPalette[kRampFirst], kRampColors);
  }
}

void BattleScene::RotateRamps(const PALETTEENTRY* lpReference, int nStep, int w, int h) {
  PALETTEENTRY previous[256];
  // Must be taken before the turn: at depths other than 8 bits the pixels are found by the colours
  // they have now.
  std::memcpy(previous, DDBasePalette, sizeof previous);
  // The step may count past a ramp's length at high frame rates; the ramp turns by its remainder.
  const int n = nStep % kRampLength;
  for (int r = 0; r < kRampCount; r++) {
    const int nFirst = kRampFirst + kRampLength * r;
    DDPalRotate(DDBasePalette, nFirst, nFirst + kRampLength - 1, n, 0, r == 0 ? lpReference : DDBasePalette);
  }
  ShowRamps(previous, w, h);
}

// Above 8 bits this works only if lpPrevious is the palette the work surface shows at the moment;
// otherwise the old colours are not found in it.
void BattleScene::ShowRamps(const PALETTEENTRY* lpPrevious, int w, int h) {
  if (DDBpp == 8) {
    SetHardwareRamps(kRampColors);
  } else if (Loaded(Surface(SURFACE_EFFECT_WORK))) {
    DDChangeColor(Surface(SURFACE_EFFECT_WORK), 0, 0, w, h, &DDBasePalette[kRampFirst], &lpPrevious[kRampFirst], kRampColors);
  }
}

bool BattleScene::DrawEffect() {
  const int nCell = m_effect.m_anim.Advance();
  if (nCell == EFFECT_END) {
    // Leaves the counter full, so that the next recoloured effect turns its ramps in its first
    // frame.
    m_nEffectCycle = static_cast<int>(3 * FrameScale());
    return true;
  }
  // At a frame scale of 1 the ramps turn in every third frame. An effect without recolouring does
  // not even count.
  if (m_effect.m_bRecolor && ++m_nEffectCycle >= 3 * FrameScale()) {
    if (++m_nEffectStep >= 8 * FrameScale()) m_nEffectStep = 0;
    RotateRamps(m_RampPalette, m_nEffectStep, 128, 48);
    m_nEffectCycle = 0;
  }
  SURFACEDATA* lpWork = Surface(SURFACE_EFFECT_WORK);
  if (Loaded(lpWork)) {
    // The strip holds two cells of 64 by 48 pixels, which are drawn at double size.
    DDBltD3D(&BackBuffer, m_effect.m_nX, m_effect.m_nY, m_effect.m_nWidth, m_effect.m_nHeight, lpWork, 64 * nCell, 0, 64, 48,
             DDBLT_COLORKEY);
  }
  return false;
}

// ---- Damage numbers ----

bool DamageNumber::Start() {
  // Composing overwrites the effect's strip in the same work surface, so the effect must be over
  // by now.
  if (!m_bActive) return false;
  // More than three digits would not fit. A value of 47 gives the digits 7, 4, 0 and a count of 2.
  const int v = std::clamp(m_nValue, 0, 999);
  m_nDigits[0] = v % 10;
  m_nDigits[1] = v / 10 % 10;
  m_nDigits[2] = v / 100;
  m_nCount = v >= 100 ? 3 : v >= 10 ? 2 : 1;
  // The higher a digit starts, the later it lands: at 2 pixels a frame the tens of 47 need 20
  // frames and the ones 25, so the number fills from left to right. The miss picture falls in one
  // piece.
  static const int kOffsets[3][3] = {{-40, 0, 0}, {-50, -40, 0}, {-60, -50, -40}};
  for (int k = 0; k < 3; k++) m_nOffset[k] = m_nRow == 0 ? -40 : kOffsets[m_nCount - 1][k];
  m_nFrame = 0;
  SURFACEDATA* lpWork = Surface(SURFACE_EFFECT_WORK);
  SURFACEDATA* lpSheet = Surface(SURFACE_NUMBER);
  // Still true without the surface: the number then runs its time unseen and the phase ends as
  // usual.
  if (!Loaded(lpWork)) return true;
  DDFillRect(lpWork, 0, 0, 48, 32, 0);
  if (!Loaded(lpSheet)) return true;
  for (int k = 0; k < (m_nRow == 0 ? 3 : m_nCount); k++) {
    const int sx = m_nRow == 0 ? 16 * k : 16 * m_nDigits[k];
    DDBlt(lpWork, 16 * k, 0, 16, 32, lpSheet, sx, 32 * m_nRow, DDBLT_OPAQUE);
  }
  return true;
}

bool DamageNumber::Draw(SURFACEDATA* lpDest, int x, int y) {
  if (!m_bActive) return false;
  // The bound of 0 stops a digit at its resting place even when a step would carry it past: -1 + 2
  // becomes 0.
  for (int& nOffset : m_nOffset) nOffset = std::min(0, static_cast<int>(nOffset + 2 * SceneMgr.m_dStepScale));
  SURFACEDATA* lpWork = Surface(SURFACE_EFFECT_WORK);
  if (Loaded(lpWork)) {
    if (m_nRow == 0) {
      for (int k = 0; k < 3; k++) DDBlt(lpDest, x + 8 + 16 * k, y + m_nOffset[k], 16, 32, lpWork, 16 * k, 0, DDBLT_COLORKEY);
    } else {
      // Digits are stored ones first, so the ones get the rightmost place; each count is centred
      // in the 64-pixel rectangle.
      static const int kX[3][3] = {{24, 0, 0}, {32, 16, 0}, {40, 24, 8}};
      for (int k = 0; k < m_nCount; k++) {
        // A digit more than its own height above the resting place is not shown yet, which makes
        // the digits appear one after another.
        if (m_nOffset[k] < -32) continue;
        DDBlt(lpDest, x + kX[m_nCount - 1][k], y + m_nOffset[k], 16, 32, lpWork, 16 * k, 0, DDBLT_COLORKEY);
      }
    }
  }
  // Counts even when nothing could be drawn. True comes once, as the cleared flag makes later
  // calls return false.
  if (++m_nFrame < 60 * SceneMgr.m_dFrameScale) return false;
  m_bActive = 0;
  return true;
}

bool BattleChara::DrawDamage(SURFACEDATA* lpDest) { return m_damage.Draw(lpDest, m_rcDamage.left, m_rcDamage.bottom - 32); }

bool BattleScene::DrawDamageNumbers() {
  if (++m_nNumberCycle >= 6 * FrameScale()) {
    if (++m_nNumberStep >= 8 * FrameScale()) m_nNumberStep = 0;
    RotateRamps(DDPalette, m_nNumberStep, 48, 32);
    m_nNumberCycle = 0;
  }
  // Both results are fetched before the test, so that the end of one number does not skip drawing
  // the other.
  const bool bPartyEnded = m_charaFriend.DrawDamage(&BackBuffer);
  const bool bEnemyEnded = m_charaEnemy.DrawDamage(&BackBuffer);
  if (!bPartyEnded && !bEnemyEnded) return false;
  if (DDBpp == 8) m_nNumberCycle = static_cast<int>(6 * FrameScale());
  return true;
}

void BattleScene::ShowDamage() {
  if (m_nStep == 0) {
    // The effect may have left its own ramps here; the numbers need the unchanged colours.
    std::memcpy(DDBasePalette, DDPalette, sizeof DDBasePalette);
    const bool bParty = m_charaFriend.m_damage.Start();
    const bool bEnemy = m_charaEnemy.m_damage.Start();
    if (!bParty && !bEnemy) {
      SetPhase(BP_MESSAGES);
      // The phase has already moved on, but this frame still needs its picture.
      Draw();
      SetHardwareRamps(kRampColors);
      return;
    }
    m_nStep = 1;
  }
  Draw();
  if (DrawDamageNumbers()) SetPhase(BP_MESSAGES);
}

// ---- Background and sound ----

void BattleScene::LoadBattleBack() {
  SURFACEDATA* lpSD = Surface(SURFACE_BATTLEBACK);
  SurfaceLoadInfo& row = SurfaceLoadTable[SURFACE_BATTLEBACK];
  auto create = [&](const char* lpFile) {
    // The old picture goes first, as the same surface takes the new one. The table row then keeps
    // the name of the file last tried.
    DDReleaseSurface(lpSD);
    CopyBounded(row.szFile, lpFile, sizeof row.szFile);
    return DDCreateSurfaceFromFile(lpSD, row.szFile, row.bKeyed, DDBpp, row.nMemoryKind, row.nMemoryType, row.bShared, row.bIndexMap,
                                   row.nMirrorW, row.nMirrorH, 0) == 0;
  };
  const std::string& strBack = LandList.At(m_nLand).m_strBack;
  if (!strBack.empty() && create(strBack.c_str())) return;
  if (create("bmp\\back\\デフォルト.bmp")) return;
  // Neither the land's picture nor the default could be loaded. The close message is only queued,
  // so this method still returns to its caller.
  DDReleaseSurface(lpSD);
  ErrBoxF("背景ビットマップの読み込みに失敗！");
  PostMessageA(hWndMain, WM_CLOSE, 0, 0);
}

void BattleScene::PlayActionSound() {
  DSReleaseBufferGrope(&m_ActionSound);
  const std::string* pFile = nullptr;
  if (m_nActionType == ACTION_ATTACK) {
    const int nWeapon = m_pActor->m_equip[0].m_nItem;
    // An attack always has a sound: the common one stands in for an empty hand or a weapon without
    // its own. Items and skills without a sound stay silent.
    if (nWeapon == 0 || ItemList.At(nWeapon).m_strSound.empty()) {
      PlaySe(SE_ATTACK);
      return;
    }
    pFile = &ItemList.At(nWeapon).m_strSound;
  } else if (m_nActionType == ACTION_ITEM) {
    pFile = &ItemList.At(m_nItem).m_strSound;
  } else {
    pFile = &SkillList.At(m_nSkill).m_strSound;
  }
  if (!pFile->empty()) DSPlayFile(&m_ActionSound, pFile->c_str(), IniSettings[INI_SEVOLUME]);
}
