#pragma once

#include <ostream>

namespace ui {

// An RGBA colour, components from 0 to 1. Parsing of hex texts belongs to the core's colour tools.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;

  bool operator==(const Color&) const = default;

  // Named as the platform names them: colorWithRed:green:blue:alpha:, whiteColor, ...
  static Color colorWithRedGreenBlueAlpha(double r, double g, double b, double a) {
    return Color{r, g, b, a};
  }
  static Color colorWithWhiteAlpha(double white, double a) { return Color{white, white, white, a}; }
  // Components from 0 to 255, as design colours are given.
  static Color rgb255(int r, int g, int b, double a = 1.0) {
    return Color{r / 255.0, g / 255.0, b / 255.0, a};
  }

  static Color blackColor() { return colorWithWhiteAlpha(0, 1); }
  static Color darkGrayColor() { return colorWithWhiteAlpha(1.0 / 3, 1); }
  static Color lightGrayColor() { return colorWithWhiteAlpha(2.0 / 3, 1); }
  static Color whiteColor() { return colorWithWhiteAlpha(1, 1); }
  static Color grayColor() { return colorWithWhiteAlpha(0.5, 1); }
  static Color redColor() { return Color{1, 0, 0, 1}; }
  static Color greenColor() { return Color{0, 1, 0, 1}; }
  static Color blueColor() { return Color{0, 0, 1, 1}; }
  static Color cyanColor() { return Color{0, 1, 1, 1}; }
  static Color yellowColor() { return Color{1, 1, 0, 1}; }
  static Color magentaColor() { return Color{1, 0, 1, 1}; }
  static Color orangeColor() { return Color{1, 0.5, 0, 1}; }
  static Color purpleColor() { return Color{0.5, 0, 0.5, 1}; }
  static Color brownColor() { return Color{0.6, 0.4, 0.2, 1}; }
  static Color clearColor() { return colorWithWhiteAlpha(0, 0); }
  // The platform's default tint (system buttons, switches, segments).
  static Color systemBlue() { return Color{0, 122 / 255.0, 1, 1}; }

  Color colorWithAlphaComponent(double a) const { return Color{red, green, blue, a}; }
  Color withAlpha(double a) const { return colorWithAlphaComponent(a); }
  bool isClear() const { return alpha <= 0; }

  // The colour of later fills and strokes in the current graphics context.
  void set() const;
  void setFill() const;
  void setStroke() const;
};

std::ostream& operator<<(std::ostream& os, const Color& c);

// How far apart two colours are to the eye, as the web's accessibility guidelines measure it: from 1 (the
// same) to 21 (black on white). The foreground's alpha blends it over the background first.
double contrastRatio(const Color& foreground, const Color& background);
// The colour nearest `color` (its hue kept, only darker or lighter) that stands `ratio` apart from
// `background`; `color` itself when it already does. Text asks 4.5, a control's edge 3.
Color withContrastAgainst(const Color& color, const Color& background, double ratio);

// The desktop asked for high contrast (its accessibility setting or a high-contrast theme): texts and
// controls are drawn at least that far from what is behind them; otherwise the design's colours stay.
// Main thread only; off until the window host reads the desktop's setting.
bool isHighContrast();
void setHighContrast(bool on);
inline constexpr double kTextContrast = 4.5;
inline constexpr double kControlContrast = 3.0;

// A part of a control as it is drawn: `color` as designed, or, while high contrast is asked for, taken
// kControlContrast from `background`, what shows directly behind the part. Every control's drawing
// asks this, as every text asks kTextContrast, so that a person who needs contrast can see where a
// control is and what state it is in:
//
// clang-format off
//  control           | the parts that stand 3 : 1                | against
//  ------------------+--------------------------------------------+--------------------------------------
//  text field        | its border, or its underline where it has  | what is behind the field
//                    | none (a field then gets one); clear button |
//  check box         | the box's edge and the mark (its picture)  | what is behind the picture
//  switch            | the track (its edge while off)             | what is behind the switch
//                    | the thumb (its edge)                       | the track
//  text switch       | the track; the knob                        | behind the switch; the track
//  segmented control | the outline, the selected segment's fill   | what is behind the control
//  page dots         | the current dot, filled; the others, drawn | what is painted under each dot (a
//                    | as rings so the current one differs in     | banner's picture)
//                    | shape too                                  |
//  tab bar           | each tab's icon, selected or not           | the bar
//  bordered button   | its border (any control's or a box round   | what is behind the border
//                    | a field)                                   |
//  icon in a control | the icon's drawn parts (back arrow, ✕, eye) | what is behind the icon
//  focus ring        | the ring inside its white halo (always)    | the halo
// clang-format on
Color controlColorOn(const Color& color, const Color& background);

}  // namespace ui
