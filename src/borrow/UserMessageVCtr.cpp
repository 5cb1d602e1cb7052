/*
 * Shows the applicant's stored record, lets them correct the personal data and hands the result to
 * the next wizard step. viewDidLoad builds the views and then requests the record; the answer
 * fills accountInfo_ and lists_, and setValue copies both into the labels and combos. From then on
 * a pick updates the combo's text and the id in accountInfo_ together, and a new province clears
 * its city. submitAccountInfo reads names from the combos and ids from accountInfo_. The drop-down
 * tables are placed in window coordinates, so they are placed anew whenever the form scrolls or a
 * list changes.
 */
#include "borrow/UserMessageVCtr.h"

#include <algorithm>

#include "borrow/BorrowMoneyVCtr.h"
#include "borrow/LoanApplicationForm.h"
#include "core/api/ServerReply.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/HudShortcuts.h"
#include "invest/InvestCommon.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/web/ImageViewWebCache.h"

namespace {

constexpr double kHeaderHeight = 100;
constexpr double kRowHeight = 40;
// Seven rows of kRowHeight take 280 points; 2 more are left below the last row.
constexpr double kFormHeight = 282;

ui::Color captionGrey() {
  return ui::Color::rgb255(0xB5, 0xB5, 0xB5);
}

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text, const ui::Color& color) {
  auto view = ui::Label::create(frame);
  view->setFont(ui::Font::systemFontOfSize(14));
  view->setTextColor(color);
  view->setText(text);
  return view;
}

std::shared_ptr<ui::View> hairline(const ui::Rect& frame) {
  auto view = ui::View::create(frame);
  view->setBackgroundColor(captionGrey());
  return view;
}

// The record field each combo's pick goes to.
std::int64_t* fieldOfTag(AccountInfo& info, int tag) {
  // The pointer leads into the caller's record and lives only as long as that does. A tag without
  // a field, such as the 0 of the gender row, gives null.
  switch (tag) {
    case UserMessageVCtr::kEducation:
      return &info.higtestEdu;
    case UserMessageVCtr::kProvince:
      return &info.registedPlacePro;
    case UserMessageVCtr::kCity:
      return &info.registedPlaceCity;
    case UserMessageVCtr::kProvince1:
      return &info.residencePlacePro;
    case UserMessageVCtr::kCity1:
      return &info.residencePlaceCity;
    case UserMessageVCtr::kMarriage:
      return &info.maritalStatus;
    case UserMessageVCtr::kCar:
      return &info.carStatus;
    case UserMessageVCtr::kHouse:
      return &info.housrseStatus;
    default:
      return nullptr;
  }
}

}  // namespace

std::shared_ptr<UserMessageVCtr> UserMessageVCtr::create() {
  return ui::ViewController::make<UserMessageVCtr>();
}

UserMessageVCtr::~UserMessageVCtr() {
  // requestData returns before sending when nobody is logged in, so there may be no client to
  // cancel.
  if (requestClient_) requestClient_->cancel();
}

void UserMessageVCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Record and lists start empty, and the request comes last: its answer is written into labels
  // and combos that initContentView must have created.
  accountInfo_ = AccountInfo();
  lists_ = AccountPickLists();
  initNavigationBar();
  initContentView();
  requestData();
}

void UserMessageVCtr::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // This also runs when the next step is pushed on top. The overlay is taken down here instead of
  // waiting for a callback of the cancelled request.
  if (requestClient_) requestClient_->cancel();
  HudShortcuts::hideHUDForView(view());
}

void UserMessageVCtr::initNavigationBar() {
  applyWizardLook(
      *this, kTitle,
      ui::BarButtonItem::targetAction(sharedFromThisAs<UserMessageVCtr>(), &UserMessageVCtr::backClick));
}

void UserMessageVCtr::backClick() {
  // Keeps this screen alive through the dismissal, which can release its last outside owner.
  auto protector = shared_from_this();
  // The wizard ends as a whole: its navigation controller goes.
  dismissViewController(true);
}

