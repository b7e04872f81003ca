// Anchors: ties an item's edges, centre lines and baseline to lines of its parent or of a
// sibling (with margins), or makes it fill or centre on such an item. The anchors watch every
// item they name and re-apply themselves, through the item's ordinary geometry setters, whenever
// one of them moves or changes size. Misuse is reported as one QeDebug line with the item's
// object name and ignored. GUI thread only.
#pragma once

#include <cstdint>

#include "qegui/QeItemChangeListener.h"
#include "qegui/QeMap.h"

class QeGraphicsItem;

struct QeAnchorLine {
  enum Bit : int {
    kLeft = 1,
    kRight = 2,
    kTop = 4,
    kBottom = 8,
    kHorizontalCenter = 16,
    kVerticalCenter = 32,
    kBaseline = 64,
  };
  enum : int { kHorizontalMask = 19, kVerticalMask = 108 };

  QeGraphicsItem* item = nullptr;
  int line = 0;

  QeAnchorLine() = default;
  QeAnchorLine(QeGraphicsItem* i, int l) : item(i), line(l) {}
  bool operator==(const QeAnchorLine& o) const { return item == o.item && line == o.line; }
  bool operator!=(const QeAnchorLine& o) const { return !(*this == o); }
};

class QeAnchors : public QeItemChangeListener {
 public:
  // Made by QeGraphicsItem::anchors; owned by the item.
  explicit QeAnchors(QeGraphicsItem* item);
  ~QeAnchors() override;

  void setAnchor(int bit, const QeAnchorLine& target);
  void setLeft(const QeAnchorLine& l) { setAnchor(QeAnchorLine::kLeft, l); }
  void setRight(const QeAnchorLine& l) { setAnchor(QeAnchorLine::kRight, l); }
  void setTop(const QeAnchorLine& l) { setAnchor(QeAnchorLine::kTop, l); }
  void setBottom(const QeAnchorLine& l) { setAnchor(QeAnchorLine::kBottom, l); }
  void setHorizontalCenter(const QeAnchorLine& l) { setAnchor(QeAnchorLine::kHorizontalCenter, l); }
  void setVerticalCenter(const QeAnchorLine& l) { setAnchor(QeAnchorLine::kVerticalCenter, l); }
  // A line that holds a target keeps it (the reset is refused with a warning); see setAnchor.
  void resetLeft() { setAnchor(QeAnchorLine::kLeft, QeAnchorLine()); }
  void resetRight() { setAnchor(QeAnchorLine::kRight, QeAnchorLine()); }
  void resetTop() { setAnchor(QeAnchorLine::kTop, QeAnchorLine()); }
  void resetBottom() { setAnchor(QeAnchorLine::kBottom, QeAnchorLine()); }
  void resetHorizontalCenter() { setAnchor(QeAnchorLine::kHorizontalCenter, QeAnchorLine()); }
  void resetVerticalCenter() { setAnchor(QeAnchorLine::kVerticalCenter, QeAnchorLine()); }
  void resetBaseline() { setAnchor(QeAnchorLine::kBaseline, QeAnchorLine()); }

  void setFill(QeGraphicsItem* target);
  void setCenterIn(QeGraphicsItem* target);
  void resetFill() { setFill(nullptr); }
  void resetCenterIn() { setCenterIn(nullptr); }

  void setLeftMargin(double v);
  void setRightMargin(double v);
  void setTopMargin(double v);
  void setBottomMargin(double v);
  void setHorizontalCenterOffset(double v);
  void setVerticalCenterOffset(double v);
  void setBaselineOffset(double v);
  void setMargins(double v);

  double leftMargin() const { return margins_[0]; }
  double rightMargin() const { return margins_[1]; }
  double topMargin() const { return margins_[2]; }
  double bottomMargin() const { return margins_[3]; }
  double verticalCenterOffset() const { return margins_[4]; }
  double horizontalCenterOffset() const { return margins_[5]; }
  double baselineOffset() const { return margins_[6]; }
  double margins() const { return margins_[7]; }
  QeAnchorLine line(int bit) const;
  QeAnchorLine right() const { return lines_[1]; }
  QeAnchorLine bottom() const { return lines_[3]; }
  QeGraphicsItem* fill() const { return fill_; }
  QeGraphicsItem* centerIn() const { return centerIn_; }
  int usedLines() const { return usedLines_; }
  QeGraphicsItem* item() const { return item_; }

  void itemChanged(uint32_t bit, QeGraphicsItem* item, const QeVariant& newValue,
                   const QeVariant& oldValue) override;
  void attached(QeGraphicsItem*) override {}
  void detached(QeGraphicsItem* item) override { forget(item); }

 private:
  void warn(const char* message) const;
  bool isParentOrSibling(const QeGraphicsItem* target) const;
  bool linePosition(const QeAnchorLine& l, double* out) const;
  bool stretch(const QeAnchorLine& e1, double o1, const QeAnchorLine& e2, double o2, int parentLine,
               double* out) const;
  void layOutHorizontal();
  void layOutVertical();
  void applyFill();
  void applyCenterIn();
  void reapply(const QeRectF& now, const QeRectF& before);
  void setMarginAt(int index, double v);
  void addReference(QeGraphicsItem* target, int bit);
  void dropReference(QeGraphicsItem* target, int bit);
  void forget(QeGraphicsItem* target);

  QeGraphicsItem* item_;
  QeGraphicsItem* fill_ = nullptr;
  QeGraphicsItem* centerIn_ = nullptr;
  QeAnchorLine lines_[7];
  double margins_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int usedLines_ = 0;
  // Nesting depth of each step: two levels are ordinary re-application, a third is a loop.
  uint8_t horizontalDepth_ = 0;
  uint8_t verticalDepth_ = 0;
  uint8_t fillDepth_ = 0;
  uint8_t centerDepth_ = 0;
  QeMap<QeGraphicsItem*, int> references_;
};
