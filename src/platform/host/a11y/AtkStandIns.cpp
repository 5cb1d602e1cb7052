#include "platform/host/a11y/AtkStandIns.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

namespace host {

// What every object of ours holds, whatever its interfaces.
struct AtkNodeData {
  std::vector<AtkObject*> children;  // a reference each
  StandInOwner* owner = nullptr;
  ProxyKind kind = ProxyKind::label;
  ProxyRole role = ProxyRole::label;
  StandInStates states;
  bool focused = false;
  bool active = false;
  bool busy = false;
  bool frame = false;
  bool panel = false;
  bool standIn = false;  // an element's, not the application or the frame
  AtkRectangle extents{0, 0, 0, 0};
  // The reader's own caret in a text with no input (a label's), and the input's caret last told.
  int caret = 0;
  int caretTold = 0;
  // The last name and description the owner gave, which ATK hands out unowned.
  std::string askedName;
  std::string askedDescription;
};

// The instances: an object of ours, or a live page's place, a socket the page's own tree (published by
// its process) is embedded in. Both hold the same data, reached by dataOf.
struct StandInNode {
  AtkObject parent;
  AtkNodeData* data;
};
struct StandInSocket {
  AtkSocket parent;
  AtkNodeData* data;
};

namespace {

// Every type of ours is marked with this on the type, so one check tells ours from the toolkit's.
GQuark ourType() {
  static const GQuark quark = g_quark_from_static_string("qinglan-stand-in");
  return quark;
}

bool isPage(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_TYPE(object, ATK_TYPE_SOCKET);
}

AtkNodeData*& dataPointer(gpointer object) {
  return isPage(object) ? reinterpret_cast<StandInSocket*>(object)->data
                        : reinterpret_cast<StandInNode*>(object)->data;
}

AtkNodeData& dataOf(gpointer object) {
  return *dataPointer(object);
}

bool isOurs(AtkObject* object) {
  return object && g_type_get_qdata(G_TYPE_FROM_INSTANCE(object), ourType()) != nullptr;
}

// The class our type was made from: what its own calls hand on to.
AtkObjectClass* baseClass(gpointer object) {
  return ATK_OBJECT_CLASS(g_type_class_peek(isPage(object) ? ATK_TYPE_SOCKET : ATK_TYPE_OBJECT));
}

// ---- The object itself: children, place among them, states, attributes.

gint nChildren(AtkObject* object) {
  return static_cast<gint>(dataOf(object).children.size());
}

AtkObject* refChild(AtkObject* object, gint i) {
  const auto& children = dataOf(object).children;
  if (i < 0 || static_cast<std::size_t>(i) >= children.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(children[static_cast<std::size_t>(i)]));
}

gint indexInParent(AtkObject* object) {
  AtkObject* parent = atk_object_get_parent(object);
  if (!isOurs(parent)) return parent ? 0 : -1;
  const auto& siblings = dataOf(parent).children;
  const auto at = std::find(siblings.begin(), siblings.end(), object);
  return at == siblings.end() ? -1 : static_cast<gint>(at - siblings.begin());
}

AtkStateSet* refStateSet(AtkObject* object) {
  AtkStateSet* set = baseClass(object)->ref_state_set(object);
  const AtkNodeData& d = dataOf(object);
  // A reader that still holds a stand-in whose element went learns so, and asks nothing more of it.
  if (d.standIn && (!d.owner || d.owner->viewGone(object))) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  atk_state_set_add_state(set, ATK_STATE_VISIBLE);
  atk_state_set_add_state(set, ATK_STATE_SHOWING);
  if (d.states.enabled) {
    atk_state_set_add_state(set, ATK_STATE_ENABLED);
    atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
  }
  if (d.states.focusable) atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
  if (d.focused) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  if (d.states.selected) atk_state_set_add_state(set, ATK_STATE_SELECTED);
  if (d.role == ProxyRole::tab) atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
  if (d.role == ProxyRole::checkBox || d.role == ProxyRole::radioButton) {
    atk_state_set_add_state(set, ATK_STATE_CHECKABLE);
    if (d.states.checked) atk_state_set_add_state(set, ATK_STATE_CHECKED);
  }
  if (d.kind == ProxyKind::entry || d.kind == ProxyKind::passwordEntry) {
    atk_state_set_add_state(set, ATK_STATE_EDITABLE);
    atk_state_set_add_state(set, ATK_STATE_SINGLE_LINE);
  }
  // The bus's bridge then announces the panel alone, not each stand-in in it: a reader meets them as it
  // walks the panel, so a screen change costs no message per element made and none per element gone.
  if (d.panel) atk_state_set_add_state(set, ATK_STATE_MANAGES_DESCENDANTS);
  if (d.frame) {
    atk_state_set_add_state(set, ATK_STATE_RESIZABLE);
    if (d.active) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
    if (d.busy) atk_state_set_add_state(set, ATK_STATE_BUSY);
  }
  return set;
}

AtkAttributeSet* withAttribute(AtkAttributeSet* set, const char* name, const std::string& value) {
  auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  attribute->name = g_strdup(name);
  attribute->value = g_strdup(value.c_str());
  return g_slist_prepend(set, attribute);
}

// What the stand-in holds, asked of its owner: each call of a reader's asks once.
StandInText textNow(gpointer object) {
  const AtkNodeData& d = dataOf(object);
  std::optional<StandInText> now = d.owner ? d.owner->textNow(ATK_OBJECT(object)) : std::nullopt;
  return now ? std::move(*now) : StandInText{};
}

AtkAttributeSet* attributes(AtkObject* object) {
  const AtkNodeData& d = dataOf(object);
  AtkAttributeSet* set = nullptr;
  if (d.role == ProxyRole::heading) set = withAttribute(set, "level", "1");
  // Readers take a value's words from here (the web's aria-valuetext); the value's own text, which
  // carries them too, they do not read.
  if (d.role == ProxyRole::slider) {
    if (const std::string words = textNow(object).text; !words.empty())
      set = withAttribute(set, "valuetext", words);
  }
  return set;
}

const gchar* getName(AtkObject* object) {
  AtkNodeData& d = dataOf(object);
  if (d.standIn && d.owner) {
    if (auto name = d.owner->nameNow(object)) {
      d.askedName = std::move(*name);
      return d.askedName.c_str();
    }
  }
  return baseClass(object)->get_name(object);
}

const gchar* getDescription(AtkObject* object) {
  AtkNodeData& d = dataOf(object);
  if (d.standIn) {
    // Defunct: what it said of a view that went holds no more.
    if (!d.owner || d.owner->viewGone(object)) return "";
    if (auto description = d.owner->descriptionNow(object)) {
      d.askedDescription = std::move(*description);
      return d.askedDescription.c_str();
    }
  }
  return baseClass(object)->get_description(object);
}

void finalizeNode(GObject* object) {
  AtkNodeData* d = dataPointer(object);
  for (AtkObject* child : d->children) g_object_unref(child);
  delete d;
  G_OBJECT_CLASS(baseClass(object))->finalize(object);
}

// ---- Component: where it shows.

std::function<WindowPlace()>& windowPlace() {
  static std::function<WindowPlace()> where;
  return where;
}

void extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
  const AtkNodeData& d = dataOf(component);
  const WindowPlace place = windowPlace() ? windowPlace()() : WindowPlace{};
  AtkRectangle r{0, 0, place.width, place.height};
  if (!d.frame) {
    const int s = place.scale;
    r = {place.pictureX + d.extents.x * s, place.pictureY + d.extents.y * s, d.extents.width * s,
         d.extents.height * s};
  }
  // The frame's parent is the application, which lies nowhere: its place is the screen's.
  if (coords == ATK_XY_SCREEN || (d.frame && coords == ATK_XY_PARENT)) {
    r.x += place.x;
    r.y += place.y;
  }
  if (x) *x = r.x;
  if (y) *y = r.y;
  if (width) *width = r.width;
  if (height) *height = r.height;
}

AtkObject* refAccessibleAtPoint(AtkComponent* component, gint x, gint y, AtkCoordType coords) {
  // The last child drawn there is the one on top.
  const auto& children = dataOf(component).children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (ATK_IS_COMPONENT(*it) && atk_component_contains(ATK_COMPONENT(*it), x, y, coords))
      return ATK_OBJECT(g_object_ref(*it));
  }
  return nullptr;
}

