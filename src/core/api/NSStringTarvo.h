#pragma once

#include <string>
#include <string_view>

// Checks and digests of a text, shared by the screens and by the request helpers. Texts are UTF-8.
namespace NSStringTarvo {

// Empty, or only white space and line breaks (Unicode spaces included, such as the ideographic space).
bool isBlank(std::string_view text);
bool isEmpty(std::string_view text);
// MD5 of the text's bytes as 32 lower-case hex digits.
std::string md5(std::string_view text);
// The whole text is an address of the form name@domain.tld with a top-level part of 2 to 4 letters.
bool isEmail(std::string_view text);
// The whole text is "1" and ten more digits.
bool isPhone(std::string_view text);

}  // namespace NSStringTarvo
