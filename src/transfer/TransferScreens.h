#pragma once

// Gives the frame the screens of this layer: the transfer market beside the product list, and the
// investment records with the claim lists.
void registerTransferScreens();
