#include "platform/host/WindowHost.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/host/ClipboardStream.h"
#include "platform/host/GlibLoop.h"
#include "platform/host/InputRouter.h"
#include "platform/host/ScreenFit.h"
#include "platform/host/WebKitLoader.h"
#include "platform/render/FrameDiff.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/Application.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/URLRequest.h"
#include "platform/ui/View.h"

#ifdef GDK_WINDOWING_X11
// Last: X11's headers define words (None, Status) as macros.
#include <gdk/x11/gdkx.h>
#endif

namespace host {

namespace {

// One notch of a mouse wheel scrolls this many points of content, about three lines of a list.
constexpr double kWheelStep = 48;
// One notch with Ctrl held pinches by this factor.
constexpr double kPinchStep = 1.1;
// What the input method is told an input takes, as GTK's own entries tell it: a password field also
// asks it to keep nothing (no learning, no candidates on show).
std::pair<GtkInputPurpose, GtkInputHints> purposeAndHints(InputRouter::InputPurpose purpose) {
  switch (purpose) {
    case InputRouter::InputPurpose::password:
      return {GTK_INPUT_PURPOSE_PASSWORD, GTK_INPUT_HINT_PRIVATE};
    case InputRouter::InputPurpose::digits:
      return {GTK_INPUT_PURPOSE_DIGITS, GTK_INPUT_HINT_NONE};
    case InputRouter::InputPurpose::number:
      return {GTK_INPUT_PURPOSE_NUMBER, GTK_INPUT_HINT_NONE};
    case InputRouter::InputPurpose::phone:
      return {GTK_INPUT_PURPOSE_PHONE, GTK_INPUT_HINT_NONE};
    case InputRouter::InputPurpose::freeForm:
      break;
  }
  return {GTK_INPUT_PURPOSE_FREE_FORM, GTK_INPUT_HINT_NONE};
}

// Room the window manager's title bar takes above the window, and, where the monitor's free area is not
// known (outside X11), the desktop's panels too.
constexpr double kTitleBarRoom = 48;
constexpr double kPanelRoom = 48;

// The monitor a new window opens on: the primary one where the display names it, else the first.
GdkMonitor* openingMonitor(GdkDisplay* display) {
  if (!display) return nullptr;
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) {
    if (GdkMonitor* primary = gdk_x11_display_get_primary_monitor(display))
      return GDK_MONITOR(g_object_ref(primary));
  }
#endif
  GListModel* monitors = gdk_display_get_monitors(display);
  if (g_list_model_get_n_items(monitors) == 0) return nullptr;
  return static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
}

// The toolkit pixels of `monitor` a window's content may take: its work area (without the panels) on
// X11, less a title bar when a window manager draws one.
ui::Size freeArea(GdkMonitor* monitor) {
  GdkRectangle area{0, 0, 0, 0};
  gdk_monitor_get_geometry(monitor, &area);
  double room = kTitleBarRoom + kPanelRoom;
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_MONITOR(monitor)) {
    gdk_x11_monitor_get_workarea(monitor, &area);
    GdkX11Screen* screen = gdk_x11_display_get_screen(gdk_monitor_get_display(monitor));
    const char* manager = screen ? gdk_x11_screen_get_window_manager_name(screen) : nullptr;
    // A bare X server (no window manager, as under Xvfb) puts no frame around the window.
    const bool framed = manager && std::string(manager) != "unknown";
    room = framed ? kTitleBarRoom : 0;
  }
#endif
  return ui::Size{static_cast<double>(area.width), std::max(0.0, area.height - room)};
}

}  // namespace

struct WindowHost::Impl {
  GtkWidget* window = nullptr;
  GtkWidget* overlay = nullptr;  // the picture, with live web pages laid over it
  GtkWidget* area = nullptr;
  std::unique_ptr<WebKitLoader> web;
  GtkIMContext* im = nullptr;
  ui::Size screen;
  ScreenFit fit;  // where the screen lies in the window, and its scale
  render::SurfacePtr frame;
  int frames = 0;
  bool minimized = false;
  bool active = false;
  ui::Point pointer;  // in the window's toolkit pixels
  ui::Point dragStart;
  InputRouter input;
  std::unique_ptr<ClipboardStream> pasting;  // the clipboard read under way, given up with the window
  base::LoopObserver endOfTurn;
  std::function<void()> onClose;

