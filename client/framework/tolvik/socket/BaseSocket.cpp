/*
 * Runs one RPC connection at a time. connect() replaces any previous connection with a new one
 * whose Link forwards its events back here. sendRpc serializes an RPCInput and records its
 * sequence number against "object.method"; a reply is matched by that number and fired on the
 * event bus under that name. Sequence 0 marks a server push, fired under its command id. mutex_
 * guards conn_, link_, seq_ and pending_; connected_ is an atomic read without it.
 */
#include "socket/BaseSocket.h"

#include <cstdio>

#include "FrameworkContext.h"
#include "event/DispatchEvent.h"
#include "event/EventNames.h"
#include "log/WriteLog.h"
#include "mars.ext.pb.h"
#include "rpcMessage.ext.pb.h"
#include "socket/RpcResponse.h"
#include "vqnetwork/vqnetwork.h"
#include "wire_parse.h"

namespace {
const char kFile[] = "framework\\tolvik\\socket\\BaseSocket.cpp";
}

// One sink per connection object. The network library reports a released connection's last
// events (on_release above all) on that connection's thread, possibly after the next connection
// is up; a Link that is no longer current drops them, so they cannot clear the new one's state.
class BaseSocket::Link : public JZ::network::connect_sink {
 public:
  explicit Link(BaseSocket* owner) : owner_(owner) {}

  // Cleared before the connection is released, so an event arriving later, on whatever thread,
  // finds no owner.
  void detach() { owner_.store(nullptr); }
  bool everConnected = false;  // touched on the connection's own thread only

  void on_report(int, void*, int) override {}
  void on_data(int kind, int seq, const char* body, int length) override {
    if (BaseSocket* s = owner_.load()) s->onData(this, kind, seq, body, length);
  }
  void on_connect(int status) override {
    if (BaseSocket* s = owner_.load()) s->onConnect(this, status);
  }
  void on_disconnect(int reason) override {
    if (BaseSocket* s = owner_.load()) s->onDisconnect(this, reason);
  }
  void on_release() override {
    if (BaseSocket* s = owner_.load()) s->onRelease(this);
    // on_release ends the Link's life: it owns itself and is deleted only here.
    delete this;
  }

 private:
  std::atomic<BaseSocket*> owner_;
};

BaseSocket::BaseSocket() = default;

BaseSocket::~BaseSocket() { close(); }

void BaseSocket::dropConnectionLocked() {
  if (!conn_) return;
  // Detaching first matters. release() may run on_release at once, and that call must not forward
  // into this object. link_ must not be used afterwards, since on_release has just deleted it.
  link_->detach();
  conn_->disconnect();
  conn_->release();  // may call the Link's on_release (and delete it) right here
  conn_ = nullptr;
  link_ = nullptr;
  connected_ = false;
}

int BaseSocket::connect() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  dropConnectionLocked();
  conn_ = JZ::network::create_tcp_client();
  link_ = new Link(this);
  // The sink is set before connect() starts, so the connection's events from the start reach this
  // Link.
  conn_->set_sink(link_);
  int rc = conn_->connect(host_.c_str(), port_);
  writeLog("BaseSocket::connect", kFile, __LINE__, LOG_INFO, "socket connect %s:%d result:%d",
           host_.c_str(), port_, rc);
  return rc;
}

void BaseSocket::close() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  dropConnectionLocked();
}

int BaseSocket::sendRpc(const std::string& method, const google::protobuf::MessageLite& request,
                        int kind, const std::string& object) {
  return sendRpcWithOpts(method, request, kind, object, {});
}

int BaseSocket::sendRpcWithOpts(const std::string& method,
                                const google::protobuf::MessageLite& request, int kind,
                                const std::string& object,
                                const std::map<std::string, std::string>& opts) {
  pb::RPCInput input;
  input.set_obj(object);
  input.set_func(method);
  // An empty request leaves req unset.
  if (request.ByteSizeLong() > 0) input.set_req(request.SerializeAsString());
  auto& opt = *input.mutable_opt();
  opt["appid"] = "1";
  opt["device-type"] = "DT_WINDOWS_ASSISTANT";
  // Caller options are applied last, so they override appid and device-type.
  for (const auto& kv : opts) opt[kv.first] = kv.second;
  std::string bytes = input.SerializeAsString();

  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // With no connection this returns 0 and uses up no sequence number.
  if (!conn_) return 0;
  // Pre-increment: the first request after a connect gets 1, which keeps 0 free for pushes.
  int seq = ++seq_;
  pending_[seq] = object + "." + method;
  int rc = conn_->async_write(bytes.data(), static_cast<unsigned>(bytes.size()), kind, seq);
  if (rc != 0) {
    // Not queued (closing, or the send ring is full): no reply will come for it.
    pending_.erase(seq);
    writeLog("BaseSocket::sendRpc", kFile, __LINE__, LOG_ERROR,
             "socket send failed: %s.%s code: %d", object.c_str(), method.c_str(), rc);
  }
  // The sequence number is returned even when the write failed.
  return seq;
}

