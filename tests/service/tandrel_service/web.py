"""The HTTPS side: the form login on the API host, the manifest and installer on the update host.

Both hosts are one listener here. Every request is journaled (passwords only as SHA-256). Each
route takes its reply from the scripts ("login", "manifest", "installer", "redirect"), else from
its default behaviour. A reply spec is a dict:
  status (200), body (dict -> JSON, or text; "$KEY" anywhere in it becomes a newly issued key),
  delay (seconds before the reply), location (for 3xx; "$PLAIN" in it becomes the plain-HTTP
  listener's "http://localhost:<port>"), pad (spaces appended to the body, to make it long),
  and for the installer: mode normal|cut|stall|404, chunk (bytes), pause (seconds per chunk),
  stall (seconds the stalled body waits).
"""

import asyncio
import hashlib
import json
import re
import urllib.parse

from . import httpio

LOGIN_PATH = "/servlet/user/id-login.go"
MANIFEST_PATH = "/pc_assistant/vqpcversion.js"
INSTALLER_RE = re.compile(r"^/pc_assistant/Tandrel_([^/]*)_Setup\.exe$")


def _sha256(text):
    return hashlib.sha256(text.encode("utf-8", "surrogateescape")).hexdigest()


def _fill_key(value, state, account_id):
    if isinstance(value, str) and "$KEY" in value:
        return value.replace("$KEY", state.issue_key(account_id))
    if isinstance(value, dict):
        return {k: _fill_key(v, state, account_id) for k, v in value.items()}
    if isinstance(value, list):
        return [_fill_key(v, state, account_id) for v in value]
    return value


class Web:
    def __init__(self, state, journal, listener):
        self.state = state
        self.journal = journal
        self.listener = listener  # "trusted", "untrusted" or "plain": named in the journal

    async def handle(self, reader, writer):
        try:
            req = await httpio.read_request(reader)
            if req is None:
                return
            await self._route(req, writer)
        except (ConnectionError, OSError, asyncio.IncompleteReadError):
            pass
        finally:
            await httpio.close(writer)

    async def _route(self, req, writer):
        base = {"listener": self.listener, "method": req.method, "path": req.path,
                "query": req.query_text, "headers": self._headers(req)}
        if req.path == LOGIN_PATH:
            await self._login(req, writer, base)
        elif req.path == MANIFEST_PATH:
            self.journal.add("http", "manifest", **base)
            spec = self.state.scripts.take("manifest") or {"body": {"version": "1.0.1.3014"}}
            await self._reply(writer, spec, None)
        elif INSTALLER_RE.match(req.path):
            version = INSTALLER_RE.match(req.path).group(1)
            self.journal.add("http", "installer", version=version, **base)
            spec = self.state.scripts.take("installer") or {"mode": "normal"}
            await self._installer(writer, spec)
        elif req.path.startswith("/redirect/"):
            self.journal.add("http", "redirect", **base)
            spec = self.state.scripts.take("redirect") or {"body": {"code": 1}}
            await self._reply(writer, spec, None)
        else:
            self.journal.add("http", "unknown", **base)
            await httpio.send(writer, 404, {"error": "not found"})

    @staticmethod
    def _headers(req):
        # The client's token travels inside its one Content-Type line; keep the lines verbatim.
        return [[n, v] for n, v in req.raw_headers
                if n.lower() not in ("host", "accept", "content-length")]

    async def _login(self, req, writer, base):
        text = req.body.decode("utf-8", "surrogateescape")
        try:
            pairs = urllib.parse.parse_qsl(text, keep_blank_values=True, strict_parsing=bool(text),
                                           encoding="utf-8", errors="surrogateescape")
        except ValueError:
            pairs = None
        form = dict(pairs or [])
        entry = dict(base)
        entry.update({
            "form_ok": pairs is not None,
            "field_order": [k for k, _ in pairs] if pairs else [],
            "id": form.get("id"),
            "passwd_sha256": _sha256(form["passwd"]) if "passwd" in form else None,
            "tks": form.get("tks"), "tkk": form.get("tkk"),
            "token_ok": self.state.token_ok(form.get("tks"), form.get("tkk")),
        })
        self.journal.add("http", "login", **entry)
        account = self.state.accounts.get(form.get("id") or "")
        account_id = account["account_id"] if account else 0
        spec = self.state.scripts.take("login")
        if spec is None:
            if not entry["token_ok"]:
                spec = {"body": {"code": 11}}
            elif account is None or account["password"] != form.get("passwd"):
                spec = {"body": {"code": 1}}
            else:
                spec = {"body": {"code": 0, "key": "$KEY"}}
        await self._reply(writer, spec, account_id)

    async def _reply(self, writer, spec, account_id):
        if spec.get("delay"):
            await asyncio.sleep(float(spec["delay"]))
        status = int(spec.get("status", 200))
        body = _fill_key(spec.get("body", ""), self.state, account_id)
        extra = []
        if "location" in spec:
            extra.append(("Location", spec["location"].replace("$PLAIN", self.state.plain_url)))
        if isinstance(body, (dict, list)):
            body = json.dumps(body)
        if spec.get("pad"):
            body += " " * int(spec["pad"])
        await httpio.send(writer, status, body, extra=extra)

    async def _installer(self, writer, spec):
        mode = spec.get("mode", "normal")
        if mode == "404":
            await httpio.send(writer, 404, "not found", content_type="text/plain")
            return
        data = self.state.installer_bytes
        writer.write(httpio.head_bytes(200, [
            ("Content-Type", "application/octet-stream"), ("Content-Length", str(len(data))),
            ("Connection", "close")]))
        chunk = int(spec.get("chunk", max(1, len(data) // 20)))
        pause = float(spec.get("pause", 0.02))
        limit = len(data) // 2 if mode in ("cut", "stall") else len(data)
        sent = 0
        while sent < limit:
            piece = data[sent:min(sent + chunk, limit)]
            writer.write(piece)
            await writer.drain()
            sent += len(piece)
            if pause:
                await asyncio.sleep(pause)
        if mode == "stall":
            await asyncio.sleep(float(spec.get("stall", 120)))
        self.journal.add("http", "installer_sent", mode=mode, sent=sent, total=len(data))
