#include "platform/host/window/WindowHost.h"

#include <cairo-xlib.h>
#include <cairo.h>
#include <gtk/gtk.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/Environment.h"
#include "platform/base/RunLoop.h"
#include "platform/host/a11y/AccessibilityBridge.h"
#include "platform/host/clipboard/ClipboardRead.h"
#include "platform/host/paint/FrameMemory.h"
#include "platform/host/paint/FramePresenter.h"
#include "platform/host/window/GlibLoop.h"
#include "platform/host/input/InputMethodBridge.h"
#include "platform/host/input/InputRouter.h"
#include "platform/host/input/KeyMapping.h"
#include "platform/host/paint/ScreenFit.h"
#include "platform/host/web/WebKitLoader.h"
#include "platform/render/PictureFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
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

// Whether the machine has a GPU the toolkit could draw with: a render node it may open.
bool hasRenderNode() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD") &&
        ::access(entry.path().c_str(), R_OK | W_OK) == 0)
      return true;
  }
  return false;
}

// Without a GPU the toolkit's GL is Mesa's software rasteriser: starting it takes a sixth of a second at
// every start, and every frame a share of a core, where cairo draws the same picture at once. A choice
// made in the environment stands.
void drawWithoutGLWhereThereIsNoGPU() {
  if (std::getenv("GDK_DEBUG") || hasRenderNode()) return;
  base::setEnvironment("GDK_DEBUG", "gl-disable");
  base::setEnvironment("GSK_RENDERER", "cairo", false);
}

// Whether the toolkit will draw with cairo, as the environment says once the display is connected.
bool cairoWillDraw() {
  const char* renderer = std::getenv("GSK_RENDERER");
  const char* debug = std::getenv("GDK_DEBUG");
  return (renderer && std::string_view(renderer) == "cairo") ||
         (debug && std::string_view(debug).find("gl-disable") != std::string_view::npos);
}

// The display's opening blocks the loop for tens of milliseconds, while the first screen's answers
// arrive. Taken now, before the window is made, the first frame is drawn with them, not a frame without
// them and a whole one again at their coming; bounded, so a busy loop never holds the window back.
void runWhatCameMeanwhile() {
  constexpr int kMostTurns = 16;
  for (int turn = 0; turn < kMostTurns && base::RunLoop::main().runOnce(0); ++turn) {
  }
}

}  // namespace

// GTK's cairo renderer sends each X11 frame to the display through cairo's shared memory, whose segments
// cairo gives back as soon as no picture in them is in use: a new one was attached every few frames,
// and each frame's pages were faulted in again, a fifth of a key's processor time. A picture held in
// that memory keeps a segment, which the frames' uploads then share. GL renderers upload otherwise and
// hold none. Cairo makes a segment eight times the next power of two of the picture that asks for it:
// one the size of the window leaves room for every frame's upload, the whole window's among them, and
// is taken again, smaller, when the window shrinks. It is taken at the first input, or the first frame
// that draws only what changed: until then (the start) every frame is a whole one, whose segment cairo
// gives back with its pages, where a held one would keep the last whole upload's pages from the start.
struct UploadMemoryHold {
  UploadMemoryHold() = default;
  UploadMemoryHold(const UploadMemoryHold&) = delete;
  UploadMemoryHold& operator=(const UploadMemoryHold&) = delete;
  cairo_surface_t* target = nullptr;
  cairo_surface_t* held = nullptr;
  std::size_t heldBytes = 0;
  // `width` × `height`: the window's size in the display's pixels.
  void take(GdkSurface* surface, int width, int height) {
    GdkDisplay* display = gdk_surface_get_display(surface);
    if (!GDK_IS_X11_DISPLAY(display)) return;
    width = std::max(1, width);
    height = std::max(1, height);
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (held && std::bit_floor(bytes) == std::bit_floor(heldBytes)) return;
    if (held) cairo_surface_destroy(held);
    Display* x = gdk_x11_display_get_xdisplay(display);
    // Nothing is drawn through it: any visual of the screen does.
    if (!target)
      target = cairo_xlib_surface_create(x, gdk_x11_surface_get_xid(surface),
                                         DefaultVisual(x, DefaultScreen(x)), 1, 1);
    held = cairo_surface_create_similar_image(target, CAIRO_FORMAT_ARGB32, width, height);
    heldBytes = bytes;
    giveBackPages();
  }
  // Cairo cleared the picture, which is never drawn: its pages go back to the system, the segment stays.
  // Only whole pages inside it, so no upload's share of the segment is touched.
  void giveBackPages() const {
    unsigned char* data = cairo_image_surface_get_data(held);
    if (!data) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) +
                      static_cast<std::uintptr_t>(cairo_image_surface_get_stride(held)) *
                          static_cast<std::uintptr_t>(cairo_image_surface_get_height(held))) /
                     page * page;
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_REMOVE);
  }
  ~UploadMemoryHold() {
    if (held) cairo_surface_destroy(held);
    if (target) cairo_surface_destroy(target);
  }
};

