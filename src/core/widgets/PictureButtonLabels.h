#pragma once

// The labels of the buttons that show only a picture. A screen reader reads them out and the test driver
// and the scripts find the buttons by them, so each action has one label on every screen.
namespace PictureButtonLabels {

inline constexpr const char* kBack = "返回";
inline constexpr const char* kShare = "分享";
inline constexpr const char* kCalculator = "计算器";
inline constexpr const char* kAvatar = "头像";
inline constexpr const char* kSelectAll = "全选";
inline constexpr const char* kMark = "标记";
inline constexpr const char* kDelete = "删除";
inline constexpr const char* kPrevious = "上一条";
inline constexpr const char* kNext = "下一条";
inline constexpr const char* kShowPassword = "显示密码";
inline constexpr const char* kAccounts = "账号列表";
// A picture of a loan's papers in a product's details, which a tap shows whole.
inline constexpr const char* kPapersPicture = "资料图片";
// A banner of the carousel, read with its place: "广告 2".
inline constexpr const char* kBanner = "广告";
// A point of the gesture lock, read with its place in the grid: "第 5 个点".
inline constexpr const char* kGesturePointBefore = "第 ";
inline constexpr const char* kGesturePointAfter = " 个点";

}  // namespace PictureButtonLabels