  // The next frame paints all of the screen again (nothing drawn since the last whole one).
  bool wholeDamaged = true;
  uint64_t callbacksSeen = 0;  // the main loop's callbacks run when the last turn ended

  // The toolkit draws a widget whole, and sends the display only what differs from its last picture.
  // So a change is painted into a second frame at the display's next refresh and compared with the
  // frame shown; what differs is drawn by a small widget of its own over the area (`patch`), which
  // keeps showing the area's last whole picture beneath. Only a change too large for that draws the
  // area again.
  render::SurfacePtr next;
  guint tick = 0;             // the refresh at which a change is painted and compared
  bool framePainted = false;  // `frame` already holds the area's next whole picture
  GtkWidget* patch = nullptr;
  std::optional<render::PixelRect> patched;  // in `frame`'s pixels: all that differs from the area's picture
  bool areaDrewAlone = false;  // the area drew the latest frame whole while the patch stood over it

  // Something may have changed anywhere on screen: looked at at the next display refresh.
  void changed() {
    if (!area) return;
    if (web) web->placePages(fit);
    if (wholeDamaged || !frame) return redrawWhole();
    if (tick == 0) tick = gtk_widget_add_tick_callback(area, onTick, this, nullptr);
  }

  void redrawWhole() {
    patched.reset();
    if (patch) gtk_widget_set_visible(patch, FALSE);
    gtk_widget_queue_draw(area);
  }

  static gboolean onTick(GtkWidget*, GdkFrameClock*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->tick = 0;
    self->paintAndCompare();
    return G_SOURCE_REMOVE;
  }

  bool fitsFrame(const render::SurfacePtr& surface) const {
    const render::PixelSize size = render::screenPixelSize(fit.deviceScale());
    return surface && cairo_image_surface_get_width(surface.get()) == size.width &&
           cairo_image_surface_get_height(surface.get()) == size.height;
  }

  // The screen in device pixels into `surface` (all of it, or only `rects` in screen points), then
  // placed for the toolkit's pixels.
  void paintInto(cairo_surface_t* surface, const std::vector<ui::Rect>& rects = {}) {
    cairo_surface_set_device_scale(surface, 1, 1);
    render::paintScreenInto(surface, ui::Application::shared().windows(), fit.deviceScale(), rects);
    cairo_surface_set_device_scale(surface, fit.factor(), fit.factor());
  }

  void paintAndCompare() {
    if (wholeDamaged || !fitsFrame(frame)) return redrawWhole();
    if (!fitsFrame(next)) {
      const render::PixelSize size = render::screenPixelSize(fit.deviceScale());
      next.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
    }
    if (areaDrewAlone) {
      areaDrewAlone = false;
      patched.reset();
      gtk_widget_set_visible(patch, FALSE);
    }
    paintInto(next.get());
    const std::optional<render::PixelRect> differs = render::changedPixels(frame.get(), next.get());
    std::swap(frame, next);
    if (!differs) {
      // The screen shows this already.
      ++frames;
      return;
    }
    show(*differs);
  }

  // `differs` (pixels of `frame`) now differs from what the area shows too.
  void show(const render::PixelRect& differs) {
    const render::PixelRect all = patched ? render::unite(*patched, differs) : differs;
    // Past a third of the screen the area is drawn whole again, from the frame already painted.
    const double screenPixels = static_cast<double>(cairo_image_surface_get_width(frame.get())) *
                                cairo_image_surface_get_height(frame.get());
    if (!patch || static_cast<double>(all.width) * all.height * 3 > screenPixels) {
      framePainted = true;
      return redrawWhole();
    }
    patched = all;
    // In whole toolkit pixels, over every pixel that differs.
    const int factor = fit.factor();
    const int left = static_cast<int>(std::floor(fit.origin().x + static_cast<double>(all.x) / factor));
    const int top = static_cast<int>(std::floor(fit.origin().y + static_cast<double>(all.y) / factor));
    const int right =
        static_cast<int>(std::ceil(fit.origin().x + static_cast<double>(all.x + all.width) / factor));
    const int bottom =
        static_cast<int>(std::ceil(fit.origin().y + static_cast<double>(all.y + all.height) / factor));
    if (gtk_widget_get_margin_start(patch) != left) gtk_widget_set_margin_start(patch, left);
    if (gtk_widget_get_margin_top(patch) != top) gtk_widget_set_margin_top(patch, top);
    int width = 0, height = 0;
    gtk_widget_get_size_request(patch, &width, &height);
    if (width != right - left || height != bottom - top)
      gtk_widget_set_size_request(patch, right - left, bottom - top);
    gtk_widget_set_visible(patch, TRUE);
    gtk_widget_queue_draw(patch);
  }