void UserMessageVCtr::initContentView() {
  auto self = sharedFromThisAs<UserMessageVCtr>();
  const ui::Rect bounds = view()->bounds();
  const double width = bounds.width();
  scrollView_ = ui::ScrollView::create(bounds);
  scrollView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
  view()->addSubview(scrollView_);

  auto header = ui::View::create(ui::Rect(0, 0, width, kHeaderHeight));
  header->setBackgroundColor(ui::Color::whiteColor());
  headImage_ = ui::ImageView::create(ui::Rect(15, 10, 78.5, 78.5));
  const auto user = UserInfoHolder::userInfo();
  ui::ImageViewWebCache::setImageWithURL(headImage_, user ? user->userImg() : std::string(),
                                         ui::Image::named("default_head"));
  header->addSubview(headImage_);
  const double captionX = headImage_->frame().maxX() + 15;
  // Pointers to the members, so that the loop can store each label it creates. The three arrays
  // are read by the same index and must keep the same order.
  std::shared_ptr<ui::Label>* values[] = {&nameLabel_, &phoneLabel_, &idLabel_};
  const char* captions[] = {"姓名:  ", "手机号:  ", "身份证:  "};
  const double heights[] = {20, 47, 74};
  for (int k = 0; k < 3; ++k) {
    // heights holds the centre line of each row, so 20 gives a 16-point label from 12 to 28. The
    // width starts at 0 and is set by sizeToFit, which has to come before the value label is
    // placed at the caption's right edge.
    auto caption = label(ui::Rect(captionX, heights[k] - 8, 0, 16), captions[k], captionGrey());
    caption->sizeToFit();
    header->addSubview(caption);
    *values[k] =
        label(ui::Rect(caption->frame().maxX(), caption->frame().y(), 200, caption->frame().height()), "",
              ui::Color::rgb255(0x3B, 0x40, 0x40));
    header->addSubview(*values[k]);
  }
  header->addSubview(hairline(ui::Rect(0, kHeaderHeight - 0.5, width, 0.5)));
  scrollView_->addSubview(header);

  // One point wider than the screen on both sides, so the left and right borders fall outside it
  // and only the top and bottom ones show: at a width of 320 the form spans -1 to 321.
  auto form = ui::View::create(ui::Rect(-1, kHeaderHeight, width + 2, kFormHeight));
  form->setBackgroundColor(ui::Color::whiteColor());
  form->layer().setBorderWidth(0.5);
  form->layer().setBorderColor(captionGrey());
  const char* rows[] = {"性别", "户口所在地", "现居住地址", "最高学历", "婚姻状况", "购房情况", "购车情况"};
  // Parallel to rows: the tag decides which combo a row gets. The gender row has a segmented
  // control instead, and its 0 is only a filler.
  const int rowTags[] = {0, kProvince, kProvince1, kEducation, kMarriage, kHouse, kCar};
  // The form reaches a point beyond the screen's left edge; rows are laid out in screen points.
  const double right = width + 1 - 15;
  for (int k = 0; k < 7; ++k) {
    const double top = kRowHeight * k;
    const bool place = rowTags[k] == kProvince || rowTags[k] == kProvince1;
    // At a width of 320 the caption spans 16 to about 102.7, just short of the province combo,
    // which starts at 104.
    auto caption = ui::Label::create(ui::Rect(1 + 15, top, (width - 60) / 3, kRowHeight));
    caption->setText(rows[k]);
    if (place) caption->setTextColor(ui::Color::rgb255(0x27, 0x27, 0x27));
    form->addSubview(caption);
    // The first row needs no line, as the form's own top border is there.
    if (k > 0) form->addSubview(hairline(ui::Rect(0, top, width + 2, 0.5)));
    if (k == 0) {
      sexSegmented_ = ui::SegmentedControl::create({"女", "男"});
      sexSegmented_->setSelectedSegmentIndex(0);
      sexSegmented_->sizeToFit();
      // The fitted size is needed first, to align the control to the right edge and centre it in
      // the row: a height of 30 leaves 5 points above and below.
      const ui::Size size = sexSegmented_->frame().size;
      sexSegmented_->setFrame(
          ui::Rect(right - size.width, top + (kRowHeight - size.height) / 2, size.width, size.height));
      applyWizardSegmentLook(*sexSegmented_);
      form->addSubview(sexSegmented_);
    } else if (place) {
      // Each province row carries a second combo for its city, under the tag that resetCityCombo
      // later uses for the same pair.
      const int cityTag = rowTags[k] == kProvince ? kCity : kCity1;
      // Laid out from the right: at a width of 320, right is 306, the city spans 206 to 306 and
      // the province 104 to 204, with 2 points between them.
      addComboBox(form, cityTag, ui::Rect(right - 100, top + 8, 100, 24), std::string(rows[k]) + " 城市");
      addComboBox(form, rowTags[k], ui::Rect(right - 100 - 2 - 100, top + 8, 100, 24),
                  std::string(rows[k]) + " 省份");
    } else {
      addComboBox(form, rowTags[k], ui::Rect(right - 150, top + 8, 150, 24), rows[k]);
    }
  }
  scrollView_->addSubview(form);

  auto next = ui::Button::create(ui::Rect(0, bounds.height() - 45 - 64, width, 45));
  next->setBackgroundColor(ui::Color::rgb255(0xBF, 0x2E, 0x2E));
  next->setTitleForState("下一步", ui::ControlState::normal);
  next->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  next->addTarget(self, &UserMessageVCtr::submitAccountInfo, ui::ControlEvents::touchUpInside);
  // Added to the screen's view and not to the scroll view, so the button stays in place while the
  // form scrolls.
  view()->addSubview(next);
}

