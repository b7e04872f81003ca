"""A minimal HTTP/1.1 reader and writer over asyncio streams.

Hand-made rather than http.server because the scripted modes need control of every byte and
pause on the wire (slow replies, throttled, cut or stalled bodies). One request per connection.
"""

import asyncio
import json
import urllib.parse

MAX_HEAD = 64 * 1024
MAX_BODY = 1 << 20

REASONS = {200: "OK", 204: "No Content", 302: "Found", 400: "Bad Request", 404: "Not Found",
           405: "Method Not Allowed", 500: "Internal Server Error"}


class Request:
    def __init__(self, method, target, version, headers, raw_headers, body):
        self.method = method
        self.target = target
        self.version = version
        self.headers = headers          # lower-case name -> last value
        self.raw_headers = raw_headers  # [(name, value)] as sent
        self.body = body
        parts = urllib.parse.urlsplit(target)
        self.path = parts.path
        self.query_text = parts.query
        self.query = urllib.parse.parse_qs(parts.query, keep_blank_values=True)


async def read_request(reader):
    """Returns a Request, or None when the peer closed before sending one."""
    try:
        head = await reader.readuntil(b"\r\n\r\n")
    except asyncio.IncompleteReadError:
        return None
    except asyncio.LimitOverrunError:
        return None
    if len(head) > MAX_HEAD:
        return None
    lines = head.decode("latin-1").split("\r\n")
    try:
        method, target, version = lines[0].split(" ", 2)
    except ValueError:
        return None
    headers, raw = {}, []
    for line in lines[1:]:
        if not line:
            continue
        name, _, value = line.partition(":")
        raw.append((name.strip(), value.strip()))
        headers[name.strip().lower()] = value.strip()
    length = int(headers.get("content-length", "0") or 0)
    if length < 0 or length > MAX_BODY:
        return None
    body = await reader.readexactly(length) if length else b""
    return Request(method, target, version, headers, raw, body)


def head_bytes(status, headers):
    lines = ["HTTP/1.1 %d %s" % (status, REASONS.get(status, "Status"))]
    for name, value in headers:
        lines.append("%s: %s" % (name, value))
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")


async def send(writer, status, body=b"", content_type="application/json", extra=()):
    if isinstance(body, (dict, list)):
        body = json.dumps(body).encode()
    elif isinstance(body, str):
        body = body.encode()
    headers = [("Content-Type", content_type), ("Content-Length", str(len(body))),
               ("Connection", "close")] + list(extra)
    writer.write(head_bytes(status, headers) + body)
    await writer.drain()


async def close(writer):
    try:
        writer.close()
        await writer.wait_closed()
    except (ConnectionError, OSError):
        pass
