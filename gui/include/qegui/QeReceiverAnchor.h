// Base part of every object that can receive signal connections. The anchor block {object,
// count} lives on the general heap; each connection keeps a QeAnchorRef on it and reads the
// object through it, which is null once the receiver is destroyed. Counts are atomic.
#pragma once

#include <atomic>

class QeReceiverAnchor;

struct QeAnchorBlock {
  std::atomic<QeReceiverAnchor*> object;
  std::atomic<int> count;
};

class QeReceiverAnchor {
 public:
  QeReceiverAnchor();
  virtual ~QeReceiverAnchor();
  QeAnchorBlock* anchorBlock() const { return block_; }

  static void retain(QeAnchorBlock* block);
  static void release(QeAnchorBlock* block);  // deletes the block at 0

 protected:
  // A copy is a new receiver with an anchor of its own; connections stay with the original.
  QeReceiverAnchor(const QeReceiverAnchor&) : QeReceiverAnchor() {}
  QeReceiverAnchor& operator=(const QeReceiverAnchor&) { return *this; }

 private:
  QeAnchorBlock* block_;
};

// What a connection holds: a counted hold on a receiver's anchor block.
class QeAnchorRef {
 public:
  QeAnchorRef() = default;
  explicit QeAnchorRef(const QeReceiverAnchor* receiver)
      : b_(receiver ? receiver->anchorBlock() : nullptr) {
    if (b_) QeReceiverAnchor::retain(b_);
  }
  QeAnchorRef(const QeAnchorRef& o) : b_(o.b_) {
    if (b_) QeReceiverAnchor::retain(b_);
  }
  QeAnchorRef& operator=(const QeAnchorRef& o) {
    if (o.b_) QeReceiverAnchor::retain(o.b_);
    if (b_) QeReceiverAnchor::release(b_);
    b_ = o.b_;
    return *this;
  }
  ~QeAnchorRef() {
    if (b_) QeReceiverAnchor::release(b_);
  }
  // The receiver, or null once it is destroyed (a dead connection).
  QeReceiverAnchor* get() const { return b_ ? b_->object.load() : nullptr; }
  bool alive() const { return get() != nullptr; }
  const QeAnchorBlock* block() const { return b_; }

 private:
  QeAnchorBlock* b_ = nullptr;
};
