/*
 * Runs time-driven animations. The abstract animation keeps a state and a current time, is
 * registered with the animation driver while running, and splits total time into a loop number and
 * a loop time. The variant animation eases the loop progress, finds the two key values around it
 * and interpolates between them; the property animation writes each result into a property of its
 * target graphics item. Driver ticks call setTime, which leads to applyLoopTime, updateInterval
 * and applyValue. Notifications may delete the animation, so setState and setTime watch it through
 * a counted reference before touching members again.
 */
#include "qegui/QeAnimation.h"

#include <cmath>

#include "qegui/QeAnimationDriver.h"
#include "qegui/QeDeleteLater.h"

// Only the property animation is registered with a factory; the other two are registered as
// abstract.
QE_REGISTER_ABSTRACT_CLASS(QeAbstractAnimation, QeRttiObject, 'AANN')
QE_REGISTER_ABSTRACT_CLASS(QeVariantAnimation, QeAbstractAnimation, 'VANN')
QE_REGISTER_CLASS_IMPL(QePropertyAnimation, QeVariantAnimation, 'PPAN',
                       &QePropertyAnimation::create)

// --- abstract animation ------------------------------------------------------------------

QeAbstractAnimation::~QeAbstractAnimation() {
  // Out of the driver without notifications, and off the target item.
  if (registered_) QeAnimationDriver::instance().unregisterAnimation(this);
  // The field is cleared before detachAnimation so that any call back into this animation already
  // sees no target.
  if (targetItem_) {
    QeGraphicsItem* item = targetItem_;
    targetItem_ = nullptr;
    item->detachAnimation(this);
  }
}

void QeAbstractAnimation::start(int policy) {
  if (state_ == Running) return;
  // The delete policy is recorded only when the animation actually starts; start on a running
  // animation changes nothing.
  deleteWhenStopped_ = policy == DeleteWhenStopped;
  setState(Running);
}

void QeAbstractAnimation::setState(int state) {
  // With a loop count of 0 no state change ever happens.
  if (state == state_ || loopCount_ == 0) return;
  int old = state_;
  // Leaving Stopped resets both times, so every run starts from 0.
  if (old == Stopped) {
    totalCurrentTime_ = 0;
    currentLoopTime_ = 0;
  }
  state_ = state;
  // A notification may delete the animation: watch it through a counted reference.
  QeCountedRef self(static_cast<QeRttiObject*>(this));
  if (old == Running) QeAnimationDriver::instance().unregisterAnimation(this);
  if (state == Running) QeAnimationDriver::instance().registerAnimation(this);
  stateChanged(state, old);
  // If a notification deleted the animation or changed its state again, nothing more is done.
  if (!self.get() || state_ != state) return;
  // Deletion is deferred, so the caller's stack can still use the object.
  if (state == Stopped && deleteWhenStopped_)
    deleteLater(this);
  else if (state == Running && old == Stopped)
    setTime(totalCurrentTime_);
}

// The time is clamped to 0..duration, with no upper bound when duration is -1. With duration 250,
// t=100 gives loop 0 and loop time 100; t=300 is clamped to 250, giving loop 1, which becomes loop
// time 250 and loop 0 when the loop count is 1 and loop time 0 otherwise. Reaching the clamp end
// stops the animation.
void QeAbstractAnimation::setTime(int t) {
  int total = duration_;  // one loop, forward
  if (t < 0) t = 0;
  if (total != -1 && t > total) t = total;
  totalCurrentTime_ = t;
  currentLoop_ = duration_ > 0 ? t / duration_ : 0;
  if (currentLoop_ == loopCount_) {
    currentLoopTime_ = duration_;
    currentLoop_ = 0;
  } else {
    currentLoopTime_ = duration_ > 0 ? t % duration_ : t;
  }
  QeCountedRef self(static_cast<QeRttiObject*>(this));
  applyLoopTime(currentLoopTime_);
  if (self.get() && totalCurrentTime_ == total) stop();
}

void QeAbstractAnimation::setTargetItem(QeGraphicsItem* item) {
  if (item == targetItem_) return;
  if (targetItem_) {
    QeGraphicsItem* old = targetItem_;
    targetItem_ = nullptr;
    old->detachAnimation(this);
  }
  if (item) item->attachAnimation(this);
  targetItem_ = item;
}

// --- variant animation -------------------------------------------------------------------

