/*
 * Maps an integer easing type to a curve over progress 0 to 1. Types 0 to 4 use a built-in linear
 * or quadratic function, and types 29 to 40 use a heap config that computes the value itself. A
 * curve uses at most one of the two at a time, and copies deep-clone the config so each curve owns
 * its own.
 */
#include "qegui/QeEasingCurve.h"

namespace {

double linear(double x) { return x; }
double inQuad(double x) { return x * x; }
double outQuad(double x) { return -x * (x - 2); }
// Quadratic in on the first half and out on the second: 0.25 gives 0.125 and 0.75 gives 0.875.
double inOutQuad(double x) {
  double t = x * 2;
  if (t < 1) return t * t / 2;
  --t;
  return -(t * (t - 2) - 1) / 2;
}
// Out on the first half and in on the second, meeting at 0.5: 0.25 gives 0.375 and 0.75 gives
// 0.625.
double outInQuad(double x) {
  double t = x * 2;
  if (x < 0.5) return -t * (t - 2) / 2;
  --t;
  return t * t / 2 + 0.5;
}

QeEasingFunction functionOf(int type) {
  switch (type) {
    case 0: return linear;
    case 1: return inQuad;
    case 2: return outQuad;
    case 3: return inOutQuad;
    case 4: return outInQuad;
    default: return nullptr;
  }
}

// Each block of four types from 29 maps to a kind from 0 to 3, so 34 gives 1; other types keep the
// config's default kind. The caller owns the result.
QeEasingConfig* configFor(int type) {
  QeEasingConfig* c = new QeEasingConfig();
  if (type >= 29 && type <= 32) c->kind = type - 29;
  else if (type >= 33 && type <= 36) c->kind = type - 33;
  else if (type >= 37 && type <= 40) c->kind = type - 37;
  return c;
}

}  // namespace

QeEasingCurve::QeEasingCurve(int type) : type_(Linear), fn_(linear) { setType(type); }

QeEasingCurve::QeEasingCurve(const QeEasingCurve& o)
    : type_(o.type_), fn_(o.fn_), config_(o.config_ ? o.config_->clone() : nullptr) {}

QeEasingCurve& QeEasingCurve::operator=(const QeEasingCurve& o) {
  if (this == &o) return *this;
  // The clone is made before the old config is freed, so config_ never points at a deleted object.
  QeEasingConfig* copy = o.config_ ? o.config_->clone() : nullptr;
  delete config_;
  config_ = copy;
  type_ = o.type_;
  fn_ = o.fn_;
  return *this;
}

QeEasingCurve::~QeEasingCurve() { delete config_; }

void QeEasingCurve::setType(int type) {
  if (type == type_) return;
  bool remembered = config_ != nullptr;
  double period = 0.3, amplitude = 1.0, overshoot = 1.70158;
  if (config_) {
    period = config_->period;
    amplitude = config_->amplitude;
    overshoot = config_->overshoot;
    delete config_;
    config_ = nullptr;
  }
  if ((type >= 29 && type <= 40) || remembered) {
    config_ = configFor(type);
    config_->period = period;
    config_->amplitude = amplitude;
    config_->overshoot = overshoot;
    fn_ = nullptr;
  } else if (type != Custom) {
    fn_ = functionOf(type);
  }
  type_ = type;
}

double QeEasingCurve::valueAt(double x) const {
  if (x < 0) x = 0;
  if (x > 1) x = 1;
  if (fn_) return fn_(x);
  if (config_) return config_->value(x);
  return x;
}
