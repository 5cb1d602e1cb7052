#pragma once

// Gives the frame and the account tab the member pages of this layer: the coin page, the VIP purchase,
// the credit points, the audit items and the referral page.
void registerMemberScreens();