struct WindowHost::Impl {
  GtkWidget* window = nullptr;
  GtkWidget* overlay = nullptr;  // the picture, with live web pages laid over it
  GtkWidget* area = nullptr;
  std::unique_ptr<WebKitLoader> web;
  ui::Size screen;
  ScreenFit fit;  // where the screen lies in the window, and its scale
  std::unique_ptr<FramePresenter> presenter;
  std::unique_ptr<InputMethodBridge> inputMethod;
  std::unique_ptr<ClipboardRead> clipboard;
  std::unique_ptr<AccessibilityBridge> accessibility;
  UploadMemoryHold uploads;
  FirstFrameMemory firstFrame;
  bool cairoUploads = false;  // the window's renderer is cairo's, which uploads through shared memory
  bool minimized = false;
  bool active = false;
  int paintsFinished = 0;
  ui::Point pointer;  // in the window's toolkit pixels
  ui::Point dragStart;
  InputRouter input;
  bool keysToPage = false;  // a live page holds the keys: the input method is the engine's
  base::LoopObserver endOfTurn;
  std::function<void()> onClose;

  // The toolkit's input was handled (which ends no turn of the loop): what the views marked is presented,
  // and the live pages follow their views.
  void changed() {
    if (!presenter) return;
    // A person is at the window: frames follow, whole ones among them (a list dragged), each of which
    // would attach a segment of its own.
    if (!uploads.held) holdUploadMemory();
    present();
    input.offerSelection();
    // The caret may have moved by code or by a scroll: the candidates follow it.
    placeInputMethod();
    if (web) web->placePages(fit);
    followPageFocus();
  }

  // While a live page holds the keys our input method sees none of them: its context would take them
  // first, and the engine brings its own for the page's fields.
  void followPageFocus() { keysToPage = ui::KeyboardFocus::shared().isPageFocused(); }

  // What the views marked goes to the display, and what changed on screen to the accessibility bus.
  void present() {
    if (presenter->takeDamage() && accessibility) accessibility->syncAfterFrame();
  }

  void placeInputMethod() {
    if (inputMethod) inputMethod->place();
  }

  // The input method's module and its daemon's connection cost a start milliseconds the first frame does
  // not need: it is made once that frame is shown, or as soon as something needs it, such as a key typed
  // before (which then waits for it, so keys keep their order).
  InputMethodBridge& im() {
    if (!inputMethod) {
      inputMethod = std::make_unique<InputMethodBridge>(
          area, input, fit, [this] { changed(); }, [this](GdkEvent* event) { return routeKey(event); },
          [this](GdkEvent* event) { return keyToPage(event); });
    }
    return *inputMethod;
  }

  // The first frame is on the display by now.
  void afterPaint() {
    if (++paintsFinished == 1) im();
  }

  // A turn of the main loop ended: what it changed is presented, and the live pages follow their views.
  void turnEnded() {
    present();
    // A page's own state (a guard's report, a load's end) changes no view, yet decides where it shows.
    if (web) web->placePages(fit);
    followPageFocus();
  }

  // The window's new size (or pixel density) gives the screen its new scale and place.
  void refit(int width, int height) {
    fit = ScreenFit(screen, width, height, gtk_widget_get_scale_factor(area));
    if (uploads.held) holdUploadMemory();
    presenter->refit();
    if (accessibility) accessibility->refit();
    if (web) web->placePages(fit);
  }

  // Shared memory for the toolkit's uploads, as large as the window is now: from the first input or frame
  // that draws only what changed, and again at each new size while it is held.
  void holdUploadMemory() {
    if (!cairoUploads) return;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (!surface) return;
    const int factor = gdk_surface_get_scale_factor(surface);
    uploads.take(surface, gdk_surface_get_width(surface) * factor, gdk_surface_get_height(surface) * factor);
  }

  void setActive(bool nowActive) {
    if (nowActive == active) return;
    active = nowActive;
    input.setWindowActive(nowActive);
    if (minimized) return;
    // Focus is only "inactive": the application stays in the foreground.
    if (nowActive) {
      ui::Application::shared().becomeActive();
    } else {
      input.cancel();
      ui::Application::shared().resignActive();
    }
    presenter->invalidate();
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
    presenter->invalidate();
  }

