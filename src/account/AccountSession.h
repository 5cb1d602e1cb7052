#pragma once

// The end of a session on the device, as a logout leaves it: the gesture pattern, the login flag, both
// forms of the remembered password, the avatar address, the user id, the user record and the escrow
// and automatic-bidding marks go. The login name, the session deadline and the access token stay; the
// last balance and the rest of the account's traces go with a logout's tap (AccountTraces).
namespace AccountSession {

void endOnDevice();

}  // namespace AccountSession