gboolean grabFocus(AtkComponent* component) {
  AtkNodeData& d = dataOf(component);
  if (!d.states.focusable || !d.owner) return FALSE;
  // A reader's focus on an entry begins its editing, as a tap would.
  if (d.kind == ProxyKind::entry || d.kind == ProxyKind::passwordEntry) d.owner->press(ATK_OBJECT(component));
  return TRUE;
}

void componentInit(AtkComponentIface* iface) {
  iface->get_extents = extents;
  iface->ref_accessible_at_point = refAccessibleAtPoint;
  iface->grab_focus = grabFocus;
}

// ---- Action: what a reader can do on a stand-in, as its kind allows (the table in AtkStandIns.h): a
// button's click, an entry's activate, a slider's steps.

std::span<const char* const> actionNames(ProxyKind kind) {
  static constexpr const char* kClick[] = {"click"};
  static constexpr const char* kActivate[] = {"activate"};
  static constexpr const char* kSteps[] = {"increment", "decrement"};
  switch (kind) {
    case ProxyKind::button:
      return kClick;
    case ProxyKind::entry:
    case ProxyKind::passwordEntry:
      return kActivate;
    case ProxyKind::slider:
      return kSteps;
    case ProxyKind::label:
    case ProxyKind::image:
    case ProxyKind::alert:
    case ProxyKind::page:
      break;
  }
  return {};
}
gint nActions(AtkAction* action) {
  return static_cast<gint>(actionNames(dataOf(action).kind).size());
}
const gchar* actionName(AtkAction* action, gint i) {
  const auto names = actionNames(dataOf(action).kind);
  return i >= 0 && static_cast<std::size_t>(i) < names.size() ? names[static_cast<std::size_t>(i)] : nullptr;
}
gboolean doAction(AtkAction* action, gint i) {
  AtkNodeData& d = dataOf(action);
  if (i < 0 || i >= nActions(action) || !d.owner || !d.states.enabled) return FALSE;
  if (d.kind == ProxyKind::slider) {
    d.owner->step(ATK_OBJECT(action), i == 0);
  } else {
    d.owner->press(ATK_OBJECT(action));
  }
  return TRUE;
}

