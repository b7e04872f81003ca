/*
 * Two strings kept together as one value; copies share their string blocks.
 */
#pragma once

#include "qegui/QeString.h"

struct QeStringPair {
  QeString first;
  QeString second;
  QeStringPair() = default;
  QeStringPair(const QeString& a, const QeString& b) : first(a), second(b) {}
};
