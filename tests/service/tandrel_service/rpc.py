"""The TCP RPC server: frames, the RPCInput/RPCOutput envelope, pushes and injected faults.

Requests are journaled with their frame kind, seq, envelope options and the decoded request.
A reply comes from the scripts under "<obj>.<func>" when one is queued, else from the method's
handler in HANDLERS (later features register theirs there), else an empty success. Reply spec:
  ret (0), desc (""), rsp (dict of the method's reply type), rsp_hex (raw reply bytes),
  body_hex (raw frame body instead of an envelope: an unparsable reply), seq (override),
  no_reply (true: nothing is sent), delay (seconds), then (a fault name run after the reply),
  pushes (a list of push specs sent after the reply).
"""

import asyncio
import importlib
import itertools
import socket
import struct

from . import wire

USER_STATUS = "lanling.userstatus.UserStatusExtObj"

# "<obj>.<func>" -> handler(server, conn, request message) -> reply spec
HANDLERS = {}


def handler(name):
    def register(fn):
        HANDLERS[name] = fn
        return fn
    return register


def method_types(obj, func):
    """(request type, reply type) full names of a method, from the schema's service entries."""
    short = obj.rsplit(".", 1)[-1]
    for name in wire.SCHEMA_MODULES:
        mod = importlib.import_module(name + ".ext_pb2")
        svc = mod.DESCRIPTOR.services_by_name.get(short)
        if svc and func in svc.methods_by_name:
            m = svc.methods_by_name[func]
            return m.input_type.full_name, m.output_type.full_name
    return None, None


class Conn:
    _ids = itertools.count(1)

    def __init__(self, reader, writer):
        self.id = next(self._ids)
        self.reader = reader
        self.writer = writer
        self.deframer = wire.Deframer()
        self.account_id = 0
        self.login_key = None

    def send(self, data):
        if not self.writer.is_closing():
            self.writer.write(data)