void actionInit(AtkActionIface* iface) {
  iface->get_n_actions = nActions;
  iface->do_action = doAction;
  iface->get_name = actionName;
}

// ---- Value: a slider rests in the middle of 0..2, so the next step either way is seen; its value's
// words (男, 第2页) are the text.

void valueAndText(AtkValue* value, gdouble* current, gchar** text) {
  const StandInText now = textNow(value);
  if (current) *current = now.place ? now.place->first : 1;
  if (text) *text = g_strdup(now.text.c_str());
}
AtkRange* valueRange(AtkValue* value) {
  const StandInText now = textNow(value);
  return atk_range_new(0, now.place ? std::max(0, now.place->second - 1) : 2, nullptr);
}
gdouble valueIncrement(AtkValue*) {
  return 1;
}
void setValue(AtkValue* value, gdouble to) {
  AtkNodeData& d = dataOf(value);
  if (!d.owner || !d.states.enabled) return;
  const StandInText now = textNow(value);
  const double at = now.place ? now.place->first : 1;
  if (to != at) d.owner->step(ATK_OBJECT(value), to > at);
}

void valueInit(AtkValueIface* iface) {
  iface->get_value_and_text = valueAndText;
  iface->get_range = valueRange;
  iface->get_increment = valueIncrement;
  iface->set_value = setValue;
}

// ---- Text, by characters.

gint characterCount(const std::string& text) {
  return static_cast<gint>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())));
}

// The bytes where character `n` starts, clamped to the text.
std::size_t byteOf(const std::string& text, gint n) {
  const gint count = characterCount(text);
  n = std::clamp(n, 0, count);
  return static_cast<std::size_t>(g_utf8_offset_to_pointer(text.c_str(), n) - text.c_str());
}

gchar* slice(const std::string& text, gint from, gint to) {
  if (to < 0) to = characterCount(text);
  if (to < from) to = from;
  const std::size_t a = byteOf(text, from);
  const std::size_t b = byteOf(text, to);
  return g_strndup(text.c_str() + a, b - a);
}

gchar* getText(AtkText* object, gint from, gint to) {
  return slice(textNow(object).text, from, to);
}

gint getCharacterCount(AtkText* object) {
  return characterCount(textNow(object).text);
}

// An input's caret; in a text with none, where the reader put its own.
gint caretIn(gpointer object, const StandInText& now) {
  return std::clamp(now.caret.value_or(dataOf(object).caret), 0, characterCount(now.text));
}

gint getCaret(AtkText* object) {
  return caretIn(object, textNow(object));
}

gunichar characterIn(const std::string& text, gint count, gint offset) {
  if (offset < 0 || offset >= count) return 0;
  return g_utf8_get_char(text.c_str() + byteOf(text, offset));
}

