/*
 * Exercises the user settings kept behind the shared AppDefaultUtil instance, using a clock the
 * tests move by hand and a data directory they can reopen. Until something is stored, flags read
 * as false, texts as empty optionals and the session as timed out. Credentials and ordinary values
 * live in two separate stores, and the last two tests check that values outlast a reopening and
 * that secrets stay out of the settings store.
 */
#include "core/session/AppDefaultUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "support/ServerFixture.h"

namespace {

using AppDefaultUtilTest = support::ServerFixture;

TEST_F(AppDefaultUtilTest, FreshInstallReadsAsAbsent) {
  auto& u = AppDefaultUtil::sharedInstance();
  for (bool b : {u.isRemeberUser(), u.isFirstLancher(), u.isBankAccount(), u.isAuditmaticStatu(),
                 u.isfirstVC(), u.isSecondVC()}) {
    EXPECT_FALSE(b);
  }
  for (const auto& t :
       {u.getDefaultUserAccound(), u.getDefaultUserId(), u.getDefaultAccount(), u.getDefaultUserPassword(),
        u.getDefaultUserNoPassword(), u.getDefaultHeaderImageUrl(), u.getGesturesPassword(),
        u.getdeviceType(), u.getAppImage()}) {
    EXPECT_FALSE(t);
  }
  EXPECT_TRUE(u.isUserLoginTimeout());
}

TEST_F(AppDefaultUtilTest, SessionDeadlineHoldsForOneHour) {
  auto& u = AppDefaultUtil::sharedInstance();
  // The argument is a moment on the clock, not a duration, so one hour has to be added to the
  // current time.
  u.loginTimeoutTime(clock_->now() + 3600);
  EXPECT_FALSE(u.isUserLoginTimeout());
  clock_->set(clock_->now() + 3599);
  EXPECT_FALSE(u.isUserLoginTimeout());
  // 3599 + 2 puts the clock 3601 seconds after the start, one second past the deadline.
  clock_->set(clock_->now() + 2);
  EXPECT_TRUE(u.isUserLoginTimeout());
}

TEST_F(AppDefaultUtilTest, OneGesturePatternPerDevice) {
  auto& u = AppDefaultUtil::sharedInstance();
  u.setGesturesPasswordWithAccountGesturesPassword("13800000001", "0,1,2,5");
  u.setGesturesPasswordWithAccountGesturesPassword("13800000002", "6,7,8");
  // The account name selects nothing: the second pattern replaced the first, so a name that never
  // set one still reads "6,7,8", and removing under yet another name clears it.
  EXPECT_EQ(u.getGesturesPasswordWithAccount("anyone"), "6,7,8");
  u.removeGesturesPasswordWithAccount("somebody else");
  EXPECT_FALSE(u.getGesturesPassword());
}

TEST_F(AppDefaultUtilTest, NothingRemovesAndValuesSurviveARestart) {
  auto& u = AppDefaultUtil::sharedInstance();
  u.setDefaultUserId("1021");
  u.setDefaultAccount("13800000000");
  u.setBankAccount(true);
  u.setDefaultUserPassword("A1B2C3");
  // Opening both stores anew on the same directory plays the part of a restart.
  store::SettingsStore::installStandard(store::SettingsStore::open(dataDir_));
  store::CredentialStore::installStandard(store::CredentialStore::open(dataDir_));
  EXPECT_EQ(u.getDefaultUserId(), "1021");
  EXPECT_EQ(u.getDefaultAccount(), "13800000000");
  EXPECT_TRUE(u.isBankAccount());
  EXPECT_EQ(u.getDefaultUserPassword(), "A1B2C3");
  u.setDefaultUserId(std::nullopt);
  EXPECT_FALSE(u.getDefaultUserId());
}

TEST_F(AppDefaultUtilTest, CredentialsNeverReachTheSettingsStore) {
  auto& u = AppDefaultUtil::sharedInstance();
  u.setDefaultUserPassword("ENCIPHEREDPWDHEX");
  u.setDefaultUserNoPassword("typed-secret-99");
  u.setGesturesPasswordWithAccountGesturesPassword("x", "0,4,8,5,2");
  u.setDefaultAccount("13800000000");
  for (const char* key : {"Password", "noPassword", "GesturesPassword"}) {
    EXPECT_FALSE(store::SettingsStore::standard().has(key)) << key;
  }
  // The raw bytes are searched as well, because the key check above would miss a secret written
  // under some other key.
  std::ifstream file(dataDir_ / "settings.sqlite", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  for (const char* secret : {"ENCIPHEREDPWDHEX", "typed-secret-99", "0,4,8,5,2"}) {
    EXPECT_EQ(bytes.str().find(secret), std::string::npos) << secret;
  }
}

}  // namespace
