// The D3DX font: text on the render target inside a scene, its cells, clipping and measuring,
// device loss, and the visible frame.
#include <gtest/gtest.h>

#include <d3d9.h>
#include <d3dx9.h>

#include <cstring>
#include <string>

#include "control.h"
#include "text/sjis.h"

namespace {

HWND test_window() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }

// The DrawTextA calls take Shift-JIS bytes, while the literals in this file are UTF-8, so text
// beyond ASCII goes through here first.
std::string Sjis(const char* utf8) { return wincore::utf8_to_sjis(utf8); }

// Holds one device, one sprite and the fonts a test has made. There is no folder of its own as in
// a TempDirTest.
class D3DXFontTest : public testing::Test {
 protected:
  void SetUp() override {
    wincontrol::reset();
    wincontrol::reset_graphics();
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    params_ = p;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, test_window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &params_,
                                 &device_),
              D3D_OK);
    ASSERT_EQ(D3DXCreateSprite(device_, &sprite_), D3D_OK);
  }
  void TearDown() override {
    // Fonts and sprite were made on the device, so they are released before it.
    for (ID3DXFont* f : fonts_) f->Release();
    if (sprite_) sprite_->Release();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
  }

  // A font as the game makes one: Shift-JIS charset, the face name empty unless given.
  ID3DXFont* MakeFont(int height, const char* face = "") {
    D3DXFONT_DESCA desc{};
    desc.Height = height;
    desc.Weight = FW_NORMAL;
    desc.CharSet = SHIFTJIS_CHARSET;
    // Copies one byte less than the field holds; desc starts zeroed, so a name cut short still
    // ends in a null.
    std::strncpy(desc.FaceName, face, LF_FACESIZE - 1);
    ID3DXFont* font = nullptr;
    EXPECT_EQ(D3DXCreateFontIndirectA(device_, &desc, &font), D3D_OK);
    // TearDown releases the fonts in this list, so a test must not release what MakeFont returns.
    if (font) fonts_.push_back(font);
    return font;
  }

  void Clear(D3DCOLOR color) { device_->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1, 0); }

  // Draws through the sprite as the fonts do, then presents and hands back the frame.
  wincontrol::Frame DrawAndPresent(ID3DXFont* font, const std::string& text, int x, int y, D3DCOLOR color,
                                   DWORD format = DT_NOCLIP) {
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(sprite_->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE), D3D_OK);
    // Only 8 x 8, less than a 16-pixel glyph. That has no effect under DT_NOCLIP, but clips the
    // text once a test passes a format without it.
    RECT r{x, y, x + 8, y + 8};
    last_height_ = font->DrawTextA(sprite_, text.c_str(), -1, &r, format, color);
    // The sprite draws its collected glyphs in End, so this has to come before EndScene and
    // Present.
    sprite_->End();
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    return wincontrol::last_presented_frame();
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  ID3DXSprite* sprite_ = nullptr;
  D3DPRESENT_PARAMETERS params_{};
  std::vector<ID3DXFont*> fonts_;
  int last_height_ = 0;
};

