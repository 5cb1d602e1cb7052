#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"

namespace standin {

// What each user did to the messages of the fixtures, kept for as long as the stand-in runs, as the
// platform's server keeps it: deleted messages leave the box ("81") and their positions ("136"), so
// the pages close up over them; read marks change the message's "read_status". A user who changed
// nothing gets the fixtures' answers unchanged.
class MessageBoxes {
 public:
  static constexpr const char* kListOpt = "81";
  static constexpr const char* kDeleteOpt = "82";
  static constexpr const char* kMarkReadOpt = "85";
  static constexpr const char* kMarkUnreadOpt = "86";
  static constexpr const char* kOneMessageOpt = "136";
  // Pages read from the fixtures at most, so a fixture that answers every page alike ends.
  static constexpr int kMaxPages = 100;

  using Params = std::map<std::string, std::string>;
  // The fixtures' answer to a request code and its parameters, if any.
  using FixtureAnswer = std::function<std::optional<Json>(const std::string& opt, const Params& params)>;

  // Takes note of a change the server accepted: `answer` is what was sent back for it.
  void remember(const std::string& opt, const Params& params, const Json& answer);
  // The answer to a read of the box as the user's changes leave it; `answer` is the fixtures' own.
  Json answerFor(const std::string& opt, const Params& params, Json answer,
                 const FixtureAnswer& fixtures) const;

 private:
  struct Changes {
    std::set<std::int64_t> deleted;
    std::map<std::int64_t, std::string> readStatus;
  };
  struct Box {
    Json items = Json::array();  // every remaining message, in the server's order
    std::size_t pageSize = 0;
  };
  static Box boxOf(const std::string& user, const Changes& changes, const FixtureAnswer& fixtures);
  static Json listAnswer(const Params& params, Json answer, const Box& box);
  static Json oneMessageAnswer(const Params& params, Json answer, const Box& box);

  std::map<std::string, Changes> users_;
};

}  // namespace standin
