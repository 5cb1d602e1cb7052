#pragma once

#include <optional>
#include <string>

// The typed front of the values kept on the device between launches. Ordinary values go to the
// settings store; the passwords and the gesture pattern only ever to the credential store. Every
// setter's write is durable when it returns; a text setter given nothing removes the value.
class AppDefaultUtil {
 public:
  using Text = std::optional<std::string>;

  static AppDefaultUtil& sharedInstance();

  // The keys of the account's own values, for what removes them by name (a logout).
  static constexpr const char* kAccoundKey = "Accound";
  static constexpr const char* kHeardImageKey = "HeardImage";
  static constexpr const char* kPasswordKey = "Password";
  static constexpr const char* kNoPasswordKey = "noPassword";
  static constexpr const char* kGesturesPasswordKey = "GesturesPassword";

  void setDefaultUserAccound(const Text& value);
  Text getDefaultUserAccound() const;
  void setRemeberUser(bool value);
  bool isRemeberUser() const;
  void setFirstLancher(bool value);
  bool isFirstLancher() const;
  void setBankAccount(bool value);
  bool isBankAccount() const;
  void setAuditmaticStatu(bool value);
  bool isAuditmaticStatu() const;
  void setDefaultUserId(const Text& value);
  Text getDefaultUserId() const;
  void setDefaultAccount(const Text& value);
  Text getDefaultAccount() const;
  void setDefaultUserPassword(const Text& value);
  Text getDefaultUserPassword() const;
  void setDefaultUserNoPassword(const Text& value);
  Text getDefaultUserNoPassword() const;
  void setDefaultHeaderImageUrl(const Text& value);
  Text getDefaultHeaderImageUrl() const;
  // One pattern per device: the account is ignored.
  void setGesturesPasswordWithAccountGesturesPassword(const Text& account, const Text& pattern);
  Text getGesturesPasswordWithAccount(const Text& account) const;
  Text getGesturesPassword() const;
  void removeGesturesPasswordWithAccount(const Text& account);
  // The account's secrets (both passwords and the gesture pattern) in one rewrite of the credentials: a
  // run cut short leaves all of them or none.
  void removeAccountSecrets();
  void setdeviceType(const Text& value);
  Text getdeviceType() const;
  void setAppImage(const Text& value);
  Text getAppImage() const;
  void setfirstVC(bool value);
  bool isfirstVC() const;
  void setSecondVC(bool value);
  bool isSecondVC() const;
  // The session deadline in seconds since 1970.
  void loginTimeoutTime(double deadline);
  double isloginTimeoutTime() const;
  // Whether the deadline was never set or has passed.
  bool isUserLoginTimeout() const;

 private:
  AppDefaultUtil() = default;
};
