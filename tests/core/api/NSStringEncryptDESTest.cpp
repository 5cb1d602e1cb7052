/*
 * Checks the text cipher: the text is turned into GB 18030 bytes, padded, enciphered with DES in
 * ECB mode under the first eight key bytes and written as upper-case hex. desEcb is first tied to
 * a known answer, then rawBlockHex uses it to build the expected output of encrypt3DESKey.
 * Failures come back as the empty text, so tests that compare results must make sure that the
 * cipher text is not empty.
 */
#include "core/api/NSStringEncryptDES.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/api/ConverUtil.h"
#include "core/api/NSStringEncryptDESInternal.h"

namespace {

using NSStringEncryptDES::decrypt3DESKey;
using NSStringEncryptDES::encrypt3DESKey;
using NSStringEncryptDES::internal::desEcb;
using NSStringEncryptDES::internal::Direction;
using NSStringEncryptDES::internal::Padding;

// An invented key of the configured form: 16 letters and digits.
constexpr const char* kKey = "Qz8kLm2Pw9Xr4Tn6";

// Dereferences the result unchecked, so pass only hex literals of even length.
std::string bytes(const char* hex) {
  return *ConverUtil::parseHexToByteArray(hex);
}

// Takes whole blocks, as no padding is added. The text for a failure holds no hex, so it cannot
// equal a real cipher text.
std::string rawBlockHex(std::string_view key8, std::string_view block) {
  auto out = desEcb(key8, block, Direction::encrypt, Padding::none);
  return out ? *ConverUtil::NSDataToHexString(*out) : "(failed)";
}

TEST(NSStringEncryptDES, RawBlockMatchesTheDesKnownAnswer) {
  const std::string key = bytes("133457799BBCDFF1");
  auto cipher = desEcb(key, bytes("0123456789ABCDEF"), Direction::encrypt, Padding::none);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(*ConverUtil::NSDataToHexString(*cipher), "85E813540F0AB405");
  auto plain = desEcb(key, *cipher, Direction::decrypt, Padding::none);
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, bytes("0123456789ABCDEF"));
}

TEST(NSStringEncryptDES, DesStaysOutOfTheProcessDefaultContext) {
  // Enciphering comes first so that the provider is already loaded when the default context is
  // asked; otherwise the check would prove nothing.
  ASSERT_FALSE(encrypt3DESKey("x", kKey).empty());
  // The legacy provider lives in a private context only, so the default one still refuses DES.
  EVP_CIPHER* des = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
  EXPECT_EQ(des, nullptr);
  EVP_CIPHER_free(des);
}

TEST(NSStringEncryptDES, PadsGB18030BytesAsPkcs7UnderTheFirstEightKeyBytes) {
  const std::string key8 = std::string(kKey).substr(0, 8);
  // Padding fills up to the next multiple of eight and each added byte holds the number added:
  // seven bytes get one 01, two bytes get six 06, and a full block gets eight 08 in a block of its
  // own.
  struct Case {
    const char* text;
    std::string paddedBlocks;  // GB 18030 bytes plus padding, as they reach the cipher
  } cases[] = {
      {"", std::string(8, '\x08')},
      {"1234567", std::string("1234567\x01")},
      {"12345678", std::string("12345678") + std::string(8, '\x08')},
      // "中" is D6 D0 in GB 18030, two bytes rather than the three of UTF-8.
      {"中", bytes("D6D0060606060606")},
  };
  for (const auto& c : cases) {
    std::string want;
    // ECB enciphers each block independently, so joining single blocks gives the same hex as one
    // call over the whole text.
    for (std::size_t i = 0; i < c.paddedBlocks.size(); i += 8)
      want += rawBlockHex(key8, c.paddedBlocks.substr(i, 8));
    EXPECT_EQ(encrypt3DESKey(c.text, kKey), want) << c.text;
  }
}

TEST(NSStringEncryptDES, OutputHasSixteenHexDigitsPerStartedBlock) {
  // The digits are 16 * (n / 8 + 1) for n bytes of GB 18030: 中文密码 has 8 bytes and gives 32,
  // eighteen digits give 48.
  struct Case {
    const char* text;
    std::size_t digits;
  } cases[] = {
      {"", 16},
      {"a", 16},
      {"1234567", 16},
      {"12345678", 32},
      {"中", 16},
      {"中文密码", 32},
      {"123456789012345678", 48},
  };
  for (const auto& c : cases) {
    const std::string out = encrypt3DESKey(c.text, kKey);
    EXPECT_EQ(out.size(), c.digits) << c.text;
    EXPECT_EQ(out.find_first_not_of("0123456789ABCDEF"), std::string::npos) << out;
  }
}

TEST(NSStringEncryptDES, OnlyTheFirstEightKeyCharactersCount) {
  EXPECT_EQ(encrypt3DESKey("1000.00", "Qz8mNk7B15842529"), encrypt3DESKey("1000.00", "Qz9oAd3Blffqcsmv"));
  // The keys differ in the eighth character. DES ignores the lowest bit of each key byte, so P
  // against Q (50 and 51 hex) would not do here; P against X differs in a bit that counts.
  EXPECT_NE(encrypt3DESKey("1000.00", "Qz8rKe0F84242180"), encrypt3DESKey("1000.00", "Qz8mNk7B15842529"));
}

TEST(NSStringEncryptDES, SameInputGivesSameOutput) {
  EXPECT_EQ(encrypt3DESKey("password1", kKey), encrypt3DESKey("password1", kKey));
}

TEST(NSStringEncryptDES, DecryptGivesBackTheInput) {
  for (const char* text : {"", "a", "12345678", "password1", "中", "投资金额 1000.00 元", "€"}) {
    const std::string cipher = encrypt3DESKey(text, kKey);
    // Needed above all for the empty text: a failed encryption is also empty and deciphers to "",
    // which would pass as a round trip.
    ASSERT_FALSE(cipher.empty()) << text;
    EXPECT_EQ(decrypt3DESKey(cipher, kKey), text);
  }
}

TEST(NSStringEncryptDES, FailuresGiveTheEmptyText) {
  struct Case {
    const char* name;
    std::string result;
  } cases[] = {
      {"key shorter than a DES key", encrypt3DESKey("secret", "short")},
      {"text that is not UTF-8", encrypt3DESKey("\xff\xfe", kKey)},
      {"hex of no whole block", decrypt3DESKey("0123", kKey)},
      {"empty hex", decrypt3DESKey("", kKey)},
      // The last block deciphers under the wrong key to bytes that are not valid padding.
      {"wrong key", decrypt3DESKey(encrypt3DESKey("", kKey), "AAAAAAAAAAAAAAAA")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, "") << c.name;
}

TEST(NSStringEncryptDES, ThreadsShareTheCipher) {
  const std::string want = encrypt3DESKey("password1", kKey);
  // Sized before the threads start, so the references they hold stay valid. Each thread writes its
  // own slot, which leaves the cipher as what they share.
  std::vector<std::string> got(8);
  std::vector<std::thread> threads;
  for (auto& slot : got) {
    threads.emplace_back([&slot] {
      for (int i = 0; i < 200; ++i) slot = encrypt3DESKey("password1", kKey);
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& g : got) EXPECT_EQ(g, want);
}

}  // namespace
