/*
 * Enciphers one field under the configured key and turns the cipher's empty-text failure into
 * nullopt.
 */
#include "core/api/FieldEncryption.h"

#include "core/api/NSStringEncryptDES.h"
#include "platform/base/BuildSettings.h"

std::optional<std::string> encryptField(std::string_view text) {
  std::string hex = NSStringEncryptDES::encrypt3DESKey(text, base::BuildSettings::current().fieldKey);
  // Empty can only mean failure, since padding makes even an empty input a full block.
  if (hex.empty()) return std::nullopt;
  return hex;
}
