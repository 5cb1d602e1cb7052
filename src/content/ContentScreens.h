#pragma once

// Gives the frame the screens of this layer that it opens: the news list, the help centre, the task
// page and the redemption page.
void registerContentScreens();
