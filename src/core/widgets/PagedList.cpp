#include "core/widgets/PagedList.h"

#include "core/api/NetWorkClient.h"
#include "core/api/ServerReply.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"

// One request of the list: its own client, so that an answer can only ever be matched with the page it
// asked for. The list owns the ticket in flight; dropping it leaves the client without a delegate, so a
// late answer reaches nobody.
class PagedList::Ticket : public HTTPClientDelegate, public std::enable_shared_from_this<Ticket> {
 public:
  Ticket(std::weak_ptr<PagedList> list, long page) : list_(std::move(list)), page_(page) {}

  long page() const { return page_; }
  const std::shared_ptr<NetWorkClient>& client() const { return client_; }

  void send(const Params& parameters) {
    client_ = NetWorkClient::create();
    client_->setDelegate(weak_from_this());
    client_->requestGetWithParameters(PagedList::kPath, parameters);
  }

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>&,
                                                       const std::shared_ptr<net::Task>&,
                                                       const Json& object) override {
    if (auto list = list_.lock()) list->ticketAnswered(*this, object);
  }
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                   const std::shared_ptr<net::Task>&,
                                                   const net::HttpError& error) override {
    if (auto list = list_.lock()) list->ticketFailed(*this, error);
  }
  void networkError() override {
    if (auto list = list_.lock()) list->ticketUnreachable(*this);
  }

 private:
  std::weak_ptr<PagedList> list_;
  long page_;
  std::shared_ptr<NetWorkClient> client_;
};

std::shared_ptr<PagedList> PagedList::create(Params parameters, PageHandler onPage) {
  return std::shared_ptr<PagedList>(new PagedList(std::move(parameters), std::move(onPage)));
}

PagedList::PagedList(Params parameters, PageHandler onPage)
    : parameters_(std::move(parameters)), onPage_(std::move(onPage)) {}

PagedList::~PagedList() {
  // The list's screen is gone for good: nobody waits for the answer any more.
  if (ticket_ && ticket_->client()) ticket_->client()->cancel();
}

void PagedList::attachToScrollView(const std::shared_ptr<ui::ScrollView>& scrollView) {
  auto weak = weak_from_this();
  auto header = ui::RefreshHeader::addToScrollView(scrollView, [weak] {
    if (auto self = weak.lock()) self->headerRereshing();
  });
  auto footer = ui::RefreshFooter::addToScrollView(scrollView, [weak] {
    if (auto self = weak.lock()) self->footerRereshing();
  });
  header_ = header;
  footer_ = footer;
  header->beginRefreshing();
}

long PagedList::requestedPage() const {
  return ticket_ ? ticket_->page() : 0;
}

void PagedList::headerRereshing() {
  if (ticket_ && ticket_->client()) ticket_->client()->cancel();
  ticket_.reset();
  // A pull-up in flight has just been dropped; its strip must not keep spinning.
  if (auto footer = footer_.lock()) footer->endRefreshing();
  load(1);
}

void PagedList::footerRereshing() {
  if (ticket_) {
    // The page after the last one taken is not known until the request in flight is answered.
    if (auto footer = footer_.lock()) footer->endRefreshing();
    return;
  }
  load(currPage_ + 1);
}

void PagedList::startOver() {
  forgetPages();
  // The header's own action asks for page 1; a header already spinning for the old records is not
  // started twice, the load is asked afresh instead.
  auto header = header_.lock();
  if (header && !header->isRefreshing()) {
    header->beginRefreshing();
  } else {
    headerRereshing();
  }
}

void PagedList::askAgainFrom(long page) {
  if (page >= 1 && page <= currPage_) currPage_ = page - 1;
}

void PagedList::cancel() {
  if (!ticket_) return;
  if (ticket_->client()) ticket_->client()->cancel();
  ticket_.reset();
  endRefreshing();
}

void PagedList::load(long page) {
  if (loadGate_ && !loadGate_()) {
    endRefreshing();
    return;
  }
  auto ticket = std::make_shared<Ticket>(weak_from_this(), page);
  ticket_ = ticket;
  Params parameters = parameters_;
  parameters["currPage"] = std::to_string(page);
  // An unreachable network is reported from inside the send, so the ticket must be in place first.
  ticket->send(parameters);
}

void PagedList::endRefreshing() {
  if (auto header = header_.lock(); header && !header->isHidden()) header->endRefreshing();
  if (auto footer = footer_.lock(); footer && !footer->isHidden()) footer->endRefreshing();
}

void PagedList::ticketAnswered(const Ticket& ticket, const Json& answer) {
  if (!isCurrent(ticket)) return;
  auto protector = shared_from_this();
  const long page = ticket.page();
  auto keep = ticket_;
  ticket_.reset();
  endRefreshing();
  if (!ServerReply::isSuccess(answer)) {
    if (onServerError_) {
      onServerError_(answer);
    } else {
      ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(answer));
    }
    return;
  }
  // Page 1 always starts the list afresh; a later page counts only as the very next one.
  if (page != 1 && page != currPage_ + 1) return;
  if (onPage_ && onPage_(answer, page)) currPage_ = page;
}

void PagedList::ticketFailed(const Ticket& ticket, const net::HttpError& error) {
  if (!isCurrent(ticket)) return;
  auto protector = shared_from_this();
  auto keep = ticket_;
  ticket_.reset();
  endRefreshing();
  if (onFailure_) onFailure_(error);
}

void PagedList::ticketUnreachable(const Ticket& ticket) {
  if (!isCurrent(ticket)) return;
  auto protector = shared_from_this();
  auto keep = ticket_;
  ticket_.reset();
  endRefreshing();
  if (onNetworkError_) {
    onNetworkError_();
  } else {
    ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
  }
}
