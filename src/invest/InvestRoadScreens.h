#pragma once

// Gives the frame the investing road's screens it opens by name: the product detail
// (`ScreenFactory::Screen::financialDetail`, argument "id": the product's bid id).
void registerInvestRoadScreens();
