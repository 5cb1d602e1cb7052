#pragma once

// Gives the frame, the bidding screen and the "我" tab the money screens of this layer: recharge,
// withdrawal, the escrow-account page, the available balance and the fund records.
void registerMoneyScreens();