  // Only `rects` (screen points) changed: painted into the frame now, and shown by the patch.
  void changedOnly(const std::vector<ui::Rect>& rects) {
    // What a page shows above it (a load's progress bar) may be what changed.
    if (web) web->placePages(fit);
    if (!area || !patch || !fitsFrame(frame) || wholeDamaged) return changed();
    paintInto(frame.get(), rects);
    render::PixelRect all = render::coveringPixels(rects.front(), fit.deviceScale());
    for (const ui::Rect& r : rects) all = render::unite(all, render::coveringPixels(r, fit.deviceScale()));
    // Within the frame.
    const int left = std::max(all.x, 0), top = std::max(all.y, 0);
    const int right = std::min(all.x + all.width, cairo_image_surface_get_width(frame.get()));
    const int bottom = std::min(all.y + all.height, cairo_image_surface_get_height(frame.get()));
    if (right <= left || bottom <= top) return;
    show(render::PixelRect{left, top, right - left, bottom - top});
  }

  void drawPatch(cairo_t* cr) {
    if (!frame || !patched) return;
    cairo_set_source_surface(cr, frame.get(), fit.origin().x - gtk_widget_get_margin_start(patch),
                             fit.origin().y - gtk_widget_get_margin_top(patch));
    cairo_paint(cr);
    ++frames;
  }

  // A turn of the main loop ended: when all it ran asked to repaint rectangles only (a caret's blink),
  // the frame repaints those; anything else may have changed anything.
  void turnEnded() {
    const uint64_t ran = base::RunLoop::main().callbacksRun();
    ui::View::DisplayDamage damage = ui::View::takeDisplayDamage();
    const bool confined = !damage.rects.empty() && damage.callbacks == ran - callbacksSeen;
    callbacksSeen = ran;
    if (!confined) {
      changed();
      return;
    }
    changedOnly(damage.rects);
  }

  // The window's new size (or pixel density) gives the screen its new scale and place; the toolkit
  // draws the one frame that follows a resize itself.
  void refit(int width, int height) {
    fit = ScreenFit(screen, width, height, gtk_widget_get_scale_factor(area));
    wholeDamaged = true;
    // The frame is drawn again at the new size, under a patch that would stand where it stood before.
    patched.reset();
    if (patch && gtk_widget_get_visible(patch)) gtk_widget_set_visible(patch, FALSE);
    if (web) web->placePages(fit);
  }

  void draw(cairo_t* cr, int areaWidth, int areaHeight) {
    const render::PixelSize size = render::screenPixelSize(fit.deviceScale());
    // One picture for every frame while the size stays: a fresh one each time costs its pages again.
    if (!fitsFrame(frame)) {
      frame.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
      wholeDamaged = true;
    }
    // Painted in device pixels at the scale itself, so text and shapes stay sharp at any scale, then
    // shown pixel for pixel in the toolkit's (the monitor's factor apart) on a whole device pixel.
    if (wholeDamaged || !framePainted) {
      paintInto(frame.get());
      // The toolkit drew the area on its own (a change of style, say) under a patch that shows an older
      // frame: the patch goes at the next refresh, not while the toolkit draws.
      if (patched && !wholeDamaged) {
        areaDrewAlone = true;
        if (tick == 0) tick = gtk_widget_add_tick_callback(area, onTick, this, nullptr);
      }
    }
    wholeDamaged = false;
    framePainted = false;
    const double x = fit.origin().x, y = fit.origin().y;
    const double width = static_cast<double>(size.width) / fit.factor();
    const double height = static_cast<double>(size.height) / fit.factor();
    // The bars only: black under the whole picture would cost a second pass over every pixel.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, areaWidth, areaHeight);
    cairo_rectangle(cr, x, y, width, height);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
    cairo_set_source_surface(cr, frame.get(), x, y);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    ++frames;
  }

