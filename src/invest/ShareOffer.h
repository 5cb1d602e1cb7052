#pragma once

#include "platform/services/ShareService.h"

// How the product detail and the referral page hand a share to the share sheet: one outcome at a time,
// and always said. With neither QQ nor WeChat on the device the "无法分享" alert shows alone, with no
// sheet behind it; a sheet whose chosen application cannot take the share closes before the same alert
// says so; a share handed over shows that application, and "取消" says nothing.
namespace ShareOffer {

inline constexpr const char* kNoShareTitle = "无法分享";
inline constexpr const char* kNoShareMessage = "亲还没装可分享的应用哦~ 请安装QQ或微信！";
inline constexpr const char* kNoShareButton = "退出";

// Whether the device has QQ or WeChat to take a share.
bool hasShareApplication();
void share(const services::ShareContent& content);

}  // namespace ShareOffer
