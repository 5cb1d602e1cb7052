/*
 * Declares an in-memory record of the user's details and a holder that shares one such record
 * across the program. The fields come from a macro, so each has the same storage, getter and
 * setter. Callers get the record by shared pointer and change it in place, which every other
 * holder of that pointer sees.
 */
#pragma once

#include <memory>
#include <string>

// The logged-in user's record. A text that was never set reads as empty.
class UserInfo {
 public:
// For (std::string, userId, UserId) this makes userId(), setUserId() and the private member
// userId_. The braces start flags at false and numbers at 0. The getter returns a reference to the
// member, so a later set shows through it. Each use ends in a private section, so a hand-written
// public member after one needs its own access label.
#define QINGLAN_USERINFO_FIELD(Type, name, Name) \
 public:                                         \
  const Type& name() const {                     \
    return name##_;                              \
  }                                              \
  void set##Name(const Type& value) {            \
    name##_ = value;                             \
  }                                              \
                                                 \
 private:                                        \
  Type name##_{};

  QINGLAN_USERINFO_FIELD(std::string, userId, UserId)
  QINGLAN_USERINFO_FIELD(std::string, userName, UserName)
  QINGLAN_USERINFO_FIELD(std::string, userPwd, UserPwd)
  QINGLAN_USERINFO_FIELD(std::string, userImg, UserImg)
  QINGLAN_USERINFO_FIELD(std::string, userCreditRating, UserCreditRating)
  QINGLAN_USERINFO_FIELD(std::string, isLogin, IsLogin)
  QINGLAN_USERINFO_FIELD(std::string, userLimit, UserLimit)
  QINGLAN_USERINFO_FIELD(std::string, isVipStatus, IsVipStatus)
  QINGLAN_USERINFO_FIELD(bool, isTeleStatus, IsTeleStatus)
  QINGLAN_USERINFO_FIELD(bool, isPayPasswordStatus, IsPayPasswordStatus)
  QINGLAN_USERINFO_FIELD(bool, isSecretStatus, IsSecretStatus)
  QINGLAN_USERINFO_FIELD(std::string, deviceType, DeviceType)
  QINGLAN_USERINFO_FIELD(std::string, receive_interest, Receive_interest)
  QINGLAN_USERINFO_FIELD(std::string, receive_corpus, Receive_corpus)
  QINGLAN_USERINFO_FIELD(std::string, availableBalance, AvailableBalance)
  QINGLAN_USERINFO_FIELD(std::string, creditRating, CreditRating)
  QINGLAN_USERINFO_FIELD(std::string, creditScore, CreditScore)
  QINGLAN_USERINFO_FIELD(double, lastCreditLine, LastCreditLine)
  QINGLAN_USERINFO_FIELD(double, creditLimit, CreditLimit)
  QINGLAN_USERINFO_FIELD(double, overCreditLine, OverCreditLine)
  QINGLAN_USERINFO_FIELD(std::string, auditmaticId, AuditmaticId)

#undef QINGLAN_USERINFO_FIELD
};

// Holds the current record for the application delegate: reading it never gives nothing, and
// setting nothing makes the next read start an empty record.
class UserInfoHolder {
 public:
  static std::shared_ptr<UserInfo> userInfo();
  // Replaces the shared pointer only: code that still holds the earlier record keeps that one and
  // no longer sees updates.
  static void setUserInfo(std::shared_ptr<UserInfo> info);
};