gunichar characterAt(AtkText* object, gint offset) {
  const std::string text = textNow(object).text;
  return characterIn(text, characterCount(text), offset);
}

// A word is a run of letters and digits; each ideograph is a word of its own, as the desktop's own
// text breaks it.
bool ideograph(gunichar c) {
  return g_unichar_break_type(c) == G_UNICODE_BREAK_IDEOGRAPHIC;
}
bool wordCharacter(gunichar c) {
  return g_unichar_isalnum(c) && !ideograph(c);
}

gchar* stringAt(AtkText* object, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
  const std::string text = textNow(object).text;
  const gint count = characterCount(text);
  gint from = 0;
  gint to = count;
  offset = std::clamp(offset, 0, count);
  switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR:
      from = offset;
      to = std::min(offset + 1, count);
      break;
    case ATK_TEXT_GRANULARITY_WORD: {
      const gunichar c = characterIn(text, count, offset);
      from = offset;
      to = std::min(offset + 1, count);
      if (wordCharacter(c)) {
        while (from > 0 && wordCharacter(characterIn(text, count, from - 1))) --from;
        while (to < count && wordCharacter(characterIn(text, count, to))) ++to;
      }
      break;
    }
    case ATK_TEXT_GRANULARITY_SENTENCE:
    case ATK_TEXT_GRANULARITY_LINE:
    case ATK_TEXT_GRANULARITY_PARAGRAPH:
      // One line: the whole text.
      break;
  }
  if (start) *start = from;
  if (end) *end = to;
  return slice(text, from, to);
}

gchar* textAt(AtkText* object, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
  AtkTextGranularity granularity = ATK_TEXT_GRANULARITY_LINE;
  if (boundary == ATK_TEXT_BOUNDARY_CHAR) granularity = ATK_TEXT_GRANULARITY_CHAR;
  if (boundary == ATK_TEXT_BOUNDARY_WORD_START || boundary == ATK_TEXT_BOUNDARY_WORD_END)
    granularity = ATK_TEXT_GRANULARITY_WORD;
  return stringAt(object, offset, granularity, start, end);
}

gboolean setCaretOffset(AtkText* object, gint offset) {
  AtkNodeData& d = dataOf(object);
  const StandInText now = textNow(object);
  offset = std::clamp(offset, 0, characterCount(now.text));
  // An input's caret is the input's to move; a label's is the reader's own.
  if (now.caret) return d.owner && d.owner->moveCaret(ATK_OBJECT(object), offset);
  d.caret = offset;
  return TRUE;
}

void characterExtents(AtkText* object, gint, gint* x, gint* y, gint* width, gint* height,
                      AtkCoordType coords) {
  // Where the text shows: its characters are drawn in the picture, not laid out here.
  extents(ATK_COMPONENT(object), x, y, width, height, coords);
}

gint offsetAtPoint(AtkText*, gint, gint, AtkCoordType) {
  return -1;
}

gint selections(AtkText* object) {
  const StandInText now = textNow(object);
  return now.selectionEnd > now.selectionStart ? 1 : 0;
}

gchar* selection(AtkText* object, gint i, gint* start, gint* end) {
  const StandInText now = textNow(object);
  const bool any = i == 0 && now.selectionEnd > now.selectionStart;
  if (start) *start = any ? now.selectionStart : 0;
  if (end) *end = any ? now.selectionEnd : 0;
  return any ? slice(now.text, now.selectionStart, now.selectionEnd) : nullptr;
}

void textInit(AtkTextIface* iface) {
  iface->get_text = getText;
  iface->get_character_count = getCharacterCount;
  iface->get_caret_offset = getCaret;
  iface->set_caret_offset = setCaretOffset;
  iface->get_character_at_offset = characterAt;
  iface->get_text_at_offset = textAt;
  iface->get_string_at_offset = stringAt;
  iface->get_character_extents = characterExtents;
  iface->get_offset_at_point = offsetAtPoint;
  iface->get_n_selections = selections;
  iface->get_selection = selection;
}

// ---- Editable text: a reader's edit goes to the owner as typing; the text changes when the screen does.

void setTextContents(AtkEditableText* object, const gchar* text) {
  AtkNodeData& d = dataOf(object);
  if (!d.owner || !text) return;
  d.owner->deleteText(ATK_OBJECT(object), 0, -1);
  d.owner->insertText(ATK_OBJECT(object), 0, text);
}

