#pragma once

#include <optional>
#include <string>
#include <string_view>

// The cipher under the field encryption, open to its known-answer tests.
namespace NSStringEncryptDES::internal {

enum class Direction { encrypt, decrypt };
enum class Padding { none, pkcs7 };

// DES in ECB mode under the first 8 bytes of `key` (nothing when the key is shorter). Without padding
// the input must be whole blocks. Nothing when the cipher reports an error or DES is unavailable.
std::optional<std::string> desEcb(std::string_view key, std::string_view input, Direction direction,
                                  Padding padding);

}  // namespace NSStringEncryptDES::internal
