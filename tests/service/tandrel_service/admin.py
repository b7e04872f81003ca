"""The admin port (plain HTTP on 127.0.0.1): tests script replies, push, inject faults and read
the journal. POST / with a JSON object {"op": NAME, ...}; the answer is {"ok": true, "result": ...}
or {"ok": false, "error": TEXT}. Later features add operations with @op.
"""

import asyncio
import json

from . import httpio

OPS = {}


def op(name):
    def register(fn):
        OPS[name] = fn
        return fn
    return register


class Admin:
    def __init__(self, service):
        self.service = service

    async def handle(self, reader, writer):
        try:
            req = await httpio.read_request(reader)
            if req is None:
                return
            try:
                args = json.loads(req.body or b"{}")
                fn = OPS[args.pop("op")]
                result = fn(self.service, **args)
                if asyncio.iscoroutine(result):
                    result = await result
                answer = {"ok": True, "result": result}
            except Exception as err:  # noqa: BLE001 - reported to the test that asked
                answer = {"ok": False, "error": "%s: %s" % (type(err).__name__, err)}
            await httpio.send(writer, 200, answer)
        except (ConnectionError, OSError):
            pass
        finally:
            await httpio.close(writer)


@op("ping")
def _ping(svc):
    return "pong"


@op("journal")
def _journal(svc, since=0):
    return svc.journal.since(int(since))


@op("script_http")
def _script_http(svc, route, replies):
    svc.state.scripts.add(route, replies)


@op("script_rpc")
def _script_rpc(svc, name, replies):
    svc.state.scripts.add(name, replies)


@op("set_default")
def _set_default(svc, name, spec=None):
    svc.state.scripts.set_default(name, spec)


@op("reset")
def _reset(svc):
    svc.state.scripts.reset()


@op("set_account")
def _set_account(svc, id, password, account_id):
    svc.state.accounts[str(id)] = {"password": password, "account_id": int(account_id)}


@op("issued_keys")
def _issued_keys(svc):
    with svc.state.lock:
        return dict(svc.state.keys)


@op("set_installer")
def _set_installer(svc, path=None, hex=None):
    if path:
        with open(path, "rb") as f:
            svc.state.installer_bytes = f.read()
    else:
        svc.state.installer_bytes = bytes.fromhex(hex)
    return len(svc.state.installer_bytes)


@op("connections")
def _connections(svc):
    return [{"conn": c.id, "account_id": c.account_id} for c in svc.rpc.conns.values()]


@op("push")
def _push(svc, **spec):
    return svc.rpc.push(spec)


@op("fault")
async def _fault(svc, **spec):
    return await svc.rpc.fault(spec)


@op("shutdown")
def _shutdown(svc):
    svc.stopping.set()
