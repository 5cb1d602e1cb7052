#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Masking and validation of phone and identity-card numbers. Positions count UTF-16 units, as the phone
// platform counts them; a text too short for a position takes what is there.
namespace NSStringUserInfo {

// The 4 characters from the fourth on become "****"; a text shorter than 4 characters comes back as it
// is, as there is nothing to hide.
std::string phoneNumToAsterisk(std::string_view phone);
// The 10 characters from the fifth on become "**********"; a text shorter than 5 characters comes back
// as it is.
std::string idCardToAsterisk(std::string_view idCard);
bool validateEmail(std::string_view email);
// Mobile numbers of the 13x, 15x (but not 154) and 18x ranges: 11 digits in all.
bool validateMobile(std::string_view mobile);
// At most `length` characters from `location` on, of the part that lies inside the text.
std::string getStringWithRangeValue1Value2(std::string_view text, std::ptrdiff_t location,
                                           std::ptrdiff_t length);
// One of the 35 province-level region codes that open a resident identity number.
bool areaCode(std::string_view code);
// A resident identity number of 18 characters, or of 15 (the first generation, widened to 18 before the
// check): region code, a real birth date in the device's time zone and the check character.
bool validateIdCard(std::string_view idCard);

}  // namespace NSStringUserInfo