// The columns between x0 and x1 where some pixel of the rows y0..y1 differs from `background`.
std::pair<int, int> Ink(const wincontrol::Frame& f, int x0, int x1, int y0, int y1, uint32_t background) {
  // Stays {-1, -1} when nothing differs. The limits x1 and y1 are exclusive, but the last column
  // returned is itself an inked one.
  int first = -1, last = -1;
  for (int x = x0; x < x1; ++x)
    for (int y = y0; y < y1; ++y)
      if ((f.pixels[size_t(y) * f.width + x] & 0xFFFFFF) != (background & 0xFFFFFF)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST_F(D3DXFontTest, GlyphsLandInTheirCellsInTheTextColour) {
  ID3DXFont* font = MakeFont(16);
  ASSERT_NE(font, nullptr);
  Clear(0xFF000000);
  wincontrol::Frame f = DrawAndPresent(font, Sjis("あA"), 10, 20, 0xFFFF8000);
  EXPECT_EQ(last_height_, 16);
  ASSERT_EQ(f.width, 640);
  // At height 16 the full-width character has a cell 16 pixels wide, x 10 to 25, and the
  // half-width A one of 8, x 26 to 33. Splitting the search at 26 shows which cell each glyph's
  // pixels belong to.
  auto full = Ink(f, 0, 26, 0, 480, 0);
  auto half = Ink(f, 26, 640, 0, 480, 0);
  EXPECT_GE(full.first, 10);
  EXPECT_LE(full.second, 25);
  EXPECT_GE(half.first, 26);
  EXPECT_LE(half.second, 33);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint32_t v = f.pixels[size_t(y) * 640 + x] & 0xFFFFFF;
      // Exactly two colours may appear, so glyph edges must not be smoothed into shades between
      // them.
      ASSERT_TRUE(v == 0 || v == 0xFF8000) << x << "," << y;
      if (v) {
        ASSERT_TRUE(y >= 20 && y < 36) << y;
      }
    }
}

TEST_F(D3DXFontTest, ClippingMeasuringAndLines) {
  ID3DXFont* font = MakeFont(16);
  ASSERT_NE(font, nullptr);
  // Without DT_NOCLIP the rectangle (8 x 8 here) clips the glyph.
  Clear(0xFF000000);
  wincontrol::Frame f = DrawAndPresent(font, Sjis("■"), 100, 100, 0xFFFFFFFF, DT_LEFT | DT_TOP);
  // Unclipped, the 16-pixel square could reach x and y 115. Nothing may show from 108 on in either
  // direction, while some ink inside the rectangle shows that the text was drawn at all.
  EXPECT_EQ(Ink(f, 108, 140, 90, 140, 0).first, -1);
  EXPECT_EQ(Ink(f, 90, 140, 108, 140, 0).first, -1);
  EXPECT_NE(Ink(f, 100, 108, 100, 108, 0).first, -1);

  RECT r{5, 7, 5, 7};
  // Measuring needs neither a sprite nor a scene. The rectangle grows from its top left corner:
  // the wider line is 3 x 8 + 16 = 40, so right is 45, and two lines of 16 put bottom at 39.
  EXPECT_EQ(font->DrawTextA(nullptr, Sjis("ABCあ\n漢").c_str(), -1, &r, DT_CALCRECT, 0xFFFFFFFF), 32);
  EXPECT_EQ(r.right, 5 + 3 * 8 + 16);
  EXPECT_EQ(r.bottom, 7 + 32);
  // A count shorter than the text measures only that many bytes.
  r = {0, 0, 0, 0};
  font->DrawTextA(nullptr, "ABCD", 2, &r, DT_CALCRECT, 0);
  EXPECT_EQ(r.right, 16);
}

TEST_F(D3DXFontTest, NothingIsDrawnOutsideASceneWhileLostOrWithAFormatNotMade) {
  ID3DXFont* font = MakeFont(16);
  ASSERT_NE(font, nullptr);
  RECT r{0, 0, 100, 100};
  EXPECT_EQ(font->DrawTextA(nullptr, "A", -1, &r, DT_NOCLIP, 0xFFFFFFFF), 0);  // no scene open
  device_->BeginScene();
  // The scene is open now, so the format is what gets this call refused.
  EXPECT_EQ(font->DrawTextA(nullptr, "A", -1, &r, DT_CENTER, 0xFFFFFFFF), 0);
  EXPECT_EQ(font->OnLostDevice(), D3D_OK);
  // Between OnLostDevice and OnResetDevice the font draws nothing, even with the scene open. The
  // same call returns its line height of 16 after the reset.
  EXPECT_EQ(font->DrawTextA(nullptr, "A", -1, &r, DT_NOCLIP, 0xFFFFFFFF), 0);
  EXPECT_EQ(font->OnResetDevice(), D3D_OK);
  EXPECT_EQ(font->DrawTextA(nullptr, "A", -1, &r, DT_NOCLIP, 0xFFFFFFFF), 16);
  device_->EndScene();
  EXPECT_EQ(D3DXCreateFontIndirectA(device_, nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3DXFontTest, FrameOfJapaneseTextInTheGameSizes) {
  ID3DXFont* small = MakeFont(16);
  ID3DXFont* large = MakeFont(30, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e");  // ＭＳ ゴシック
  ASSERT_TRUE(small && large);
  Clear(0xFF102040);
  device_->BeginScene();
  sprite_->Begin(D3DXSPRITE_ALPHABLEND);
  // Under DT_NOCLIP only the left and top place the text, so right and bottom can stay 0.
  RECT r{16, 16, 0, 0};
  small->DrawTextA(sprite_, Sjis("ステータス　ＨＰ 120/120 こうげき 35").c_str(), -1, &r, DT_NOCLIP, 0xFFFFFFFF);
  r = {16, 40, 0, 0};
  // The last three bytes are added after the conversion, so they reach the font as they are.
  small->DrawTextA(sprite_, (Sjis("半角ｶﾀｶﾅ ABC 置換:") + "\x80\xA0\xFD").c_str(), -1, &r, DT_NOCLIP, 0xFFFFE000);
  r = {16, 70, 0, 0};
  large->DrawTextA(sprite_, Sjis("大きな文字の行").c_str(), -1, &r, DT_NOCLIP, 0xFF80FF80);
  sprite_->End();
  device_->EndScene();
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  // No pixel is compared here: the test requires that the frame can be saved, and prints the path
  // so that someone can look at it.
  std::string path = testing::TempDir() + "d3dxfont_frame.png";
  ASSERT_TRUE(wincontrol::save_last_frame(path));
  std::printf("frame: %s\n", path.c_str());
}

}  // namespace
