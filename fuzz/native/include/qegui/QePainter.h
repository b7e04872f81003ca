// Native stand-in for the painter, which draws through GDI+: character formats name it, the
// text model never paints.
#pragma once

#include <stdlib.h>

#include "qegui/QeFont.h"
#include "qegui/QeGeometry.h"
#include "qegui/QeString.h"

class QePainter {
 public:
  void drawText(const QeRectF&, const QeString&, const QeFont&) { abort(); }
};
