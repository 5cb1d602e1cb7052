#pragma once

// Gives the frame and the record lists the screens of this layer: the transfer market beside the
// product list, the transfer details and the claim transfer form.
void registerTransferScreens();
