#include "platform/host/web/WebKitEngine.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/host/web/LoadErrors.h"
#include "platform/host/web/NavigationPolicy.h"
#include "platform/host/web/PageCovers.h"
#include "platform/host/web/PageScripts.h"
#include "platform/host/web/WebKitEngineInternal.h"
#include "platform/host/web/WebKitExtension.h"
#include "platform/net/HttpError.h"
#include "platform/store/DataFolder.h"
#include "platform/ui/text/TextMeasure.h"
#include "platform/ui/web/URLRequest.h"
#include "platform/ui/web/WebView.h"

namespace host {

Engines& engines() {
  static Engines all;
  return all;
}

namespace {

// The program hands over folders of the user's own, owner-only; one that a clearing of the caches took
// is made again here, owner-only from its making, before the engine would make it open to everyone.
// Nothing is changed of a folder (or a link) found in its place.
void makeFolderIfMissing(const std::string& path) {
  // Through the data folder held open at start: one moved away meanwhile gets it where it is now, and
  // nothing is made where it was.
  if (!path.empty()) ::mkdir(store::DataFolder::throughHeld(path).c_str(), 0700);
}

void makeEngineFoldersIfMissing() {
  makeFolderIfMissing(engines().folders.data);
  makeFolderIfMissing(engines().folders.cache);
}

// The page processes take the extension that refuses addresses with a user or password from the folder
// beside this module, found as the window finds the module (never through the environment or a library
// path), but only through the copy made here. Whether it loads there is known only from its reports
// (see WebKitEngine::guardReported).
void useGuardExtension(WebKitWebContext* context) {
  Dl_info self{};
  const bool found = ::dladdr(reinterpret_cast<void*>(&useGuardExtension), &self) != 0 && self.dli_fname;
  GuardCopy& guard = engines().guard;
  if (!found) {
    guard.original = "?";
    guard.problem = "is missing";
    return;
  }
  guard.original =
      (std::filesystem::path(self.dli_fname).parent_path() / kWebKitExtensionFolder / kWebKitExtensionFile)
          .string();
  if (!copyGuard(guard, engines().folders.data)) return;
  webkit_web_context_add_path_to_sandbox(context, guard.folder.c_str(), TRUE);
  webkit_web_context_set_web_process_extensions_directory(context, guard.folder.c_str());
}

}  // namespace

WebKitEngine::WebKitEngine(ui::WebView& owner) : owner_(owner), alive_(std::make_shared<bool>(true)) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engines().context,
                                       "network-session", engines().session, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_ref_sink(view_);
  watchPageEnds();
  markPageTexts();
  cancellable_ = g_cancellable_new();
  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view_, "show-option-menu", G_CALLBACK(onShowOptionMenu), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
  g_signal_connect(view_, "notify::page-id", G_CALLBACK(onPageIdChanged), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onProcessTerminated), this);
  GtkWidget* widget = GTK_WIDGET(view_);
  // It fills the place the overlay gives it (see placeOf), whatever size it would take itself.
  gtk_widget_set_halign(widget, GTK_ALIGN_FILL);
  gtk_widget_set_valign(widget, GTK_ALIGN_FILL);
  gtk_widget_set_visible(widget, FALSE);
  if (engines().overlay) gtk_overlay_add_overlay(engines().overlay, widget);
  // The page's place in the keyboard's Tab order follows the toolkit's focus: given by Tab, taken by a
  // click in the page, and let go past the page's ends (the engine moves the toolkit's focus on).
  focus_ = gtk_event_controller_focus_new();
  g_signal_connect(focus_, "enter", G_CALLBACK(onFocusEnter), this);
  g_signal_connect(focus_, "leave", G_CALLBACK(onFocusLeave), this);
  gtk_widget_add_controller(widget, focus_);
  covers_ = std::make_unique<PageCovers>(engines().overlay);
  engines().live.push_back(this);
  probeGuard();
}

WebKitEngine::~WebKitEngine() {
  pickList_.reset();
  pageDialog_.reset();
  covers_.reset();
  *alive_ = false;
  std::erase(engines().live, this);
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_), this);
  g_signal_handlers_disconnect_by_data(focus_, this);
  unfocusPage();
  webkit_web_view_stop_loading(view_);
  GtkWidget* widget = GTK_WIDGET(view_);
  if (GtkWidget* parent = gtk_widget_get_parent(widget); parent && GTK_IS_OVERLAY(parent)) {
    gtk_overlay_remove_overlay(GTK_OVERLAY(parent), widget);
  }
  g_object_unref(view_);
}

