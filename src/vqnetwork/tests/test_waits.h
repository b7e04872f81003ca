// How long the connection tests wait for an event before they give up. Events come within a
// second on an idle machine; a loaded one (several suites at once on two cores) can hold a
// thread for seconds, so only a hang should ever run into this.
#pragma once

namespace nettest_waits {
constexpr int kLongWaitMs = 30000;
}  // namespace nettest_waits
