#pragma once

#include <string>
#include <string_view>

// Field encryption of passwords, amounts and identifiers sent to the server. Despite the names the
// cipher is single DES (ECB, PKCS #7 padding) over the text's GB 18030 bytes, keyed by the first 8 bytes
// of the key, and the ciphertext travels as upper-case hex. Callable from any thread.
namespace NSStringEncryptDES {

// The empty text when the cipher or the encoding fails, or when the key has fewer than 8 bytes; callers
// must not send an empty result.
std::string encrypt3DESKey(std::string_view text, std::string_view key);
// The inverse of encrypt3DESKey; the empty text when the hex, the padding or the encoding is bad.
std::string decrypt3DESKey(std::string_view hex, std::string_view key);

}  // namespace NSStringEncryptDES
