#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

// One system message of the message box.
struct MessageBox {
  static constexpr const char* kUnread = "未读";
  static constexpr const char* kRead = "已读";

  std::string titleName;
  std::string timeStr;  // the day, "MM-dd"
  std::string content;
  std::string status;  // the read state as the server writes it
  std::string selectall = "0";
  // Null when the server gave none: such a message cannot be named in a mark or a delete.
  std::optional<std::int64_t> messageId;
  // The list page the message came on, so that a page asked for again replaces what it held.
  long page = 0;

  // An element of the list's "page" array; the sending time becomes the day in the device's zone.
  static MessageBox fromItem(const Json& item);
  bool isUnread() const { return status == kUnread; }
};

// A row of the message box: the unread dot, the select-all mark, title, day and the first lines of the
// text.
class MessageBoxCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "settingCell";
  static constexpr double kHeight = 80;
  static constexpr double kTimeWidth = 50;
  // What the reader says of the dot and the mark, first in the row's name while they show.
  static constexpr const char* kUnreadName = "未读";
  static constexpr const char* kChosenName = "已选";

  MessageBoxCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  void fillCellWithObject(const MessageBox& object);
  const MessageBox& object() const { return object_; }

  const std::shared_ptr<ui::ImageView>& statusImage() const { return statusImage_; }
  const std::shared_ptr<ui::ImageView>& selectImage() const { return selectImage_; }
  const std::shared_ptr<ui::Label>& titleName() const { return titleName_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }

  void layoutSubviews() override;

 private:
  MessageBox object_;
  std::shared_ptr<ui::ImageView> statusImage_;
  std::shared_ptr<ui::ImageView> selectImage_;
  std::shared_ptr<ui::Label> titleName_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Label> contentLabel_;
};
