// Validators of a text document: asked for every code unit that would enter or leave the text,
// before the change and/or after it. A new validator is disabled, watches no kind of change
// and runs before the change.
#pragma once

#include "qegui/QeRttiObject.h"

class QeTextDocument;

class QeDocumentValidater : public QeRttiObject {
  QE_OBJECT(QeDocumentValidater)

 public:
  enum Kind { Insertions = 1, Removals = 2 };
  enum Stage { BeforeChange = 1, AfterChange = 2 };

  QeDocumentValidater() = default;
  explicit QeDocumentValidater(QeTextDocument* document) : document_(document) {}

  QeTextDocument* document() const { return document_; }
  void setEnabled(bool on) { enabled_ = on; }
  void setKind(int bit, bool on) { kinds_ = on ? (kinds_ | bit) : (kinds_ & ~bit); }
  void setStage(int bit, bool on) { stages_ = on ? (stages_ | bit) : (stages_ & ~bit); }
  bool isEnabled() const { return enabled_; }
  bool takes(int kind) const { return (kinds_ & kind) != 0; }
  bool runsAt(int stage) const { return (stages_ & stage) != 0; }

  virtual bool recount();
  virtual bool checkInsert(wchar_t unit, int index);
  virtual bool checkRemove(wchar_t unit, int index);

 protected:
  QeTextDocument* document_ = nullptr;
  int kinds_ = 0;
  int stages_ = BeforeChange;
  bool enabled_ = false;
};

// Limits the text's width in units: a code unit below 256 counts 1, any other 2 (a CJK
// character takes about two Latin ones on screen).
class QeNumWidthDocValidater : public QeDocumentValidater {
  QE_OBJECT(QeNumWidthDocValidater)

 public:
  QeNumWidthDocValidater() = default;
  QeNumWidthDocValidater(QeTextDocument* document, int maximum);

  static int widthOf(wchar_t unit) { return unit < 256 ? 1 : 2; }
  int total() const { return total_; }
  int maximum() const { return maximum_; }

  bool recount() override;
  bool checkInsert(wchar_t unit, int index) override;
  bool checkRemove(wchar_t unit, int index) override;

 private:
  int total_ = 0;
  int maximum_ = 0;
};