  // ---- toolkit handlers ----

  static void onResize(GtkDrawingArea*, int width, int height, gpointer data) {
    static_cast<Impl*>(data)->refit(width, height);
  }

  static void onScaleFactor(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->refit(gtk_widget_get_width(self->area), gtk_widget_get_height(self->area));
    self->presenter->invalidate();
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

  // The middle button pastes the primary selection where it clicks in a text input.
  static void onMiddlePressed(GtkGestureClick*, int, double x, double y, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const std::optional<ui::Point> at = self->fit.toPointsOnScreen(ui::Point{x, y});
    if (!at || self->input.isPressed()) return;
    if (self->input.middleClick(*at)) self->clipboard->paste(true);
    self->placeInputMethod();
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

  static gboolean onKeyPressed(GtkEventControllerKey* controller, guint keyval, guint, GdkModifierType state,
                               gpointer data) {
    auto* self = static_cast<Impl*>(data);
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
    // A screen reader's listeners first: a key it kept (its own command) goes no further.
    if (self->accessibility && self->accessibility->keyForReaders(event)) return TRUE;
    const KeyCommand command = keyCommandFor(keyval, state);
    auto& keyboard = ui::KeyboardFocus::shared();
    self->followPageFocus();
    if (self->keysToPage) {
      // Every key is the page's; Tab and Escape are noted, for what the page leaves of them.
      if (command.kind == KeyCommand::Kind::key && command.key == InputRouter::Key::tab)
        keyboard.notePageKey(ui::KeyboardFocus::Key::tab);
      if (command.kind == KeyCommand::Kind::key && command.key == InputRouter::Key::backtab)
        keyboard.notePageKey(ui::KeyboardFocus::Key::backtab);
      if (command.kind == KeyCommand::Kind::key && command.key == InputRouter::Key::escape)
        keyboard.notePageKey(ui::KeyboardFocus::Key::escape);
      return FALSE;
    }
    return event ? self->im().keyArrived(event) : self->routeKey(keyval, state);
  }

  // The input method decides on releases too (and may hold the keys behind one): they go the same way.
  static void onKeyReleased(GtkEventControllerKey* controller, guint, guint, GdkModifierType, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
    if (self->accessibility && self->accessibility->keyForReaders(event)) return;
    if (self->keysToPage) return;
    if (event) self->im().keyArrived(event);
  }

  // A key held behind the input method's decision whose turn came after a key before it (a Tab) gave a
  // live page the keys: it is delivered again, and goes to the page as a key typed now would. False where
  // the keys are still the screen's.
  bool keyToPage(GdkEvent* event) {
    followPageFocus();
    if (!keysToPage) return false;
    gdk_display_put_event(gdk_event_get_display(event), event);
    return true;
  }

  // A key the input method passed back, for the screen: true when the screen took it.
  bool routeKey(GdkEvent* event) {
    if (gdk_event_get_event_type(event) != GDK_KEY_PRESS) return false;
    return routeKey(gdk_key_event_get_keyval(event), gdk_event_get_modifier_state(event));
  }

  bool routeKey(guint keyval, GdkModifierType state) {
    const KeyCommand command = keyCommandFor(keyval, state);
    bool handled = false;
    switch (command.kind) {
      case KeyCommand::Kind::none:
        return false;
      case KeyCommand::Kind::paste:
        clipboard->paste();
        return true;
      case KeyCommand::Kind::copy:
      case KeyCommand::Kind::cut: {
        const bool cut = command.kind == KeyCommand::Kind::cut;
        if (auto text = cut ? input.cutSelection() : input.copySelection())
          gdk_clipboard_set_text(gtk_widget_get_clipboard(area), text->c_str());
        changed();
        return true;
      }
      case KeyCommand::Kind::key:
        handled = input.pressKey(command.key, command.shift);
        break;
    }
    placeInputMethod();
    changed();
    return handled;
  }

  // After the page: an Escape the page left (no pick list or dialog of its own took it) presses the
  // screen's back arrow, as a browser leaves a page.
  static gboolean onKeyLeftByPage(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                                  gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const KeyCommand command = keyCommandFor(keyval, state);
    if (!self->keysToPage || command.kind != KeyCommand::Kind::key || command.key != InputRouter::Key::escape)
      return FALSE;
    const bool handled = ui::KeyboardFocus::shared().pressKey(ui::KeyboardFocus::Key::escape);
    self->changed();
    return handled;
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
      auto* self = static_cast<Impl*>(data);
      g_signal_connect_swapped(gdk_surface_get_frame_clock(surface), "after-paint",
                               G_CALLBACK(+[](Impl* impl) { impl->afterPaint(); }), self);
      g_signal_connect_swapped(gdk_surface_get_frame_clock(surface), "before-paint",
                               G_CALLBACK(+[](Impl* impl) { impl->firstFrame.giveBack(); }), self);
      self->cairoUploads = GSK_IS_CAIRO_RENDERER(gtk_native_get_renderer(GTK_NATIVE(window)));
      self->presenter->setDrawsWithCairo(self->cairoUploads);
    }
  }
};

void WindowHost::settleEnvironment() {
  static const bool settled = [] {
    drawWithoutGLWhereThereIsNoGPU();
    AccessibilityBridge::takeAccessibility();
    return true;
  }();
  (void)settled;
}

bool WindowHost::connectDisplay(std::string& error) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  settleEnvironment();
  keepFramesMemory();
  if (!gtk_init_check()) {
    error = "cannot open the display";
    return false;
  }
  return true;
}

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<WindowHost> WindowHost::open(const Options& options, std::string& error) {
  // Before the display opens: the toolkit names the windows' class after the program's name, which the
  // desktop's menu entry looks for. The accessibility bus reads the name later (see below).
  if (!g_get_prgname()) g_set_prgname(options.applicationId.c_str());
  if (!connectDisplay(error)) return nullptr;
  // Before GLib's sources join the loop: none of the toolkit's work runs in these turns.
  runWhatCameMeanwhile();
  gtk_window_set_default_icon_name(options.applicationId.c_str());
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
  // Cairo draws the window's picture and a group of its size for each layer it pushes; GL one upload.
  const auto pictureBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 *
                            static_cast<std::size_t>(factor) * static_cast<std::size_t>(factor);
  self->firstFrame.prepare(pictureBytes, cairoWillDraw() ? 5 : 1);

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
  g_signal_connect(self->area, "resize", G_CALLBACK(Impl::onResize), self);
  g_signal_connect(self->area, "notify::scale-factor", G_CALLBACK(Impl::onScaleFactor), self);
  gtk_widget_set_focusable(self->area, TRUE);
  self->overlay = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(self->overlay), self->area);
  self->presenter = std::make_unique<FramePresenter>(GTK_OVERLAY(self->overlay), self->area, self->fit,
                                                     options.checkDamage);
  // The presenter belongs to the window's state, so it never calls it after it is gone.
  self->presenter->setBeforePatches([impl = self] {
    if (!impl->uploads.held) impl->holdUploadMemory();
  });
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

  // Shift+Delete cuts into the desktop's clipboard as Ctrl+X does.
  self->input.setClipboardWriter([self](const std::string& text) {
    gdk_clipboard_set_text(gtk_widget_get_clipboard(self->area), text.c_str());
  });
  // A selection made in a field is the desktop's primary selection, which the middle button pastes.
  self->input.setPrimaryWriter([self](const std::string& text) {
    gdk_clipboard_set_text(gtk_widget_get_primary_clipboard(self->area), text.c_str());
  });
  GtkGesture* middle = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(middle), GDK_BUTTON_MIDDLE);
  g_signal_connect(middle, "pressed", G_CALLBACK(Impl::onMiddlePressed), self);
  gtk_widget_add_controller(self->area, GTK_EVENT_CONTROLLER(middle));
  self->clipboard = std::make_unique<ClipboardRead>(self->area, self->input, [self] {
    self->placeInputMethod();
    self->changed();
  });
  // No input method on the controller: every key goes to ours in the order typed (see KeyHold).
  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed", G_CALLBACK(Impl::onKeyPressed), self);
  g_signal_connect(keys, "key-released", G_CALLBACK(Impl::onKeyReleased), self);
  // On the window, before any widget: every key is the screen's (unless a live page holds them).
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  gtk_widget_add_controller(self->window, keys);
  GtkEventController* leftByPage = gtk_event_controller_key_new();
  g_signal_connect(leftByPage, "key-pressed", G_CALLBACK(Impl::onKeyLeftByPage), self);
  gtk_event_controller_set_propagation_phase(leftByPage, GTK_PHASE_BUBBLE);
  gtk_widget_add_controller(self->window, leftByPage);
  self->accessibility = std::make_unique<AccessibilityBridge>(
      GTK_WINDOW(self->window), self->area, self->fit, self->input, AccessibilityBridge::takeAccessibility(),
      [self] { self->changed(); });

  g_signal_connect(self->window, "close-request", G_CALLBACK(Impl::onCloseRequest), self);
  g_signal_connect(self->window, "notify::is-active", G_CALLBACK(Impl::onActiveChanged), self);
  g_signal_connect(self->window, "realize", G_CALLBACK(Impl::onRealize), self);

  ui::Application::shared().setOtherApplicationOpener(
      [self](const ui::URL& url) { self->showOtherApplicationNotice(url); });
  pollGlibWithMainRunLoop();
  // What the application's own work changed is presented at the next display frame.
  self->endOfTurn = base::RunLoop::main().observeEndOfTurn([self] { self->turnEnded(); });
  gtk_window_present(GTK_WINDOW(self->window));
  // The window's class is fixed once it is made; from here on the program's name is what the
  // accessibility bus calls the application (GTK 4.8 names it so, not by the application's name).
  g_set_prgname(options.title.c_str());
  gtk_widget_grab_focus(self->area);
  return std::unique_ptr<WindowHost>(new WindowHost(std::move(impl)));
}

