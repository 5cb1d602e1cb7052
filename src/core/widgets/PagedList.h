#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/api/HTTPClientDelegate.h"
#include "platform/base/Json.h"
#include "platform/net/HttpError.h"
#include "platform/ui/views/RefreshFooter.h"
#include "platform/ui/views/RefreshHeader.h"
#include "platform/ui/views/ScrollView.h"

class NetWorkClient;

// The paging of every list of the client that loads "currPage" by "currPage": pulling down asks for
// page 1, pulling up for the page after the last one taken.
//
// Only one request is in flight at a time, and it remembers the page it asked for, so an answer is
// always judged against its own page and never against whatever the list shows when it arrives. A new
// pull-down drops the request in flight (its answer reaches nobody); a pull-up while a request is in
// flight is refused. The page number moves only when a page is taken, so a failed or refused pull-up
// asks for the same page again and no page is skipped. Every outcome (answer, server error, transport
// failure, cancellation, unreachable network, refusal) ends the refreshing of the header and footer.
class PagedList : public std::enable_shared_from_this<PagedList> {
 public:
  // Takes a successful answer ("error" "0") for `page`: page 1 replaces the rows, a later page appends.
  // Returns false when the answer brought no page at all (a null list), so the page number stays.
  using PageHandler = std::function<bool(const Json& answer, long page)>;
  // An answer whose "error" is not "0".
  using ServerErrorHandler = std::function<void(const Json& answer)>;
  using FailureHandler = std::function<void(const net::HttpError& error)>;

  static constexpr const char* kPath = "/app/services";

  // `parameters` go with every request ("OPT" and the list's own keys); "currPage" is added per page.
  static std::shared_ptr<PagedList> create(Params parameters, PageHandler onPage);
  ~PagedList();

  void setParameters(Params parameters) { parameters_ = std::move(parameters); }
  const Params& parameters() const { return parameters_; }
  // Without a handler of its own, a server error shows its "msg" (or ServerReply::kServerBusy) in the message
  // overlay's error form.
  void setServerErrorHandler(ServerErrorHandler handler) { onServerError_ = std::move(handler); }
  // Without a handler of its own, a transport failure shows nothing.
  void setFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }
  // Without a handler of its own, an unreachable network shows ServerReply::kNoNetwork in the same way.
  void setNetworkErrorHandler(std::function<void()> handler) { onNetworkError_ = std::move(handler); }
  // Asked before every load: when it says no, nothing is sent and the refreshing ends (a list that needs
  // a logged-in user says so itself).
  void setLoadGate(std::function<bool()> gate) { loadGate_ = std::move(gate); }

  // Adds the pull-down header and the pull-up footer to the list and starts the header, which loads
  // page 1.
  void attachToScrollView(const std::shared_ptr<ui::ScrollView>& scrollView);

  // Asks for page 1, dropping any request in flight.
  void headerRereshing();
  // Asks for the page after the last one taken; refused while a request is in flight.
  void footerRereshing();
  // Stops the request in flight; its refreshing ends as for a failure.
  void cancel();
  // Forgets the pages taken, for a list that now stands for other records: until its page 1 has been
  // taken, even a pull-up asks for page 1, so none of the new records' pages is skipped.
  void forgetPages() { currPage_ = 0; }
  // The list now stands for other records (another kind, another filter): forgets the pages taken and
  // loads page 1 through the header, dropping a load of the old records still in flight.
  void startOver();
  // Rows were removed on the server from `page` on, so its later rows moved up: the next pull-up asks
  // for `page` again instead of skipping what moved onto the pages already taken.
  void askAgainFrom(long page);

  // The last page taken (0 before the first).
  long currPage() const { return currPage_; }
  // The page the request in flight asked for, or 0.
  long requestedPage() const;
  bool isLoading() const { return ticket_ != nullptr; }

 private:
  class Ticket;
  friend class Ticket;

  PagedList(Params parameters, PageHandler onPage);
  void load(long page);
  void endRefreshing();
  // The outcomes of the ticket in flight; answers of dropped tickets never get here.
  void ticketAnswered(const Ticket& ticket, const Json& answer);
  void ticketFailed(const Ticket& ticket, const net::HttpError& error);
  void ticketUnreachable(const Ticket& ticket);
  bool isCurrent(const Ticket& ticket) const { return ticket_.get() == &ticket; }

  Params parameters_;
  PageHandler onPage_;
  ServerErrorHandler onServerError_;
  FailureHandler onFailure_;
  std::function<void()> onNetworkError_;
  std::function<bool()> loadGate_;
  long currPage_ = 0;
  std::shared_ptr<Ticket> ticket_;
  std::weak_ptr<ui::RefreshHeader> header_;
  std::weak_ptr<ui::RefreshFooter> footer_;
};
