// What a long step asks to learn whether it should stop early.
#pragma once

class ICancelCheck {
public:
  virtual ~ICancelCheck() = default;
  virtual bool isCancelled() const = 0;
};