void WebKitEngine::load(const ui::URLRequest& request) {
  if (!pageGuarded()) {
    held_ = Held{request, std::nullopt};
    return;
  }
  WebKitURIRequest* uri = webkit_uri_request_new(request.url().absoluteString().c_str());
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(uri);
  for (const auto& [name, value] : request.allHTTPHeaderFields()) {
    if (headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  // A load that must not show a stale page has the engine's cache ask the server again.
  if (headers && request.cachePolicy() == ui::URLRequest::CachePolicy::reloadIgnoringLocalCacheData) {
    soup_message_headers_replace(headers, "Cache-Control", "no-cache");
    soup_message_headers_replace(headers, "Pragma", "no-cache");
  }
  stopped_ = false;
  webkit_web_view_load_request(view_, uri);
  g_object_unref(uri);
}

void WebKitEngine::loadHTML(const std::string& html, const ui::URL& baseURL) {
  if (!pageGuarded()) {
    held_ = Held{ui::URLRequest(baseURL), html};
    return;
  }
  const std::string base = baseURL.absoluteString();
  stopped_ = false;
  webkit_web_view_load_html(view_, html.c_str(), base == "about:blank" ? nullptr : base.c_str());
}

void WebKitEngine::reload() {
  if (!pageGuarded()) return;
  stopped_ = false;
  webkit_web_view_reload_bypass_cache(view_);
}

void WebKitEngine::stop() {
  held_.reset();
  stopped_ = true;
  webkit_web_view_stop_loading(view_);
}

void WebKitEngine::goBack() {
  if (!pageGuarded()) return;
  stopped_ = false;
  webkit_web_view_go_back(view_);
}

void WebKitEngine::goForward() {
  if (!pageGuarded()) return;
  stopped_ = false;
  webkit_web_view_go_forward(view_);
}

std::optional<ui::URL> WebKitEngine::currentURL() const {
  const char* uri = webkit_web_view_get_uri(view_);
  if (!uri || !*uri) return std::nullopt;
  return ui::URL::URLWithString(uri);
}

std::string WebKitEngine::title() const {
  const char* title = webkit_web_view_get_title(view_);
  return title && *title ? title : pageTitle_;
}

void WebKitEngine::evaluateScript(const std::string& script,
                                  std::function<void(std::optional<std::string>)> done) {
  auto* call = new ScriptCall{std::weak_ptr<bool>(alive_), this, std::move(done)};
  // Scripts of the client run in a world of their own, so the page's scripts cannot see or replace them.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), "qinglan",
                                      nullptr, cancellable_, onScriptDone, call);
}

void WebKitEngine::markPageTexts() {
  WebKitUserScript* script = webkit_user_script_new_for_world(
      markPageTextsScript(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
      kPageTextsWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view_), script);
  webkit_user_script_unref(script);
}

void WebKitEngine::finishWithPageRead() {
  const unsigned load = loads_;
  evaluateScript("document.title + '\\n' + (document.body ? document.body.innerText : '')",
                 [this, load, alive = std::weak_ptr<bool>(alive_)](std::optional<std::string> answer) {
                   if (!alive.lock() || load != loads_ || failed_) return;
                   const std::string read = answer.value_or(std::string());
                   const auto newline = read.find('\n');
                   pageTitle_ = read.substr(0, newline);
                   pageText_ = newline == std::string::npos ? std::string() : read.substr(newline + 1);
                   owner_.engineDidFinishLoad();
                 });
}

void WebKitEngine::onScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::optional<std::string> answer;
  if (value) {
    if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
      char* text = jsc_value_to_string(value);
      answer = text ? text : "";
      g_free(text);
    } else {
      answer = "";
    }
    g_object_unref(value);
  }
  if (error) g_error_free(error);
  if (!call->alive.lock()) return;
  // Answers reach the client on its own loop, after the toolkit's turn.
  base::RunLoop::main().post([done = std::move(call->done), answer] {
    if (done) done(answer);
  });
}

