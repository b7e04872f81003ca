/*
 * Base of the accessible interfaces: it holds the described object in object_, and an interface
 * stays valid only while object_ still yields it. The defaults ignore text changes, report an
 * empty rectangle and offer no actions. The shared table of standard action texts serves
 * actionText here and in subclasses that redirect to it.
 */
#include "qegui/QeAccessibleInterface.h"

#include "qegui/QeRttiObject.h"

namespace {

// Texts of the actions -1 to -11 by kind (name, description, value, help, shortcut).
struct ActionTexts {
  const wchar_t* name;
  const wchar_t* description;
  const wchar_t* shortcut;
};
// Indexed by -action - 1: action -1 reads entry 0 and -11 reads entry 10.
const ActionTexts kActions[] = {
    {L"Press", nullptr, L"Space"},
    {L"SetFocus", L"Passes focus to this widget", nullptr},
    {L"Increase", nullptr, nullptr},
    {L"Decrease", nullptr, nullptr},
    {L"Accept", nullptr, nullptr},
    {L"Cancel", nullptr, nullptr},
    {L"Select", nullptr, nullptr},
    {L"ClearSelection", nullptr, nullptr},
    {L"RemoveSelection", nullptr, nullptr},
    {L"ExtendSelection", nullptr, nullptr},
    {L"AddToSelection", nullptr, nullptr},
};

}  // namespace

QeAccessibleInterface::QeAccessibleInterface(QeRttiObject* object) : object_(object) {}

QeAccessibleInterface::~QeAccessibleInterface() = default;

bool QeAccessibleInterface::isValid() const { return object_.get() != nullptr; }

QeRttiObject* QeAccessibleInterface::object() const { return object_.get(); }

void QeAccessibleInterface::setText(int, int, const QeString&) {}

// An inclusive rectangle with right below left, i.e. empty.
QeRect QeAccessibleInterface::rect(int) const { return QeRect(0, 0, -1, -1); }

int QeAccessibleInterface::actionCount(int) const { return 0; }

QeString QeAccessibleInterface::actionText(int action, int kind, int child) const {
  // Only standard actions (negative numbers from Press down to AddToSelection) on the object
  // itself have texts. Example: action -2 with kind Description gives "Passes focus to this
  // widget"; its Accelerator entry is null, so it gives an empty string.
  if (child != 0 || action > Press || action < AddToSelection) return QeString();
  const ActionTexts& t = kActions[-action - 1];
  const wchar_t* s = kind == Name          ? t.name
                     : kind == Description ? t.description
                     : kind == Accelerator ? t.shortcut
                                           : nullptr;
  return s ? QeString(s) : QeString();
}

bool QeAccessibleInterface::doAction(int, int, const QeVariant*) { return false; }