void UserMessageVCtr::addComboBox(const std::shared_ptr<ui::View>& panel, int tag, const ui::Rect& frame,
                                  const std::string& name) {
  auto combo = AccountInfoComboBox::initWithFrame(frame);
  combo->setTag(tag);
  combo->setAccessibilityIdentifier("combo" + std::to_string(tag));
  combo->setAccessibilityName(name);
  // kChoose is more than a caption: submitAccountInfo takes a combo that still shows it as not
  // chosen.
  combo->setLabelText(kChoose);
  combo->setDelegate(std::weak_ptr<AccountInfoComboBoxDelegate>(sharedFromThisAs<UserMessageVCtr>()));
  combo->setArrayData({});
  panel->addSubview(combo);
  // The map is how the rest of the class reaches a combo, so a tag must be unique; a second combo
  // with the same tag would take the first one's entry while both stayed on screen.
  comboBoxes_[tag] = combo;
}

std::shared_ptr<AccountInfoComboBox> UserMessageVCtr::comboBoxWithTag(int tag) const {
  // find leaves the map unchanged for an unknown tag, where operator[] would insert a null combo
  // that the loops over comboBoxes_ would then dereference.
  const auto found = comboBoxes_.find(tag);
  return found == comboBoxes_.end() ? nullptr : found->second;
}

void UserMessageVCtr::requestData() {
  // Nobody logged in means no record to ask for: the form stays with its empty lists and the
  // kChoose texts.
  if (ZHttpService::isNotLogin()) {
    ui::MessageHUD::showErrorWithStatus(kLoginFirst);
    return;
  }
  HudShortcuts::showMessageToView(kLoading, view());
  const auto user = UserInfoHolder::userInfo();
  InvestCommon::send(requestClient_, sharedFromThisAs<UserMessageVCtr>(),
                     Params{{"OPT", "1003"}, {"id", user ? user->userId() : std::string()}});
}

void UserMessageVCtr::httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>&,
                                                                      const std::shared_ptr<net::Task>&,
                                                                      const Json& object) {
  HudShortcuts::hideHUDForView(view());
  // A refused answer returns before the record and the lists are touched.
  if (!ServerReply::isSuccess(object)) {
    InvestCommon::showFailure(object);
    return;
  }
  // Both are replaced before setValue, which looks up the ids of the one in the tables of the
  // other.
  accountInfo_ = AccountInfo::fromAnswer(object);
  lists_ = AccountPickLists::fromAnswer(object);
  setValue();
}

