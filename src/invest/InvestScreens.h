#pragma once

// Gives the frame the screens of this layer: the home tab and the investment market.
void registerInvestScreens();