gboolean WebKitEngine::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<WebKitEngine*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the engine cannot show (a download) stays out of the view.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  auto url = uri ? ui::URL::URLWithString(uri) : std::nullopt;
  if (!url) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  ui::URLRequest asked(*url);
  if (const char* method = webkit_uri_request_get_http_method(request)) asked.setHTTPMethod(method);
  // A navigation may start a page process (another site's): it takes the guard's copy only while that
  // is the file made at the start. Nothing goes otherwise, and the page goes over to the headless engine.
  if (!engines().guard.intact() || !self->pageGuarded()) {
    webkit_policy_decision_ignore(decision);
    self->guardMissing(engines().guard.intact()
                           ? whyUnreported()
                           : "copy in " + engines().guard.folder + " was removed or changed",
                       asked);
    return TRUE;
  }
  // A busy loop may not have told the start yet when the engine asks about a redirect.
  self->tellStart();
  const auto navigation = navigationTypeOf(webkit_navigation_action_get_navigation_type(action));
  const bool allowed = self->owner_.engineShouldNavigate(asked, navigation) && mayLoad(*url);
  if (!allowed) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The phone's web view has no second window: the page opens in place.
    webkit_policy_decision_ignore(decision);
    webkit_web_view_load_request(self->view_, request);
    return TRUE;
  }
  webkit_policy_decision_use(decision);
  return TRUE;
}

gboolean WebKitEngine::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  if (!PageDialog::shows(dialog)) return FALSE;
  auto* self = static_cast<WebKitEngine*>(data);
  auto shown = std::make_shared<PageDialog>(dialog);
  self->pageDialog_ = shown;
  base::RunLoop::main().post([self, shown, alive = std::weak_ptr<bool>(self->alive_)] {
    if (alive.lock() && self->pageDialog_ == shown) shown->show();
  });
  return TRUE;
}

gboolean WebKitEngine::onShowOptionMenu(WebKitWebView*, WebKitOptionMenu* menu, GdkRectangle*,
                                        gpointer data) {
  auto* self = static_cast<WebKitEngine*>(data);
  auto list = std::make_shared<PickList>(menu);
  self->pickList_ = list;
  base::RunLoop::main().post([self, list, alive = std::weak_ptr<bool>(self->alive_)] {
    if (alive.lock() && self->pickList_ == list) list->showOver(self->owner_);
  });
  return TRUE;
}

void WebKitEngine::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebKitEngine*>(data);
  std::weak_ptr<bool> alive = self->alive_;
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self->failed_ = false;
      self->refusedRedirect_ = false;
      self->stopped_ = false;
      ++self->loads_;
      self->startUntold_ = true;
      base::RunLoop::main().post([self, alive] {
        if (alive.lock()) self->tellStart();
      });
      break;
    case WEBKIT_LOAD_FINISHED:
      if (self->failed_) break;
      self->takeSnapshot();
      self->finishWithPageRead();
      break;
    default:
      break;
  }
}

void WebKitEngine::tellStart() {
  if (!startUntold_) return;
  startUntold_ = false;
  owner_.engineDidStartLoad();
}

gboolean WebKitEngine::onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char*, GError* error,
                                    gpointer data) {
  auto* self = static_cast<WebKitEngine*>(data);
  self->failed_ = true;
  std::weak_ptr<bool> alive = self->alive_;
  const net::HttpError failure = self->refusedRedirect_ ? refusedRedirect() : errorOf(error);
  base::RunLoop::main().post([self, alive, failure] {
    if (alive.lock()) self->owner_.engineDidFailLoad(failure);
  });
  // The engine's own error page stays away: the screen says what went wrong.
  return TRUE;
}

namespace {

// A page process's guard tells the context of each page it takes and of each request it refuses, on the
// process's own channel.
gboolean onContextMessage(WebKitWebContext*, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (g_strcmp0(name, kGuardReadyMessage) == 0) {
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(st)"))) {
      const char* build = nullptr;
      guint64 page = 0;
      g_variant_get(parameters, "(&st)", &build, &page);
      if (g_strcmp0(build, kGuardBuild) == 0) WebKitEngine::onGuardReported(page);
    }
    return TRUE;
  }
  if (g_strcmp0(name, kRefusedCredentialsMessage) == 0) {
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bt)"))) {
      gboolean inRedirect = FALSE;
      guint64 page = 0;
      g_variant_get(parameters, "(bt)", &inRedirect, &page);
      WebKitEngine::onRefused(page, inRedirect);
    }
    return TRUE;
  }
  return FALSE;
}