  // An input's editing began: the input method starts afresh, knowing what the input takes.
  void tellInputMethod(InputRouter::InputPurpose purpose) {
    if (!im) return;
    gtk_im_context_reset(im);
    const auto [inputPurpose, hints] = purposeAndHints(purpose);
    g_object_set(im, "input-purpose", inputPurpose, "input-hints", hints, nullptr);
    placeInputMethod();
  }

  void resetInputMethod() {
    if (im) gtk_im_context_reset(im);
  }

  // The input method's candidates open beside the input being edited.
  void placeInputMethod() {
    auto* input = dynamic_cast<ui::View*>(ui::Responder::currentFirstResponder());
    if (!input || !im) return;
    // At the caret, where the composing text shows; beside the whole input when it has none.
    ui::Rect at = input->bounds();
    if (auto* field = dynamic_cast<ui::TextField*>(input)) at = field->caretRect();
    if (auto* textView = dynamic_cast<ui::TextView*>(input)) at = textView->caretRect();
    if (at.isEmpty()) at = input->bounds();
    const ui::Rect r = fit.toWindow(input->convertRectToView(at, nullptr));
    GdkRectangle where{static_cast<int>(r.x()), static_cast<int>(r.y()), static_cast<int>(r.width()),
                       static_cast<int>(r.height())};
    gtk_im_context_set_cursor_location(im, &where);
  }

  void setActive(bool nowActive) {
    if (nowActive == active) return;
    active = nowActive;
    if (im) nowActive ? gtk_im_context_focus_in(im) : gtk_im_context_focus_out(im);
    if (minimized) return;
    // Focus is only "inactive": the application stays in the foreground.
    if (nowActive) {
      ui::Application::shared().becomeActive();
    } else {
      input.cancel();
      ui::Application::shared().resignActive();
    }
    changed();
  }

  void setMinimized(bool nowMinimized) {
    if (nowMinimized == minimized) return;
    minimized = nowMinimized;
    auto& application = ui::Application::shared();
    if (nowMinimized) {
      input.cancel();
      application.enterBackground();
    } else {
      application.enterForeground();
      application.becomeActive();
    }
    changed();
  }

  // ---- toolkit handlers ----

