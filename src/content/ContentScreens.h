#pragma once

// Gives the frame the screens of this layer that it opens: the news list and the help centre.
void registerContentScreens();