namespace {

// Each integer interpolator computes (1-x)*a + x*b in double and truncates toward zero when
// casting: 10 to 20 at x=0.25 gives 12.5, stored as 12.
QeVariant lerpInt(const QeVariant& a, const QeVariant& b, double x) {
  return QeVariant(static_cast<int>((1 - x) * a.getInt() + x * b.getInt()));
}
QeVariant lerpUInt(const QeVariant& a, const QeVariant& b, double x) {
  return QeVariant(static_cast<unsigned>((1 - x) * a.getUInt() + x * b.getUInt()));
}
QeVariant lerpDouble(const QeVariant& a, const QeVariant& b, double x) {
  return QeVariant((1 - x) * a.getDouble() + x * b.getDouble());
}
QeVariant lerpFloat(const QeVariant& a, const QeVariant& b, double x) {
  float fx = static_cast<float>(x);
  return QeVariant((1.0f - fx) * a.getFloat() + fx * b.getFloat());
}
QeVariant lerpLongLong(const QeVariant& a, const QeVariant& b, double x) {
  return QeVariant(static_cast<long long>((1 - x) * a.getLongLong() + x * b.getLongLong()));
}
QeVariant lerpULongLong(const QeVariant& a, const QeVariant& b, double x) {
  return QeVariant(static_cast<unsigned long long>((1 - x) * a.getULongLong() +
                                                   x * b.getULongLong()));
}
double mix(double a, double b, double x) { return (1 - x) * a + x * b; }
QeVariant lerpRectF(const QeVariant& a, const QeVariant& b, double x) {
  QeRectF p = a.getRectF(), q = b.getRectF();
  return QeVariant(QeRectF(mix(p.x, q.x, x), mix(p.y, q.y, x), mix(p.width, q.width, x),
                           mix(p.height, q.height, x)));
}
// Rects have inclusive right and bottom edges, so width and height are interpolated and the edges
// are rebuilt as left + w - 1 and top + h - 1.
QeVariant lerpRect(const QeVariant& a, const QeVariant& b, double x) {
  QeRect p = a.getRect(), q = b.getRect();
  int left = static_cast<int>(mix(p.left, q.left, x));
  int top = static_cast<int>(mix(p.top, q.top, x));
  int w = static_cast<int>(mix(p.width(), q.width(), x));
  int h = static_cast<int>(mix(p.height(), q.height(), x));
  return QeVariant(QeRect(left, top, left + w - 1, top + h - 1));
}
QeVariant lerpPointF(const QeVariant& a, const QeVariant& b, double x) {
  QePointF p = a.getPointF(), q = b.getPointF();
  return QeVariant(QePointF(mix(p.x, q.x, x), mix(p.y, q.y, x)));
}
// Each weighted term is rounded separately before summing, unlike the truncating integer
// interpolators.
int roundedSum(int a, int b, double x) { return qeRound(a * (1 - x)) + qeRound(b * x); }
QeVariant lerpPoint(const QeVariant& a, const QeVariant& b, double x) {
  QePoint p = a.getPoint(), q = b.getPoint();
  return QeVariant(QePoint(roundedSum(p.x, q.x, x), roundedSum(p.y, q.y, x)));
}
QeVariant lerpSizeF(const QeVariant& a, const QeVariant& b, double x) {
  QeSizeF p = a.getSizeF(), q = b.getSizeF();
  return QeVariant(QeSizeF(mix(p.width, q.width, x), mix(p.height, q.height, x)));
}
QeVariant lerpSize(const QeVariant& a, const QeVariant& b, double x) {
  QeSize p = a.getSize(), q = b.getSize();
  return QeVariant(QeSize(roundedSum(p.width, q.width, x), roundedSum(p.height, q.height, x)));
}
QeVariant nullValue(const QeVariant&, const QeVariant&, double) { return QeVariant(); }

}  // namespace

// Maps a variant type code to its interpolator; any code not listed falls back to nullValue, so
// values of that type animate as a null variant.
QeVariantAnimation::Interpolator QeVariantAnimation::interpolatorFor(int code) {
  switch (code) {
    case 4: return lerpInt;
    case 5: return lerpUInt;
    case 6: return lerpDouble;
    case 7: return lerpFloat;
    case 8: return lerpLongLong;
    case 9: return lerpULongLong;
    case 11: return lerpRectF;
    case 12: return lerpRect;
    case 13: return lerpPointF;
    case 14: return lerpPoint;
    case 15: return lerpSizeF;
    case 16: return lerpSize;
    default: return nullValue;
  }
}

QeVariantAnimation::QeVariantAnimation(QeObject* parent) : QeAbstractAnimation(parent) {
  setDuration(250);
}

