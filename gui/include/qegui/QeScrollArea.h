// A scroll area: moves one content item under scroll bars that appear when the content
// outgrows the area and hide when it fits again; the wheel over the content scrolls it.
// GUI thread only.
#pragma once

#include "qegui/QeItemChangeListener.h"
#include "qegui/QeWidgetItem.h"

class QeScrollBar;

class QeScrollArea : public QeWidgetItem {
  QE_OBJECT(QeScrollArea)

 public:
  explicit QeScrollArea(QeGraphicsItem* parent = nullptr);
  ~QeScrollArea() override;
  static QeRttiObject* create() { return new QeScrollArea(); }

  // The area owns the item; the previous content is deleted. Content deleted by anyone else
  // leaves the area without content.
  void setWidget(QeGraphicsItem* item);
  QeGraphicsItem* widget() const { return content_; }
  // f in [0, 1]: the share of the overflow scrolled past.
  void scrollVertically(double f);
  void scrollHorizontally(double f);
  QeScrollBar* verticalBar() const { return vertical_; }
  QeScrollBar* horizontalBar() const { return horizontal_; }

 private:
  class Listener : public QeItemChangeListener {
   public:
    explicit Listener(QeScrollArea* area) : area_(area) { setChangeMask(kGeometry, true); }
    void itemChanged(uint32_t bit, QeGraphicsItem* item, const QeVariant& newValue,
                     const QeVariant& oldValue) override;
    void attached(QeGraphicsItem*) override {}
    // The content's owner may delete it: the area forgets it then.
    void detached(QeGraphicsItem* item) override;

   private:
    QeScrollArea* area_;
  };
  static void contentWheel(QeGraphicsItem* owner, QeEvent* e);
  double contentWidth() const;
  double contentHeight() const;
  void applyVisiblePart();
  void updateBars();
  void geometryChanged();

  QeGraphicsItem* content_ = nullptr;
  QeScrollBar* horizontal_ = nullptr;
  QeScrollBar* vertical_ = nullptr;
  Listener listener_{this};
  bool scrolling_ = false;
};
