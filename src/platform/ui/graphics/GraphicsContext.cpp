/*
 * Keeps a stack of Cairo contexts, each with its own fill and stroke colour, whose last entry is
 * the current one. A Scope pushes on construction and pops the last entry on destruction, so
 * scopes must end in the reverse order of their making.
 */
#include "platform/ui/graphics/GraphicsContext.h"

#include <vector>

namespace ui {

namespace {

struct Entry {
  cairo_t* context = nullptr;
  Color fill = Color::blackColor();
  Color stroke = Color::blackColor();
};

std::vector<Entry>& stack() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

cairo_t* GraphicsContext::current() {
  return stack().empty() ? nullptr : stack().back().context;
}

Color GraphicsContext::fillColor() {
  return stack().empty() ? Color::blackColor() : stack().back().fill;
}

Color GraphicsContext::strokeColor() {
  return stack().empty() ? Color::blackColor() : stack().back().stroke;
}

void GraphicsContext::setFillColor(const Color& c) {
  // Without a current context the colour is dropped, and fillColor goes on answering black.
  if (!stack().empty()) stack().back().fill = c;
}

void GraphicsContext::setStrokeColor(const Color& c) {
  if (!stack().empty()) stack().back().stroke = c;
}

std::size_t GraphicsContext::depth() {
  return stack().size();
}

GraphicsContext::Scope::Scope(cairo_t* context) {
  // A nested context starts with black, not with the outer one's colours.
  stack().push_back(Entry{context});
}

GraphicsContext::Scope::~Scope() {
  stack().pop_back();
}

}  // namespace ui
