// Native stand-in for the font, whose measuring goes through GDI+: the text model keeps fonts in
// its character formats but never measures.
#include <stdlib.h>

#include "qegui/QeFile.h"
#include "qegui/QeFont.h"

QeFont::QeFont() {}

QeFont::QeFont(const QeString& family, double size, int style, const QeColor& color)
    : family_(family), style_(style), size_(size), color_(color) {}

QeRectF QeFont::boundingRect(const QeString&) const { abort(); }

// The program file of a fuzz target, for the built-in resource aliases.
const QeString& applicationFilePath() {
  static const QeString path(L"C:\\Apps\\Tandrel\\setup.exe");
  return path;
}
