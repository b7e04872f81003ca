// A scene stand-in that records what items ask of it and answers hit tests from a list.
#pragma once

#include <vector>

#include "qegui/QeEventDispatcher.h"
#include "qegui/QeEventHandler.h"
#include "qegui/QeGraphicsItem.h"
#include "qegui/QeItemScene.h"

// Each override either appends to a public vector or sets a public pointer, so tests assert on
// topLevel, dirty, updates and changes directly and may preset focus, hover, allKeys, root,
// grabber or under themselves.
class FakeScene : public QeItemScene {
 public:
  ~FakeScene() override;
  void addItem(QeGraphicsItem* item) override;
  void removeItem(QeGraphicsItem* item) override;
  void addTopLevelItem(QeGraphicsItem* item) override { topLevel.push_back(item); }
  void removeTopLevelItem(QeGraphicsItem* item) override;
  void markItemDirty(QeGraphicsItem* item, const QeRectF&) override { dirty.push_back(item); }
  void update(const QeRectF& r) override { updates.push_back(r); }
  void itemChanged(QeGraphicsItem*, int code, const QeVariant&, const QeVariant&) override {
    changes.push_back(code);
  }
  void setFocusItem(QeGraphicsItem* item, int reason) override {
    focus = item;
    focusReason = reason;
  }
  // True whenever any item holds focus, read straight from the focus field.
  bool hasFocusBit() const override { return focus != nullptr; }
  // Only slots 0, 1, 4 and 6 map to fields (hover, focus, allKeys, root); every other slot returns
  // null.
  QeGraphicsItem* roleItem(int slot) const override {
    return slot == 1 ? focus : slot == 0 ? hover : slot == 4 ? allKeys : slot == 6 ? root : nullptr;
  }
  QeGraphicsItem* mouseGrabber() const override { return grabber; }
  // Only the current grabber can be released; ungrabbing any other item leaves grabber unchanged.
  void ungrabMouse(QeGraphicsItem* item) override {
    if (grabber == item) grabber = nullptr;
  }
  int itemsAt(const QePointF&, QeGraphicsItem** out, int max) const override;
  bool sendEvent(QeGraphicsItem* item, QeEvent* event) override;
  QeSceneEventHandler* eventHandler() const override { return handler; }

  // under is the fixed answer to itemsAt for every point, in list order; dirty keeps one entry per
  // markItemDirty call, duplicates included.
  std::vector<QeGraphicsItem*> topLevel, dirty, under;
  std::vector<QeRectF> updates;
  std::vector<int> changes;
  QeGraphicsItem* focus = nullptr;
  QeGraphicsItem* hover = nullptr;
  QeGraphicsItem* allKeys = nullptr;
  QeGraphicsItem* root = nullptr;
  QeGraphicsItem* grabber = nullptr;
  int focusReason = 0;
  QeSceneEventHandler* handler = nullptr;
};
