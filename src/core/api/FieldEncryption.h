#pragma once

#include <optional>
#include <string>
#include <string_view>

// Enciphers a field (password, amount, identifier) under the field-encryption key of the build
// settings. Nothing when the cipher failed: such a field must never be sent, empty or otherwise, and
// the caller shows an error instead.
std::optional<std::string> encryptField(std::string_view text);
