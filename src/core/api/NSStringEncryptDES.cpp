#include "core/api/NSStringEncryptDES.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

#include "core/api/ConverUtil.h"
#include "core/api/NSStringEncryptDESInternal.h"
#include "platform/base/Text.h"

namespace NSStringEncryptDES {
namespace internal {
namespace {

constexpr std::size_t kBlock = 8;

// DES lives only in OpenSSL's legacy provider. It is loaded into a library context of our own so the
// rest of the process, TLS above all, keeps the default set of algorithms.
class DesCipher {
 public:
  DesCipher() {
    context_ = OSSL_LIB_CTX_new();
    if (!context_) return;
    legacy_ = OSSL_PROVIDER_load(context_, "legacy");
    defaults_ = OSSL_PROVIDER_load(context_, "default");
    if (legacy_ && defaults_) cipher_ = EVP_CIPHER_fetch(context_, "DES-ECB", nullptr);
  }
  ~DesCipher() {
    EVP_CIPHER_free(cipher_);
    if (defaults_) OSSL_PROVIDER_unload(defaults_);
    if (legacy_) OSSL_PROVIDER_unload(legacy_);
    OSSL_LIB_CTX_free(context_);
  }
  DesCipher(const DesCipher&) = delete;
  DesCipher& operator=(const DesCipher&) = delete;

  // A fetched cipher is immutable and may be shared by every thread.
  const EVP_CIPHER* cipher() const { return cipher_; }

 private:
  OSSL_LIB_CTX* context_ = nullptr;
  OSSL_PROVIDER* legacy_ = nullptr;
  OSSL_PROVIDER* defaults_ = nullptr;
  EVP_CIPHER* cipher_ = nullptr;
};

const DesCipher& desCipher() {
  static const DesCipher cipher;
  return cipher;
}

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

std::optional<std::string> desEcb(std::string_view key, std::string_view input, Direction direction,
                                  Padding padding) {
  const EVP_CIPHER* cipher = desCipher().cipher();
  if (!cipher || key.size() < kBlock) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
  if (!context) return std::nullopt;
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  if (EVP_CipherInit_ex2(context.get(), cipher, keyBytes, nullptr, direction == Direction::encrypt ? 1 : 0,
                         nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(context.get(), padding == Padding::pkcs7 ? 1 : 0) != 1) {
    return std::nullopt;
  }
  std::string out(input.size() + kBlock, '\0');
  auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(context.get(), outBytes, &written,
                       reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), outBytes + written, &last) != 1) {
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

}  // namespace internal

std::string encrypt3DESKey(std::string_view text, std::string_view key) {
  const auto bytes = base::toGB18030(text);
  if (!bytes) return {};
  // Only the first 8 bytes of the key take part; the server keys its side the same way.
  const auto cipherText =
      internal::desEcb(key.substr(0, 8), *bytes, internal::Direction::encrypt, internal::Padding::pkcs7);
  if (!cipherText) return {};
  return ConverUtil::NSDataToHexString(*cipherText).value_or(std::string());
}

std::string decrypt3DESKey(std::string_view hex, std::string_view key) {
  const std::string bytes = ConverUtil::hexStrToNSData(hex);
  const auto plain =
      internal::desEcb(key.substr(0, 8), bytes, internal::Direction::decrypt, internal::Padding::pkcs7);
  if (!plain) return {};
  return base::fromGB18030(*plain).value_or(std::string());
}

}  // namespace NSStringEncryptDES
