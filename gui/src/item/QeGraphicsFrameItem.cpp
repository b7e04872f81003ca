/*
 * Draws a frame as an optional solid colour fill plus a stretchable pixmap child for each state
 * index (such as normal, hover, pressed, focus and disabled); each child is created on demand and
 * anchored to fill the item. Hover, press and focus changes go through switchState, which rechecks
 * animation and then shows or hides the matching child, fading it with a property animation when
 * that state's bit is set in fadeMask_. Pixmaps with several frames are stepped by a shared
 * driver: refreshAnimation registers the item with the delay of the image that currentImage picks,
 * and the driver's single timer calls advanceFrame when that delay runs out, which schedules the
 * next frame's delay.
 */
#include "qegui/QeGraphicsFrameItem.h"

#include <climits>
#include <cmath>

#include "qegui/QeAnchors.h"
#include "qegui/QeAnimation.h"
#include "qegui/QeEasingCurve.h"
#include "qegui/QePainter.h"
#include "qegui/QeSimpleItems.h"

QE_REGISTER_CLASS_IMPL(QeGraphicsFrameItem, QeGraphicsItem, 'QGFM', &QeGraphicsFrameItem::create)

namespace {
constexpr int kFadeEasing = 3;
// Rounds half up to an integer; for example, 2.5 gives 3 and -2.5 gives -2.
int whole(double v) { return static_cast<int>(std::floor(v + 0.5)); }
}  // namespace

QeGraphicsFrameItem::QeGraphicsFrameItem(QeGraphicsItem* parent) : QeGraphicsItem(parent) {
  setObjectName(QeString(L"frameitem"));
  // Creates the driver, and connects its timer, before this item can schedule any frame.
  QeFrameAnimationDriver::instance();
  // Only hover fades by default; the other states show or hide at once.
  fadeMask_ |= 1u << Hover;
}

QeGraphicsFrameItem::~QeGraphicsFrameItem() {
  // The driver keeps raw item pointers, so the item leaves it here; running fades are stopped so
  // none keeps animating a child of this item.
  QeFrameAnimationDriver::instance().remove(this);
  for (QeGuard<QePropertyAnimation>& fade : fades_)
    if (fade) fade->stop();
}

QeGraphicsMarginsPixmapItem* QeGraphicsFrameItem::stateItem(int index) const {
  return index >= 0 && index < StateCount ? states_[index] : nullptr;
}

QeGraphicsMarginsPixmapItem* QeGraphicsFrameItem::ensureStateItem(int index) {
  if (index < 0 || index >= StateCount) return nullptr;
  if (!states_[index]) {
    QeGraphicsMarginsPixmapItem* sub = new QeGraphicsMarginsPixmapItem(this);
    // Z order follows the index, so a higher state's image is drawn above lower ones; only the
    // normal image starts visible.
    sub->setZValue(index);
    sub->setMargins(margins_);
    sub->setFillCenter(fillCenter_);
    sub->setVisible(index == Normal);
    sub->anchors()->setFill(this);
    states_[index] = sub;
  }
  return states_[index];
}

void QeGraphicsFrameItem::setStateImage(int index, const QeImage& image) {
  QeGraphicsMarginsPixmapItem* sub = ensureStateItem(index);
  if (!sub) return;
  sub->setPixmap(image);
  // Taking the image's size must not undo the fill.
  sub->anchors()->resetFill();
  sub->anchors()->setFill(this);
  // The new image may be the one currentImage now picks, so its frame animation is started or
  // stopped here.
  refreshAnimation();
  update();
}

void QeGraphicsFrameItem::setStateImage(int index, const QeUrl& url) {
  setStateImage(index, loadImage(url));
}

void QeGraphicsFrameItem::setMargins(const QeMargins& margins) {
  margins_ = margins;
  for (QeGraphicsMarginsPixmapItem* sub : states_)
    if (sub) sub->setMargins(margins);
  update();
}

void QeGraphicsFrameItem::setColor(const QeColor& color) {
  color_ = color;
  update();
}

void QeGraphicsFrameItem::paint(QePainter* painter, void*) {
  // A fully transparent colour paints nothing; the pixmap children draw themselves.
  if (color_.a == 0) return;
  const QeRectF r = rect();
  // Edges are rounded to whole pixels; for example, x 10.4 and width 20.6 fill from 10 with width
  // 21.
  painter->fillRect(QeRectF(whole(r.x), whole(r.y), whole(r.width), whole(r.height)), color_);
}

void QeGraphicsFrameItem::setHovered(bool on) { switchState(hovered_, on, Hover); }
void QeGraphicsFrameItem::setPressed(bool on) { switchState(pressed_, on, Pressed); }
void QeGraphicsFrameItem::setFocused(bool on) { switchState(focused_, on, Focus); }

// Kinds other than hover, pressed and focus are ignored.
void QeGraphicsFrameItem::setBackgroundState(int kind, bool on) {
  switch (kind) {
    case QeWidgetBackground::Hover: setHovered(on); break;
    case QeWidgetBackground::Pressed: setPressed(on); break;
    case QeWidgetBackground::Focus: setFocused(on); break;
    default: break;
  }
}

void QeGraphicsFrameItem::switchState(bool& flag, bool on, int index) {
  // Calling again with the same value does nothing, so no fade restarts.
  if (flag == on) return;
  flag = on;
  refreshAnimation();
  if (repaintOnStateChange_) update();
  showStateImage(index, on);
}

