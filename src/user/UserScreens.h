#pragma once

// Registers with the frame's ScreenFactory the screens of this folder that the frame opens: the login
// screen, registration (with "dddd" and the locked referrer "stringID" of a referral link) and the
// unlock screen. Called once when the application starts.
void registerUserScreens();