QeVariant QeVariantAnimation::interpolate(const QeVariant& from, const QeVariant& to,
                                          double progress) {
  // Null or mismatched endpoints always give a null variant; otherwise the interpolator cached by
  // updateInterval is used, or one looked up from from's type.
  if (from.isNull() || to.isNull() || from.type() != to.type()) return QeVariant();
  return (interpolator_ ? interpolator_ : interpolatorFor(from.type()))(from, to, progress);
}

// Keys stay sorted by progress: setting 0.5 into keys at {0, 1} inserts it at index 1, an equal
// progress replaces the value, and a null value deletes that key. Progress outside 0..1 is
// ignored.
void QeVariantAnimation::setKeyValue(double progress, const QeVariant& value) {
  if (progress < 0 || progress > 1) return;
  int i = 0;
  while (i < keys_.size() && keys_.at(i).first < progress) ++i;
  if (i < keys_.size() && keys_.at(i).first == progress) {
    if (value.isNull())
      keys_.removeAt(i);
    else
      keys_[i].second = value;
  } else if (!value.isNull()) {
    keys_.insert(i, KeyValue(progress, value));
  }
  updateInterval(true);
}

void QeVariantAnimation::applyLoopTime(int) { updateInterval(false); }

void QeVariantAnimation::updateInterval(bool force) {
  // With a default start value, one key is enough to form a segment; without one, two keys are
  // needed.
  int needed = defaultStart_.isNull() ? 2 : 1;
  if (keys_.size() < needed) return;
  double progress = duration() == 0 ? 1 : static_cast<double>(currentLoopTime()) / duration();
  double eased = easing_.valueAt(progress);
  // The bracketing segment is only recomputed when forced or when the eased value leaves it,
  // except past an edge already at 0 or 1.
  if (force || (eased < fromProgress_ && fromProgress_ > 0) ||
      (eased > toProgress_ && toProgress_ < 1)) {
    int n = keys_.size();
    int i = 0;
    while (i < n && keys_.at(i).first < eased) ++i;
    KeyValue from, to;
    // Before the first key: if that key is not at 0, or it is the only key, the segment runs from
    // (0, defaultStart_) to it. With one key A at 0.5 and eased 0.2, that is (0, start) to (0.5,
    // A), giving local 0.4.
    if (i == 0) {
      if (keys_.at(0).first != 0 || n == 1) {
        from = KeyValue(0, defaultStart_);
        to = keys_.at(0);
      } else {
        from = keys_.at(0);
        to = keys_.at(1);
      }
    } else if (i == n) {
      // Past the last key the segment ends at (1, defaultStart_) unless the last key sits at 1, so
      // the single-key example at eased 0.8 runs from A back to the start value.
      if (keys_.at(n - 1).first != 1 || n == 1) {
        from = keys_.at(n - 1);
        to = KeyValue(1, defaultStart_);
      } else {
        from = keys_.at(n - 2);
        to = keys_.at(n - 1);
      }
    } else {
      from = keys_.at(i - 1);
      to = keys_.at(i);
    }
    fromProgress_ = from.first;
    fromValue_ = from.second;
    toProgress_ = to.first;
    toValue_ = to.second;
    interpolator_ = interpolatorFor(fromValue_.type());
    if (fromValue_.type() != toValue_.type() || fromValue_.isNull() || toValue_.isNull())
      interpolator_ = nullValue;
  }
  double span = toProgress_ - fromProgress_;
  // A zero-width segment gives local 1, which selects the to value.
  double local = span == 0 ? 1 : (eased - fromProgress_) / span;
  current_ = interpolate(fromValue_, toValue_, local);
  applyValue(current_);
}

// --- property animation ------------------------------------------------------------------

QePropertyAnimation::~QePropertyAnimation() {
  if (QeGraphicsItem* item = targetObject()) item->detachAnimation(this);
}

void QePropertyAnimation::setTargetObject(QeGraphicsItem* item) {
  if (item == targetObject()) return;
  if (QeGraphicsItem* old = targetObject()) old->detachAnimation(this);
  setTargetItem(item);
}

void QePropertyAnimation::attachTo(QeGraphicsItem* item) {
  QeAbstractAnimation::attachTo(item);
  target_ = item;
}

void QePropertyAnimation::detachFrom(QeGraphicsItem* item) {
  QeAbstractAnimation::detachFrom(item);
  // The target is released only when the item being detached is the current target.
  if (targetObject() == item) target_.release();
}

void QePropertyAnimation::applyValue(const QeVariant& value) {
  if (QeGraphicsItem* item = targetObject()) item->setProperty(property_, value);
}
