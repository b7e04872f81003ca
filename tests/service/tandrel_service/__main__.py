"""python3 -m tandrel_service --dir FOLDER [--secret TEXT] [--certs FOLDER]

Starts every listener on 127.0.0.1 (ephemeral ports unless given), writes its certificates and
journal into FOLDER, and prints one JSON line on stdout once it serves:
  {"https": P, "https_untrusted": P, "http": P, "rpc": P, "admin": P, "ca": PATH,
   "journal": PATH}
It runs until the admin "shutdown" operation, SIGTERM or the end of stdin.
"""

import argparse
import asyncio
import json
import os
import signal
import ssl
import sys
import threading

from . import admin, certs, rpc, web
from . import room  # noqa: F401 - registers the room methods and admin operations
from .journal import Journal
from .state import State


class Service:
    def __init__(self, folder, secret):
        self.folder = folder
        self.journal = Journal(os.path.join(folder, "journal.jsonl"))
        self.state = State(secret)
        self.rpc = rpc.RpcServer(self.state, self.journal)
        self.stopping = asyncio.Event()

    async def run(self, args):
        paths = certs.make_certs(args.certs or os.path.join(self.folder, "certs"))
        servers = []

        def tls(pair):
            ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            ctx.load_cert_chain(*pair)
            return ctx

        trusted = await asyncio.start_server(
            web.Web(self.state, self.journal, "trusted").handle, "127.0.0.1", args.https_port,
            ssl=tls(paths["server"]), reuse_address=True)
        untrusted = await asyncio.start_server(
            web.Web(self.state, self.journal, "untrusted").handle, "127.0.0.1", 0,
            ssl=tls(paths["selfsigned"]), reuse_address=True)
        # The same routes without TLS: what must never be reached (redirects out of https).
        plain = await asyncio.start_server(
            web.Web(self.state, self.journal, "plain").handle, "127.0.0.1", 0,
            reuse_address=True)
        self.state.plain_url = "http://localhost:%d" % plain.sockets[0].getsockname()[1]
        adm = await asyncio.start_server(admin.Admin(self).handle, "127.0.0.1", args.admin_port,
                                         reuse_address=True)
        await self.rpc.start(args.rpc_port)
        servers += [trusted, untrusted, plain, adm]
        port = lambda s: s.sockets[0].getsockname()[1]  # noqa: E731
        ready = {"https": port(trusted), "https_untrusted": port(untrusted), "http": port(plain),
                 "rpc": self.rpc.port, "admin": port(adm), "ca": paths["ca"],
                 "journal": os.path.join(self.folder, "journal.jsonl")}
        print(json.dumps(ready), flush=True)
        loop = asyncio.get_running_loop()
        loop.add_signal_handler(signal.SIGTERM, self.stopping.set)
        threading.Thread(target=self._watch_stdin, args=(loop,), daemon=True).start()
        await self.stopping.wait()
        for server in servers:
            server.close()
        await self.rpc.refuse(-1)
        self.journal.close()

    def _watch_stdin(self, loop):
        # The test that started the service ends it by closing stdin, also when it dies.
        while sys.stdin.buffer.read1(4096):
            pass
        loop.call_soon_threadsafe(self.stopping.set)


def main():
    parser = argparse.ArgumentParser(prog="tandrel_service")
    parser.add_argument("--dir", required=True)
    parser.add_argument("--secret", default=os.environ.get("LIVE_TEST_SECRET", "tandrel-test"))
    parser.add_argument("--certs", help="folder of the test certificates (made when missing)")
    parser.add_argument("--https-port", type=int, default=0)
    parser.add_argument("--rpc-port", type=int, default=0)
    parser.add_argument("--admin-port", type=int, default=0)
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    asyncio.run(Service(args.dir, args.secret).run(args))
    sys.stdout.flush()
    # The stdin watcher may still sit in a blocking read; leave without waiting for it.
    os._exit(0)


if __name__ == "__main__":
    main()