  static void onDraw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
    static_cast<Impl*>(data)->draw(cr, width, height);
  }

  static void onDrawPatch(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
    static_cast<Impl*>(data)->drawPatch(cr);
  }

  static void onResize(GtkDrawingArea*, int width, int height, gpointer data) {
    static_cast<Impl*>(data)->refit(width, height);
  }

  static void onScaleFactor(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->refit(gtk_widget_get_width(self->area), gtk_widget_get_height(self->area));
    self->changed();
  }

  static void onDragBegin(GtkGestureDrag*, double x, double y, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->dragStart = ui::Point{x, y};
    self->pointer = self->dragStart;
    gtk_widget_grab_focus(self->area);
    // A press on the bars beside the screen touches nothing.
    const std::optional<ui::Point> at = self->fit.toPointsOnScreen(self->pointer);
    if (at) {
      self->input.press(*at);
    } else {
      self->input.pressBesideScreen(self->fit.toPoints(self->pointer));
    }
    self->changed();
  }

  static void onDragUpdate(GtkGestureDrag*, double dx, double dy, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->pointer = ui::Point{self->dragStart.x + dx, self->dragStart.y + dy};
    if (!self->input.isPressed()) return;
    self->input.move(self->fit.toPoints(self->pointer));
    self->changed();
  }

  static void onDragEnd(GtkGestureDrag*, double dx, double dy, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->pointer = ui::Point{self->dragStart.x + dx, self->dragStart.y + dy};
    if (!self->input.isPressed()) return;
    self->input.release(self->fit.toPoints(self->pointer));
    self->placeInputMethod();
    self->changed();
  }

  static void onDragCancel(GtkGesture*, GdkEventSequence*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->input.cancel();
    self->changed();
  }

  static void onMotion(GtkEventControllerMotion*, double x, double y, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->input.isPressed()) self->pointer = ui::Point{x, y};
  }

  static gboolean onScroll(GtkEventControllerScroll* controller, double dx, double dy, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const auto modifiers = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
    const bool wheel = gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL;
    const std::optional<ui::Point> at = self->fit.toPointsOnScreen(self->pointer);
    if (!at) return FALSE;
    bool moved = false;
    if (modifiers & GDK_CONTROL_MASK) {
      if (dy != 0) moved = self->input.pinch(*at, dy < 0 ? kPinchStep : 1 / kPinchStep);
    } else {
      const double step = wheel ? kWheelStep : 1 / self->fit.scale();
      moved = self->input.scroll(*at, dx * step, dy * step);
    }
    if (moved) self->changed();
    return moved;
  }

  static gboolean onKeyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                               gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const bool control = (state & GDK_CONTROL_MASK) != 0;
    const bool shift = (state & GDK_SHIFT_MASK) != 0;
    const guint key = gdk_keyval_to_lower(keyval);
    if ((control && key == GDK_KEY_v) ||
        (shift && (keyval == GDK_KEY_Insert || keyval == GDK_KEY_KP_Insert))) {
      self->pasteClipboard();
      return TRUE;
    }
    if (control && (key == GDK_KEY_c || key == GDK_KEY_x || keyval == GDK_KEY_Insert)) {
      const bool cut = key == GDK_KEY_x;
      if (auto text = cut ? self->input.cutSelection() : self->input.copySelection())
        gdk_clipboard_set_text(gtk_widget_get_clipboard(self->area), text->c_str());
      self->changed();
      return TRUE;
    }
    bool handled = false;
    const auto press = [&](InputRouter::Key k) { handled = self->input.pressKey(k, shift); };
    switch (keyval) {
      case GDK_KEY_Tab:
      case GDK_KEY_KP_Tab:
        press(shift ? InputRouter::Key::backtab : InputRouter::Key::tab);
        break;
      case GDK_KEY_ISO_Left_Tab:
        press(InputRouter::Key::backtab);
        break;
      case GDK_KEY_BackSpace:
        press(control ? InputRouter::Key::deleteWordBackward : InputRouter::Key::backspace);
        break;
      case GDK_KEY_Delete:
      case GDK_KEY_KP_Delete:
        press(control ? InputRouter::Key::deleteWordForward : InputRouter::Key::deleteForward);
        break;
      case GDK_KEY_Return:
      case GDK_KEY_KP_Enter:
        press(InputRouter::Key::enter);
        break;
      case GDK_KEY_Escape:
        press(InputRouter::Key::escape);
        break;
      case GDK_KEY_Left:
      case GDK_KEY_KP_Left:
        press(control ? InputRouter::Key::wordLeft : InputRouter::Key::left);
        break;
      case GDK_KEY_Right:
      case GDK_KEY_KP_Right:
        press(control ? InputRouter::Key::wordRight : InputRouter::Key::right);
        break;
      case GDK_KEY_Up:
      case GDK_KEY_KP_Up:
        press(InputRouter::Key::up);
        break;
      case GDK_KEY_Down:
      case GDK_KEY_KP_Down:
        press(InputRouter::Key::down);
        break;
      case GDK_KEY_Home:
      case GDK_KEY_KP_Home:
        press(control ? InputRouter::Key::textStart : InputRouter::Key::home);
        break;
      case GDK_KEY_End:
      case GDK_KEY_KP_End:
        press(control ? InputRouter::Key::textEnd : InputRouter::Key::end);
        break;
      case GDK_KEY_a:
      case GDK_KEY_A:
        if (!control) return FALSE;
        press(InputRouter::Key::selectAll);
        break;
      case GDK_KEY_z:
      case GDK_KEY_Z:
        if (!control) return FALSE;
        press(shift ? InputRouter::Key::redo : InputRouter::Key::undo);
        break;
      case GDK_KEY_y:
      case GDK_KEY_Y:
        if (!control) return FALSE;
        press(InputRouter::Key::redo);
        break;
      default:
        return FALSE;
    }
    self->placeInputMethod();
    self->changed();
    return handled;
  }

  // The clipboard's text, when it comes, goes into the input it was asked for. A read that fails or
  // takes too long says so.
  void pasteClipboard() {
    endPaste();
    if (!input.requestPaste()) return;
    pasting = ClipboardStream::start(gtk_widget_get_clipboard(area), [this](ClipboardStream::Outcome outcome,
                                                                            const ClipboardText::Text& text) {
      endPaste();
      if (outcome == ClipboardStream::Outcome::text) {
        input.paste(text.text, text.leftOut, text.moreLeftOut, text.nuls);
        placeInputMethod();
      } else {
        input.pasteFailed(outcome == ClipboardStream::Outcome::timedOut);
      }
      changed();
    });
  }

  void endPaste() { pasting.reset(); }

  // The input method's text before it commits shows at the caret.
  static void onPreeditChanged(GtkIMContext* context, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    char* preedit = nullptr;
    gtk_im_context_get_preedit_string(context, &preedit, nullptr, nullptr);
    self->input.setMarkedText(preedit ? preedit : "");
    g_free(preedit);
    self->placeInputMethod();
    self->changed();
  }

  static void onCommit(GtkIMContext*, const char* text, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (text) self->input.commitText(text);
    self->placeInputMethod();
    self->changed();
  }

  static gboolean onCloseRequest(GtkWindow*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->onClose) self->onClose();
    // The program ends by itself, closing the window on its way out.
    return TRUE;
  }

  static void onActiveChanged(GObject* window, GParamSpec*, gpointer data) {
    static_cast<Impl*>(data)->setActive(gtk_window_is_active(GTK_WINDOW(window)));
  }

  static void onSurfaceState(GObject* surface, GParamSpec*, gpointer data) {
    const GdkToplevelState state = gdk_toplevel_get_state(GDK_TOPLEVEL(surface));
    static_cast<Impl*>(data)->setMinimized((state & GDK_TOPLEVEL_STATE_MINIMIZED) != 0);
  }

  // The desktop has no dialer or other phone applications: it says what the phone would have opened.
  void showOtherApplicationNotice(const ui::URL& url) {
    const bool call = url.scheme() == "tel";
    const std::string address = url.absoluteString();
    const std::string what = call ? address.substr(std::min<std::size_t>(address.size(), 4)) : address;
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_OK, "%s", call ? "拨打电话" : "用其他应用打开");
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog), "%s%s",
        call ? "手机会拨打这个号码，这台电脑不能打电话：" : "手机会把这个地址交给其他应用：", what.c_str());
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_window_destroy), nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
  }

  static void onRealize(GtkWidget* window, gpointer data) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (surface && GDK_IS_TOPLEVEL(surface)) {
      g_signal_connect(surface, "notify::state", G_CALLBACK(onSurfaceState), data);
    }
  }
};

