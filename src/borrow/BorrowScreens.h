#pragma once

// Gives the frame the loan application: the tab frame's action handler opens its first step.
void registerBorrowScreens();