gboolean onChildPosition(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer) {
  const std::optional<GdkRectangle> place = WebKitEngine::placeOf(widget);
  if (!place) return FALSE;
  *allocation = *place;
  return TRUE;
}

}  // namespace

void prepareWebKitEngines(GtkOverlay* overlay, const WebKitFolders& folders) {
  auto& all = engines();
  // The pages' places are given as the overlay lays out, never asked of it as margins and sizes: those
  // set while the window takes a new size would reach the page only at a later layout.
  if (overlay && overlay != all.overlay)
    g_signal_connect(overlay, "get-child-position", G_CALLBACK(onChildPosition), nullptr);
  all.overlay = overlay;
  if (!all.session) {
    // The pages' processes read the client's own font configuration (named in the environment the
    // painter sets), so its folder must be inside their sandbox: pages then use the client's fonts.
    const auto fonts = std::filesystem::path(ui::TextMeasure::fontConfigPath()).parent_path();
    all.context = webkit_web_context_new();
    webkit_web_context_add_path_to_sandbox(all.context, fonts.c_str(), TRUE);
    g_signal_connect(all.context, "user-message-received", G_CALLBACK(onContextMessage), nullptr);
    all.folders = folders;
    makeEngineFoldersIfMissing();
    useGuardExtension(all.context);
    // Without a folder of the user's own for its stores the engine keeps them in memory only.
    all.session = folders.data.empty() || folders.cache.empty()
                      ? webkit_network_session_new_ephemeral()
                      : webkit_network_session_new(folders.data.c_str(), folders.cache.c_str());
    // A certificate the engine cannot check fails the load; nothing offers to go on.
    webkit_network_session_set_tls_errors_policy(all.session, WEBKIT_TLS_ERRORS_POLICY_FAIL);
  }
}

std::unique_ptr<ui::WebEngine> makeWebKitEngine(ui::WebView& view) {
  auto& all = engines();
  // Checked before the view's page process starts, which loads whatever is in the copy's folder then.
  if (!all.unguarded && !all.guard.intact()) {
    all.unguarded = true;
    base::logWarning("web engine: the page guard " + all.guard.original + " " +
                     (all.guard.folder.empty() ? all.guard.problem
                                               : "copy in " + all.guard.folder + " was removed or changed") +
                     "; pages run on the headless engine");
  }
  if (all.unguarded) return nullptr;
  return std::make_unique<WebKitEngine>(view);
}

void clearWebKitCaches() {
  if (!engines().session) return;
  // A clearing of the caches folder may have taken the engine's folder with it: it is there again,
  // owner-only, before the engine would make it, and once more when the engine is done.
  makeEngineFoldersIfMissing();
  webkit_website_data_manager_clear(
      webkit_network_session_get_website_data_manager(engines().session),
      static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE),
      0, nullptr,
      [](GObject* manager, GAsyncResult* result, gpointer) {
        webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
        makeEngineFoldersIfMissing();
      },
      nullptr);
}

void clearWebKitWebsiteData(std::function<void()> done) {
  if (!engines().session) {
    done();
    return;
  }
  makeEngineFoldersIfMissing();
  webkit_website_data_manager_clear(
      webkit_network_session_get_website_data_manager(engines().session), WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
      [](GObject* manager, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void()>> finished(static_cast<std::function<void()>*>(data));
        GError* error = nullptr;
        if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error)) {
          base::logWarning(std::string("web engine: cannot remove the pages' data: ") +
                           (error ? error->message : "no reason given"));
          g_clear_error(&error);
        }
        makeEngineFoldersIfMissing();
        (*finished)();
      },
      new std::function<void()>(std::move(done)));
}

void detachWebKitPages() {
  engines().overlay = nullptr;
}

void placeWebKitPages(const ScreenFit& fit) {
  auto live = engines().live;
  for (auto* engine : live) engine->place(fit);
}

}  // namespace host
