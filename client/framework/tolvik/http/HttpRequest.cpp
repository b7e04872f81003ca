/*
 * Builds and sends ordinary requests through BaseRequest's run(). The body is the octet body if
 * set, else the protobuf body, else the form, and headerLine() picks its content type in the same
 * order. Replies to an octet body are parsed as RPCOutput and passed to the RPC callback; all
 * other replies go to the base dispatch.
 */
#include "http/HttpRequest.h"

#include <cstdio>
#include <ctime>

#include <curl/curl.h>

#include "log/WriteLog.h"
#include "rpcMessage.ext.pb.h"
#include "socket/RpcResponse.h"
#include "wire_parse.h"

namespace {
const char kFile[] = "framework\\tolvik\\http\\HttpRequest.cpp";
}

std::string formEscape(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // Works on unsigned char so each UTF-8 byte is encoded by value: 'é' (C3 A9) becomes "%C3%A9"
  // and a space becomes "%20".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

void HttpRequest::setForm(const std::map<std::string, std::string>& form) {
  method_ = METHOD_POST;
  form_.clear();
  for (const auto& kv : form) {
    if (!form_.empty()) form_ += "&";
    // std::map iterates in key order, so {b:2, a:1} gives "a=1&b=2".
    form_ += formEscape(kv.first) + "=" + formEscape(kv.second);
  }
}

void HttpRequest::setProtobufBody(const std::string& body) {
  protobuf_ = body;
  hasProtobuf_ = true;
}

void HttpRequest::setOctetBody(const std::string& body) {
  octet_ = body;
  hasOctet_ = true;
}

std::string HttpRequest::fullUrl() const {
  char clockText[32];
  snprintf(clockText, sizeof clockText, "%ld", static_cast<long>(clock()));
  return url_ + "?header=" + formEscape(headerParam_) + "&t=" + clockText;
}

std::string HttpRequest::headerLine() const {
  const char* format = "Content-Type: application/x-www-form-urlencoded;charset=UTF-8;X-Token:%s";
  if (hasOctet_)
    format = "Content-Type: application/octet-stream;X-Token:%s";
  else if (hasProtobuf_)
    format = "Content-Type: application/x-protobuf;X-Token:%s";
  char line[1024] = {0};
  // The line is at most 1023 characters; a longer token is cut.
  snprintf(line, 1023, format, token_.c_str());
  return line;
}

void HttpRequest::send(SuccessCallback success, ErrorCallback error, void* user) {
  setCallbacks(success, error, user);
  if (method_ == METHOD_GET) {
    run(fullUrl(), "", 0);
    return;
  }
  // Only a POST gets this header line; a GET sends none.
  headers_ = curl_slist_append(headers_, headerLine().c_str());
  const std::string& body = hasOctet_ ? octet_ : hasProtobuf_ ? protobuf_ : form_;
  run(fullUrl(), body.data(), static_cast<long>(body.size()));
}

void HttpRequest::dispatchData(const char* data, int length) {
  if (!hasOctet_) {
    BaseRequest::dispatchData(data, length);
    return;
  }
  // Without an RPC callback the octet reply is dropped, and nothing is logged.
  if (!rpcCallback_) return;
  pb::RPCOutput output;
  RpcResponse response;
  if (wire::parseBody(output, data, static_cast<size_t>(length)) != wire::WIRE_PARSE_OK) {
    response.code = RPC_CODE_UNPARSABLE;
    response.desc = "reply does not parse";
  } else {
    response.body = output.rsp().data();
    response.bodyLength = static_cast<int>(output.rsp().size());
    response.code = output.ret();
    response.desc = output.desc();
    response.object = output.obj();
  }
  rpcCallback_(&response, user_);
  // Logged after the callback has run, and for an unparsable reply as well.
  if (response.code != 0)
    writeLog("HttpRequest::dispatchData", kFile, __LINE__, LOG_ERROR,
             "http response:  %s.%s  code: %d , description: %s", response.object.c_str(),
             rpcMethod_.c_str(), response.code, response.desc.c_str());
}
