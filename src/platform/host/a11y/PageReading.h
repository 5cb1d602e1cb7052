#pragma once

// Inside the window host only: GLib's types are in this header.
#include <gio/gio.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace host {

// What a live page says, read from the page's own accessible tree on the accessibility bus in reading
// order, as a reader's say-all reads a document: each text where it stands, an object a text holds (a
// link, a figure in a sentence) read in its place, a control by its name (an entry's words after it, a
// password field's never), nothing inside a control (a pick list's options). Pieces are joined by single
// spaces, each piece's own runs of white space made one.
//
// Only objects served by the connection of the root asked for are read (the finder checked whose process
// that is); what they answer is bounded before it is used: the walk's depth and objects, each text's size
// and UTF-8, the whole reading's length (cut at a character). An object that does not answer is passed
// over, the rest read.
// clang-format off
//   state \ event | read(root)                   | the last answer came   | destroyed
//   --------------+------------------------------+------------------------+---------------------------
//   idle          | reading                      | -                      | -
//   reading       | reading the new root; the    | idle: `done` gets the  | calls in flight cancelled,
//                 | old one's calls cancelled,   | words (empty: nothing  | `done` never called
//                 | its `done` never called      | to say) and document   |
// clang-format on
class PageReading {
 public:
  // `document`: the name of the first document met (the page's title), empty if none was.
  using Done = std::function<void(const std::string& words, const std::string& document)>;

  static constexpr int kMostDepth = 48;
  static constexpr std::size_t kMostObjects = 2000;
  static constexpr std::size_t kMostPiece = 4096;  // bytes of one name or text
  static constexpr std::size_t kMostWords = 8192;  // bytes of the whole reading

  // `bus`: a connection to the accessibility bus, kept while the reading lives.
  explicit PageReading(GDBusConnection* bus);
  ~PageReading();
  PageReading(const PageReading&) = delete;
  PageReading& operator=(const PageReading&) = delete;

  // Reads the tree under `plugId` ("unique-name:/object/path", as PageRoot names a root).
  void read(const std::string& plugId, Done done);
  bool isReading() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace host
