#include "platform/host/window/WindowHost.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/base/RunLoop.h"
#include "platform/host/a11y/AccessibilityBridge.h"
#include "platform/host/clipboard/ClipboardRead.h"
#include "platform/host/input/InputMethodBridge.h"
#include "platform/host/input/InputRouter.h"
#include "platform/host/input/KeyDelivery.h"
#include "platform/host/input/PointerDelivery.h"
#include "platform/host/paint/FrameMemory.h"
#include "platform/host/paint/FramePresenter.h"
#include "platform/host/paint/RendererChoice.h"
#include "platform/host/paint/ScreenFit.h"
#include "platform/host/paint/UploadMemory.h"
#include "platform/host/web/WebKitLoader.h"
#include "platform/host/window/GlibLoop.h"
#include "platform/render/PictureFile.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/View.h"
#include "platform/ui/web/URLRequest.h"

#ifdef GDK_WINDOWING_X11
// Last: X11's headers define words (None, Status) as macros.
#include <gdk/x11/gdkx.h>
#endif

namespace host {

namespace {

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

// The display's opening blocks the loop for tens of milliseconds, while the first screen's answers
// arrive. Taken now, before the window is made, the first frame is drawn with them, not a frame without
// them and a whole one again at their coming; bounded, so a busy loop never holds the window back.
void runWhatCameMeanwhile() {
  constexpr int kMostTurns = 16;
  for (int turn = 0; turn < kMostTurns && base::RunLoop::main().runOnce(0); ++turn) {
  }
}

}  // namespace

struct WindowHost::Impl {
  GtkWidget* window = nullptr;
  GtkWidget* overlay = nullptr;  // the picture, with live web pages laid over it
  GtkWidget* area = nullptr;
  std::unique_ptr<WebKitLoader> web;
  ui::Size screen;
  ScreenFit fit;  // where the screen lies in the window, and its scale
  std::unique_ptr<FramePresenter> presenter;
  std::unique_ptr<PointerDelivery> pointer;
  std::unique_ptr<KeyDelivery> keys;
  std::unique_ptr<ClipboardRead> clipboard;
  std::unique_ptr<AccessibilityBridge> accessibility;
  UploadMemory uploads;
  FirstFrameMemory firstFrame;
  bool minimized = false;
  bool active = false;
  int paintsFinished = 0;
  InputRouter input;
  base::LoopObserver endOfTurn;
  std::function<void()> onClose;

  // The toolkit's input was handled (which ends no turn of the loop): what the views marked is presented,
  // and the live pages follow their views.
  void changed() {
    if (!presenter) return;
    // A person is at the window: frames follow, whole ones among them (a list dragged), each of which
    // would attach a segment of its own.
    if (!uploads.isHeld()) uploads.holdFor(window);
    present();
    input.offerSelection();
    // The caret may have moved by code or by a scroll: the candidates follow it.
    keys->placeInputMethod();
    if (web) web->placePages(fit);
    keys->followPageFocus();
  }

  // What the views marked goes to the display, and what changed on screen to the accessibility bus.
  void present() {
    if (presenter->takeDamage() && accessibility) accessibility->syncAfterFrame();
  }

  // The first frame is on the display by now: the input method can be made.
  void afterPaint() {
    if (++paintsFinished == 1) keys->inputMethod();
  }

  // A turn of the main loop ended: what it changed is presented, and the live pages follow their views.
  void turnEnded() {
    present();
    // A page's own state (a guard's report, a load's end) changes no view, yet decides where it shows.
    if (web) web->placePages(fit);
    keys->followPageFocus();
  }

  // The window's new size (or pixel density) gives the screen its new scale and place.
  void refit(int width, int height) {
    fit = ScreenFit(screen, width, height, gtk_widget_get_scale_factor(area));
    if (uploads.isHeld()) uploads.holdFor(window);
    presenter->refit();
    if (accessibility) accessibility->refit();
    if (web) web->placePages(fit);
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
      const bool cairo = GSK_IS_CAIRO_RENDERER(gtk_native_get_renderer(GTK_NATIVE(window)));
      self->uploads.setCairoUploads(cairo);
      self->presenter->setDrawsWithCairo(cairo);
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
  self->firstFrame.prepareForWindow(width, height, factor, cairoWillDraw());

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
    if (!impl->uploads.isHeld()) impl->uploads.holdFor(impl->window);
  });
  gtk_window_set_child(GTK_WINDOW(self->window), self->overlay);
  if (options.webkit) {
    self->web = std::make_unique<WebKitLoader>(options.webKitModule, GTK_OVERLAY(self->overlay),
                                               WebKitFolders{options.webDataDir, options.webCacheDir});
  }

  self->keys = std::make_unique<KeyDelivery>(
      KeyDelivery::Parts{self->window, self->area,
                         [self](GdkEvent* event) {
                           return self->accessibility && self->accessibility->keyForReaders(event);
                         },
                         [self] { self->clipboard->paste(); }, [self] { self->changed(); }},
      self->input, self->fit);
  self->pointer = std::make_unique<PointerDelivery>(
      PointerDelivery::Parts{self->area, [self] { self->clipboard->paste(true); },
                             [self] { self->keys->placeInputMethod(); }, [self] { self->changed(); }},
      self->input, self->fit);
  // Shift+Delete cuts into the desktop's clipboard as Ctrl+X does.
  self->input.setClipboardWriter([self](const std::string& text) {
    gdk_clipboard_set_text(gtk_widget_get_clipboard(self->area), text.c_str());
  });
  // A selection made in a field is the desktop's primary selection, which the middle button pastes.
  self->input.setPrimaryWriter([self](const std::string& text) {
    gdk_clipboard_set_text(gtk_widget_get_primary_clipboard(self->area), text.c_str());
  });
  self->clipboard = std::make_unique<ClipboardRead>(self->area, self->input, [self] {
    self->keys->placeInputMethod();
    self->changed();
  });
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
  impl_->keys.reset();
  impl_->pointer.reset();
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
  return impl_->uploads.bytesHeld();
}

void WindowHost::requestClose() {
  gtk_window_close(GTK_WINDOW(impl_->window));
}

void WindowHost::setMinimized(bool minimized) {
  impl_->setMinimized(minimized);
}

void WindowHost::commitInputMethodText(const std::string& text) {
  g_signal_emit_by_name(impl_->keys->inputMethod().context(), "commit", text.c_str());
}

void WindowHost::showInputMethodPreedit(const std::string& text) {
  impl_->keys->inputMethod().showPreedit(text);
}

void WindowHost::setClipboardText(const std::string& text) {
  gdk_clipboard_set_text(gtk_widget_get_clipboard(impl_->area), text.c_str());
}

WindowHost::InputMethodSettings WindowHost::inputMethodSettings() const {
  const auto [purpose, hints] = impl_->keys->inputMethod().purposeAndHints();
  const GdkRectangle caret = impl_->keys->inputMethod().caretArea();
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
