/*
 * Puts typed getters and setters over two stores: plain values go to the settings store under
 * fixed keys, the two passwords and the gesture pattern to the credential store. The class holds
 * no copy of a value, so each getter reads its store afresh and sees what other code wrote or
 * removed under the same key. Text setters pass through two helpers that choose between writing
 * and removing. The session deadline is kept here as well, and the timeout check compares it with
 * the clock.
 */
#include "core/session/AppDefaultUtil.h"

#include "platform/base/Clock.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"

namespace {

store::SettingsStore& settings() {
  return store::SettingsStore::standard();
}
store::CredentialStore& credentials() {
  return store::CredentialStore::standard();
}

// An empty text is still a value and is written as one; only an absent optional removes the key. A
// logout that empties the avatar address relies on that difference.
void setText(const char* key, const AppDefaultUtil::Text& value) {
  if (value) {
    settings().setString(key, *value);
  } else {
    settings().remove(key);
  }
}

// The same rule as setText, but against the credential store. A secret must go through here, since
// setText would put it among the plain settings.
void setSecret(const char* key, const AppDefaultUtil::Text& value) {
  if (value) {
    credentials().set(key, *value);
  } else {
    credentials().remove(key);
  }
}

}  // namespace

AppDefaultUtil& AppDefaultUtil::sharedInstance() {
  // Built at the first call and kept until the process ends, so the returned reference stays valid
  // for callers that hold it.
  static AppDefaultUtil instance;
  return instance;
}

void AppDefaultUtil::setDefaultUserAccound(const Text& v) {
  setText(kAccoundKey, v);
}
AppDefaultUtil::Text AppDefaultUtil::getDefaultUserAccound() const {
  return settings().string(kAccoundKey);
}
void AppDefaultUtil::setRemeberUser(bool v) {
  settings().setBool("RemeberUser", v);
}
bool AppDefaultUtil::isRemeberUser() const {
  return settings().boolValue("RemeberUser");
}
void AppDefaultUtil::setFirstLancher(bool v) {
  settings().setBool("FirstLancher", v);
}
bool AppDefaultUtil::isFirstLancher() const {
  return settings().boolValue("FirstLancher");
}
void AppDefaultUtil::setBankAccount(bool v) {
  settings().setBool("bankAccount", v);
}
bool AppDefaultUtil::isBankAccount() const {
  return settings().boolValue("bankAccount");
}
void AppDefaultUtil::setAuditmaticStatu(bool v) {
  settings().setBool("auditmaticStatu", v);
}
bool AppDefaultUtil::isAuditmaticStatu() const {
  return settings().boolValue("auditmaticStatu");
}
void AppDefaultUtil::setDefaultUserId(const Text& v) {
  setText("UserID", v);
}
AppDefaultUtil::Text AppDefaultUtil::getDefaultUserId() const {
  return settings().string("UserID");
}
void AppDefaultUtil::setDefaultAccount(const Text& v) {
  setText("Account", v);
}
AppDefaultUtil::Text AppDefaultUtil::getDefaultAccount() const {
  return settings().string("Account");
}
void AppDefaultUtil::setDefaultUserPassword(const Text& v) {
  setSecret(kPasswordKey, v);
}
AppDefaultUtil::Text AppDefaultUtil::getDefaultUserPassword() const {
  return credentials().get(kPasswordKey);
}
void AppDefaultUtil::setDefaultUserNoPassword(const Text& v) {
  setSecret(kNoPasswordKey, v);
}
AppDefaultUtil::Text AppDefaultUtil::getDefaultUserNoPassword() const {
  return credentials().get(kNoPasswordKey);
}
void AppDefaultUtil::setDefaultHeaderImageUrl(const Text& v) {
  setText(kHeardImageKey, v);
}
AppDefaultUtil::Text AppDefaultUtil::getDefaultHeaderImageUrl() const {
  return settings().string(kHeardImageKey);
}

// The pattern sits under one key whatever the account, so setting it for a second account replaces
// the first one's.
void AppDefaultUtil::setGesturesPasswordWithAccountGesturesPassword(const Text&, const Text& pattern) {
  setSecret(kGesturesPasswordKey, pattern);
}
AppDefaultUtil::Text AppDefaultUtil::getGesturesPasswordWithAccount(const Text&) const {
  return getGesturesPassword();
}
AppDefaultUtil::Text AppDefaultUtil::getGesturesPassword() const {
  return credentials().get(kGesturesPasswordKey);
}
// Removes the device's single pattern, even when the account passed is not the one that set it.
void AppDefaultUtil::removeGesturesPasswordWithAccount(const Text&) {
  credentials().remove(kGesturesPasswordKey);
}
void AppDefaultUtil::removeAccountSecrets() {
  // One call with all three keys, not three removals: a kill between separate writes could leave
  // the pattern behind after the password had gone.
  credentials().removeKeys({kPasswordKey, kNoPasswordKey, kGesturesPasswordKey});
}

void AppDefaultUtil::setdeviceType(const Text& v) {
  setText("deviceType", v);
}
AppDefaultUtil::Text AppDefaultUtil::getdeviceType() const {
  return settings().string("deviceType");
}
void AppDefaultUtil::setAppImage(const Text& v) {
  setText("appImage", v);
}
AppDefaultUtil::Text AppDefaultUtil::getAppImage() const {
  return settings().string("appImage");
}
void AppDefaultUtil::setfirstVC(bool v) {
  settings().setBool("appfirst", v);
}
bool AppDefaultUtil::isfirstVC() const {
  return settings().boolValue("appfirst");
}
void AppDefaultUtil::setSecondVC(bool v) {
  settings().setBool("appsecond", v);
}
bool AppDefaultUtil::isSecondVC() const {
  return settings().boolValue("appsecond");
}

void AppDefaultUtil::loginTimeoutTime(double deadline) {
  settings().setDouble("loginTime", deadline);
}
double AppDefaultUtil::isloginTimeoutTime() const {
  return settings().doubleValue("loginTime");
}

bool AppDefaultUtil::isUserLoginTimeout() const {
  // A stored 0 counts as timed out. Otherwise the session holds up to and including the deadline:
  // with 1000 stored, a clock at 1000 is still in time and one at 1000.5 is not.
  const double deadline = isloginTimeoutTime();
  return deadline == 0 || deadline < base::Clock::current().now();
}
