#pragma once

namespace ui {

class ActivityIndicatorView;
class ImageView;
class Label;
class PageControl;
class SegmentedControl;
class Switch;
class TextInput;
class TextSwitch;
class WebView;

// What draws the views' own content, one call per way of drawing. A view hands itself to its call from
// View::paintContent, so the painter never asks a view's kind, and a kind that draws like another (a
// label of a screen's own) is drawn that way without the painter knowing it. Each call does nothing
// unless a painter draws that way.
class ContentPainter {
 public:
  virtual ~ContentPainter() = default;

  virtual void paintLabel(const Label& label) { (void)label; }
  virtual void paintImageView(const ImageView& view) { (void)view; }
  // A field or a text view; the view is the input's textInputView().
  virtual void paintTextInput(const TextInput& input) { (void)input; }
  virtual void paintSwitch(const Switch& control) { (void)control; }
  virtual void paintTextSwitch(const TextSwitch& control) { (void)control; }
  virtual void paintSegmentedControl(const SegmentedControl& control) { (void)control; }
  virtual void paintPageControl(const PageControl& control) { (void)control; }
  virtual void paintActivityIndicator(const ActivityIndicatorView& view) { (void)view; }
  virtual void paintWebView(const WebView& view) { (void)view; }
};

}  // namespace ui
