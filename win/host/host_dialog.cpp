// Dialogs on the display: their own SDL window with the controls of the template drawn in the
// platform's plain look (group frames, radio buttons, check boxes, push buttons, the focus
// rectangle), worked by keyboard (Tab and Shift+Tab, the arrows in a radio group, Space, Enter,
// Esc) and mouse; the close box is Esc.
#include <SDL.h>

#include <algorithm>
#include <memory>

#include "host/host.h"
#include "pixel/surface.h"
#include "text/glyphs.h"
#include "text/sjis.h"
#include "user32/dialog_state.h"
#include "user32/window_registry.h"

namespace wincore {
namespace {

// Runs a modal dialog in an SDL window of its own, with a private event loop in place of the
// host's pump. host_run_dialog() draws through a DialogView and feeds it keys and clicks; the view
// turns them into dialog.click() with a control's id and keeps only the focus itself. Check marks
// are read from the dialog's items at each drawing, so the picture follows whatever click()
// changed. The loop repaints after input and stops once the dialog is marked as ended.
constexpr uint32_t kFace = 0xFFF0F0F0, kText = 0xFF000000, kShadow = 0xFFA0A0A0, kLight = 0xFFFFFFFF,
                   kDark = 0xFF404040, kField = 0xFFFFFFFF;

// Points into the dialog's own item list, so that list must not be rebuilt or moved while a view
// exists.
struct Layout {
  winpixel::Rect rect;  // pixels in the client area
  DialogItem* item;
};

class DialogView {
 public:
  DialogView(ModalDialog& dialog, int width, int height)
      : dialog_(dialog), surface_(width, height, winpixel::Format::X8R8G8B8) {
    wintext::FontRequest request;
    // draw() centres its text on this same height of 10 pixels; change both together.
    request.height = 10;
    request.charset = 128;
    // May yield no font; text() and text_width() then do nothing and return 0, and the controls
    // appear without labels.
    face_ = wintext::Face::open(request);
    for (DialogItem& item : dialog_.items) {
      SIZE pos = dialog_pixels(item.control.x, item.control.y), size = dialog_pixels(item.control.w, item.control.h);
      layout_.push_back({{pos.cx, pos.cy, pos.cx + size.cx, pos.cy + size.cy}, &item});
    }
    // The default push button has the focus first, as the platform's dialog manager gives it.
    for (size_t i = 0; i < layout_.size(); ++i)
      if (layout_[i].item->control.kind == DialogControl::DefPush) focus_ = int(i);
  }

  const winpixel::Surface& render() {
    // The whole client area is painted anew each time, so nothing has to be erased when the focus
    // or a mark changes. Items are drawn in template order, later ones on top.
    fill({0, 0, surface_.width(), surface_.height()}, kFace);
    for (size_t i = 0; i < layout_.size(); ++i) draw(layout_[i], int(i) == focus_);
    return surface_;
  }

  void key(SDL_Keycode key, bool shift) {
    switch (key) {
      case SDLK_TAB: move_focus(shift ? -1 : 1); break;
      case SDLK_LEFT:
      case SDLK_UP: step_radio(-1); break;
      case SDLK_RIGHT:
      case SDLK_DOWN: step_radio(1); break;
      case SDLK_SPACE:
        if (focus_ >= 0) dialog_.click(layout_[focus_].item->control.id);
        break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER: {
        // Enter presses the focused plain push button. With the focus elsewhere, say on a check
        // box, it presses the default button, and in a dialog without one it sends IDOK.
        DialogItem* target = focus_ >= 0 && layout_[focus_].item->control.kind == DialogControl::Push
                                 ? layout_[focus_].item
                                 : default_button();
        dialog_.click(target ? target->control.id : IDOK);
        break;
      }
      case SDLK_ESCAPE: dialog_.click(IDCANCEL); break;
      default: break;
    }
  }