WindowHost::~WindowHost() {
  impl_->endOfTurn.remove();
  impl_->clipboard.reset();
  impl_->accessibility.reset();
  ui::Application::shared().setOtherApplicationOpener({});
  impl_->web.reset();
  impl_->inputMethod.reset();
  impl_->presenter.reset();
  if (impl_->window) {
    g_signal_handlers_disconnect_by_data(impl_->window, impl_.get());
    g_signal_handlers_disconnect_by_data(impl_->area, impl_.get());
    if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(impl_->window))) {
      g_signal_handlers_disconnect_by_data(surface, impl_.get());
      if (GdkFrameClock* clock = gdk_surface_get_frame_clock(surface))
        g_signal_handlers_disconnect_by_data(clock, impl_.get());
    }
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

void WindowHost::present() {
  gtk_window_present(GTK_WINDOW(impl_->window));
}

bool WindowHost::writeFramePNG(const std::string& path) const {
  // What is on screen now: a frame that holds everything that came before this call. The last one does
  // when nothing changed since; otherwise the next is waited for.
  impl_->present();
  if (!impl_->presenter->isCurrent()) {
    const int before = impl_->presenter->frames();
    impl_->presenter->invalidate();
    base::RunLoop::main().runUntil([&] { return impl_->presenter->frames() > before; }, 2.0);
  }
  cairo_surface_t* frame = impl_->presenter->frame();
  if (!frame) return false;
  return render::writePicturePNG(frame, path);
}

