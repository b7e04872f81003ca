// Positioners: items that place their visible, non-empty children one after another (a row sets
// their x, a column their y) with a fixed spacing and take the size of what they hold. They watch
// their children's geometry, visibility and destruction and relay out synchronously; children are
// moved only through the item's ordinary position setters. GUI thread only.
#pragma once

#include <cstdint>

#include "qegui/QeGraphicsItem.h"
#include "qegui/QeItemChangeListener.h"
#include "qegui/QeVector.h"

class QeBasePositioner : public QeGraphicsItem {
  QE_OBJECT(QeBasePositioner)

 public:
  struct Record {
    QeGraphicsItem* item = nullptr;
    uint8_t laidOut = 0;
    bool operator==(const Record& o) const { return item == o.item && laidOut == o.laidOut; }
  };

  explicit QeBasePositioner(QeGraphicsItem* parent = nullptr, QeItemScene* scene = nullptr);
  ~QeBasePositioner() override;

  void setSpacing(double spacing);
  double spacing() const { return spacing_; }
  int orientation() const { return orientation_; }
  const QeVector<Record>& positioned() const { return positioned_; }
  bool anchorConflict() const { return anchorConflict_; }

  QeVariant itemChange(int code, const QeVariant& value) override;
  void relayout();

  // Places the laid-out children and reports the size they take (the base places nothing).
  virtual void layOutChildren(QeSizeF* content) { (void)content; }
  virtual void checkChildAnchors() {}
  // Change hooks for the watched children; each relays out.
  virtual void childGeometryChanged(QeGraphicsItem* child, const QeRectF& now,
                                    const QeRectF& before);
  virtual void childVisibilityChanged(QeGraphicsItem* child);
  virtual void childDestroyed(QeGraphicsItem* child);

 protected:
  // Shared by the row and column checks: sets the conflict bit when a positioned child's anchors
  // use any of lineMask or fill/centre-in, and reports while it is set.
  void checkAnchors(int lineMask, const char* message);

  int orientation_ = 0;

 private:
  class ChildWatcher : public QeItemChangeListener {
   public:
    explicit ChildWatcher(QeBasePositioner* owner) : owner_(owner) {
      setChangeMask(kGeometry | 2 | kVisibility | 8 | kDestroyed, true);
    }
    void itemChanged(uint32_t bit, QeGraphicsItem* item, const QeVariant& newValue,
                     const QeVariant& oldValue) override;
    void attached(QeGraphicsItem*) override {}
    void detached(QeGraphicsItem*) override {}

   private:
    QeBasePositioner* owner_;
  };

  ChildWatcher watcher_;
  QeVector<Record> positioned_;
  double spacing_ = 0;
  bool positioning_ = false;
  bool anchorConflict_ = false;
  double contentWidth_ = 0;
  double contentHeight_ = 0;
};

class QeRowPositioner : public QeBasePositioner {
  QE_OBJECT(QeRowPositioner)

 public:
  explicit QeRowPositioner(QeGraphicsItem* parent = nullptr, QeItemScene* scene = nullptr);
  void layOutChildren(QeSizeF* content) override;
  void checkChildAnchors() override;
};

class QeColumnPositioner : public QeBasePositioner {
  QE_OBJECT(QeColumnPositioner)

 public:
  explicit QeColumnPositioner(QeGraphicsItem* parent = nullptr, QeItemScene* scene = nullptr);
  void layOutChildren(QeSizeF* content) override;
  void checkChildAnchors() override;
};