void UserMessageVCtr::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                                  const std::shared_ptr<net::Task>&,
                                                                  const net::HttpError&) {
  HudShortcuts::hideHUDForView(view());
}

void UserMessageVCtr::networkError() {
  HudShortcuts::hideHUDForView(view());
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}

void UserMessageVCtr::setValue() {
  for (const auto& [tag, combo] : comboBoxes_) combo->setEnabled(true);
  nameLabel_->setText(accountInfo_.realName);
  const int lastSegment = sexSegmented_->numberOfSegments() - 1;
  // Keeps the index within the control: with two segments an id of 5 selects 1, and -3 selects 0.
  sexSegmented_->setSelectedSegmentIndex(
      static_cast<int>(std::clamp<std::int64_t>(accountInfo_.sexId, 0, lastSegment)));
  idLabel_->setText(accountInfo_.idNo);
  phoneLabel_->setText(accountInfo_.cellPhone1);

  // Shows the name of a stored id. When the table lacks the id, the combo keeps its text, on a
  // first load kChoose, so the applicant has to pick before going on.
  const auto preset = [&](int tag, const AccountItemTable& table, std::int64_t id) {
    const auto found = table.find(id);
    if (found != table.end()) comboBoxes_[tag]->setLabelText(found->second.name);
  };
  preset(kEducation, lists_.educations, accountInfo_.higtestEdu);
  preset(kProvince, lists_.provinces, accountInfo_.registedPlacePro);
  preset(kProvince1, lists_.provinces, accountInfo_.residencePlacePro);
  // The stored city is looked up among all cities, while the lists set below offer only those of
  // the stored province.
  preset(kCity, lists_.allCities, accountInfo_.registedPlaceCity);
  preset(kCity1, lists_.allCities, accountInfo_.residencePlaceCity);
  preset(kMarriage, lists_.marriages, accountInfo_.maritalStatus);
  preset(kCar, lists_.cars, accountInfo_.carStatus);
  preset(kHouse, lists_.houses, accountInfo_.housrseStatus);

  comboBoxes_[kProvince]->setArrayData(itemsOf(lists_.provinces));
  comboBoxes_[kProvince1]->setArrayData(itemsOf(lists_.provinces));
  comboBoxes_[kCity]->setArrayData(lists_.citiesOf(accountInfo_.registedPlacePro));
  comboBoxes_[kCity1]->setArrayData(lists_.citiesOf(accountInfo_.residencePlacePro));
  comboBoxes_[kEducation]->setArrayData(itemsOf(lists_.educations));
  comboBoxes_[kMarriage]->setArrayData(itemsOf(lists_.marriages));
  comboBoxes_[kCar]->setArrayData(itemsOf(lists_.cars));
  comboBoxes_[kHouse]->setArrayData(itemsOf(lists_.houses));
  // Placed after the lists are set, since a table's height follows from its number of rows.
  for (const auto& [tag, combo] : comboBoxes_) placeList(*combo);
}

void UserMessageVCtr::placeList(AccountInfoComboBox& comboBox) const {
  const bool place = comboBox.tag() == kProvince || comboBox.tag() == kCity || comboBox.tag() == kProvince1 ||
                     comboBox.tag() == kCity1;
  // Place lists can be long and are cut off at kPlaceListRows; a shorter one gets just the height
  // it needs, and an empty one gets none. The other lists show every row.
  const std::size_t rows =
      place ? std::min(comboBox.arrayData().size(), kPlaceListRows) : comboBox.arrayData().size();
  // Converting to a null view gives window coordinates. The table starts at the combo's lower
  // edge: a 24-point combo at window y 148 has its list at 172.
  const ui::Rect inWindow = comboBox.convertRectToView(comboBox.bounds(), nullptr);
  comboBox.table()->setFrame(ui::Rect(inWindow.x(), inWindow.maxY(), inWindow.width(),
                                      AccountInfoComboBox::kRowHeight * static_cast<double>(rows)));
}

