// Named events of the controls and their subscribers.
//
// A control fires an event first to the subscribers of its event set, then, when none handled it,
// to its host window's event map (EVENT_MAP_BEGIN ... in hostwnd.h).
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

namespace SOUI {

class SWindow;

enum {
  EVT_CMD = 10000,         // a button or check box was clicked
  EVT_SETFOCUS = 10001,    // an edit box gained the keyboard focus
  EVT_KILLFOCUS = 10002,   // an edit box lost it
  EVT_CB_SELCHANGE = 10003,  // the user picked another combo box item
  EVT_SLIDER_POS = 10004,  // the user moved a slider
  EVT_LBUTTONDOWN = 10005,  // left button pressed on a check box, before it toggles
};

struct EventArgs {
  explicit EventArgs(SWindow* s);
  virtual ~EventArgs() = default;
  virtual int GetID() const = 0;

  SWindow* sender;
  int idFrom;             // the control's identifier
  const wchar_t* nameFrom;  // the control's layout name ("" when unnamed)
  int handled = 0;        // set by whoever handled it
};

#define SOUI_EVENT_CLASS(cls, code)                 \
  static constexpr int EventID = code;              \
  int GetID() const override { return EventID; }   \
  explicit cls(SWindow* s) : EventArgs(s) {}

struct EventCmd : EventArgs {
  SOUI_EVENT_CLASS(EventCmd, EVT_CMD)
};
struct EventSetFocus : EventArgs {
  SOUI_EVENT_CLASS(EventSetFocus, EVT_SETFOCUS)
};
struct EventKillFocus : EventArgs {
  SOUI_EVENT_CLASS(EventKillFocus, EVT_KILLFOCUS)
};
struct EventCBSelChange : EventArgs {
  SOUI_EVENT_CLASS(EventCBSelChange, EVT_CB_SELCHANGE)
  int nCurSel = -1;
};
struct EventSliderPos : EventArgs {
  SOUI_EVENT_CLASS(EventSliderPos, EVT_SLIDER_POS)
  int nPos = 0;
};
struct EventLButtonDown : EventArgs {
  SOUI_EVENT_CLASS(EventLButtonDown, EVT_LBUTTONDOWN)
  POINT pt{0, 0};
};

// A callable that receives an event; returns true when it handled it.
class ISubscriber {
 public:
  virtual ~ISubscriber() = default;
  virtual bool operator()(EventArgs* e) = 0;
  virtual ISubscriber* clone() const = 0;
  virtual bool equal(const ISubscriber& other) const = 0;
};

// Calls a member function of an object; two are equal when object and function agree.
template <class T, class E = EventArgs>
class MemberFunctionSlot : public ISubscriber {
 public:
  using Fn = bool (T::*)(E*);
  MemberFunctionSlot(Fn fn, T* obj) : fn_(fn), obj_(obj) {}
  bool operator()(EventArgs* e) override { return (obj_->*fn_)(static_cast<E*>(e)); }
  ISubscriber* clone() const override { return new MemberFunctionSlot(fn_, obj_); }
  bool equal(const ISubscriber& other) const override {
    auto* o = dynamic_cast<const MemberFunctionSlot*>(&other);
    return o && o->fn_ == fn_ && o->obj_ == obj_;
  }

 private:
  Fn fn_;
  T* obj_;
};

template <class T, class E>
MemberFunctionSlot<T, E> Subscriber(bool (T::*fn)(E*), T* obj) {
  return MemberFunctionSlot<T, E>(fn, obj);
}

// The subscribers of one control, by event id.
class SEventSet {
 public:
  bool subscribeEvent(int eventId, const ISubscriber& s);
  bool unsubscribeEvent(int eventId, const ISubscriber& s);
  // Calls the subscribers of e's id in subscription order until one handles it.
  bool FireEvent(EventArgs* e);

 private:
  struct Entry {
    int id;
    std::shared_ptr<ISubscriber> sub;
  };
  std::vector<Entry> subs_;
};

}  // namespace SOUI
