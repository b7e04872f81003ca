// The framework side of accessibility questions: one interface stands for one object (a
// graphics item, a frame window or the application) and tells its children, its relations to
// other objects, its texts, role, state, screen rectangle and actions. Roles and states are the
// Active Accessibility ROLE_SYSTEM_ and STATE_SYSTEM_ values. An interface holds only a counted
// reference to its object, so every answer copes with an object deleted meanwhile. Interfaces
// are made on demand by QeAccessible::interfaceFor and owned by whoever asked. GUI thread only.
#pragma once

#include "qegui/QeCountedRef.h"
#include "qegui/QeGeometry.h"
#include "qegui/QeString.h"

class QeRttiObject;
class QeVariant;

class QeAccessibleInterface {
 public:
  // Text kinds.
  enum Text { Name = 0, Description = 1, Value = 2, Help = 3, Accelerator = 4 };
  // Relation bits of relationOf and navigate.
  enum Relation : int {
    Self = 0x1,
    Ancestor = 0x2,
    Child = 0x4,
    Descendent = 0x8,
    Sibling = 0x10,
    Up = 0x100,
    Down = 0x200,
    Left = 0x400,
    Right = 0x800,
    Covers = 0x1000,
    Covered = 0x2000,
    FocusChild = 0x10000,
    Label = 0x20000,
    Labelled = 0x40000,
    Controller = 0x80000,
    Controlled = 0x100000,
  };
  // Actions; 0 is the default action of the object.
  enum Action : int {
    DefaultAction = 0,
    Press = -1,
    SetFocus = -2,
    Increase = -3,
    Decrease = -4,
    Accept = -5,
    Cancel = -6,
    Select = -7,
    ClearSelection = -8,
    RemoveSelection = -9,
    ExtendSelection = -10,
    AddToSelection = -11,
  };
  // Roles and states used by the framework.
  enum : int {
    RoleTitleBar = 1,
    RoleScrollBar = 3,
    RoleClient = 10,
    RoleApplication = 14,
    RolePane = 16,
    RoleStaticText = 41,
    RoleText = 42,
    RolePushButton = 43,
    RoleProgressBar = 48,
    RoleImage = 53,
    RoleOldPane = 63,
  };
  enum : int {
    StateUnavailable = 0x1,
    StateSelected = 0x2,
    StateFocused = 0x4,
    StateInvisible = 0x8000,
    StateSizeable = 0x20000,
    StateMovable = 0x40000,
    StateFocusable = 0x100000,
  };

  explicit QeAccessibleInterface(QeRttiObject* object);
  virtual ~QeAccessibleInterface();

  virtual bool isValid() const;
  virtual QeRttiObject* object() const;
  virtual int childCount() const = 0;
  // 1-based index of the other interface's object among the children, or 0.
  virtual int indexOfChild(const QeAccessibleInterface* other) const = 0;
  virtual int relationOf(int child, const QeAccessibleInterface* other, int otherChild) const = 0;
  // Screen point: a child id, 0 for the object itself, -1 outside.
  virtual int childAt(int x, int y) const = 0;
  // 0 with a new interface in *target (the caller owns it), a child id, or -1.
  virtual int navigate(int relation, int index, QeAccessibleInterface** target) const = 0;
  virtual QeString text(int kind, int child) const = 0;
  virtual void setText(int kind, int child, const QeString& text);
  // Screen rectangle, inclusive; (0, 0, -1, -1) when there is none.
  virtual QeRect rect(int child) const;
  virtual int role(int child) const = 0;
  virtual int state(int child) const = 0;
  virtual void setValue(const QeString& text) = 0;
  virtual int actionCount(int child) const;
  virtual QeString actionText(int action, int kind, int child) const;
  virtual bool doAction(int action, int child, const QeVariant* parameters);

 protected:
  QeCountedRef object_;

 private:
  QeAccessibleInterface(const QeAccessibleInterface&) = delete;
  QeAccessibleInterface& operator=(const QeAccessibleInterface&) = delete;
};
