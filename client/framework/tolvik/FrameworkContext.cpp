/*
 * Holds the process-wide singleton and its owned services. A recursive mutex guards the token and
 * the list of live HTTP requests. newHttpRequest trims one finished request, creates a configured
 * request and records it; purgeRequests removes at most one finished or timed-out request per
 * call. DataReporter sends its records through the singleton's event bus.
 */
#include "FrameworkContext.h"

#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "http/HttpRequest.h"
#include "socket/ServerSocket.h"

FrameworkContext& FrameworkContext::instance() {
  static FrameworkContext* context = new FrameworkContext;  // never destroyed
  return *context;
}

// Socket, bus, reporter and sink are created once here and never freed, like the context itself.
FrameworkContext::FrameworkContext()
    : socket_(new ServerSocket),
      bus_(new DispatchEvent),
      reporter_(new DataReporter),
      sink_(new LogSink) {}

std::string FrameworkContext::getToken() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return token_;
}

void FrameworkContext::setToken(const std::string& token) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  token_ = token;
}

HttpRequest* FrameworkContext::newHttpRequest() {
  // Purging first keeps the list from growing without bound, though it trims at most one entry per
  // new request.
  purgeRequests();
  HttpRequest* request = new HttpRequest;
  request->setUrl(cacheUrl_);
  request->setToken(getToken());
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  requests_.push_back(request);
  return request;
}

// The entry is unlinked under the lock, but the error callback and delete run after the lock is
// released, so a callback may call back into the context. A request that timed out without
// finishing is reported as "timeout" with code 0.
void FrameworkContext::purgeRequests() {
  HttpRequest* done = nullptr;
  bool timedOut = false;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto it = requests_.begin(); it != requests_.end(); ++it) {
      if ((*it)->isFinished() || (*it)->isTimedOut()) {
        done = *it;
        timedOut = !done->isFinished();
        requests_.erase(it);
        break;
      }
    }
  }
  if (!done) return;
  if (timedOut) done->dispatchError(0, "timeout");
  delete done;
}

size_t FrameworkContext::requestCount() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return requests_.size();
}

// The record's address travels as intptr_t; because fire calls the listeners synchronously, the
// record outlives every listener call.
void DataReporter::report(const ReportTimer& record) {
  FrameworkContext::instance().getEventBus()->fire(EVENT_DATA_REPORT,
                                                    reinterpret_cast<intptr_t>(&record));
}
