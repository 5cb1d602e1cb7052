#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversions between bytes and their hex and Base64 texts. Bytes are held in std::string.
class ConverUtil {
 public:
  // Upper-case hex, two digits per byte; nothing for nothing, the empty text for no bytes.
  static std::optional<std::string> NSDataToHexString(std::optional<std::string_view> data);

  // Each pair of characters from the start is one byte; a trailing single character is ignored. A pair
  // is read by its leading hex digits ("1G" is 0x01, "G1" is 0), as a C hex reader would.
  static std::string hexStrToNSData(std::string_view text);

  // Base64 (standard alphabet, "=" padding) with one blank after every fifteenth group of four
  // characters made from three whole bytes, also when that group is the last whole one.
  static std::string base64Encoding(std::string_view data);

  // Hex of the bytes up to the first zero byte: lower case, and upper case. A null pointer gives the
  // empty text.
  static std::string parseByte2HexString(const char* bytes);
  static std::string parseByteArray2HexString(const char* bytes);

  // One byte per pair of hex digits, each digit in either case. Nothing when the text has an odd
  // number of characters or a character that is not a hex digit.
  static std::optional<std::string> parseHexToByteArray(std::string_view text);
};
