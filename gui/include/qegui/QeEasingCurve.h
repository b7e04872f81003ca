// Easing curves of the property animations: a type with a plain curve function (linear and the
// quadratic in/out/in-out/out-in curves), or, for the parameterised families 29-40, a
// configuration object with period, amplitude and overshoot. A curve that once had a
// configuration object keeps one across later type changes.
#pragma once

typedef double (*QeEasingFunction)(double);

struct QeEasingConfig {
  virtual ~QeEasingConfig() = default;
  virtual double value(double x) const { return x; }
  virtual QeEasingConfig* clone() const { return new QeEasingConfig(*this); }
  int kind = 0;
  double period = 0.3;
  double amplitude = 1.0;
  double overshoot = 1.70158;
};

class QeEasingCurve {
 public:
  enum Type { Linear = 0, InQuad = 1, OutQuad = 2, InOutQuad = 3, OutInQuad = 4, Custom = 45 };

  explicit QeEasingCurve(int type = Linear);
  QeEasingCurve(const QeEasingCurve& o);
  QeEasingCurve& operator=(const QeEasingCurve& o);
  virtual ~QeEasingCurve();

  void setType(int type);
  int type() const { return type_; }
  // x is clamped to [0, 1].
  virtual double valueAt(double x) const;
  const QeEasingConfig* config() const { return config_; }
  // Parameters of the configuration object (nothing without one).
  void setPeriod(double p) { if (config_) config_->period = p; }
  void setAmplitude(double a) { if (config_) config_->amplitude = a; }
  void setOvershoot(double o) { if (config_) config_->overshoot = o; }

 private:
  int type_ = Linear;
  QeEasingFunction fn_ = nullptr;
  QeEasingConfig* config_ = nullptr;
};
