#pragma once

#include <string>
#include <string_view>

namespace NSStringDate {

// A server time in milliseconds since 1970 (a decimal text; unreadable text reads as 0) written with a
// date pattern in the device's time zone.
std::string converDateWithFormat(std::string_view milliseconds, std::string_view pattern);

}  // namespace NSStringDate
