#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"

namespace ui {

class View;

// A layer animation as screens configure it (a shake: key path "transform.translation.x", values,
// duration, repeat count). Nothing moves on screen; the animation is recorded with its parameters and
// ends after its whole duration on the clock, or when a test runs it to its end.
struct LayerAnimation {
  std::string keyPath;
  std::vector<double> values;  // key-frame values
  std::vector<double> keyTimes;
  std::optional<double> fromValue;
  std::optional<double> toValue;
  std::optional<double> byValue;
  double duration = 0.25;
  float repeatCount = 0;  // HUGE_VALF repeats for ever
  bool autoreverses = false;
  bool removedOnCompletion = true;
  std::function<void(bool finished)> didStop;

  // Seconds from start to end; infinity for an endless one.
  double totalDuration() const {
    if (std::isinf(repeatCount)) return INFINITY;
    double once = duration * (autoreverses ? 2 : 1);
    return once * (repeatCount > 0 ? repeatCount : 1);
  }
};

// The drawing properties of a view that the platform keeps on its layer, and its running animations.
class Layer {
 public:
  struct Running {
    std::string key;
    LayerAnimation animation;
    double startedAt = 0;   // clock time
    bool finished = false;  // ran to its end but kept (removedOnCompletion off)
  };

  Layer();
  ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r) { change(cornerRadius_, r); }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w) { change(borderWidth_, w); }
  Color borderColor() const { return borderColor_; }
  void setBorderColor(const Color& c) { change(borderColor_, c); }
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m) { change(masksToBounds_, m); }
  Color shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& c) { change(shadowColor_, c); }
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double o) { change(shadowOpacity_, o); }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size s) { change(shadowOffset_, s); }
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double r) { change(shadowRadius_, r); }

  // Animatable values by key path ("transform.rotation" in radians, "transform.scale", "opacity"), as an
  // animation leaves them when it keeps its last value. The painter applies the rotation and scale
  // about the view's centre.
  void setValueForKeyPath(double value, const std::string& keyPath);
  std::optional<double> valueForKeyPath(const std::string& keyPath) const;
  // The turn (radians), scale and shift those values leave, about the view's centre.
  struct Transform {
    double rotation = 0;
    double scale = 1;
    double dx = 0;
    double dy = 0;
    bool isIdentity() const { return rotation == 0 && scale == 1 && dx == 0 && dy == 0; }
  };
  Transform transform() const;

  // An animation under a key replaces the one running under that key (which stops unfinished).
  void addAnimationForKey(LayerAnimation animation, const std::string& key);
  void removeAnimationForKey(const std::string& key);
  void removeAllAnimations();
  const LayerAnimation* animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;
  const std::vector<Running>& animations() const;
  // Ends every animation as if its time had run out, endless ones included.
  void runAnimationsToEnd();

 private:
  friend class View;
  // What the view showed before and shows after a change of its layer are both painted again.
  template <class T>
  void change(T& property, const T& value) {
    if (property == value) return;
    markViewDamaged();
    property = value;
    markViewDamaged();
  }
  void markViewDamaged() const;

  struct State;
  const View* view_ = nullptr;  // the view whose layer this is
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::blackColor();
  bool masksToBounds_ = false;
  Color shadowColor_ = Color::blackColor();
  double shadowOpacity_ = 0;
  Size shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  std::shared_ptr<State> state_;
  std::vector<std::pair<std::string, double>> values_;
};

}  // namespace ui