void insertText(AtkEditableText* object, const gchar* text, gint length, gint* position) {
  AtkNodeData& d = dataOf(object);
  if (!d.owner || !text) return;
  const std::string typed = length < 0 ? std::string(text) : std::string(text, strnlen(text, length));
  d.owner->insertText(ATK_OBJECT(object), position ? *position : getCaret(ATK_TEXT(object)), typed);
}

void deleteText(AtkEditableText* object, gint from, gint to) {
  AtkNodeData& d = dataOf(object);
  if (d.owner) d.owner->deleteText(ATK_OBJECT(object), from, to);
}

void editableInit(AtkEditableTextIface* iface) {
  iface->set_text_contents = setTextContents;
  iface->insert_text = insertText;
  iface->delete_text = deleteText;
}

AtkRole atkRole(ProxyRole role) {
  switch (role) {
    case ProxyRole::pushButton:
      return ATK_ROLE_PUSH_BUTTON;
    case ProxyRole::tab:
      return ATK_ROLE_PAGE_TAB;
    case ProxyRole::link:
      return ATK_ROLE_LINK;
    case ProxyRole::checkBox:
      return ATK_ROLE_CHECK_BOX;
    case ProxyRole::radioButton:
      return ATK_ROLE_RADIO_BUTTON;
    case ProxyRole::text:
      return ATK_ROLE_TEXT;
    case ProxyRole::passwordText:
      return ATK_ROLE_PASSWORD_TEXT;
    case ProxyRole::slider:
      return ATK_ROLE_SLIDER;
    case ProxyRole::heading:
      return ATK_ROLE_HEADING;
    case ProxyRole::image:
      return ATK_ROLE_IMAGE;
    case ProxyRole::alert:
      return ATK_ROLE_ALERT;
    case ProxyRole::page:
      return ATK_ROLE_FILLER;
    case ProxyRole::label:
      break;
  }
  return ATK_ROLE_LABEL;
}

// ---- The types: each kind's, made from ATK's object (a page's from its socket) with the interfaces the
// kind answers (the table in AtkStandIns.h), each interface filled in by its own function above.

enum Interface : unsigned {
  kComponent = 1U << 0,
  kWindow = 1U << 1,
  kAction = 1U << 2,
  kText = 1U << 3,
  kEditable = 1U << 4,
  kValue = 1U << 5,
};

void windowInit(AtkWindowIface*) {}

// An interface's filling as GLib calls it.
template <typename Fill>
struct FilledIn;
template <typename Iface>
struct FilledIn<void (*)(Iface*)> {
  using type = Iface;
};
template <auto fill>
void initAs(gpointer iface, gpointer) {
  fill(static_cast<typename FilledIn<decltype(fill)>::type*>(iface));
}

struct InterfaceOf {
  Interface bit;
  GType (*type)();
  GInterfaceInitFunc init;
};
const InterfaceOf kInterfaces[] = {
    {kComponent, atk_component_get_type, initAs<componentInit>},
    {kWindow, atk_window_get_type, initAs<windowInit>},
    {kAction, atk_action_get_type, initAs<actionInit>},
    {kText, atk_text_get_type, initAs<textInit>},
    {kEditable, atk_editable_text_get_type, initAs<editableInit>},
    {kValue, atk_value_get_type, initAs<valueInit>},
};

// A page's place answers where the web view shows, in place of the socket's own answer (its parent's
// place, the whole window): a review that finds the page nowhere in particular reads none of it.
enum class TypeOf { node, frame, button, label, entry, slider, page };
struct TypeRow {
  const char* name;
  bool socket;  // a page's place: the socket its own tree is embedded in
  unsigned interfaces;
};
// clang-format off
constexpr TypeRow kTypes[] = {
    // name            socket  interfaces                                   kinds
    {"QinglanNode",    false,  kComponent},                                 // application, image
    {"QinglanFrame",   false,  kComponent | kWindow},                       // the window
    {"QinglanButton",  false,  kComponent | kAction},                       // button
    {"QinglanLabel",   false,  kComponent | kText},                         // label, alert
    {"QinglanEntry",   false,  kComponent | kText | kEditable | kAction},   // entry, password
    {"QinglanSlider",  false,  kComponent | kValue | kAction},              // slider
    {"QinglanPage",    true,   kComponent},                                 // page
};
// clang-format on

