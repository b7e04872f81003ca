// Leaf items that draw one thing each: an image, an image stretched as a nine-patch, one line of
// text, a filled rectangle.
#pragma once

#include "qegui/QeColor.h"
#include "qegui/QeFont.h"
#include "qegui/QeGraphicsItem.h"
#include "qegui/QeImage.h"
#include "qegui/QeMargins.h"
#include "qegui/QeString.h"

class QeGraphicsPixmapItem : public QeGraphicsItem {
  QE_OBJECT(QeGraphicsPixmapItem)

 public:
  explicit QeGraphicsPixmapItem(QeGraphicsItem* parent = nullptr, QeItemScene* scene = nullptr)
      : QeGraphicsItem(parent, scene) {}
  static QeRttiObject* create() { return new QeGraphicsPixmapItem(); }
  // The item takes the image's size.
  void setPixmap(const QeImage& image);
  const QeImage& pixmap() const { return image_; }
  void paint(QePainter* painter, void* option) override;

 private:
  QeImage image_;
};

class QeGraphicsMarginsPixmapItem : public QeGraphicsItem {
  QE_OBJECT(QeGraphicsMarginsPixmapItem)

 public:
  explicit QeGraphicsMarginsPixmapItem(QeGraphicsItem* parent = nullptr,
                                       QeItemScene* scene = nullptr)
      : QeGraphicsItem(parent, scene) {}
  static QeRttiObject* create() { return new QeGraphicsMarginsPixmapItem(); }
  void setMargins(const QeMargins& margins);
  const QeMargins& margins() const { return margins_; }
  // Takes effect at the next paint.
  void setFillCenter(bool on) { fillCenter_ = on; }
  bool fillCenter() const { return fillCenter_; }
  // The item takes the image's size.
  void setPixmap(const QeImage& image);
  void setPixmap(const QeUrl& url);
  const QeImage& pixmap() const { return image_; }
  void paint(QePainter* painter, void* option) override;

 private:
  QeMargins margins_;
  QeImage image_;
  bool fillCenter_ = true;
};

class QeGraphicsSimpleTextItem : public QeGraphicsItem {
  QE_OBJECT(QeGraphicsSimpleTextItem)

 public:
  explicit QeGraphicsSimpleTextItem(QeGraphicsItem* parent = nullptr, QeItemScene* scene = nullptr)
      : QeGraphicsItem(parent, scene) {}
  static QeRttiObject* create() { return new QeGraphicsSimpleTextItem(); }
  // These three measure the text again: the item's rectangle becomes the text's extent.
  void setText(const QeString& text);
  void setFont(const QeFont& font);
  void setFontSize(int size);
  // The colour only repaints.
  void setColor(const QeColor& color);
  // Text and rectangle as given, without measuring.
  void setTextAndRect(const QeString& text, const QeRectF& rect);
  const QeFont& font() const { return font_; }
  QeString text() const { return text_; }
  void paint(QePainter* painter, void* option) override;

 private:
  void measure();
  QeString text_;
  QeFont font_;
};

class QeGraphicsRectItem : public QeGraphicsItem {
  QE_OBJECT(QeGraphicsRectItem)

 public:
  explicit QeGraphicsRectItem(QeGraphicsItem* parent = nullptr, QeItemScene* scene = nullptr)
      : QeGraphicsItem(parent, scene) {}
  static QeRttiObject* create() { return new QeGraphicsRectItem(); }
  void setColor(const QeColor& color);
  const QeColor& color() const { return color_; }
  void paint(QePainter* painter, void* option) override;

 private:
  QeColor color_{255, 255, 255, 255};
};