void UserMessageVCtr::scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>&) {
  // The tables do not move with the form, so each scroll step puts them back under their combos.
  for (const auto& [tag, combo] : comboBoxes_) placeList(*combo);
}

void UserMessageVCtr::didClickComboBox(AccountInfoComboBox& comboBox) {
  // The form may have moved since the lists were placed (a different window, a layout pass).
  placeList(comboBox);
}

void UserMessageVCtr::resetCityCombo(int cityTag, std::int64_t provinceId) {
  // Text, id and list change together: a city of the former province would otherwise stay in the
  // record or on offer. Showing kChoose again makes submitAccountInfo ask for a new city.
  auto city = comboBoxes_[cityTag];
  city->setLabelText(kChoose);
  *fieldOfTag(accountInfo_, cityTag) = 0;
  city->setArrayData(lists_.citiesOf(provinceId));
  // The new province may have a different number of cities, which changes the table's height.
  placeList(*city);
}

void UserMessageVCtr::didChangeComboBoxValueSelectedIndex(AccountInfoComboBox& comboBox, long selectedIndex) {
  std::int64_t* field = fieldOfTag(accountInfo_, comboBox.tag());
  const auto& items = comboBox.arrayData();
  // Drops a tag without a field and an index outside the list. The sign is tested before the cast,
  // which would turn -1 into a huge number.
  if (!field || selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) >= items.size()) return;
  // A copy, so name and id hold whatever the calls below do to the lists.
  const AccountItem item = items[static_cast<std::size_t>(selectedIndex)];
  comboBox.setLabelText(item.name);
  *field = item.rowId;
  // The city is cleared on every province pick, even when the same province is picked again.
  if (comboBox.tag() == kProvince) resetCityCombo(kCity, item.rowId);
  if (comboBox.tag() == kProvince1) resetCityCombo(kCity1, item.rowId);
}

void UserMessageVCtr::submitAccountInfo() {
  const auto unchosen = [&](int tag) { return comboBoxes_[tag]->labelText() == kChoose; };
  // The login comes first, then the fields; the first failure alone is shown. The conditions are
  // all evaluated, so every tag used here needs its combo in comboBoxes_.
  if (!passesChecks({{ZHttpService::isNotLogin(), kLoginFirst},
                     {unchosen(kProvince), "请选择所在省份"},
                     {unchosen(kCity), "请选择所在城市"},
                     {unchosen(kProvince1), "请选择所在省份"},
                     {unchosen(kCity1), "请选择所在城市"},
                     {unchosen(kEducation), "请选择文化程度"},
                     {unchosen(kMarriage), "请选择婚姻情况"},
                     {unchosen(kCar), "请选择购车情况"},
                     {unchosen(kHouse), "请选择购房情况"}})) {
    return;
  }
  LoanHandOver handOver;
  handOver.userName = nameLabel_->text();
  handOver.phoneName = phoneLabel_->text();
  handOver.IDName = idLabel_->text();
  // Places and education go on as the names shown, the three picks below as ids. A combo's text
  // leaves kChoose only in setValue and on a pick, both times with the matching id in
  // accountInfo_, so names and ids agree once the checks have passed.
  handOver.province = comboBoxes_[kProvince]->labelText();
  handOver.city = comboBoxes_[kCity]->labelText();
  handOver.province1 = comboBoxes_[kProvince1]->labelText();
  handOver.city1 = comboBoxes_[kCity1]->labelText();
  handOver.educationState1 = comboBoxes_[kEducation]->labelText();
  handOver.marriageState = accountInfo_.maritalStatus;
  handOver.houseState = accountInfo_.housrseStatus;
  handOver.carState = accountInfo_.carStatus;
  // Read from the control, since a tap on it is not written back to accountInfo_.sexId. The index
  // is the value handed on: 0 for 女, 1 for 男.
  handOver.sexState = sexSegmented_->selectedSegmentIndex();
  auto next = BorrowMoneyVCtr::create();
  // Set before the push, so the next step has the data by the time it is shown.
  next->setHandOver(std::move(handOver));
  if (auto navigation = navigationController()) navigation->pushViewController(next, true);
}
