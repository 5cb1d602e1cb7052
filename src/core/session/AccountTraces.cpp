#include "core/session/AccountTraces.h"

#include <string_view>
#include <utility>

#include "platform/base/Log.h"
#include "platform/net/ImageCache.h"
#include "platform/store/CachesFolder.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/web/WebView.h"

namespace AccountTraces {

namespace {

constexpr std::string_view kLogoutWord = "logout";
constexpr std::string_view kLoginWord = "login";

std::optional<Step>& stopAfter() {
  static std::optional<Step> step;
  return step;
}

// Whether the removal ends here, as a kill after `step` would end it.
bool stopsAfter(Step step) {
  return stopAfter() == step;
}

store::SettingsStore& settings() {
  return store::SettingsStore::standard();
}

std::string markFor(Reason reason, const std::string& account) {
  return std::string(reason == Reason::logout ? kLogoutWord : kLoginWord) + ":" + account;
}

// A mark that names no known reason keeps the secrets: they may be a session's that began since.
Reason reasonOf(std::string_view mark) {
  return mark.substr(0, mark.find(':')) == kLogoutWord ? Reason::logout : Reason::anotherLogin;
}

// The steps up to the engine's; false when the test hook stopped the removal. `whole` turns false when a
// caches folder set aside earlier could not be removed whole: the account is then still on the device, and
// the mark stays for the next start.
bool removeAllButTheEngine(Reason reason, bool& whole) {
  if (reason == Reason::logout) {
    AppDefaultUtil::sharedInstance().removeAccountSecrets();
  }
  if (stopsAfter(Step::secretsRemoved)) return false;
  auto& store = settings();
  for (const char* key : kFigureKeys) store.remove(key);
  if (store.has(kAvatarKey)) store.setString(kAvatarKey, "");
  if (stopsAfter(Step::figuresRemoved)) return false;
  net::ImageCache::sharedImageCache().removeAll();
  const auto left = store::CachesFolder::removeSetAsideCopies();
  whole = left.empty();
  for (const auto& folder : left) {
    base::logWarning("account traces: the caches folder set aside earlier " + folder +
                     " could not be removed whole (it holds a folder of another user, or folders nested too "
                     "deep); the account's pictures may be in it, so the next start tries again");
  }
  return !stopsAfter(Step::picturesRemoved);
}

// Everything went: the mark goes last, and only when it is still this removal's (a login meanwhile wrote
// its own).
void finish(Reason reason, const std::string& mark) {
  if (stopsAfter(Step::engineCleared)) return;
  auto& store = settings();
  if (store.string(kClearingKey) != mark) return;
  if (reason == Reason::logout) store.setString(kOwnerKey, "");
  store.remove(kClearingKey);
}

// The account whose traces a new removal names: the one an unfinished removal named, else the owner.
std::string accountToRemove() {
  auto& store = settings();
  if (const auto mark = store.string(kClearingKey)) {
    const auto colon = mark->find(':');
    return colon == std::string::npos ? std::string() : mark->substr(colon + 1);
  }
  return store.string(kOwnerKey).value_or("");
}

}  // namespace

void removeAll(Reason reason, std::function<void(bool removed)> done) {
  const std::string mark = markFor(reason, accountToRemove());
  settings().setString(kClearingKey, mark);
  bool whole = true;
  if (stopsAfter(Step::marked) || !removeAllButTheEngine(reason, whole)) return;
  ui::WebView::clearWebsiteData([reason, mark, whole, done = std::move(done)](bool removed) {
    if (removed && whole) {
      finish(reason, mark);
    } else if (removed) {
      removed = false;
    } else {
      base::logWarning(
          "account traces: the web engine did not remove the pages' data in time; the next "
          "start removes it");
    }
    if (done && !stopsAfter(Step::engineCleared)) done(removed);
  });
}

void accountLoggedIn(const std::string& userId) {
  auto& store = settings();
  const auto owner = store.string(kOwnerKey);
  const bool nothingLeft = owner && owner->empty() && !store.has(kClearingKey);
  if (store.has(kClearingKey) || (!nothingLeft && owner != userId)) removeAll(Reason::anotherLogin);
  store.setString(kOwnerKey, userId);
}

bool finishInterrupted() {
  auto& store = settings();
  const auto mark = store.string(kClearingKey);
  if (!mark) return true;
  const Reason reason = reasonOf(*mark);
  bool whole = true;
  if (!removeAllButTheEngine(reason, whole)) return false;
  // No engine runs yet in any mode: its stores are files nobody holds open.
  if (!store::CachesFolder::removeWebEngineStores()) {
    base::logWarning(
        "account traces: the web engine's stores could not be removed whole; the next start "
        "tries again");
    return false;
  }
  if (!whole) return false;
  finish(reason, *mark);
  return !store.has(kClearingKey);
}

void setStopAfterForTesting(std::optional<Step> step) {
  stopAfter() = step;
}

}  // namespace AccountTraces
