// What a reply or push listener receives, by address, as the event value; lives during the fire.
#pragma once

#include <string>

struct RpcResponse {
  std::string name;             // the event name it is fired under
  const char* body = nullptr;   // rsp of RPCOutput, or body of ServerPush
  int bodyLength = 0;
  int code = 0;                 // ret of RPCOutput; 0 for a push; -1 for a reply that did not parse
  std::string desc;             // desc of RPCOutput
  std::string object;           // obj of RPCOutput
  int seq = 0;                  // the frame's sequence number; 0 for a push
};

// Result code of a reply whose envelope could not be read.
enum { RPC_CODE_UNPARSABLE = -1 };
