#pragma once

// Gives the frame and the record lists the screens of this layer: the transfer market beside the
// product list, the transfer details, the claim transfer form, and the investment records with the
// claim lists.
void registerTransferScreens();
