/*
 * Draws the two sheets of unit pictures from plain shapes: faces with three poses per look, and
 * map figures with a party and an enemy version per look. DrawFaces and DrawMapCharas walk through
 * the looks and hand each cell's corner to Face or Unit. Both helpers take their hues from the
 * look's row in Looks, paint from back to front on a scratch canvas one cell in size, outline the
 * result and copy it to the sheet. The scratch canvas keeps a shape that runs past its cell out of
 * the neighbouring ones.
 */
#include "tools/demo/artunits.h"

#include "tools/demo/palette.h"

namespace {

// Base hues of one look; the drawing code picks a shade of each by number. What a hue paints
// varies with the look: the bandit's mask uses the hair hue, and the golem's body on the map uses
// the skin hue.
struct Look {
  Hue skin, hair, cloth, accent;
};

// Indexed by UnitLook, so the rows must keep the order of that enum. A look added there without a
// row here still compiles and gets zero-initialised hues.
const Look Looks[LOOK_COUNT] = {
    {HUE_SKIN, HUE_BROWN, HUE_BLUE, HUE_STEEL},      // knight
    {HUE_SKIN, HUE_HAIR_DARK, HUE_RED, HUE_SILVER},  // lancer
    {HUE_SKIN, HUE_GOLD, HUE_GREEN, HUE_BROWN},      // archer
    {HUE_SKIN, HUE_LAVENDER, HUE_PURPLE, HUE_GOLD},  // mage
    {HUE_SKIN, HUE_ORANGE, HUE_CLOTH, HUE_GOLD},     // cleric
    {HUE_SKIN, HUE_RUST, HUE_SHADOW, HUE_TEAL},      // scout
    {HUE_SKIN, HUE_SILVER, HUE_LAVENDER, HUE_GOLD},  // sage
    {HUE_GOBLIN, HUE_SHADOW, HUE_BROWN, HUE_OLIVE},  // goblin
    {HUE_SKIN, HUE_HAIR_DARK, HUE_BROWN, HUE_RUST},  // bandit
    {HUE_BONE, HUE_BONE, HUE_SHADOW, HUE_STEEL},     // skeleton
    {HUE_STEEL, HUE_STEEL, HUE_STEEL, HUE_SHADOW},   // wolf
    {HUE_SKIN, HUE_HAIR_DARK, HUE_CRIMSON, HUE_PURPLE},  // warlock
    {HUE_STEEL, HUE_STEEL, HUE_OLIVE, HUE_TEAL},     // golem
};

uint8_t C(Hue h, int s) { return HueColour(h, s); }

// A face in its 48 x 48 cell, facing left; `nFrame` 1 and 2 lean into the action.
void Face(Canvas& c, int ox, int oy, UnitLook look, int nFrame) {
  const Look& l = Looks[look];
  // Frames 0, 1 and 2 shift the face 0, 2 and 4 pixels to the left. The shift is applied only when
  // the pixels are copied out, so all the shapes below use unshifted coordinates.
  const int x = ox - 2 * nFrame, y = oy;
  const bool bOpen = nFrame > 0;
  Canvas f(48, 48);
  // Takes the top left corner of the left eye; the right eye sits 9 pixels further on. The white
  // pixels come after the fills, which would otherwise cover them.
  auto eyes = [&](int ex, int ey, uint8_t col) {
    f.Fill(ex, ey, 2, 3, col);
    f.Fill(ex + 9, ey, 2, 3, col);
    f.Set(ex + 1, ey, PAL_WHITE);
    f.Set(ex + 10, ey, PAL_WHITE);
  };
  switch (look) {
    case LOOK_WOLF:
      f.Ellipse(30, 40, 16, 10, C(l.cloth, 1));
      f.Ellipse(26, 24, 13, 11, C(l.cloth, 0));
      f.Ellipse(13, 29, 9, 5, C(l.cloth, 0));
      f.Triangle(24, 14, 32, 14, 30, 3, C(l.cloth, 1));
      f.Triangle(33, 15, 40, 16, 39, 5, C(l.cloth, 1));
      f.Disc(6, 27, 2, PAL_BLACK);
      f.Fill(20, 21, 3, 2, HueColour(HUE_GOLD, 0));
      // An open mouth is three red rows, a closed one a single black row. The cast gives both arms
      // of the choice the type uint8_t.
      f.Fill(6, 32, 12, bOpen ? 3 : 1, bOpen ? C(HUE_RED, 2) : uint8_t{PAL_BLACK});
      if (bOpen) f.Set(9, 32, PAL_WHITE);
      break;
    case LOOK_GOLEM:
      f.Fill(6, 34, 38, 14, C(l.cloth, 1));
      f.Fill(11, 8, 26, 26, C(l.skin, 1));
      f.Fill(11, 8, 26, 4, C(l.skin, 0));
      f.Fill(11, 30, 26, 4, C(l.skin, 2));
      f.Fill(15, 17, 5, 3, C(l.accent, 0));
      f.Fill(27, 17, 5, 3, C(l.accent, 0));
      f.Fill(17, 25, 14, bOpen ? 3 : 1, PAL_BLACK);
      f.Line(30, 9, 34, 16, C(l.skin, 2));
      break;
    default: {
      const bool bSkull = look == LOOK_SKELETON;
      // The remaining looks share this bust, painted from back to front: clothes, neck, head, then
      // features. The order matters because a later shape simply replaces the pixels beneath it.
      f.Ellipse(27, 47, 20, 12, C(l.cloth, 1));
      f.Ellipse(27, 44, 14, 6, C(l.cloth, 0));
      f.Fill(21, 31, 8, 8, C(l.skin, 1));
      f.Ellipse(24, 22, 11, 13, C(l.skin, 0));
      f.Ellipse(28, 26, 6, 8, C(l.skin, 1));
      // Covers the upper part of the shade 1 ellipse just drawn, so that shade stays visible only
      // towards the lower right of the face.
      f.Ellipse(24, 20, 10, 10, C(l.skin, 0));
      if (look == LOOK_GOBLIN) {
        f.Triangle(30, 18, 44, 10, 34, 26, C(l.skin, 1));
        f.Triangle(8, 18, 2, 9, 14, 22, C(l.skin, 1));
      }
      if (bSkull) {
        f.Fill(15, 19, 5, 5, PAL_BLACK);
        f.Fill(25, 19, 5, 5, PAL_BLACK);
        f.Set(17, 21, C(HUE_RED, 0));
        for (int i = 0; i < 4; i++) f.Fill(16 + i * 3, 29, 2, 3, PAL_WHITE);
      } else {
        // The hooded looks paint over these eyes further down, so their cases have to draw eyes
        // again.
        eyes(16, 20, look == LOOK_GOBLIN ? C(HUE_GOLD, 0) : uint8_t{PAL_BLACK});
        f.Set(12, 25, C(l.skin, 2));
        f.Set(13, 26, C(l.skin, 2));
        if (bOpen) {
          f.Fill(16, 29, 6, 3, C(HUE_RED, 2));
        } else {
          f.Fill(16, 30, 6, 1, C(l.skin, 2));
        }
      }
      // Comes after the mouth so that the mask lies over it.
      if (look == LOOK_BANDIT) f.Ellipse(22, 33, 9, 5, C(l.hair, 1));
      // Hair, then headgear over it.
      if (!bSkull && look != LOOK_GOBLIN) {
        f.Ellipse(26, 12, 12, 6, C(l.hair, 1));
        f.Ellipse(34, 20, 5, 11, C(l.hair, 1));
        f.Ellipse(22, 10, 8, 3, C(l.hair, 0));
      }
      switch (look) {
        case LOOK_KNIGHT:
          f.Ellipse(25, 13, 13, 8, C(l.accent, 1));
          f.Fill(12, 13, 26, 4, C(l.accent, 0));
          f.Fill(33, 13, 5, 16, C(l.accent, 1));
          break;
        case LOOK_LANCER:
          f.Ellipse(25, 13, 12, 7, C(l.accent, 0));
          f.Triangle(28, 8, 44, 2, 36, 12, C(HUE_RED, 0));
          break;
        case LOOK_ARCHER:
          f.Ellipse(27, 14, 14, 10, C(l.cloth, 1));
          f.Triangle(30, 10, 46, 30, 38, 10, C(l.cloth, 1));
          // The hood has just covered the face, so skin is painted again inside it. Both ellipses
          // reach over the eye rows 20 to 22, which is why the eyes are repeated last. The cleric
          // and the sage follow the same steps.
          f.Ellipse(24, 20, 9, 8, C(l.skin, 0));
          eyes(16, 20, PAL_BLACK);
          break;
        case LOOK_MAGE:
          f.Ellipse(25, 11, 16, 4, C(l.cloth, 1));
          // The tip lies at y = -8, above the scratch canvas. Set drops those pixels, so the hat
          // ends at the top edge of the cell.
          f.Triangle(15, 10, 35, 10, 34, -8, C(l.cloth, 0));
          f.Fill(15, 9, 20, 2, C(l.accent, 0));
          break;
        case LOOK_CLERIC:
          f.Ellipse(26, 15, 14, 11, C(l.cloth, 0));
          f.Ellipse(23, 21, 9, 9, C(l.skin, 0));
          f.Fill(14, 9, 24, 2, C(l.accent, 0));
          eyes(16, 20, PAL_BLACK);
          break;
        case LOOK_SCOUT:
          f.Fill(13, 10, 24, 5, C(l.accent, 1));
          f.Triangle(36, 11, 46, 16, 38, 15, C(l.accent, 1));
          break;
        case LOOK_SAGE:
          f.Ellipse(26, 14, 14, 10, C(l.cloth, 1));
          f.Ellipse(23, 21, 9, 9, C(l.skin, 0));
          f.Ellipse(20, 34, 6, 6, C(l.hair, 0));
          eyes(16, 20, PAL_BLACK);
          break;
        case LOOK_WARLOCK:
          f.Ellipse(27, 15, 15, 13, C(l.cloth, 2));
          f.Ellipse(22, 22, 8, 8, C(l.skin, 1));
          f.Fill(16, 20, 2, 2, C(HUE_RED, 0));
          f.Fill(25, 20, 2, 2, C(HUE_RED, 0));
          break;
        case LOOK_GOBLIN:
          f.Fill(15, 8, 20, 4, C(l.accent, 1));
          break;
        case LOOK_SKELETON:
          f.Ellipse(25, 11, 12, 5, C(l.accent, 1));
          break;
        default:
          break;
      }
      break;
    }
  }
  // The striking cell shows the class's weapon swinging past the face.
  if (nFrame == 2) {
    // The same blade is drawn for every look: two parallel lines, one pixel apart, in two shades.
    // It goes on before the outline, so it gets a black edge and shifts together with the face.
    f.Line(2, 40, 14, 2, C(HUE_SILVER, 0));
    f.Line(3, 40, 15, 2, C(HUE_SILVER, 1));
    f.Set(8, 20, PAL_WHITE);
  }
  f.Outline(0, 0, 48, 48, PAL_BLACK);
  // Pixels that the lean would push over the left cell border are dropped. In frame 2 the shift is
  // 4, so columns 0 to 3 of the scratch canvas are not copied; without the test they would land in
  // the cell to the left. Index 0 is transparent and leaves the sheet as it was.
  for (int j = 0; j < 48; j++)
    for (int i = 0; i < 48; i++)
      if (f.At(i, j) && x - ox + i >= 0) c.Set(x + i, y + j, f.At(i, j));
}

// A map unit in its 32 x 32 cell facing right; the side's sash tells party from enemy.
void Unit(Canvas& c, int ox, int oy, UnitLook look, bool bEnemy) {
  const Look& l = Looks[look];
  Canvas u(32, 32);
  const uint8_t sash = bEnemy ? C(HUE_CRIMSON, 0) : C(HUE_BLUE, 0);
  auto legs = [&](int x, int y, int h) {
    u.Fill(x, y, 3, h, C(HUE_BROWN, 2));
    u.Fill(x + 5, y, 3, h, C(HUE_BROWN, 2));
  };
  // The eye sits right of the centre because the figure faces right. For both radii in use, 4 and
  // 5, r / 2 + 1 gives an offset of 3.
  auto head = [&](int x, int y, int r) {
    u.Disc(x, y, r, C(l.skin, 0));
    u.Set(x + r / 2 + 1, y, PAL_BLACK);
  };
  switch (look) {
    case LOOK_WOLF:
      u.Ellipse(14, 20, 10, 6, C(l.cloth, 1));
      u.Fill(6, 23, 3, 7, C(l.cloth, 2));
      u.Fill(19, 23, 3, 7, C(l.cloth, 2));
      u.Ellipse(25, 15, 5, 5, C(l.cloth, 0));
      u.Fill(27, 16, 5, 3, C(l.cloth, 0));
      u.Triangle(22, 11, 25, 11, 23, 6, C(l.cloth, 1));
      u.Line(4, 17, 1, 11, C(l.cloth, 1));
      u.Set(27, 14, HueColour(HUE_GOLD, 0));
      u.Fill(10, 17, 6, 2, sash);
      break;
    case LOOK_GOLEM:
      u.Fill(7, 8, 18, 17, C(l.skin, 1));
      u.Fill(7, 8, 18, 3, C(l.skin, 0));
      u.Fill(3, 11, 5, 12, C(l.skin, 2));
      u.Fill(24, 11, 5, 12, C(l.skin, 2));
      u.Fill(8, 25, 6, 6, C(l.skin, 2));
      u.Fill(18, 25, 6, 6, C(l.skin, 2));
      u.Fill(18, 13, 4, 2, C(l.accent, 0));
      u.Fill(7, 20, 18, 2, sash);
      break;
    default: {
      const bool bShort = look == LOOK_GOBLIN || look == LOOK_SCOUT;
      const bool bRobe = look == LOOK_MAGE || look == LOOK_CLERIC || look == LOOK_SAGE || look == LOOK_WARLOCK;
      // Top row of the figure's layout; body, head and gear are placed relative to it, so short
      // looks sit 4 pixels lower without coordinates of their own.
      const int top = bShort ? 12 : 8;
      if (bRobe) {
        u.Triangle(9, 30, 23, 30, 16, top + 6, C(l.cloth, 1));
        u.Fill(11, top + 8, 10, 14, C(l.cloth, 1));
        u.Fill(10, 29, 12, 1, C(l.cloth, 2));
      } else {
        // The height is worked out so that the legs always end on row 29: top 8 gives 6 rows from
        // row 24, top 12 gives 2 rows from row 28. The body painted next overlaps their upper
        // part.
        legs(12, top + 16, 30 - (top + 16));
        u.Fill(10, top + 7, 12, 11, C(l.cloth, 1));
        u.Fill(10, top + 7, 3, 11, C(l.cloth, 2));
      }
      // Painted before the gear, so the knight's shield or the skeleton's lowest rib can cover a
      // part of it.
      u.Fill(10, top + 14, 12, 2, sash);
      head(16, top + 2, bShort ? 4 : 5);
      switch (look) {
        case LOOK_KNIGHT:
          u.Ellipse(16, top, 6, 4, C(l.accent, 1));
          u.Fill(10, top, 12, 2, C(l.accent, 0));
          u.Fill(21, top + 8, 4, 9, C(HUE_BLUE, 1));
          u.Line(24, top + 10, 30, top - 2, C(HUE_SILVER, 0));
          break;
        case LOOK_LANCER:
          u.Ellipse(16, top - 1, 5, 3, C(l.accent, 0));
          u.Line(12, top - 5, 15, top - 1, C(HUE_RED, 0));
          u.Line(22, 28, 30, 0, C(HUE_BROWN, 1));
          u.Triangle(28, 4, 31, 5, 31, 0, C(HUE_SILVER, 0));
          break;
        case LOOK_ARCHER:
          u.Ellipse(15, top, 6, 4, C(l.cloth, 0));
          // Bends the bow row by row: the offset is 0 for i = 0 and 1, 1 for 2 and 3, 2 for 4 to
          // 9, then 1 for 10 and 11 and 0 for 12 and 13. The string drawn next joins both ends in
          // column 24.
          for (int i = 0; i < 14; i++) u.Set(24 + (i > 3 && i < 10 ? 2 : i > 1 && i < 12 ? 1 : 0), top + 3 + i, C(HUE_BROWN, 1));
          u.Line(24, top + 3, 24, top + 16, C(HUE_CLOTH, 0));
          break;
        case LOOK_MAGE:
          u.Triangle(9, top, 23, top, 14, top - 9, C(l.cloth, 0));
          u.Line(24, 30, 24, top + 2, C(HUE_BROWN, 1));
          u.Disc(24, top + 1, 2, C(HUE_TEAL, 0));
          break;
        case LOOK_CLERIC:
          u.Ellipse(15, top, 6, 4, C(l.cloth, 0));
          u.Line(24, 30, 24, top, C(l.accent, 1));
          u.Ellipse(24, top - 1, 2, 3, C(l.accent, 0));
          break;
        case LOOK_SCOUT:
          u.Fill(11, top - 3, 10, 3, C(l.accent, 1));
          u.Line(22, top + 12, 27, top + 8, C(HUE_SILVER, 0));
          break;
        case LOOK_SAGE:
          u.Ellipse(15, top, 6, 4, C(l.cloth, 0));
          u.Line(24, 30, 24, top - 2, C(HUE_BROWN, 1));
          u.Fill(23, top - 4, 3, 4, C(HUE_GOLD, 0));
          break;
        case LOOK_GOBLIN:
          u.Triangle(10, top + 1, 6, top - 3, 12, top - 1, C(l.skin, 1));
          u.Fill(21, top + 6, 4, 4, C(HUE_BROWN, 0));
          u.Line(23, top + 8, 27, top + 1, C(HUE_BROWN, 0));
          break;
        case LOOK_BANDIT:
          u.Ellipse(16, top + 5, 4, 2, C(l.hair, 1));
          u.Fill(11, top - 3, 10, 2, C(l.hair, 1));
          u.Line(24, top + 14, 26, top - 2, C(HUE_BROWN, 1));
          u.Triangle(25, top - 3, 31, top - 1, 25, top + 4, C(HUE_SILVER, 0));
          break;
        case LOOK_SKELETON:
          u.Set(18, top + 1, PAL_BLACK);
          u.Set(18, top + 2, C(HUE_RED, 0));
          for (int r = 0; r < 4; r++) u.Fill(11, top + 8 + r * 2, 10, 1, C(l.skin, 0));
          u.Line(23, top + 12, 29, top, C(HUE_STEEL, 0));
          break;
        case LOOK_WARLOCK:
          u.Ellipse(15, top, 6, 5, C(l.cloth, 2));
          u.Disc(24, top + 8, 3, C(l.accent, 0));
          u.Set(24, top + 8, PAL_WHITE);
          break;
        default:
          break;
      }
      break;
    }
  }
  u.Outline(0, 0, 32, 32, PAL_BLACK);
  // Mirrored only when everything is painted, so each look is described once, facing right, and
  // its gear and sash turn with it.
  if (bEnemy) u.MirrorX(0, 0, 32, 32);
  c.Paste(u, ox, oy);
}

}  // namespace

Canvas DrawFaces() {
  Canvas c(288, 720, PAL_TRANSPARENT);
  // Looks 0 to 14 fill the left three columns of cells, and looks 15 to 29 would go to the right
  // three. Look 12 has g / 15 = 0 and g % 15 = 12, so its cells start at x = 0, 48 and 96 with y =
  // 576.
  for (int g = 0; g < LOOK_COUNT; g++)
    for (int cell = 0; cell < 3; cell++) Face(c, 48 * (cell + 3 * (g / 15)), 48 * (g % 15), static_cast<UnitLook>(g), cell);
  return c;
}

Canvas DrawMapCharas() {
  Canvas c(128, 480, PAL_TRANSPARENT);
  for (int g = 0; g < LOOK_COUNT; g++) {
    // The same numbering as in DrawFaces, so one graphic number finds both pictures. Look 12 lands
    // at x = 0, y = 384, and its enemy version at x = 32.
    const int x = (g / 15) * 64, y = (g % 15) * 32;
    Unit(c, x, y, static_cast<UnitLook>(g), false);
    Unit(c, x + 32, y, static_cast<UnitLook>(g), true);
  }
  return c;
}
