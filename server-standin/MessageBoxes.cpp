/*
 * Makes fixed fixture answers behave like a message box that remembers deletions and read marks.
 * Successful change requests are recorded by user in users_, and the fixtures themselves stay as
 * they are. When a user with recorded changes asks for a list or a single message, the box is
 * rebuilt from the fixture's pages with those changes applied, and the answer is cut from it. A
 * change therefore shows only in answers made after it was remembered.
 */
#include "server-standin/MessageBoxes.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/base/value.h"

namespace standin {
namespace {

constexpr std::size_t kMaxIds = 10000;
// 18 digits reach at most 999999999999999999, below the int64 limit of about 9.22e18, so idsOf can
// add up the digits without overflow.
constexpr std::size_t kMaxDigits = 18;

// "501,503" as the client joins ids; anything else in the list is not an id and is passed over.
std::vector<std::int64_t> idsOf(std::string_view text) {
  std::vector<std::int64_t> ids;
  while (!text.empty() && ids.size() < kMaxIds) {
    const std::size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    if (!part.empty() && part.size() <= kMaxDigits &&
        std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      std::int64_t id = 0;
      for (char c : part) id = id * 10 + (c - '0');
      ids.push_back(id);
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return ids;
}

std::string valueOf(const MessageBoxes::Params& params, const std::string& key) {
  const auto it = params.find(key);
  return it == params.end() ? std::string() : it->second;
}

// Gives nothing for a message without an id; boxOf keeps such a message as it is, since no
// deletion or mark can name it.
std::optional<std::int64_t> idOf(const Json& item) {
  if (base::textOf(item, "id").empty()) return std::nullopt;
  return base::integerValue(item, "id");
}

bool isSuccess(const Json& answer) {
  return answer.is_object() && answer.contains("error") && base::textOf(answer, "error") == "0";
}

}  // namespace

void MessageBoxes::remember(const std::string& opt, const Params& params, const Json& answer) {
  if (opt != kDeleteOpt && opt != kMarkReadOpt && opt != kMarkUnreadOpt) return;
  if (!isSuccess(answer)) return;
  const std::string user = valueOf(params, "id");
  if (user.empty()) return;
  Changes& changes = users_[user];
  for (const auto id : idsOf(valueOf(params, "ids"))) {
    if (opt == kDeleteOpt) {
      changes.deleted.insert(id);
    } else {
      // A later mark replaces an earlier one for the same id. Marking does not bring back a
      // deleted message, because boxOf tests deletions first.
      changes.readStatus[id] = opt == kMarkReadOpt ? "已读" : "未读";
    }
  }
}

// A list request names its user under "id", a single-message request under "user_id". A user with
// no recorded changes gets the given answer untouched.
Json MessageBoxes::answerFor(const std::string& opt, const Params& params, Json answer,
                             const FixtureAnswer& fixtures) const {
  if (opt != kListOpt && opt != kOneMessageOpt) return answer;
  const auto changes = users_.find(valueOf(params, opt == kListOpt ? "id" : "user_id"));
  if (changes == users_.end()) return answer;
  const Box box = boxOf(changes->first, changes->second, fixtures);
  return opt == kListOpt ? listAnswer(params, std::move(answer), box)
                         : oneMessageAnswer(params, std::move(answer), box);
}

MessageBoxes::Box MessageBoxes::boxOf(const std::string& user, const Changes& changes,
                                      const FixtureAnswer& fixtures) {
  Box box;
  std::set<std::int64_t> seen;
  for (int page = 1; page <= kMaxPages; ++page) {
    const auto answer =
        fixtures(kListOpt, {{"OPT", kListOpt}, {"id", user}, {"currPage", std::to_string(page)}});
    if (!answer || !isSuccess(*answer)) break;
    const Json& items = base::listOf(base::objectOf(*answer, "page"), "page");
    // Counted before deletions, so later messages move up: pages of 501, 502 and of 503, with 501
    // deleted, keep a size of 2, and page 1 then shows 502 and 503.
    box.pageSize = std::max(box.pageSize, items.size());
    bool added = false;
    for (const auto& item : items) {
      const auto id = idOf(item);
      // A fixture that answers every page alike has no further messages to give.
      if (id && !seen.insert(*id).second) continue;
      // Set before the deletion test, so that a page whose messages are all deleted does not end
      // the walk.
      added = true;
      if (id && changes.deleted.contains(*id)) continue;
      Json message = item;
      if (const auto mark = id ? changes.readStatus.find(*id) : changes.readStatus.end();
          mark != changes.readStatus.end())
        message["read_status"] = mark->second;
      box.items.push_back(std::move(message));
    }
    if (!added) break;
  }
  return box;
}

Json MessageBoxes::listAnswer(const Params& params, Json answer, const Box& box) {
  if (!isSuccess(answer)) return answer;
  const std::int64_t page = base::integerValue(Json(valueOf(params, "currPage")));
  Json items = Json::array();
  // Checking the page first keeps the offset from going negative; outside the range the list stays
  // empty. Page 2 with a size of 2 starts at item 2, counted from 0.
  if (page >= 1 && page <= kMaxPages && box.pageSize > 0) {
    const auto first = static_cast<std::size_t>(page - 1) * box.pageSize;
    for (std::size_t i = first; i < box.items.size() && i < first + box.pageSize; ++i)
      items.push_back(box.items[i]);
  }
  if (!answer["page"].is_object()) answer["page"] = Json::object();
  answer["page"]["page"] = std::move(items);
  if (answer.contains("totalNum")) answer["totalNum"] = box.items.size();
  return answer;
}

Json MessageBoxes::oneMessageAnswer(const Params& params, Json answer, const Box& box) {
  const std::int64_t index = base::integerValue(Json(valueOf(params, "index")));
  const std::string status = valueOf(params, "status");
  const auto count = static_cast<std::int64_t>(box.items.size());
  const Json absent = Json{{"error", 1}, {"msg", "消息不存在"}};
  // The index is the client's, any number at all: one step from it must not leave the int64 range.
  if (index < 0 || index > count + 1) return absent;
  // Positions count from 1; status "1" steps forward and "2" back. With 3 messages, index 2 and
  // status "2" give position 1, so up is false and down is true. Index 0 can still step forward to
  // the first message, and index 4 back to the last.
  const std::int64_t position = status == "1" ? index + 1 : status == "2" ? index - 1 : index;
  if (position < 1 || position > count) return absent;
  // The box holds the message, so an unsuccessful fixture answer gives way to a successful one.
  if (!isSuccess(answer)) answer = Json{{"error", 0}, {"msg", "成功"}};
  answer["index"] = position;
  answer["up"] = position > 1;
  answer["down"] = position < count;
  answer["page"] = box.items[static_cast<std::size_t>(position - 1)];
  return answer;
}

}  // namespace standin
