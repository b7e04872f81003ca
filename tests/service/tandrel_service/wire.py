"""The RPC wire: the 20-byte big-endian frame header and the protobuf envelope classes.

Message classes come from protoc --python_out of the six schema files (the build tree's folder is
on PYTHONPATH); they are looked up by their full name ("pb.LoginReq").
"""

import importlib
import struct

from google.protobuf import json_format

HEADER = struct.Struct(">5I")
HEADER_LEN = 20
MAX_FRAME = 10240

SCHEMA_MODULES = ("common", "mars", "rpcMessage", "user_status", "user", "room")

_classes = {}


def _load():
    if _classes:
        return
    for name in SCHEMA_MODULES:
        mod = importlib.import_module(name + ".ext_pb2")
        for msg_name in mod.DESCRIPTOR.message_types_by_name:
            cls = getattr(mod, msg_name)
            _classes[cls.DESCRIPTOR.full_name] = cls
            _classes[msg_name] = cls


def message_class(name):
    _load()
    return _classes[name]


def enum_value(type_name, value_name):
    """The number of an enum value, e.g. enum_value("DeviceType", "DT_WINDOWS_ASSISTANT")."""
    _load()
    for name in SCHEMA_MODULES:
        mod = importlib.import_module(name + ".ext_pb2")
        if type_name in mod.DESCRIPTOR.enum_types_by_name:
            return mod.DESCRIPTOR.enum_types_by_name[type_name].values_by_name[value_name].number
    raise KeyError(type_name)


def build(name, fields=None):
    """A message of class name with fields given as a dict (json_format names)."""
    msg = message_class(name)()
    if fields:
        json_format.ParseDict(fields, msg)
    return msg


def to_dict(msg):
    return json_format.MessageToDict(msg, preserving_proto_field_name=True,
                                     including_default_value_fields=False)


def pack(kind, seq, body, marker=1, head_len=HEADER_LEN, body_len=None):
    """One frame; the keyword arguments let fault injection write a broken header."""
    if body_len is None:
        body_len = len(body)
    return HEADER.pack(head_len, marker, kind, seq, body_len) + body


class FrameError(Exception):
    pass


class Deframer:
    """Cuts a byte stream into (kind, seq, body) frames as the client's library does."""

    def __init__(self):
        self._buf = b""

    def feed(self, data):
        self._buf += data
        if len(self._buf) > MAX_FRAME * 4:
            raise FrameError("stream buffer overflow")
        frames = []
        while len(self._buf) >= HEADER_LEN:
            head_len, _marker, kind, seq, body_len = HEADER.unpack_from(self._buf)
            if head_len != HEADER_LEN:
                raise FrameError("header length %d" % head_len)
            if HEADER_LEN + body_len > MAX_FRAME:
                raise FrameError("frame of %d bytes" % (HEADER_LEN + body_len))
            if len(self._buf) < HEADER_LEN + body_len:
                break
            frames.append((kind, seq, self._buf[HEADER_LEN:HEADER_LEN + body_len]))
            self._buf = self._buf[HEADER_LEN + body_len:]
        return frames
