/*
 * Draws the whole set of pictures and stores each as a BMP with the one shared palette. The
 * folders are made first, parent before child, then a table pairs each path with its finished
 * canvas, and a last loop encodes and writes the rows in order.
 */
#include "tools/demo/art.h"

#include "tools/demo/artmap.h"
#include "tools/demo/artui.h"
#include "tools/demo/artunits.h"
#include "tools/demo/palette.h"

void WriteBitmaps(GameFolder& folder, int nWorldWidth, int nWorldHeight) {
  const Palette& pal = GamePalette();
  folder.MakeFolder("bmp");
  folder.MakeFolder("bmp\\back");
  // Every canvas is drawn while this table is initialised, so all are in memory before the first
  // file is written. A further picture needs just one more row.
  const struct {
    const char* lpPath;
    Canvas picture;
  } Sheets[] = {
      {"bmp\\Palette.bmp", DrawPaletteSheet()},
      {"bmp\\Debug.bmp", DrawDebugFont()},
      {"bmp\\Window.bmp", DrawWindowPicture()},
      {"bmp\\Title.bmp", DrawTitlePicture()},
      {"bmp\\TitleWord.bmp", DrawTitleWord()},
      {"bmp\\Symbol.bmp", DrawSymbols()},
      {"bmp\\Accessory.bmp", DrawAccessories()},
      {"bmp\\Character.bmp", DrawFaces()},
      {"bmp\\WorldMapChip.bmp", DrawWorldChips()},
      {"bmp\\WorldEvent.bmp", DrawWorldEvents()},
      {"bmp\\WorldBack.bmp", DrawWorldBack(nWorldWidth, nWorldHeight)},
      {"bmp\\MapChip.bmp", DrawMapChips()},
      {"bmp\\MapChara.bmp", DrawMapCharas()},
      {"bmp\\Event.bmp", DrawEventSigns()},
      {"bmp\\Time.bmp", DrawTimeGauge()},
      {"bmp\\Effect.bmp", DrawEffects()},
      {"bmp\\Number.bmp", DrawNumbers()},
      {"bmp\\Word.bmp", DrawWords()},
      {"bmp\\back\\Back_Grass.bmp", DrawBattleBack(BACK_GRASS)},
      {"bmp\\back\\Back_Forest.bmp", DrawBattleBack(BACK_FOREST)},
      {"bmp\\back\\Back_Castle.bmp", DrawBattleBack(BACK_CASTLE)},
      {"bmp\\back\\デフォルト.bmp", DrawBattleBack(BACK_DEFAULT)},
  };
  for (const auto& sheet : Sheets) folder.WriteFile(sheet.lpPath, EncodeBmp(sheet.picture, pal));
}
