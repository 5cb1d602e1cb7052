// The field cipher on any input a user can type: it enciphers or refuses, and what it gives is the
// hexadecimal text the server expects, which deciphers to the same text.
#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "core/api/FieldEncryption.h"
#include "core/api/NSStringEncryptDES.h"
#include "platform/base/BuildSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto hex = encryptField(fuzz::textOf(data, size));
  if (!hex) return 0;
  if (hex->empty() || hex->size() % 16 != 0) __builtin_trap();
  for (char c : *hex) {
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit) __builtin_trap();
  }
  // What was enciphered deciphers to the same text, as the server reads it.
  const std::string plain = NSStringEncryptDES::decrypt3DESKey(*hex, base::BuildSettings::current().fieldKey);
  if (plain != fuzz::textOf(data, size)) __builtin_trap();
  return 0;
}
