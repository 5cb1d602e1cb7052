#pragma once

// Gives the frame the screens of this layer: the transfer market beside the product list.
void registerTransferScreens();
