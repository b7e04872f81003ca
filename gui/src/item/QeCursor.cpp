/*
 * Keeps one reference-counted record per cursor shape, holding the loaded system cursor handle,
 * inside a single process-wide manager that also tracks the shown record and a stack of saved
 * ones. QeCursor objects and the static calls all go through that manager: recordFor fills the
 * cache, makeCurrent swaps counts and calls SetCursor, and push and pop save and restore the
 * current record. installService hands pushAndShow and popCursor to the widget event handler, so
 * it can show a shape for a while and then put back the previous one.
 */
#include "qegui/QeCursor.h"

#include <mutex>

#include "qegui/QeDefaultItemEventHandler.h"
#include "qegui/QeMap.h"
#include "qegui/QeVector.h"
#include "qegui/mempool.h"

QE_REGISTER_CLASS(QeCursor, QeRttiObject, 'CUOR')

struct QeCursor::Record {
  // Number of holders: the cache's one count plus each QeCursor, current slot and stack entry that
  // retained it; the record goes back to the pool when this reaches zero.
  int refs;
  int shape;
  HCURSOR cursor;
};

namespace {

typedef QeCursor::Record* RecordPtr;

// Maps a shape number to a system cursor resource id; any unlisted shape, including 0, falls back
// to the standard arrow.
LPCWSTR systemIdOf(int shape) {
  switch (shape) {
    case 1: return IDC_UPARROW;
    case 2: return IDC_CROSS;
    case 3: return IDC_WAIT;
    case 4: return IDC_IBEAM;
    case 5: return IDC_SIZENS;
    case 6: return IDC_SIZEWE;
    case 7: return IDC_SIZENESW;
    case 8: return IDC_SIZENWSE;
    case 9: return IDC_SIZEALL;
    case 13: return IDC_HAND;
    case 14: return IDC_NO;
    case 15: return IDC_HELP;
    case 16: return IDC_APPSTARTING;
    default: return IDC_ARROW;
  }
}

bool hasNoCursor(int shape) { return shape == 24 || shape == 25; }

}  // namespace

// The process-wide manager: created on first use, lives until the process ends.
class QeCursorManager {
 public:
  static QeCursorManager& instance() {
    // Allocated on the heap and never deleted, so the manager and its cached records stay valid
    // during process exit.
    static QeCursorManager* m = new QeCursorManager();
    return *m;
  }

  static void retain(RecordPtr r) {
    if (r) ++r->refs;
  }
  static void release(RecordPtr r) {
    if (r && --r->refs == 0) mp_free(r);
  }

  // Cached for the life of the process (the cache holds one count); null for 24 and 25.
  RecordPtr recordFor(int shape) {
    if (hasNoCursor(shape)) return nullptr;
    // A cache hit is returned without taking a new count, so callers that keep the pointer retain
    // it themselves.
    if (RecordPtr r = cache_.value(shape, nullptr)) return r;
    RecordPtr r = static_cast<RecordPtr>(mp_alloc(sizeof(QeCursor::Record)));
    r->refs = 1;
    r->shape = shape;
    // LR_SHARED returns the system's shared handle, which is not destroyed by its user; a failed
    // load leaves cursor null, and the record is still cached.
    r->cursor = static_cast<HCURSOR>(
        LoadImageW(nullptr, systemIdOf(shape), IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
    cache_.set(shape, r);
    return r;
  }

  void makeCurrent(RecordPtr r) {
    // Returns early only when the same record is already current and, for a non-null record, the
    // system still shows its handle; otherwise SetCursor is issued again.
    if (r == current_ && (!r || GetCursor() == r->cursor)) return;
    // Retaining before releasing keeps r alive when it is the same record as current_ and holds
    // only one count.
    retain(r);
    release(current_);
    current_ = r;
    if (r && r->cursor && r->cursor != GetCursor()) SetCursor(r->cursor);
  }

  void push() {
    // A null current record (shape 24 or 25) is not saved, so the matching pop restores whatever
    // was pushed before it.
    if (!current_) return;
    retain(current_);
    stack_.append(current_);
  }

  void pop() {
    if (stack_.isEmpty()) return;
    RecordPtr top = stack_.last();
    stack_.removeLast();
    // makeCurrent takes its own count before the stack's count is dropped, so the record survives
    // the handover.
    makeCurrent(top);
    release(top);
  }

  RecordPtr current() const { return current_; }
  int saved() const { return stack_.size(); }

 private:
  QeCursorManager() {
    // Shape 0 has no case in systemIdOf, so this is the arrow record, and it also starts as the
    // current one.
    arrow_ = recordFor(0);
    retain(arrow_);  // held for the life of the process
    current_ = arrow_;
    retain(current_);
  }
  RecordPtr arrow_ = nullptr;
  RecordPtr current_ = nullptr;
  QeMap<int, RecordPtr> cache_;
  QeVector<RecordPtr> stack_;
};

// Shares the cached record; shapes 24 and 25 give a null record, so shape() then returns -1.
QeCursor::QeCursor(int shape) : record_(QeCursorManager::instance().recordFor(shape)) {
  QeCursorManager::retain(record_);
}

QeCursor::~QeCursor() { QeCursorManager::release(record_); }

int QeCursor::shape() const { return record_ ? record_->shape : -1; }

void QeCursor::setCursor(int shape) {
  QeCursorManager& m = QeCursorManager::instance();
  m.makeCurrent(m.recordFor(shape));
}

void QeCursor::pushCursor() { QeCursorManager::instance().push(); }
void QeCursor::popCursor() { QeCursorManager::instance().pop(); }

int QeCursor::currentShape() {
  RecordPtr r = QeCursorManager::instance().current();
  return r ? r->shape : -1;
}

int QeCursor::savedCount() { return QeCursorManager::instance().saved(); }

HCURSOR QeCursor::systemCursor(int shape) {
  RecordPtr r = QeCursorManager::instance().recordFor(shape);
  return r ? r->cursor : nullptr;
}

namespace {
// Saves the shown cursor before switching, so popCursor can restore it.
void pushAndShow(int shape) {
  QeCursor::pushCursor();
  QeCursor::setCursor(shape);
}
}  // namespace

void QeCursor::installService() {
  QeWidgetEventHandler::setCursorService(&pushAndShow, &QeCursor::popCursor);
}
