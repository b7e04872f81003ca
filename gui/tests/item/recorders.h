// Items and listeners that write down what they are told.
#pragma once

#include <string>
#include <vector>

#include "qegui/QeGraphicsItem.h"
#include "qegui/QeItemChangeListener.h"

// One notification: the change code or listener bit, with the new and old values as passed.
struct ChangeRecord {
  int code;
  QeVariant newValue, oldValue;
};

// Logs each completed change in changed and each pre-change query in changing; itemChange returns
// the proposed value as is, so recording never alters what the item does.
class RecordingItem : public QeGraphicsItem {
 public:
  explicit RecordingItem(QeGraphicsItem* parent = nullptr, QeItemScene* scene = nullptr)
      : QeGraphicsItem(parent, scene) {}
  void itemChanged(int code, const QeVariant& n, const QeVariant& o) override {
    changed.push_back({code, n, o});
    // The base handler still runs after recording, so the item's own reaction is kept.
    QeGraphicsItem::itemChanged(code, n, o);
  }
  QeVariant itemChange(int code, const QeVariant& v) override {
    changing.push_back(code);
    return v;
  }
  int count(int code) const {
    int n = 0;
    for (const ChangeRecord& r : changed) n += r.code == code;
    return n;
  }
  std::vector<ChangeRecord> changed;
  std::vector<int> changing;
};

class RecordingListener : public QeItemChangeListener {
 public:
  // The mask set here decides which bits the item reports to this listener.
  explicit RecordingListener(uint32_t mask) { setChangeMask(mask, true); }
  void itemChanged(uint32_t bit, QeGraphicsItem* item, const QeVariant& n,
                   const QeVariant& o) override {
    seen.push_back({static_cast<int>(bit), n, o});
    // Written only when a shared log is attached; each line is "bit", the number, a colon and the
    // item's object name.
    if (log) log->push_back("bit" + std::to_string(bit) + ":" + item->objectName().toUtf8());
  }
  void attached(QeGraphicsItem*) override { ++attaches; }
  void detached(QeGraphicsItem*) override { ++detaches; }
  int count(int bit) const {
    int n = 0;
    for (const ChangeRecord& r : seen) n += r.code == bit;
    return n;
  }
  std::vector<ChangeRecord> seen;
  std::vector<std::string>* log = nullptr;
  int attaches = 0, detaches = 0;
};
