#pragma once

// The wrong patterns drawn on the unlock screens since the last good one. Kept on the device, so that
// leaving the application and coming back (which puts up a fresh unlock screen) gives no new tries.
class GestureLockAttempts {
 public:
  static constexpr const char* kKey = "GesturesFailCount";
  static constexpr int kAllowed = 5;

  static int count();
  static void setCount(int count);
  // A correct pattern, a password login, a new pattern or the end of the remembered login.
  static void reset();
};
