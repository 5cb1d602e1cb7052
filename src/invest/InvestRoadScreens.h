#pragma once

// Gives the frame the investing road's screens it opens by name: the product detail
// (`ScreenFactory::Screen::financialDetail`, argument "id": the product's bid id), the pushed product
// detail (`pushedFinancialDetail`, the same argument), the loan information (`loanInformation`, argument
// "id": the loan's borrow id) and the records by kind (`ScreenFactory::Screen::recordsByKind`, arguments
// "OPT", the kind code, and "index", its menu row).
void registerInvestRoadScreens();
