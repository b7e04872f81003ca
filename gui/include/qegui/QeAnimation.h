// Property animations. An animation runs from start() until its duration is reached or stop();
// while running it is advanced by the process-wide QeAnimationDriver every 16 ms. A variant
// animation interpolates between key values (progress 0..1) through an easing curve; a property
// animation writes the value into a property of its target item ("opacity", or a dynamic one).
#pragma once

#include <utility>

#include "qegui/QeCountedRef.h"
#include "qegui/QeEasingCurve.h"
#include "qegui/QeGraphicsItem.h"
#include "qegui/QeObject.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeVariant.h"
#include "qegui/QeVector.h"

class QeAbstractAnimation : public QeObject, public QeRttiObject, public QeItemAnimationLink {
  QE_OBJECT(QeAbstractAnimation)

 public:
  enum State { Stopped = 0, Paused = 1, Running = 2 };
  enum DeletionPolicy { KeepWhenStopped = 0, DeleteWhenStopped = 1 };

  explicit QeAbstractAnimation(QeObject* parent = nullptr) : QeObject(parent) {}
  ~QeAbstractAnimation() override;

  virtual void applyLoopTime(int loopTime) = 0;
  virtual void stateChanged(int, int) {}
  virtual void directionChanged(int) {}
  void attachTo(QeGraphicsItem* item) override { targetItem_ = item; }
  // Forgets the item (the item calls this when it drops the animation or is destroyed).
  void detachFrom(QeGraphicsItem* item) override {
    if (item == targetItem_) targetItem_ = nullptr;
  }
  void stopForItemDestroyed() override { stop(); }

  void setDuration(int ms) { duration_ = ms; }
  int duration() const { return duration_; }
  void start(int policy = KeepWhenStopped);
  void stop() { setState(Stopped); }
  void setState(int state);
  int state() const { return state_; }
  void setTime(int ms);
  int currentTime() const { return totalCurrentTime_; }
  int currentLoopTime() const { return currentLoopTime_; }
  int loopCount() const { return loopCount_; }
  void setTargetItem(QeGraphicsItem* item);
  QeGraphicsItem* targetItem() const { return targetItem_; }

  // Driver bookkeeping.
  bool isRegistered() const { return registered_; }
  void setRegistered(bool on) { registered_ = on; }

 private:
  int state_ = Stopped;
  int direction_ = 0;
  int duration_ = 0;
  int totalCurrentTime_ = 0;
  int currentLoopTime_ = 0;
  int loopCount_ = 1;
  int currentLoop_ = 0;
  bool deleteWhenStopped_ = false;
  bool registered_ = false;
  QeGraphicsItem* targetItem_ = nullptr;
};

class QeVariantAnimation : public QeAbstractAnimation {
  QE_OBJECT(QeVariantAnimation)

 public:
  typedef QeVariant (*Interpolator)(const QeVariant& from, const QeVariant& to, double progress);
  typedef std::pair<double, QeVariant> KeyValue;

  explicit QeVariantAnimation(QeObject* parent = nullptr);
  void applyLoopTime(int loopTime) override;
  virtual void applyValue(const QeVariant& value) = 0;
  virtual QeVariant interpolate(const QeVariant& from, const QeVariant& to, double progress);

  void setStartValue(const QeVariant& v) { setKeyValue(0, v); }
  void setEndValue(const QeVariant& v) { setKeyValue(1, v); }
  void setKeyValue(double progress, const QeVariant& value);
  void setDefaultStartValue(const QeVariant& v) { defaultStart_ = v; }
  void setEasingCurve(const QeEasingCurve& curve) { easing_ = curve; }
  const QeEasingCurve& easingCurve() const { return easing_; }
  const QeVariant& currentValue() const { return current_; }
  const QeVector<KeyValue>& keyValues() const { return keys_; }

  // value = (1 - x)·from + x·to by type code; null for other types or mixed types.
  static Interpolator interpolatorFor(int typeCode);

 private:
  void updateInterval(bool force);
  QeVariant current_;
  QeVariant defaultStart_;
  double fromProgress_ = 0;
  QeVariant fromValue_;
  double toProgress_ = 0;
  QeVariant toValue_;
  QeEasingCurve easing_;
  QeVector<KeyValue> keys_;
  Interpolator interpolator_ = nullptr;
};

class QePropertyAnimation : public QeVariantAnimation {
  QE_OBJECT(QePropertyAnimation)

 public:
  explicit QePropertyAnimation(QeObject* parent = nullptr) : QeVariantAnimation(parent) {}
  ~QePropertyAnimation() override;
  static QeRttiObject* create() { return new QePropertyAnimation(); }

  void setTargetObject(QeGraphicsItem* item);
  QeGraphicsItem* targetObject() const { return static_cast<QeGraphicsItem*>(target_.get()); }
  void setPropertyName(const QeString& name) { property_ = name; }
  const QeString& propertyName() const { return property_; }

  void attachTo(QeGraphicsItem* item) override;
  void detachFrom(QeGraphicsItem* item) override;
  void applyValue(const QeVariant& value) override;

 private:
  QeCountedRef target_;
  QeString property_;
};