void classInit(gpointer klass, gpointer row) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  // A socket's children are the embedded tree's, which the bridge serves.
  if (!static_cast<const TypeRow*>(row)->socket) {
    atk->get_n_children = nChildren;
    atk->ref_child = refChild;
    atk->get_attributes = attributes;
  }
  atk->get_index_in_parent = indexInParent;
  atk->ref_state_set = refStateSet;
  atk->get_name = getName;
  atk->get_description = getDescription;
  G_OBJECT_CLASS(klass)->finalize = finalizeNode;
}

void instanceInit(GTypeInstance* instance, gpointer) {
  dataPointer(instance) = new AtkNodeData;
}

GType registerType(const TypeRow& row) {
  const GType base = row.socket ? ATK_TYPE_SOCKET : ATK_TYPE_OBJECT;
  GTypeQuery query;
  g_type_query(base, &query);
  const GTypeInfo info{static_cast<guint16>(query.class_size),
                       nullptr,
                       nullptr,
                       classInit,
                       nullptr,
                       &row,
                       static_cast<guint16>(row.socket ? sizeof(StandInSocket) : sizeof(StandInNode)),
                       0,
                       instanceInit,
                       nullptr};
  const GType type = g_type_register_static(base, row.name, &info, GTypeFlags{});
  for (const InterfaceOf& i : kInterfaces) {
    if ((row.interfaces & i.bit) == 0) continue;
    const GInterfaceInfo iface{i.init, nullptr, nullptr};
    g_type_add_interface_static(type, i.type(), &iface);
  }
  g_type_set_qdata(type, ourType(), const_cast<TypeRow*>(&row));
  return type;
}

GType typeOf(TypeOf which) {
  static const std::vector<GType> types = [] {
    std::vector<GType> made;
    for (const TypeRow& row : kTypes) made.push_back(registerType(row));
    return made;
  }();
  return types[static_cast<std::size_t>(which)];
}

GType typeFor(ProxyKind kind) {
  switch (kind) {
    case ProxyKind::button:
      return typeOf(TypeOf::button);
    case ProxyKind::entry:
    case ProxyKind::passwordEntry:
      return typeOf(TypeOf::entry);
    case ProxyKind::slider:
      return typeOf(TypeOf::slider);
    case ProxyKind::label:
    case ProxyKind::alert:
      return typeOf(TypeOf::label);
    case ProxyKind::page:
      return typeOf(TypeOf::page);
    case ProxyKind::image:
      break;
  }
  return typeOf(TypeOf::node);
}

AtkObject* make(GType type, AtkRole role, const std::string& name) {
  auto* object = ATK_OBJECT(g_object_new(type, nullptr));
  // Set in place: ATK's setters tell every listener of an object no reader knows yet.
  object->role = role;
  object->name = g_strdup(name.c_str());
  return object;
}

// As atk_object_set_parent, without its notice to every listener: the parent's children-changed says it.
void setParentQuietly(AtkObject* child, AtkObject* parent) {
  if (child->accessible_parent == parent) return;
  if (child->accessible_parent) g_object_unref(child->accessible_parent);
  child->accessible_parent = parent ? ATK_OBJECT(g_object_ref(parent)) : nullptr;
}

void changeState(AtkObject* object, bool& field, bool value, AtkStateType state) {
  if (field == value) return;
  field = value;
  atk_object_notify_state_change(object, state, value);
}

}  // namespace

AtkObject* makeApplication(const std::string& name) {
  return make(typeOf(TypeOf::node), ATK_ROLE_APPLICATION, name);
}

AtkObject* makeFrame(const std::string& name) {
  AtkObject* frame = make(typeOf(TypeOf::frame), ATK_ROLE_FRAME, name);
  dataOf(frame).frame = true;
  return frame;
}

AtkObject* makeStandIn(ProxyKind kind, ProxyRole role, StandInOwner* owner) {
  AtkObject* object = make(typeFor(kind), atkRole(role), "");
  AtkNodeData& d = dataOf(object);
  d.kind = kind;
  d.role = role;
  d.owner = owner;
  d.standIn = true;
  return object;
}