bool WindowHost::writeShownPNG(const std::string& path) const {
  const Impl& self = *impl_;
  cairo_surface_t* frame = self.presenter->frame();
  if (!frame || !gtk_widget_get_mapped(self.overlay)) return false;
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
      static_cast<float>(cairo_image_surface_get_width(frame)) / static_cast<float>(factor),
      static_cast<float>(cairo_image_surface_get_height(frame)) / static_cast<float>(factor));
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
  return impl_->presenter->frames();
}

int WindowHost::paintsFinished() const {
  return impl_->paintsFinished;
}

bool WindowHost::readerBridgeActive() const {
  return impl_->accessibility && impl_->accessibility->isActive();
}

long WindowHost::pixelsDrawnLastFrame() const {
  return impl_->presenter->pixelsLastDrawn();
}

bool WindowHost::drawsWithCairo() const {
  return impl_->presenter->drawsWithCairo();
}

std::size_t WindowHost::uploadMemoryHeld() const {
  return impl_->uploads.held ? impl_->uploads.heldBytes : 0;
}

void WindowHost::requestClose() {
  gtk_window_close(GTK_WINDOW(impl_->window));
}

void WindowHost::setMinimized(bool minimized) {
  impl_->setMinimized(minimized);
}

void WindowHost::commitInputMethodText(const std::string& text) {
  g_signal_emit_by_name(impl_->im().context(), "commit", text.c_str());
}

void WindowHost::showInputMethodPreedit(const std::string& text) {
  impl_->im().showPreedit(text);
}

void WindowHost::setClipboardText(const std::string& text) {
  gdk_clipboard_set_text(gtk_widget_get_clipboard(impl_->area), text.c_str());
}

WindowHost::InputMethodSettings WindowHost::inputMethodSettings() const {
  const auto [purpose, hints] = impl_->im().purposeAndHints();
  const GdkRectangle caret = impl_->im().caretArea();
  return {static_cast<int>(purpose), static_cast<int>(hints), caret.x, caret.y, caret.width, caret.height};
}

InputRouter& WindowHost::input() {
  return impl_->input;
}

void WindowHost::inputArrived() {
  impl_->changed();
}

int WindowHost::damageMisses() const {
  return impl_->presenter->misses();
}

}  // namespace host