bool BaseSocket::isCurrent(Link* link) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return link == link_;
}

void BaseSocket::onData(Link* link, int /*kind*/, int seq, const char* body, int length) {
  if (!isCurrent(link)) return;
  if (seq != 0)
    dispatchData(seq, body, length);
  else
    dispatchPushData(body, length);
}

void BaseSocket::dispatchData(int seq, const char* body, int length) {
  RpcResponse response;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = pending_.find(seq);
    if (it != pending_.end()) {
      response.name = it->second;
      // Erased on the first reply, so a later reply with the same seq finds no name.
      pending_.erase(it);
    }
  }
  response.seq = seq;
  pb::RPCOutput output;
  if (wire::parseBody(output, body, length < 0 ? 0 : static_cast<size_t>(length)) !=
      wire::WIRE_PARSE_OK) {
    // A reply that cannot be read is a failure for its listener, never a success with ret 0.
    response.code = RPC_CODE_UNPARSABLE;
    response.desc = "reply does not parse";
    writeLog("BaseSocket::dispatchData", kFile, __LINE__, LOG_ERROR,
             "socket  server: %s unparsable reply of %d bytes", response.name.c_str(), length);
  } else {
    response.body = output.rsp().data();
    response.bodyLength = static_cast<int>(output.rsp().size());
    response.code = output.ret();
    response.desc = output.desc();
    response.object = output.obj();
  }
  // response and the body it points into live only for this call. Listeners get its address as an
  // intptr_t and must not keep it.
  FrameworkContext::instance().getEventBus()->fire(response.name,
                                                    reinterpret_cast<intptr_t>(&response));
  // Unparsable replies were already logged above.
  if (response.code != 0 && response.code != RPC_CODE_UNPARSABLE)
    writeLog("BaseSocket::dispatchData", kFile, __LINE__, LOG_ERROR,
             "socket  server: %s code: %d , description: %s", response.name.c_str(),
             response.code, response.desc.c_str());
}

void BaseSocket::dispatchPushData(const char* body, int length) {
  pb::ServerPush push;
  if (wire::parseBody(push, body, length < 0 ? 0 : static_cast<size_t>(length)) !=
      wire::WIRE_PARSE_OK) {
    writeLog("BaseSocket::dispatchPushData", kFile, __LINE__, LOG_ERROR,
             "socket  server: ServerPush of %d bytes does not parse; dropped", length);
    return;
  }
  char id[16];
  // Example: cmdid 1203 fires the event "1203".
  snprintf(id, sizeof id, "%d", push.cmdid());
  RpcResponse response;
  response.name = id;
  response.body = push.body().data();
  response.bodyLength = static_cast<int>(push.body().size());
  FrameworkContext::instance().getEventBus()->fire(response.name,
                                                    reinterpret_cast<intptr_t>(&response));
  writeLog("BaseSocket::dispatchPushData", kFile, __LINE__, LOG_INFO,
           "socket  server: ServerPush cmdid:%s", id);
}

void BaseSocket::onConnect(Link* link, int status) {
  DispatchEvent* bus = FrameworkContext::instance().getEventBus();
  if (status != 0) {
    // A failed attempt of a replaced connection is ignored; only the current one fires the close
    // event.
    if (!isCurrent(link)) return;
    connected_ = false;
    bus->fire(EVENT_SOCKET_CONNECT_CLOSE);
    return;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (link != link_) return;
    // Numbering restarts with each successful connection.
    seq_ = 0;
  }
  // everConnected lives in the Link, one per connection object. A second success of the same
  // connection fires RECONNECTION, while a fresh connect() makes a new Link and fires
  // CONNECT_SUCCESS.
  if (link->everConnected) {
    bus->fire(EVENT_SOCKET_RECONNECTION);
  } else {
    link->everConnected = true;
    bus->fire(EVENT_SOCKET_CONNECT_SUCCESS);
  }
  // Checked again because the listeners ran without the lock and may have replaced or closed the
  // connection.
  if (isCurrent(link)) connected_ = true;
}

void BaseSocket::onDisconnect(Link* link, int /*reason*/) {
  if (!isCurrent(link)) return;
  connected_ = false;
  FrameworkContext::instance().getEventBus()->fire(EVENT_SOCKET_DISCONNECT);
}

void BaseSocket::onRelease(Link* link) {
  // Only reached for a connection still current (one released without close(), which does not
  // happen in this client); a replaced connection's Link was detached and forwards nothing.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (link != link_) return;
  connected_ = false;
  // The connection is not released here; its Link deletes itself right after this returns.
  conn_ = nullptr;
  link_ = nullptr;
}