void setChildren(AtkObject* parent, const std::vector<AtkObject*>& children) {
  auto& now = dataOf(parent).children;
  if (now == children) return;
  // Those that go, from the last, each at its place then.
  for (std::size_t i = now.size(); i-- > 0;) {
    if (std::find(children.begin(), children.end(), now[i]) != children.end()) continue;
    AtkObject* gone = now[i];
    now.erase(now.begin() + static_cast<std::ptrdiff_t>(i));
    g_signal_emit_by_name(parent, "children-changed::remove", static_cast<guint>(i), gone);
    if (gone->accessible_parent == parent) setParentQuietly(gone, nullptr);
    g_object_unref(gone);
  }
  // Those kept stay in their order; one out of it goes and comes back at its new place.
  std::vector<AtkObject*> keptOrder;
  for (AtkObject* child : children)
    if (std::find(now.begin(), now.end(), child) != now.end()) keptOrder.push_back(child);
  if (keptOrder != now) {
    for (std::size_t i = now.size(); i-- > 0;) {
      AtkObject* moved = now[i];
      now.erase(now.begin() + static_cast<std::ptrdiff_t>(i));
      g_signal_emit_by_name(parent, "children-changed::remove", static_cast<guint>(i), moved);
      g_object_unref(moved);
    }
  }
  // Those that come, each at its place.
  for (std::size_t j = 0; j < children.size(); ++j) {
    if (j < now.size() && now[j] == children[j]) continue;
    AtkObject* child = ATK_OBJECT(g_object_ref(children[j]));
    now.insert(now.begin() + static_cast<std::ptrdiff_t>(j), child);
    setParentQuietly(child, parent);
    g_signal_emit_by_name(parent, "children-changed::add", static_cast<guint>(j), child);
  }
}

AtkObject* makePanel() {
  AtkObject* panel = make(typeOf(TypeOf::node), ATK_ROLE_PANEL, "");
  dataOf(panel).panel = true;
  return panel;
}

void adoptChildren(AtkObject* panel, const std::vector<AtkObject*>& children) {
  auto& now = dataOf(panel).children;
  for (AtkObject* child : children) {
    g_object_ref(child);
    setParentQuietly(child, panel);
  }
  for (AtkObject* gone : now) {
    if (gone->accessible_parent == panel &&
        std::find(children.begin(), children.end(), gone) == children.end())
      setParentQuietly(gone, nullptr);
    g_object_unref(gone);
  }
  now = children;
}

void setStates(AtkObject* object, const StandInStates& states) {
  AtkNodeData& d = dataOf(object);
  StandInStates was = d.states;
  d.states.focusable = states.focusable;
  if (states.enabled != was.enabled) {
    d.states.enabled = states.enabled;
    atk_object_notify_state_change(object, ATK_STATE_ENABLED, states.enabled);
    atk_object_notify_state_change(object, ATK_STATE_SENSITIVE, states.enabled);
  }
  changeState(object, d.states.checked, states.checked, ATK_STATE_CHECKED);
  changeState(object, d.states.selected, states.selected, ATK_STATE_SELECTED);
}

void setFocused(AtkObject* object, bool focused) {
  changeState(object, dataOf(object).focused, focused, ATK_STATE_FOCUSED);
}

bool isFocused(AtkObject* object) {
  return dataOf(object).focused;
}

void setActive(AtkObject* frame, bool active) {
  AtkNodeData& d = dataOf(frame);
  if (d.active == active) return;
  d.active = active;
  // A reader learns the active window from these, then the state.
  g_signal_emit_by_name(frame, active ? "activate" : "deactivate");
  atk_object_notify_state_change(frame, ATK_STATE_ACTIVE, active);
}

void setBusy(AtkObject* frame, bool busy) {
  changeState(frame, dataOf(frame).busy, busy, ATK_STATE_BUSY);
}

void setExtents(AtkObject* object, int x, int y, int width, int height) {
  AtkRectangle& r = dataOf(object).extents;
  const AtkRectangle now{x, y, width, height};
  if (r.x == x && r.y == y && r.width == width && r.height == height) return;
  r = now;
  // Not in the tree yet: a reader learns where it is when it comes.
  if (!atk_object_get_parent(object)) return;
  AtkRectangle sent = now;
  g_signal_emit_by_name(object, "bounds-changed", &sent);
}

void placeWindowBy(std::function<WindowPlace()> where) {
  windowPlace() = std::move(where);
}

void editText(AtkObject* object, const std::string& was, const TextEdit& edit) {
  const gint at = static_cast<gint>(edit.at);
  if (edit.deleted > 0) {
    const std::size_t from = byteOf(was, at);
    const std::size_t to = byteOf(was, at + static_cast<gint>(edit.deleted));
    const std::string gone = was.substr(from, to - from);
    g_signal_emit_by_name(object, "text-remove", at, static_cast<gint>(edit.deleted), gone.c_str());
  }
  if (!edit.inserted.empty())
    g_signal_emit_by_name(object, "text-insert", at, characterCount(edit.inserted), edit.inserted.c_str());
}

