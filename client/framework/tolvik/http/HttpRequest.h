// An ordinary request: the URL gets "?header=" and "&t=<clock>", a POST carries one header line
// joining the content type and the token, and a reply to an octet-stream body is an RPCOutput.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "http/BaseRequest.h"

struct RpcResponse;

class HttpRequest : public BaseRequest {
 public:
  typedef void (*RpcCallback)(RpcResponse* response, void* user);

  void setToken(const std::string& token) { token_ = token; }
  void setRpcMethod(const std::string& method) { rpcMethod_ = method; }
  // Method becomes POST; the body is the pairs in key order, each key and value
  // percent-encoded, as "k=v" joined by "&".
  void setForm(const std::map<std::string, std::string>& form);
  void setProtobufBody(const std::string& body);
  void setOctetBody(const std::string& body);
  void setRpcCallback(RpcCallback callback) { rpcCallback_ = callback; }
  void setMethod(Method method) { method_ = method; }

  // Stores the callbacks and runs a GET or a POST (by the method).
  void send(SuccessCallback success, ErrorCallback error, void* user);

  void dispatchData(const char* data, int length) override;

  // What send() puts on the wire (exposed for tests).
  std::string fullUrl() const;
  std::string headerLine() const;
  const std::string& formBody() const { return form_; }

 private:
  std::string rpcMethod_;
  std::string token_;
  std::string headerParam_;
  std::string form_;
  std::string protobuf_;
  bool hasProtobuf_ = false;
  std::string octet_;
  bool hasOctet_ = false;
  RpcCallback rpcCallback_ = nullptr;
};

// application/x-www-form-urlencoded escaping of one key or value (RFC 3986 unreserved kept).
std::string formEscape(const std::string& text);
