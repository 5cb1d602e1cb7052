#pragma once

#include <optional>
#include <string>
#include <string_view>

// The server's side of the field encryption: what the money pages read from their enciphered address
// values. Written apart from the client's cipher on purpose, so that tests hold one against the other.
namespace standin {

// The text behind a field: upper-case hex of whole DES blocks (ECB, PKCS #7 padding, keyed by the first
// 8 bytes of `key`) whose plain bytes are GB 18030. Nothing for anything else: an odd or lower-case hex
// text, a wrong key or padding, bytes that are no GB 18030, or more than `kMaxHexLength` digits.
std::optional<std::string> decipherField(std::string_view hex, std::string_view key);

inline constexpr std::size_t kMaxHexLength = 1024;

}  // namespace standin
