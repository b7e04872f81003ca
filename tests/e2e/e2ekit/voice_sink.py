"""The voice SDK layer's synthetic stream, received by the test."""

import json
import socket


class VoiceSink:
    """Where the voice SDK layer sends the synthetic voice stream (GMESDK_VOICE_SINK): a UDP
    socket on 127.0.0.1. Each datagram is a JSON header line and the samples; drain() reads what
    has arrived so far without waiting, so a test sees exactly what was sent before it asked."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.setblocking(False)
        self.address = "127.0.0.1:%d" % self.sock.getsockname()[1]

    def drain(self):
        """The headers of the datagrams that have arrived since the last drain."""
        headers = []
        while True:
            try:
                data = self.sock.recv(65536)
            except BlockingIOError:
                return headers
            headers.append(json.loads(data.split(b"\n", 1)[0]))

    def close(self):
        self.sock.close()