void QeGraphicsFrameItem::showStateImage(int index, bool on) {
  QeGraphicsMarginsPixmapItem* sub = states_[index];
  // A state without a loaded image changes nothing visible, and the lower image keeps showing.
  if (!sub || sub->pixmap().isNull()) return;
  if (!(fadeMask_ & (1u << index))) {
    sub->setVisible(on);
    return;
  }
  // A fade still running for this state is stopped first, so two animations never drive the same
  // opacity; fading out keeps the child visible and lowers only its opacity.
  if (fades_[index]) fades_[index]->stop();
  sub->setVisible(true);
  QePropertyAnimation* fade = new QePropertyAnimation();
  fade->setTargetObject(sub);
  fade->setPropertyName(QeString(L"opacity"));
  fade->setStartValue(QeVariant(on ? 0.0 : 1.0));
  fade->setEndValue(QeVariant(on ? 1.0 : 0.0));
  fade->setDuration(on ? kFadeInMs : kFadeOutMs);
  fade->setEasingCurve(QeEasingCurve(kFadeEasing));
  fades_[index] = fade;
  fade->start(QeAbstractAnimation::DeleteWhenStopped);
}

QeImage QeGraphicsFrameItem::currentImage() const {
  // Yields the state's pixmap, or a null image when the child is missing or empty.
  auto image = [this](int i) {
    return states_[i] && !states_[i]->pixmap().isNull() ? states_[i]->pixmap() : QeImage();
  };
  // Priority is disabled, pressed, focus, hover, then normal, and a set flag whose state has no
  // image falls through; for example, pressed and hovered with only a hover image shows the hover
  // image.
  if (disabled_ && !image(Disabled).isNull()) return image(Disabled);
  if (pressed_ && !image(Pressed).isNull()) return image(Pressed);
  if (focused_ && !image(Focus).isNull()) return image(Focus);
  if (hovered_ && !image(Hover).isNull()) return image(Hover);
  return image(Normal);
}

void QeGraphicsFrameItem::refreshAnimation() {
  QeImage image = currentImage();
  QeFrameAnimationDriver& driver = QeFrameAnimationDriver::instance();
  // Missing or single-frame images need no timer.
  if (image.isNull() || image.frameCount() < 2) {
    driver.remove(this);
    return;
  }
  if (image.frameDelay() > 0) {
    driver.schedule(this, image.frameDelay());
    return;
  }
  // With a zero delay on the current frame, steps at most frameCount times and stops once
  // frameDelay reports a positive value; each advanceFrame schedules the delay of the frame it
  // moved to, and a zero delay makes schedule remove the item.
  for (int tried = 0; tried < image.frameCount(); ++tried) {
    advanceFrame();
    if (image.frameDelay() > 0) break;
  }
}

void QeGraphicsFrameItem::advanceFrame() {
  QeImage image = currentImage();
  if (image.isNull() || image.frameCount() < 2) return;
  // Wraps to the first frame after the last; for example, frame 4 of 5 becomes 0.
  image.setActiveFrame((image.activeFrame() + 1) % image.frameCount());
  QeFrameAnimationDriver::instance().schedule(this, image.frameDelay());
  update();
  // Children showing the same image data are repainted too, since they draw the frame that just
  // changed.
  for (QeGraphicsMarginsPixmapItem* sub : states_)
    if (sub && sub->pixmap().data() == image.data()) sub->update();
}

// --- frame-animation driver ------------------------------------------------------------------

QeFrameAnimationDriver& QeFrameAnimationDriver::instance() {
  static QeFrameAnimationDriver* driver = new QeFrameAnimationDriver();
  return *driver;
}

QeFrameAnimationDriver::QeFrameAnimationDriver() {
  timer_.expired.connect(this, &QeFrameAnimationDriver::tick);
}

// items_ maps each waiting item to the milliseconds it has left.
void QeFrameAnimationDriver::schedule(QeGraphicsFrameItem* item, int delayMs) {
  if (!item) return;
  // A non-positive delay means the frame never advances, so the item is dropped.
  if (delayMs <= 0) {
    remove(item);
    return;
  }
  items_.set(item, delayMs);
  // The timer needs replanning only when it is idle or when this delay is shorter than the current
  // interval; a longer delay is counted down by later ticks.
  if (interval_ == 0 || delayMs < interval_) replan();
}

void QeFrameAnimationDriver::remove(QeGraphicsFrameItem* item) {
  if (items_.remove(item) && items_.isEmpty()) replan();
}

void QeFrameAnimationDriver::tick() {
  // Each waiting item is taken to have spent one full interval; for example, with an interval of
  // 40, an item at 100 goes to 60 and one at 30 is advanced.
  const int elapsed = interval_;
  // Iterates over a copy because advanceFrame adds items back while the loop runs; the contains
  // check skips items removed in the meantime.
  const QeMap<QeGraphicsFrameItem*, int> snapshot = items_;
  for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
    if (!items_.contains(it->first) || it->second <= 0) continue;
    const int left = items_.value(it->first) - elapsed;
    if (left > 0) {
      items_.set(it->first, left);
      continue;
    }
    // Due: advancing schedules it again with the next frame's delay.
    items_.remove(it->first);
    it->first->advanceFrame();
  }
  // The timer restarts at the smallest remaining delay.
  replan();
}

void QeFrameAnimationDriver::replan() {
  int next = INT_MAX;
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->second > 0 && it->second < next) next = it->second;
  if (next == INT_MAX) {
    // Nothing waits: no timer needs to run.
    interval_ = 0;
    timer_.stop();
    return;
  }
  interval_ = next;
  // Restarts the timer only when the interval differs or the timer has stopped, so an unchanged
  // plan is not reset.
  if (timer_.interval() != next || !timer_.isActive()) timer_.start(next);
}