class RpcServer:
    def __init__(self, state, journal):
        self.state = state
        self.journal = journal
        self.conns = {}
        self.port = 0
        self._server = None
        self._reopen = None

    async def start(self, port=0):
        self._server = await asyncio.start_server(self._serve, "127.0.0.1", port,
                                                  reuse_address=True)
        self.port = self._server.sockets[0].getsockname()[1]

    async def _serve(self, reader, writer):
        conn = Conn(reader, writer)
        self.conns[conn.id] = conn
        self.journal.add("rpc", "connect", conn=conn.id)
        reason = "eof"
        try:
            while True:
                data = await reader.read(65536)
                if not data:
                    break
                try:
                    frames = conn.deframer.feed(data)
                except wire.FrameError as err:
                    reason = "frame error: %s" % err
                    break
                for kind, seq, body in frames:
                    await self._request(conn, kind, seq, body)
        except (ConnectionError, OSError):
            reason = "reset"
        finally:
            self.conns.pop(conn.id, None)
            self.journal.add("rpc", "disconnect", conn=conn.id, reason=reason)
            try:
                writer.close()
            except (ConnectionError, OSError):
                pass

    async def _request(self, conn, kind, seq, body):
        env = wire.message_class("pb.RPCInput")()
        try:
            env.ParseFromString(body)
        except Exception:  # noqa: BLE001 - any decode failure is journaled the same way
            self.journal.add("rpc", "bad_envelope", conn=conn.id, kind=kind, seq=seq,
                             body_hex=body.hex())
            return
        name = "%s.%s" % (env.obj, env.func)
        req_type, rsp_type = method_types(env.obj, env.func)
        req, req_dict = None, None
        if req_type:
            req = wire.message_class(req_type)()
            try:
                req.ParseFromString(env.req)
                req_dict = wire.to_dict(req)
            except Exception:  # noqa: BLE001
                req = None
        self.journal.add("rpc", "request", conn=conn.id, kind=kind, seq=seq, obj=env.obj,
                         func=env.func, name=name, opt=dict(env.opt), req=req_dict,
                         req_len=len(env.req))
        spec = self.state.scripts.take(name)
        if spec is None:
            fn = HANDLERS.get(name)
            spec = fn(self, conn, req) if fn and req is not None else {"ret": 0}
        if spec.get("delay"):
            await asyncio.sleep(float(spec["delay"]))
        if not spec.get("no_reply"):
            self._reply(conn, env, seq, rsp_type, spec)
        for push in spec.get("pushes", ()):
            self.push_to(conn, push)
        if spec.get("then"):
            await self.fault({"fault": spec["then"], "conn": conn.id})

    def _reply(self, conn, env, seq, rsp_type, spec):
        reply_seq = int(spec.get("seq", seq))
        if "body_hex" in spec:
            body = bytes.fromhex(spec["body_hex"])
        else:
            out = wire.message_class("pb.RPCOutput")()
            out.ret = int(spec.get("ret", 0))
            out.desc = spec.get("desc", "")
            out.obj = spec.get("obj", env.obj)
            out.func = spec.get("func", env.func)
            if "rsp_hex" in spec:
                out.rsp = bytes.fromhex(spec["rsp_hex"])
            elif spec.get("rsp") is not None and rsp_type:
                out.rsp = wire.build(rsp_type, spec["rsp"]).SerializeToString()
            body = out.SerializeToString()
        conn.send(wire.pack(1, reply_seq, body))
        self.journal.add("rpc", "reply", conn=conn.id, seq=reply_seq,
                         ret=spec.get("ret", 0), raw="body_hex" in spec)

    # ---- pushes and faults, asked for through the admin port ----

    def _targets(self, which):
        conns = sorted(self.conns.values(), key=lambda c: c.id)
        if which in (None, "last"):
            return conns[-1:]
        if which == "all":
            return conns
        return [c for c in conns if c.id == int(which)]

    def push_to(self, conn, spec):
        if "body_hex" in spec:
            body = bytes.fromhex(spec["body_hex"])
        else:
            push = wire.message_class("pb.ServerPush")()
            push.cmdId = int(spec["cmd"])
            if "raw_hex" in spec:
                push.body = bytes.fromhex(spec["raw_hex"])
            elif spec.get("type"):
                push.body = wire.build(spec["type"], spec.get("fields")).SerializeToString()
            body = push.SerializeToString()
        conn.send(wire.pack(int(spec.get("kind", 0)), 0, body))
        self.journal.add("rpc", "push", conn=conn.id, cmd=spec.get("cmd"))

    def push(self, spec):
        targets = self._targets(spec.get("conn"))
        for conn in targets:
            self.push_to(conn, spec)
        return len(targets)

    async def fault(self, spec):
        name = spec["fault"]
        targets = self._targets(spec.get("conn"))
        self.journal.add("rpc", "fault", fault=name, conns=[c.id for c in targets])
        if name == "drop":
            for conn in targets:
                if spec.get("rst"):
                    sock = conn.writer.get_extra_info("socket")
                    if sock is not None:
                        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                        struct.pack("ii", 1, 0))
                conn.writer.close()
        elif name == "bad_header":
            # 20 written little-endian: a reader of network order sees a wrong header length.
            for conn in targets:
                conn.send(struct.pack("<I", 20) + struct.pack(">4I", 1, 1, 7, 0))
        elif name == "oversize":
            for conn in targets:
                conn.send(wire.pack(1, 0, b"\0" * 64, body_len=20000) + b"\0" * 10240)
        elif name == "unknown_seq":
            out = wire.message_class("pb.RPCOutput")()
            out.obj = USER_STATUS
            for conn in targets:
                conn.send(wire.pack(1, int(spec.get("seq", 9999)), out.SerializeToString()))
        elif name == "refuse":
            await self.refuse(float(spec.get("seconds", 3)))
        else:
            raise ValueError("unknown fault %r" % name)
        return len(targets)

    async def refuse(self, seconds):
        """Closes the listener (connects are refused) and all connections; reopens later."""
        if self._server is not None:
            self._server.close()
            await self._server.wait_closed()
            self._server = None
        for conn in list(self.conns.values()):
            conn.writer.close()

        async def reopen():
            await asyncio.sleep(seconds)
            await self.start(self.port)
            self.journal.add("rpc", "listening", port=self.port)
        if seconds >= 0:
            self._reopen = asyncio.get_running_loop().create_task(reopen())


@handler(USER_STATUS + ".Login")
def _login(server, conn, req):
    account_id = server.state.account_of_key(req.key)
    if account_id is None:
        return {"ret": wire.enum_value("UserStatusErr", "ErrUserStatusKeyExpired"),
                "desc": "key expired"}
    conn.account_id = account_id
    conn.login_key = req.key
    return {"ret": 0, "rsp": {"account_id": str(account_id)}}


@handler(USER_STATUS + ".Logout")
def _logout(server, conn, req):
    with server.state.lock:
        server.state.revoked.add(req.key)
    return {"ret": 0}


@handler(USER_STATUS + ".Heartbeat")
def _heartbeat(server, conn, req):
    return {"ret": 0, "rsp": {"timeAt": 1}}