void startName(AtkObject* object, const std::string& name, const std::string& description) {
  // ATK's own setters notify every listener of each; the fields are the object's, read by its getters.
  g_free(object->name);
  object->name = g_strdup(name.c_str());
  g_free(object->description);
  object->description = g_strdup(description.c_str());
}

void setCaret(AtkObject* object, int caret) {
  AtkNodeData& d = dataOf(object);
  if (d.caretTold == caret) return;
  d.caretTold = caret;
  g_signal_emit_by_name(object, "text-caret-moved", caret);
}

void tellValueChanged(AtkObject* object) {
  g_object_notify(G_OBJECT(object), "accessible-value");
}

void embedPage(AtkObject* page, const std::string& plugId) {
  atk_socket_embed(ATK_SOCKET(page), plugId.c_str());
  // The AT-SPI bridge's embedding makes the socket's class answer with the embedded root's states, which
  // the engine's root gives none of: a review would pass over the page as unseen. The place says itself
  // where and whether it shows.
  ATK_OBJECT_GET_CLASS(page)->ref_state_set = refStateSet;
}

void disown(AtkObject* object) {
  dataOf(object).owner = nullptr;
}

namespace {

AtkObject* publishedRoot = nullptr;

struct KeyListener {
  AtkKeySnoopFunc listen;
  gpointer data;
  guint id;
};
std::vector<KeyListener>& keyListeners() {
  static std::vector<KeyListener> listeners;
  return listeners;
}

guint addKeyListener(AtkKeySnoopFunc listen, gpointer data) {
  static guint next = 1;
  keyListeners().push_back({listen, data, next});
  return next++;
}

void removeKeyListener(guint id) {
  auto& listeners = keyListeners();
  std::erase_if(listeners, [id](const KeyListener& l) { return l.id == id; });
}

AtkObject* root() {
  return publishedRoot;
}

// Not "GTK": Orca 43 takes a GTK 4 application's keys from the display server's grabs, which take the
// keyboard from the window; for any other toolkit it waits for the application to hand it every key.
const gchar* toolkitName() {
  return "qinglan";
}

const gchar* toolkitVersion() {
  return "1";
}

using AddListener = guint (*)(GSignalEmissionHook, const gchar*);
AddListener addListenerBefore = nullptr;
guint toldSource = 0;

std::function<void()>& readersListen() {
  static std::function<void()> told;
  return told;
}

guint addListener(GSignalEmissionHook hook, const gchar* type) {
  const guint id = addListenerBefore ? addListenerBefore(hook, type) : 0;
  // The bridge puts in its hooks one after another: told once, after the last.
  if (readersListen() && toldSource == 0) {
    toldSource = g_idle_add(
        [](gpointer) -> gboolean {
          toldSource = 0;
          if (const auto& told = readersListen()) told();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }
  return id;
}

}  // namespace

void whenReadersListen(std::function<void()> told) {
  readersListen() = std::move(told);
}

void tellAgain(AtkObject* frame, AtkObject* focused) {
  if (frame && dataOf(frame).active) {
    g_signal_emit_by_name(frame, "activate");
    atk_object_notify_state_change(frame, ATK_STATE_ACTIVE, true);
  }
  if (focused && dataOf(focused).focused) atk_object_notify_state_change(focused, ATK_STATE_FOCUSED, true);
}

void serveRoot(AtkObject* application) {
  publishedRoot = application;
  auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
  if (util->add_global_event_listener != addListener) {
    addListenerBefore = util->add_global_event_listener;
    util->add_global_event_listener = addListener;
  }
  util->get_root = root;
  util->get_toolkit_name = toolkitName;
  util->get_toolkit_version = toolkitVersion;
  util->add_key_event_listener = addKeyListener;
  util->remove_key_event_listener = removeKeyListener;
}

bool passKey(AtkKeyEventStruct& key) {
  bool kept = false;
  // A listener may remove itself as it runs: a copy is walked.
  const std::vector<KeyListener> listeners = keyListeners();
  for (const auto& l : listeners) kept = l.listen(&key, l.data) != 0 || kept;
  return kept;
}

}  // namespace host
