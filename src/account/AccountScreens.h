#pragma once

// Gives the frame the screens of the account centre: the "我" tab, the settings and the avatar page.
void registerAccountScreens();
