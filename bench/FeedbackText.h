#pragma once

#include <cstddef>
#include <string>

namespace bench {

// A feedback text of `characters` Chinese characters and punctuation, in paragraphs of 120 (or one
// paragraph), as a person writes it.
inline std::string feedback(std::size_t characters, bool oneParagraph = false) {
  static const char* const words[] = {"借款", "人的", "还款",   "计划", "每月", "按时", "到账",
                                      "，",   "请问", "为什么", "没有", "收到", "。"};
  std::string text;
  std::size_t count = 0, inParagraph = 0, word = 0;
  while (count < characters) {
    if (!oneParagraph && inParagraph >= 120) {
      text += '\n';
      ++count;
      inParagraph = 0;
      continue;
    }
    const std::string piece = words[word++ % 13];
    for (std::size_t i = 0; i < piece.size() && count < characters; i += 3, ++count, ++inParagraph)
      text.append(piece, i, 3);
  }
  return text;
}

}  // namespace bench
