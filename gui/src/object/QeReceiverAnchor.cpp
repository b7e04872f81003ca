/*
 * Shares a block that holds an atomic object pointer and a count with the anchor's other holders;
 * the anchor owns one count and nulls the pointer when it dies, and the last release deletes the
 * block.
 */
#include "qegui/QeReceiverAnchor.h"

QeReceiverAnchor::QeReceiverAnchor() : block_(new QeAnchorBlock) {
  block_->object.store(this);
  block_->count.store(1);
}

QeReceiverAnchor::~QeReceiverAnchor() {
  block_->object.store(nullptr);
  release(block_);
}

void QeReceiverAnchor::retain(QeAnchorBlock* block) {
  block->count.fetch_add(1, std::memory_order_relaxed);
}

void QeReceiverAnchor::release(QeAnchorBlock* block) {
  // fetch_sub returns the old value, so 1 means this was the last holder.
  if (block->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
}
