#include "core/api/FieldEncryption.h"

#include <gtest/gtest.h>

#include "core/api/NSStringEncryptDES.h"
#include "platform/base/BuildSettings.h"

namespace {

TEST(FieldEncryption, UsesTheFieldKeyOfTheSettings) {
  auto settings = base::BuildSettings::standinDefaults();
  base::BuildSettings::install(settings);
  auto hex = encryptField("secret12");
  ASSERT_TRUE(hex);
  EXPECT_EQ(*hex, NSStringEncryptDES::encrypt3DESKey("secret12", settings.fieldKey));
  EXPECT_EQ(NSStringEncryptDES::decrypt3DESKey(*hex, settings.fieldKey), "secret12");
}

TEST(FieldEncryption, FailureGivesNothingToSend) {
  auto settings = base::BuildSettings::standinDefaults();
  settings.fieldKey = "short";  // fewer than the 8 bytes a DES key needs
  base::BuildSettings::install(settings);
  EXPECT_FALSE(encryptField("secret12"));
  // Text that has no GB 18030 form cannot be enciphered either.
  base::BuildSettings::install(base::BuildSettings::standinDefaults());
  EXPECT_FALSE(encryptField(std::string("\xff\xfe", 2)));
}

}  // namespace
