// What the page processes' guard reports of a page: the page shows and loads only where it reported, a
// refused redirect ends its load, and a page without it goes over to the headless engine.
#include "platform/host/web/WebKitEngineInternal.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

namespace host {

void WebKitEngine::onRefused(guint64 id, bool inRedirect) {
  base::logWarning("web engine: refused an address that carries a user or password");
  // A refused request outside a redirect is only logged; no view's load is marked for it.
  if (!inRedirect) return;
  const auto& live = engines().live;
  const bool shown = std::any_of(live.begin(), live.end(), [id](const WebKitEngine* engine) {
    return webkit_web_view_get_page_id(engine->view_) == id;
  });
  for (auto* engine : live) {
    if (shown ? webkit_web_view_get_page_id(engine->view_) == id : webkit_web_view_is_loading(engine->view_))
      engine->refusedRedirect_ = true;
  }
}

void WebKitEngine::onGuardReported(guint64 id) {
  // The id goes in before the views are told, because guardReported() checks pageGuarded(), which
  // looks it up in this set.
  engines().guardedPages.insert(id);
  // The loop walks a copy, so it does not depend on the shared list staying unchanged while
  // guardReported() starts loads.
  auto live = engines().live;
  for (auto* engine : live) {
    if (webkit_web_view_get_page_id(engine->view_) == id) engine->guardReported();
  }
}

bool WebKitEngine::pageGuarded() const {
  // A view already given up stays unguarded even if its page's report comes late.
  return !unguarded_ && engines().guardedPages.contains(webkit_web_view_get_page_id(view_));
}

void WebKitEngine::probeGuard() {
  // The script's value does not matter, only that an answer comes. The EngineCall is freed by
  // onGuardProbeAnswered, and its weak pointer tells there whether the engine still lives.
  webkit_web_view_evaluate_javascript(view_, "0", 1, "qinglan", nullptr, cancellable_, onGuardProbeAnswered,
                                      new EngineCall{std::weak_ptr<bool>(alive_), this});
}

void WebKitEngine::guardReported() {
  if (!pageGuarded() || !held_) return;
  Held held = std::move(*held_);
  // Emptied before the load starts, since isLoading() counts a held load as loading.
  held_.reset();
  if (held.html) {
    loadHTML(*held.html, held.request.url());
  } else {
    load(held.request);
  }
}

void WebKitEngine::guardMissing(const std::string& why, std::optional<ui::URLRequest> instead) {
  // Only the first call for an engine goes on, so its view is told once.
  if (unguarded_) return;
  unguarded_ = true;
  gtk_widget_set_visible(GTK_WIDGET(view_), FALSE);
  auto& all = engines();
  if (!all.unguarded) {
    all.unguarded = true;
    base::logWarning("web engine: the page guard " + all.guard.original + " " + why +
                     "; pages run on the headless engine");
  }
  // A load already held wins over `instead`.
  if (!held_ && instead) held_ = Held{*instead, std::nullopt};
  // Posted, not called here: the handover ends this engine, while callers such as onPageIdChanged
  // are still inside a signal of its view. The held load is read only when the task runs.
  base::RunLoop::main().post([self = this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.lock()) return;
    std::optional<Held> held = std::move(self->held_);
    self->owner_.engineUnavailable(held ? std::optional(held->request) : std::nullopt,
                                   held ? held->html : std::nullopt);
  });
}

std::string WebKitEngine::whyUnreported() {
  const GuardCopy& guard = engines().guard;
  return guard.folder.empty() ? guard.problem : "did not report (it cannot be loaded or is of another build)";
}

void WebKitEngine::onGuardProbeAnswered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<EngineCall> call(static_cast<EngineCall*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  // A script that failed counts as an answer too: what decides is whether the report came before
  // it.
  if (call->alive.lock() && !call->engine->pageGuarded()) call->engine->guardMissing(whyUnreported());
}

void WebKitEngine::onPageIdChanged(WebKitWebView*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebKitEngine*>(data);
  if (self->pageGuarded() || self->unguarded_) return;
  // Read before the load is stopped, which can change the address the view gives.
  const char* uri = webkit_web_view_get_uri(self->view_);
  auto url = uri ? ui::URL::URLWithString(uri) : std::nullopt;
  webkit_web_view_stop_loading(self->view_);
  self->guardMissing("did not report for a page in a new page process",
                     url ? std::optional(ui::URLRequest(*url)) : std::nullopt);
}

void WebKitEngine::onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* self = static_cast<WebKitEngine*>(data);
  // Must come before the probe: with the old entry left in, onGuardProbeAnswered would take a
  // process without a guard for a guarded one.
  engines().guardedPages.erase(webkit_web_view_get_page_id(self->view_));
  gtk_widget_set_visible(GTK_WIDGET(self->view_), FALSE);
  if (!self->unguarded_) self->probeGuard();
}

}  // namespace host
