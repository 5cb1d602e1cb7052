#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"

namespace ui {

// A range of text in UTF-16 code units, as the platform counts text positions (a Chinese character is
// one unit, an emoji two).
struct Range {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t end() const { return location + length; }
  bool operator==(const Range&) const = default;
};

// Bytes of the UTF-8 character that starts at `at`, within the text; a stray byte counts as one.
std::size_t utf8CharacterLength(std::string_view text, std::size_t at);
// The code point of that character; a stray byte is its own value.
char32_t utf8CodePointAt(std::string_view text, std::size_t at);
// UTF-16 length of UTF-8 text.
std::size_t utf16Length(std::string_view text);
// Byte offset in UTF-8 text of a UTF-16 position; positions past the end give the text's size.
std::size_t utf16ToByteOffset(std::string_view text, std::size_t position);
// The part of `text` in a UTF-16 range, clamped to the text.
std::string utf16Substring(std::string_view text, Range range);
// `text` with the UTF-16 range replaced; the range is clamped to the text.
std::string utf16Replace(std::string_view text, Range range, std::string_view replacement);
// The same, where `length` is the UTF-16 length of `text` and becomes the result's: worked out from the
// parts walked, so a change in a long text is not counted over all of it again.
std::string utf16Replace(std::string_view text, Range range, std::string_view replacement,
                         std::size_t& length);
// Whether `result` is `text` with the UTF-16 range replaced, without making that text.
bool isUtf16Replacement(std::string_view result, std::string_view text, Range range,
                        std::string_view replacement);

// An image inside a run of text: it takes the place of its character, sits on the baseline and is laid
// out (measured, wrapped) as a character of its size in points.
struct TextAttachment {
  std::shared_ptr<Image> image;
  Size bounds;
  bool operator==(const TextAttachment& o) const {
    return image == o.image && bounds.width == o.bounds.width && bounds.height == o.bounds.height;
  }
};

// Attributes of a run; an attribute left unset takes the value of the view that shows the text.
struct TextAttributes {
  std::optional<Font> font{};
  std::optional<Color> color{};
  std::optional<double> lineSpacing{};  // extra points between lines of the paragraph
  std::optional<TextAttachment> attachment{};
  bool operator==(const TextAttributes&) const = default;
};

// Text with runs of attributes. Later attributes override earlier ones where ranges overlap.
class AttributedString {
 public:
  struct Run {
    Range range;
    TextAttributes attributes;
    bool operator==(const Run&) const = default;
  };

  // The character an attachment stands on (U+FFFC, the object replacement character).
  static constexpr const char* kAttachmentCharacter = "\xEF\xBF\xBC";

  AttributedString() = default;
  explicit AttributedString(std::string text, TextAttributes attributes = {});
  // One attachment character carrying the image; a size of zero takes the image's own size.
  static AttributedString attributedStringWithAttachment(std::shared_ptr<Image> image, Size bounds = {});

  const std::string& string() const { return text_; }
  std::size_t length() const { return length_; }

  // Ranges are clamped to the text.
  void addAttributes(const TextAttributes& attributes, Range range);
  void addFont(const Font& font, Range range);
  void addColor(const Color& color, Range range);
  void addLineSpacing(double spacing, Range range);
  void append(const AttributedString& other);

  // The text cut into maximal runs of equal attributes, in order, covering the whole text.
  std::vector<Run> runs() const;
  TextAttributes attributesAt(std::size_t position) const;

  bool operator==(const AttributedString& o) const { return text_ == o.text_ && runs() == o.runs(); }

 private:
  struct Span {
    Range range;
    TextAttributes attributes;
  };
  std::string text_;
  std::size_t length_ = 0;
  std::vector<Span> spans_;
};

}  // namespace ui
