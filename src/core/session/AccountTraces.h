#pragma once

#include <functional>
#include <string>

// What an account leaves on the device besides its session: the pages' data in the web engines
// (cookies, local storage, databases, service workers, caches), its pictures in the image cache (the
// avatar, redemption codes) and its figures in the settings store. They go when the server confirms a
// logout and when another account logs in, so that the next account finds nothing of the last one. The
// login name stays, and so do the device's own values (device id, first-launch marks, the access token
// and its expiry) and the session deadline, which counts for nobody once the login flag is down.
namespace AccountTraces {

// The settings store's per-account figures, removed: the last available balance and the escrow account
// number.
inline constexpr const char* kFigureKeys[] = {"Accound", "ipsAcctNo"};
// The avatar's address, emptied as a logout leaves it (the lock screens read an empty text as none).
inline constexpr const char* kAvatarKey = "HeardImage";
// The user id of the account whose traces the device may hold: the empty text once they are removed,
// absent when the device does not know (a store of an earlier version), which counts as another account.
inline constexpr const char* kOwnerKey = "TracesUserID";

// Removes every trace. The figures and the pictures go before this returns; `done` runs on the main loop
// once the web engines have removed their data too, and pages asked for meanwhile wait for that.
void removeAll(std::function<void()> done = {});

// `userId` has logged in: the traces of any other account go first, then the device records whose
// traces it holds from now on.
void accountLoggedIn(const std::string& userId);

}  // namespace AccountTraces
