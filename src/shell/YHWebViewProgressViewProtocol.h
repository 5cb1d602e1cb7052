#pragma once

// Shows the load progress of a web page: whatever receives the estimator's values.
class YHWebViewProgressViewProtocol {
 public:
  virtual ~YHWebViewProgressViewProtocol() = default;
  virtual void setProgressAnimated(float progress, bool animated) = 0;
};
