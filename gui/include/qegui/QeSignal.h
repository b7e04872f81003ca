// Lists of (receiver, member function) connections. A connection holds a count on the
// receiver's anchor block, so it can tell once the receiver is destroyed (a dead connection);
// dead connections are dropped by the next connect, emit or disconnect. Emission walks a shared
// copy of the list, so connecting or disconnecting during an emission does not disturb it.
#pragma once

#include <cstdint>
#include <memory>

#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeVector.h"

template <class... Args>
class QeSignal {
 public:
  QeSignal() = default;
  virtual ~QeSignal() = default;

  // R derives from QeReceiverAnchor. Connecting twice calls the receiver twice.
  template <class R>
  void connect(R* receiver, void (R::*member)(Args...)) {
    removeDead();
    Connection c;
    c.anchor = QeAnchorRef(static_cast<const QeReceiverAnchor*>(receiver));
    c.adjust = reinterpret_cast<char*>(receiver) -
               reinterpret_cast<char*>(static_cast<QeReceiverAnchor*>(receiver));
    c.member = std::make_shared<Member<R>>(member);
    list_.append(c);
  }
  // Removes every connection of the receiver and every dead one.
  void disconnect(const QeReceiverAnchor* receiver) {
    QeVector<Connection> kept;
    for (const Connection& c : static_cast<const QeVector<Connection>&>(list_))
      if (c.anchor.alive() && c.anchor.get() != receiver) kept.append(c);
    list_ = kept;
  }
  void emit(Args... args) {
    removeDead();
    const QeVector<Connection> snapshot = list_;
    for (const Connection& c : snapshot) {
      QeReceiverAnchor* r = c.anchor.get();
      if (!r) continue;  // died during this emission
      c.member->invoke(reinterpret_cast<char*>(r) + c.adjust, args...);
    }
  }
  int connectionCount() const { return list_.size(); }

 private:
  QeSignal(const QeSignal&) = delete;
  QeSignal& operator=(const QeSignal&) = delete;

  struct MemberBase {
    virtual ~MemberBase() = default;
    virtual void invoke(void* receiver, Args... args) const = 0;
  };
  template <class R>
  struct Member : MemberBase {
    explicit Member(void (R::*m)(Args...)) : m_(m) {}
    void invoke(void* receiver, Args... args) const override {
      (static_cast<R*>(receiver)->*m_)(args...);
    }
    void (R::*m_)(Args...);
  };
  // Member binding shared between copies of a connection.
  struct Connection {
    QeAnchorRef anchor;
    intptr_t adjust = 0;
    std::shared_ptr<const MemberBase> member;
    Connection() = default;
    bool operator==(const Connection& o) const {
      return anchor.block() == o.anchor.block() && member == o.member;
    }
  };
  void removeDead() {
    bool any = false;
    for (const Connection& c : static_cast<const QeVector<Connection>&>(list_))
      if (!c.anchor.alive()) any = true;
    if (any) disconnect(nullptr);
  }
  QeVector<Connection> list_;
};
