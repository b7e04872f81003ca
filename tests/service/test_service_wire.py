"""The service's own wire behaviour, checked with a plain Python client: what the client tests
rely on (frames, envelope, scripted replies, pushes, faults, the login form checks)."""

import hashlib
import hmac
import json
import socket
import ssl
import struct
import urllib.parse

import pytest

from tandrel_service import wire

USER_STATUS = "lanling.userstatus.UserStatusExtObj"


class RpcClient:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.deframer = wire.Deframer()
        self.pending = []

    def send(self, func, req_type, fields, seq, kind=1, obj=USER_STATUS):
        env = wire.build("pb.RPCInput", {"obj": obj, "func": func,
                                         "opt": {"appid": "1", "device-type": "DT_WINDOWS_ASSISTANT"}})
        env.req = wire.build(req_type, fields).SerializeToString()
        self.sock.sendall(wire.pack(kind, seq, env.SerializeToString()))

    def frame(self):
        while not self.pending:
            data = self.sock.recv(65536)
            if not data:
                raise EOFError
            self.pending += self.deframer.feed(data)
        return self.pending.pop(0)


def https_post(port, path, body, ca):
    ctx = ssl.create_default_context(cafile=ca)
    with socket.create_connection(("127.0.0.1", port)) as raw:
        with ctx.wrap_socket(raw, server_hostname="localhost") as s:
            s.sendall(("POST %s HTTP/1.1\r\nHost: localhost\r\nContent-Type: "
                       "application/x-www-form-urlencoded;charset=UTF-8;X-Token:\r\n"
                       "Content-Length: %d\r\n\r\n" % (path, len(body))).encode() + body)
            data = b""
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
    head, _, payload = data.partition(b"\r\n\r\n")
    return int(head.split()[1]), payload


def token_pair(secret):
    salt = "00112233445566778899aabbccddeeff"
    return salt, hmac.new(secret.encode(), salt.encode(), hashlib.sha256).hexdigest()


@pytest.mark.parametrize("pair_ok, password, code", [
    (True, "secret-pw", 0),
    (True, "wrong", 1),
    (False, "secret-pw", 11),
])
def test_form_login_checks_token_pair_and_password(service, pair_ok, password, code):
    salt, key = token_pair(service.secret)
    if not pair_ok:
        key = "0" * 64
    form = urllib.parse.urlencode([("id", "10001"), ("passwd", password), ("tkk", key),
                                   ("tks", salt)]).encode()
    status, body = https_post(service.https_port, "/servlet/user/id-login.go?header=&t=1", form,
                              service.ca)
    reply = json.loads(body)
    assert status == 200 and reply["code"] == code
    if code == 0:
        assert reply["key"] in service.call("issued_keys")
    entry = service.wait("http", "login")[0]
    assert entry["field_order"] == ["id", "passwd", "tkk", "tks"]
    assert entry["passwd_sha256"] == hashlib.sha256(password.encode()).hexdigest()
    assert "secret-pw" not in json.dumps(service.journal())


def test_login_rpc_answers_issued_key_and_refuses_unknown(service):
    key = service.call("issued_keys") or None
    salt, tkk = token_pair(service.secret)
    form = urllib.parse.urlencode([("id", "10001"), ("passwd", "secret-pw"), ("tkk", tkk),
                                   ("tks", salt)]).encode()
    key = json.loads(https_post(service.https_port, "/servlet/user/id-login.go", form,
                                service.ca)[1])["key"]
    client = RpcClient(service.rpc_port)
    client.send("Login", "pb.LoginReq", {"key": key, "deviceType": 80, "deviceId": "7"}, seq=1)
    client.send("Login", "pb.LoginReq", {"key": "nope", "deviceType": 80, "deviceId": "7"}, seq=2)
    replies = {}
    for _ in range(2):
        kind, seq, body = client.frame()
        replies[seq] = wire.message_class("pb.RPCOutput").FromString(body)
    assert replies[1].ret == 0
    assert wire.message_class("pb.LoginRes").FromString(replies[1].rsp).account_id == 880001
    assert replies[2].ret == 37001
    req = service.wait("rpc", "request", func="Login", seq=1)[0]
    assert req["kind"] == 1 and req["req"]["deviceType"] == "DT_WINDOWS_ASSISTANT"


def test_scripted_reply_push_and_faults_reach_the_wire(service):
    client = RpcClient(service.rpc_port)
    service.wait("rpc", "connect")
    service.call("script_rpc", name=USER_STATUS + ".Heartbeat",
                 replies=[{"body_hex": "ffff"}, {"ret": 5, "desc": "no"}])
    client.send("Heartbeat", "pb.HeartbeatReq", {"userId": "3"}, seq=4, kind=0)
    assert client.frame() == (1, 4, b"\xff\xff")
    client.send("Heartbeat", "pb.HeartbeatReq", {"userId": "3"}, seq=5, kind=0)
    assert wire.message_class("pb.RPCOutput").FromString(client.frame()[2]).ret == 5
    service.call("push", cmd=501002, type="pb.BroadcastTakeLeave", fields={"account_id": "9"})
    kind, seq, body = client.frame()
    push = wire.message_class("pb.ServerPush").FromString(body)
    assert seq == 0 and push.cmdId == 501002
    service.call("fault", fault="bad_header")
    raw = client.sock.recv(20)
    assert struct.unpack(">I", raw[:4])[0] != 20
    service.call("fault", fault="drop")
    with pytest.raises((EOFError, ConnectionError)):
        while True:
            client.frame()