  void mouse(int x, int y) {
    for (size_t i = 0; i < layout_.size(); ++i) {
      const winpixel::Rect& r = layout_[i].rect;
      // Group frames, texts and pictures are passed over, so a frame does not take the click meant
      // for a button inside it. Right and bottom edges are exclusive: a control from 10 to 60
      // answers x from 10 to 59.
      if (!focusable(i) || x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
      focus_ = int(i);
      dialog_.click(layout_[i].item->control.id);
      return;
    }
  }

 private:
  bool focusable(size_t i) const {
    DialogControl::Kind k = layout_[i].item->control.kind;
    // Tab stops at the checked radio button only, and the arrows do the rest; while none is
    // checked, each of them is a stop. All radio buttons of the dialog count as one group.
    if (k == DialogControl::Radio) return layout_[i].item->checked || !any_radio_checked();
    return k == DialogControl::Check || k == DialogControl::Push || k == DialogControl::DefPush;
  }
  bool any_radio_checked() const {
    for (const Layout& l : layout_)
      if (l.item->control.kind == DialogControl::Radio && l.item->checked) return true;
    return false;
  }
  DialogItem* default_button() {
    for (Layout& l : layout_)
      if (l.item->control.kind == DialogControl::DefPush) return l.item;
    return nullptr;
  }
  void move_focus(int direction) {
    int n = int(layout_.size());
    for (int step = 1; step <= n; ++step) {
      // Adding n keeps the index from going negative: of 5 items, stepping back from 0 gives (0 -
      // 1 + 5) % 5 = 4. The last step lands on the starting item again, so the focus stays if
      // nothing else can take it. With no focus yet the search counts from item 0.
      int i = ((focus_ < 0 ? 0 : focus_) + direction * step % n + n) % n;
      if (focusable(size_t(i))) {
        focus_ = i;
        return;
      }
    }
  }
  void step_radio(int direction) {
    // This also guarantees that the search below finds focus_ among the radio buttons, so the list
    // is never empty at the division.
    if (focus_ < 0 || layout_[focus_].item->control.kind != DialogControl::Radio) return;
    std::vector<int> radios;
    for (size_t i = 0; i < layout_.size(); ++i)
      if (layout_[i].item->control.kind == DialogControl::Radio) radios.push_back(int(i));
    auto at = std::find(radios.begin(), radios.end(), focus_) - radios.begin();
    // Wraps at both ends: with radio buttons at items 2, 3 and 4, going back from 2 gives (0 - 1 +
    // 3) % 3 = 2, which is item 4.
    int next = radios[size_t((at + direction + int(radios.size())) % int(radios.size()))];
    focus_ = next;
    dialog_.click(layout_[next].item->control.id);
  }

  void fill(const winpixel::Rect& r, uint32_t argb) { winpixel::fill(surface_, r, argb); }
  void frame(const winpixel::Rect& r, uint32_t top_left, uint32_t bottom_right) {
    // The lower and right lines are drawn last, so the top right and bottom left corners take
    // their colour. Swapping the two colours turns a raised edge into a sunken one.
    fill({r.left, r.top, r.right, r.top + 1}, top_left);
    fill({r.left, r.top, r.left + 1, r.bottom}, top_left);
    fill({r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
    fill({r.right - 1, r.top, r.right, r.bottom}, bottom_right);
  }
  int text(int x, int y, const std::string& sjis, const winpixel::Rect& clip) {
    if (!face_) return 0;
    return face_->draw(surface_, clip, x, y, sjis, kText, false);
  }
  int text_width(const std::string& sjis) { return face_ ? face_->text_width(sjis) : 0; }

  void draw(const Layout& l, bool focused) {
    const winpixel::Rect& r = l.rect;
    const DialogItem& item = *l.item;
    winpixel::Rect all = surface_.bounds();
    // Top of a 10 pixel line of text centred in the control: a height of 14 leaves 2 pixels above
    // it.
    int cy = r.top + (r.height() - 10) / 2;
    switch (item.control.kind) {
      case DialogControl::Group: {
        // The frame starts 5 pixels down, at half the height of the caption. The fill then cuts a
        // gap in its top line, 2 pixels wider than the text on either side.
        frame({r.left, r.top + 5, r.right, r.bottom}, kShadow, kLight);
        int w = text_width(item.text_sjis);
        fill({r.left + 6, r.top, r.left + 10 + w, r.top + 10}, kFace);
        text(r.left + 8, r.top, item.text_sjis, all);
        break;
      }
      case DialogControl::Static: text(r.left, r.top, item.text_sjis, all); break;
      case DialogControl::Picture: break;
      case DialogControl::Radio:
      case DialogControl::Check: {
        winpixel::Rect box{r.left, cy - 1, r.left + 12, cy + 11};
        if (item.control.kind == DialogControl::Radio) {
          // Discs of radius 6 and 5 on one centre leave a thin ring in the shadow colour; the mark
          // is a third one of radius 2.
          disc(box.left + 6, box.top + 6, 6, kShadow);
          disc(box.left + 6, box.top + 6, 5, kField);
          if (item.checked) disc(box.left + 6, box.top + 6, 2, kText);
        } else {
          fill(box, kField);
          frame(box, kShadow, kLight);
        }
        if (item.checked && item.control.kind == DialogControl::Check) {
          // Two diagonal runs of six 2 by 2 squares cross to form the mark.
          for (int i = 0; i < 6; ++i) fill({box.left + 3 + i, box.top + 3 + i, box.left + 5 + i, box.top + 5 + i}, kText);
          for (int i = 0; i < 6; ++i) fill({box.right - 5 - i, box.top + 3 + i, box.right - 3 - i, box.top + 5 + i}, kText);
        }
        int x = r.left + 16;
        text(x, cy, item.text_sjis, all);
        if (focused) focus_rect({x - 1, cy - 1, x + text_width(item.text_sjis) + 1, cy + 11});
        break;
      }
      case DialogControl::Push:
      case DialogControl::DefPush: {
        fill(r, kFace);
        frame(r, item.control.kind == DialogControl::DefPush ? kDark : kLight, kDark);
        frame({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kLight, kShadow);
        int w = text_width(item.text_sjis);
        // The clip is the button itself, so a label too wide for it is cut at the edges instead of
        // running into its neighbours.
        text(r.left + (r.width() - w) / 2, cy, item.text_sjis, r);
        if (focused) focus_rect({r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
        break;
      }
    }
  }
  // A round mark of radius r (pixel centres within r of the centre).
  void disc(int cx, int cy, int r, uint32_t argb) {
    // Everything is doubled to keep the half-pixel centres in whole numbers. With r = 2, the
    // corner pixel (-2, -2) gives 9 + 9 = 18, over the limit of 16, while (-2, -1) gives 10 and is
    // filled: a 4 by 4 square without its corners.
    for (int y = -r; y < r; ++y)
      for (int x = -r; x < r; ++x)
        if ((2 * x + 1) * (2 * x + 1) + (2 * y + 1) * (2 * y + 1) <= 4 * r * r) fill({cx + x, cy + y, cx + x + 1, cy + y + 1}, argb);
  }
  void focus_rect(const winpixel::Rect& r) {
    // Every second pixel is set, which makes the line dotted.
    for (int x = r.left; x < r.right; x += 2) {
      fill({x, r.top, x + 1, r.top + 1}, kText);
      fill({x, r.bottom - 1, x + 1, r.bottom}, kText);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
      fill({r.left, y, r.left + 1, y + 1}, kText);
      fill({r.right - 1, y, r.right, y + 1}, kText);
    }
  }

  ModalDialog& dialog_;
  winpixel::Surface surface_;
  std::shared_ptr<wintext::Face> face_;
  std::vector<Layout> layout_;
  // An index into layout_; -1 means that no control has the focus, which holds from the start in a
  // dialog without a default button.
  int focus_ = -1;
};

}  // namespace

bool host_run_dialog(ModalDialog& dialog) {
  // False means that no dialog was shown, here as well as for a missing window or texture below.
  if (!host_start_video()) return false;
  RECT rect{}, client{};
  std::string caption;
  with_window(dialog.hwnd, [&](Window& w) {
    rect = w.rect;
    client = w.client;
    caption = w.title_sjis;
  });
  int width = std::max<int>(1, client.right), height = std::max<int>(1, client.bottom);
  SDL_Window* window = SDL_CreateWindow(sjis_to_utf8(caption).c_str(), rect.left, rect.top, width, height, 0);
  if (!window) return false;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height) : nullptr;
  DialogView view(dialog, width, height);
  Uint32 id = SDL_GetWindowID(window);
  bool dirty = true;
  // Without a texture the loop is skipped, since a dialog that cannot be seen could not be
  // answered.
  while (!dialog.ended && texture) {
    if (dirty) {
      std::vector<uint32_t> pixels = winpixel::to_xrgb(view.render());
      SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      dirty = false;
    }
    SDL_Event e;
    // The timeout lets the loop look at dialog.ended again about every 50 ms even when no event
    // arrives.
    if (!SDL_WaitEventTimeout(&e, 50)) continue;
    switch (e.type) {
      case SDL_KEYDOWN:
        if (e.key.windowID == id) view.key(e.key.keysym.sym, (e.key.keysym.mod & KMOD_SHIFT) != 0);
        dirty = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) view.mouse(e.button.x, e.button.y);
        dirty = true;
        break;
      case SDL_WINDOWEVENT:
        // The close box only clicks Cancel; the loop goes on until the dialog is marked as ended.
        if (e.window.windowID == id && e.window.event == SDL_WINDOWEVENT_CLOSE) dialog.click(IDCANCEL);
        dirty = true;
        break;
      case SDL_QUIT: dialog.click(IDCANCEL); break;
      default: break;
    }
  }
  // Destroyed from the inside out, as the texture belongs to the renderer and the renderer to the
  // window.
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  // The pointer is only compared here, to tell whether the dialog could be shown.
  return texture != nullptr;
}

}  // namespace wincore
