/*
 * Turns an enciphered field back into text, and gives nothing as soon as one step refuses its
 * input. The hex is checked and made into bytes, the bytes are deciphered with DES, and the plain
 * bytes are read as GB 18030. The cipher is set up on the first call and then kept, while each
 * call has a cipher context of its own.
 */
#include "server-standin/FieldDecipher.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <vector>

#include "platform/base/Text.h"

namespace standin {
namespace {

constexpr std::size_t kBlock = 8;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length must be a multiple of 16, two digits for each of a block's 8 bytes, so hex[i + 1]
// stays in range. "1F" gives 1 * 16 + 15 = 31.
std::optional<std::vector<unsigned char>> bytesOfHex(std::string_view hex) {
  if (hex.empty() || hex.size() > kMaxHexLength || hex.size() % (2 * kBlock) != 0) return std::nullopt;
  std::vector<unsigned char> bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = hexDigit(hex[i]);
    const int low = hexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<unsigned char>(high * 16 + low));
  }
  return bytes;
}

// DES is only in OpenSSL's legacy provider, loaded here into a context of the stand-in's own so that
// the process's other users of OpenSSL keep the default algorithms. Fetched once; shared by all threads.
struct LegacyDes {
  LegacyDes() : context(OSSL_LIB_CTX_new()) {
    if (!context) return;
    legacy = OSSL_PROVIDER_load(context, "legacy");
    standard = OSSL_PROVIDER_load(context, "default");
    if (legacy && standard) des = EVP_CIPHER_fetch(context, "DES-ECB", nullptr);
  }
  ~LegacyDes() {
    // The cipher goes before the providers and these before their context. The two free functions
    // accept null, which covers a constructor that stopped early.
    EVP_CIPHER_free(des);
    if (standard) OSSL_PROVIDER_unload(standard);
    if (legacy) OSSL_PROVIDER_unload(legacy);
    OSSL_LIB_CTX_free(context);
  }
  LegacyDes(const LegacyDes&) = delete;
  LegacyDes& operator=(const LegacyDes&) = delete;

  OSSL_LIB_CTX* context = nullptr;
  OSSL_PROVIDER* legacy = nullptr;
  OSSL_PROVIDER* standard = nullptr;
  EVP_CIPHER* des = nullptr;
};

}  // namespace

std::optional<std::string> decipherField(std::string_view hex, std::string_view key) {
  static const LegacyDes cipher;
  const auto bytes = bytesOfHex(hex);
  // OpenSSL takes the key as a bare pointer without a length, so a key shorter than 8 bytes must
  // stop here.
  if (!bytes || !cipher.des || key.size() < kBlock) return std::nullopt;
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                &EVP_CIPHER_CTX_free);
  if (!context) return std::nullopt;
  // Update holds back the last block until Final has checked its padding: for 16 digits, or 8
  // bytes, Update writes 0 bytes and Final at most 7.
  std::vector<unsigned char> plain(bytes->size() + kBlock);
  int written = 0;
  int last = 0;
  if (EVP_DecryptInit_ex2(context.get(), cipher.des, reinterpret_cast<const unsigned char*>(key.data()),
                          nullptr, nullptr) != 1 ||
      EVP_DecryptUpdate(context.get(), plain.data(), &written, bytes->data(),
                        static_cast<int>(bytes->size())) != 1 ||
      EVP_DecryptFinal_ex(context.get(), plain.data() + written, &last) != 1) {
    return std::nullopt;
  }
  return base::fromGB18030(std::string_view(reinterpret_cast<const char*>(plain.data()),
                                            static_cast<std::size_t>(written + last)));
}

}  // namespace standin