bool WindowHost::connectDisplay(std::string& error) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  if (!gtk_init_check()) {
    error = "cannot open the display";
    return false;
  }
  return true;
}

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<WindowHost> WindowHost::open(const Options& options, std::string& error) {
  if (!connectDisplay(error)) return nullptr;
  auto impl = std::make_unique<Impl>();
  Impl* self = impl.get();
  self->screen = ui::Screen::main().bounds().size;
  GdkMonitor* monitor = openingMonitor(gdk_display_get_default());
  const int factor = monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
  // Toolkit pixels a point.
  double scale = options.scale / factor;
  if (!(options.scale > 0)) scale = monitor ? ScreenFit::openingScale(self->screen, freeArea(monitor)) : 1;
  if (monitor) g_object_unref(monitor);
  const int width = ScreenFit::pixelsFor(self->screen.width, scale);
  const int height = ScreenFit::pixelsFor(self->screen.height, scale);
  self->fit = ScreenFit(self->screen, width, height, factor);

  self->window = gtk_window_new();
  g_object_ref_sink(self->window);
  gtk_window_set_title(GTK_WINDOW(self->window), options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(self->window), width, height);

  self->area = gtk_drawing_area_new();
  // Any size down to the screen at one pixel a point (or the size asked for, when smaller): text below
  // that is too small to read.
  const double smallest = std::min(1.0, scale);
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(self->area),
                                     ScreenFit::pixelsFor(self->screen.width, smallest));
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(self->area),
                                      ScreenFit::pixelsFor(self->screen.height, smallest));
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(self->area), Impl::onDraw, self, nullptr);
  g_signal_connect(self->area, "resize", G_CALLBACK(Impl::onResize), self);
  g_signal_connect(self->area, "notify::scale-factor", G_CALLBACK(Impl::onScaleFactor), self);
  gtk_widget_set_focusable(self->area, TRUE);
  self->overlay = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(self->overlay), self->area);
  self->patch = gtk_drawing_area_new();
  gtk_widget_set_halign(self->patch, GTK_ALIGN_START);
  gtk_widget_set_valign(self->patch, GTK_ALIGN_START);
  gtk_widget_set_can_target(self->patch, FALSE);
  gtk_widget_set_visible(self->patch, FALSE);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(self->patch), Impl::onDrawPatch, self, nullptr);
  gtk_overlay_add_overlay(GTK_OVERLAY(self->overlay), self->patch);
  gtk_window_set_child(GTK_WINDOW(self->window), self->overlay);
  if (options.webkit) {
    self->web = std::make_unique<WebKitLoader>(options.webKitModule, GTK_OVERLAY(self->overlay),
                                               WebKitFolders{options.webDataDir, options.webCacheDir});
  }

  GtkGesture* drag = gtk_gesture_drag_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
  g_signal_connect(drag, "drag-begin", G_CALLBACK(Impl::onDragBegin), self);
  g_signal_connect(drag, "drag-update", G_CALLBACK(Impl::onDragUpdate), self);
  g_signal_connect(drag, "drag-end", G_CALLBACK(Impl::onDragEnd), self);
  g_signal_connect(drag, "cancel", G_CALLBACK(Impl::onDragCancel), self);
  gtk_widget_add_controller(self->area, GTK_EVENT_CONTROLLER(drag));

  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(motion, "motion", G_CALLBACK(Impl::onMotion), self);
  gtk_widget_add_controller(self->area, motion);

  GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
  g_signal_connect(scroll, "scroll", G_CALLBACK(Impl::onScroll), self);
  gtk_widget_add_controller(self->area, scroll);

  self->im = gtk_im_multicontext_new();
  gtk_im_context_set_client_widget(self->im, self->area);
  self->input.setInputMethod({[self](InputRouter::InputPurpose purpose) { self->tellInputMethod(purpose); },
                              [self] { self->resetInputMethod(); }});
  g_signal_connect(self->im, "commit", G_CALLBACK(Impl::onCommit), self);
  g_signal_connect(self->im, "preedit-changed", G_CALLBACK(Impl::onPreeditChanged), self);
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), self->im);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(Impl::onKeyPressed), self);
  gtk_widget_add_controller(self->area, keys);

  g_signal_connect(self->window, "close-request", G_CALLBACK(Impl::onCloseRequest), self);
  g_signal_connect(self->window, "notify::is-active", G_CALLBACK(Impl::onActiveChanged), self);
  g_signal_connect(self->window, "realize", G_CALLBACK(Impl::onRealize), self);

  ui::Application::shared().setOtherApplicationOpener(
      [self](const ui::URL& url) { self->showOtherApplicationNotice(url); });
  pollGlibWithMainRunLoop();
  // What the application's own work changed is presented at the next display frame.
  self->callbacksSeen = base::RunLoop::main().callbacksRun();
  self->endOfTurn = base::RunLoop::main().observeEndOfTurn([self] { self->turnEnded(); });
  gtk_window_present(GTK_WINDOW(self->window));
  gtk_widget_grab_focus(self->area);
  return std::unique_ptr<WindowHost>(new WindowHost(std::move(impl)));
}

