#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/session/AppDefaultUtil.h"

// What an account leaves on the device besides its session: the pages' data in the web engines
// (cookies, local storage, databases, service workers, caches), its pictures in the image cache (the
// avatar, redemption codes) and in caches folders set aside at earlier starts, and its figures in the
// settings store. They go at the tap of a logout (with the account's secrets), whatever the server answers
// or whether it answers at all, and when another account logs in, so that the next account finds nothing
// of the last one. The login name stays, and so do the device's own values (device id, first-launch marks,
// the access token and its expiry) and the session deadline, which counts for nobody once the login flag is
// down.
//
// A removal is one transaction. Its mark (kClearingKey, naming why and whose) is written before anything
// goes and removed only once everything went; a start that finds it does the whole removal again before any
// login or page, so no kill, crash, silent engine or folder left behind leaves traces the device says are
// gone. Every step can run again on what an earlier go left.
//
// clang-format off
//   state             | event                                | what happens
//   ------------------+--------------------------------------+-----------------------------------------
//   no mark           | start                                | nothing
//   no mark           | logout tapped                        | mark "logout:<owner>", then every step;
//                     |                                      | the server's logout is sent beside
//   logout tapped     | the server confirms or refuses       | nothing more: the removal runs as above
//   logout tapped     | no answer (offline, time-out, the    | the same; the person is told the account
//                     | window closed)                       | is cleared here but the server was not
//   no mark           | login of another account             | mark "login:<owner>", every step but the
//                     |                                      | secrets (they are the new session's)
//   marked            | secrets step (logout only)           | password, password text and gesture
//                     |                                      | pattern go in one rewrite of the file
//   secrets gone      | figures step                         | figures removed, avatar address emptied
//   figures gone      | pictures step                        | image cache (memory, disk) and the set-
//                     |                                      | aside caches folders removed
//   figures gone      | a set-aside folder not removed whole | said, naming it; the mark stays through
//                     | (another user's folder in it, too    | the engine step, done(false); the next
//                     | deep)                                | start tries again and says it again
//   pictures gone     | engine step, an engine runs          | the engine removes its data, within
//                     |                                      | WebView::kWebsiteDataClearingBound
//   pictures gone     | engine step, no engine (headless)    | the engine's folders removed on disk
//   engine asked      | engine done                          | owner emptied (logout), mark removed,
//                     |                                      | done(true)
//   engine asked      | bound passes / not all removed       | mark stays, done(false)
//   any step          | the run ends (kill, crash)           | mark stays
//   marked            | start                                | every step again, the engine's on disk
//                     |                                      | (no engine runs yet), then as above
//   marked (this run) | login of any account                 | mark "login:<same>", steps again
// clang-format on
namespace AccountTraces {

// Earlier versions kept the escrow account number in the settings; nothing writes it now.
inline constexpr const char* kEscrowAccountKey = "ipsAcctNo";
// The settings store's per-account figures, removed: the last available balance and the escrow account
// number.
inline constexpr const char* kFigureKeys[] = {AppDefaultUtil::kAccoundKey, kEscrowAccountKey};
// The avatar's address, emptied as a logout leaves it (the lock screens read an empty text as none).
inline constexpr const char* kAvatarKey = AppDefaultUtil::kHeardImageKey;
// The user id of the account whose traces the device may hold: the empty text once they are removed,
// absent when the device does not know (a store of an earlier version), which counts as another account.
inline constexpr const char* kOwnerKey = "TracesUserID";
// The removal's mark: "<why>:<user id>", why being "logout" or "login"; absent when none is under way.
inline constexpr const char* kClearingKey = "TracesClearing";

enum class Reason { logout, anotherLogin };
// The steps, in order; each is done when it is named.
enum class Step { marked, secretsRemoved, figuresRemoved, picturesRemoved, engineCleared };

// Removes every trace, as a transaction (see the table). The mark, the secrets, the figures and the
// pictures go before this returns; `done` runs on the main loop once the web engines have removed their
// data too (true), or when they could not within their bound (false: the next start finishes); pages asked
// for meanwhile wait for that.
void removeAll(Reason reason, std::function<void(bool removed)> done = {});

// `userId` has logged in: the traces of any other account go first (and those a removal of this run left
// unfinished), then the device records whose traces it holds from now on.
void accountLoggedIn(const std::string& userId);

// At start, before any login or page and before the web engine runs: finishes a removal a run left
// unfinished, the engine's data removed on disk. Whether none is left unfinished.
bool finishInterrupted();

// Tests stop a removal after `step`, as a kill there would: nothing after it is done, `done` never runs.
void setStopAfterForTesting(std::optional<Step> step);

}  // namespace AccountTraces
