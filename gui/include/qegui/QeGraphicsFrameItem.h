// The background of every widget: one nine-patch image per widget state (0 normal, 1 hover,
// 2 pressed, 3 focus, 4 disabled, 5 spare) drawn by child items that fill it, the hover,
// pressed and focus images shown over the normal one while those states are on (the hover
// image fades in over 150 ms and out over 380 ms), an optional fill colour, and animated images
// played through one process-wide frame-animation driver.
#pragma once

#include "qegui/QeColor.h"
#include "qegui/QeDefaultItemEventHandler.h"
#include "qegui/QeGraphicsItem.h"
#include "qegui/QeGuard.h"
#include "qegui/QeImage.h"
#include "qegui/QeMap.h"
#include "qegui/QeMargins.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeTimer.h"

class QeGraphicsMarginsPixmapItem;
class QePropertyAnimation;

class QeGraphicsFrameItem : public QeGraphicsItem, public QeWidgetBackground {
  QE_OBJECT(QeGraphicsFrameItem)

 public:
  enum StateIndex { Normal = 0, Hover = 1, Pressed = 2, Focus = 3, Disabled = 4, StateCount = 6 };
  static constexpr int kFadeInMs = 150;
  static constexpr int kFadeOutMs = 380;

  explicit QeGraphicsFrameItem(QeGraphicsItem* parent = nullptr);
  ~QeGraphicsFrameItem() override;
  static QeRttiObject* create() { return new QeGraphicsFrameItem(); }

  void setStateImage(int index, const QeImage& image);
  void setStateImage(int index, const QeUrl& url);
  void setMargins(const QeMargins& margins);
  void setColor(const QeColor& color);
  void setRepaintOnStateChange(bool on) { repaintOnStateChange_ = on; }
  void setHovered(bool on);
  void setPressed(bool on);
  void setFocused(bool on);
  bool isHovered() const { return hovered_; }
  bool isPressed() const { return pressed_; }
  bool isFocused() const { return focused_; }
  // The widget handler's switch (QeWidgetBackground).
  void setBackgroundState(int kind, bool on) override;

  // The sub-item of a state, null until an image was set for it.
  QeGraphicsMarginsPixmapItem* stateItem(int index) const;
  // The image that plays (pressed, focus, hover when their states are on, else normal).
  QeImage currentImage() const;
  virtual void advanceFrame();
  void paint(QePainter* painter, void* option) override;

 private:
  QeGraphicsMarginsPixmapItem* ensureStateItem(int index);
  void switchState(bool& flag, bool on, int index);
  void showStateImage(int index, bool on);
  void refreshAnimation();
  QeMargins margins_;
  QeColor color_{0, 0, 0, 0};
  unsigned fadeMask_ = 0;
  bool disabled_ = false, hovered_ = false, pressed_ = false, focused_ = false;
  bool fillCenter_ = true, repaintOnStateChange_ = true;
  QeGraphicsMarginsPixmapItem* states_[StateCount] = {};
  QeGuard<QePropertyAnimation> fades_[StateCount];
};

// Advances the frames of animated state images: each frame item waits for its active frame's
// delay; one timer runs at the shortest remaining wait.
class QeFrameAnimationDriver : public QeReceiverAnchor {
 public:
  static QeFrameAnimationDriver& instance();
  // A delay above 0 (re)schedules the item, anything else removes it.
  void schedule(QeGraphicsFrameItem* item, int delayMs);
  void remove(QeGraphicsFrameItem* item);
  bool contains(QeGraphicsFrameItem* item) const { return items_.contains(item); }
  int remaining(QeGraphicsFrameItem* item) const { return items_.value(item, 0); }
  int interval() const { return interval_; }
  // One timeout: the interval has passed for every waiting item.
  void tick();

 private:
  QeFrameAnimationDriver();
  void replan();
  QeMap<QeGraphicsFrameItem*, int> items_;
  QeTimer timer_;
  int interval_ = 0;
};