WindowHost::~WindowHost() {
  impl_->endOfTurn.remove();
  impl_->endPaste();
  impl_->input.setInputMethod({});
  ui::Application::shared().setOtherApplicationOpener({});
  impl_->web.reset();
  if (impl_->im) {
    gtk_im_context_set_client_widget(impl_->im, nullptr);
    g_clear_object(&impl_->im);
  }
  if (impl_->tick) gtk_widget_remove_tick_callback(impl_->area, impl_->tick);
  if (impl_->window) {
    g_signal_handlers_disconnect_by_data(impl_->window, impl_.get());
    g_signal_handlers_disconnect_by_data(impl_->area, impl_.get());
    if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(impl_->window)))
      g_signal_handlers_disconnect_by_data(surface, impl_.get());
    gtk_window_destroy(GTK_WINDOW(impl_->window));
    g_object_unref(impl_->window);
  }
  // Let the toolkit finish the window's going before the loop stops polling it.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  stopPollingGlib();
}

void WindowHost::setOnClose(std::function<void()> onClose) {
  impl_->onClose = std::move(onClose);
}

bool WindowHost::writeFramePNG(const std::string& path) const {
  // What is on screen now: a frame drawn after everything that came before this call.
  const int before = impl_->frames;
  impl_->changed();
  base::RunLoop::main().runUntil([&] { return impl_->frames > before; }, 2.0);
  if (!impl_->frame) return false;
  return cairo_surface_write_to_png(impl_->frame.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool WindowHost::writeShownPNG(const std::string& path) const {
  const Impl& self = *impl_;
  if (!self.frame || !gtk_widget_get_mapped(self.overlay)) return false;
  // The widgets' last drawn pictures, not drawn anew.
  GdkPaintable* paintable = gtk_widget_paintable_new(self.overlay);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, gtk_widget_get_width(self.overlay),
                         gtk_widget_get_height(self.overlay));
  g_object_unref(paintable);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  if (!node) return false;
  const int factor = self.fit.factor();
  const graphene_rect_t screen = GRAPHENE_RECT_INIT(
      static_cast<float>(self.fit.origin().x), static_cast<float>(self.fit.origin().y),
      static_cast<float>(cairo_image_surface_get_width(self.frame.get())) / static_cast<float>(factor),
      static_cast<float>(cairo_image_surface_get_height(self.frame.get())) / static_cast<float>(factor));
  GdkTexture* texture =
      gsk_renderer_render_texture(gtk_native_get_renderer(GTK_NATIVE(self.window)), node, &screen);
  gsk_render_node_unref(node);
  const bool written = texture && gdk_texture_save_to_png(texture, path.c_str());
  if (texture) g_object_unref(texture);
  return written;
}

double WindowHost::scale() const {
  return impl_->fit.deviceScale();
}

int WindowHost::framesPresented() const {
  return impl_->frames;
}

void WindowHost::requestClose() {
  gtk_window_close(GTK_WINDOW(impl_->window));
}

void WindowHost::setMinimized(bool minimized) {
  impl_->setMinimized(minimized);
}

void WindowHost::commitInputMethodText(const std::string& text) {
  g_signal_emit_by_name(impl_->im, "commit", text.c_str());
}

void WindowHost::showInputMethodPreedit(const std::string& text) {
  impl_->input.setMarkedText(text);
  impl_->placeInputMethod();
  impl_->changed();
}

void WindowHost::setClipboardText(const std::string& text) {
  gdk_clipboard_set_text(gtk_widget_get_clipboard(impl_->area), text.c_str());
}

WindowHost::InputMethodSettings WindowHost::inputMethodSettings() const {
  GtkInputPurpose purpose = GTK_INPUT_PURPOSE_FREE_FORM;
  GtkInputHints hints = GTK_INPUT_HINT_NONE;
  g_object_get(impl_->im, "input-purpose", &purpose, "input-hints", &hints, nullptr);
  return {static_cast<int>(purpose), static_cast<int>(hints)};
}

InputRouter& WindowHost::input() {
  return impl_->input;
}

void WindowHost::inputArrived() {
  impl_->changed();
}

}  // namespace host
