"""The Python classes of the wire schema speak the same bytes as the C++ classes.

The local test service uses the Python classes; the client uses the C++ ones. Bytes written by
either must read back as the same message with the other.
"""
import os
import subprocess

import pytest

from common import ext_pb2 as common_pb2
from mars import ext_pb2 as mars_pb2
from room import ext_pb2 as room_pb2
from rpcMessage import ext_pb2 as rpc_pb2
from user import ext_pb2 as user_pb2
from user_status import ext_pb2 as status_pb2
from google.protobuf import descriptor as _d


def test_python_encodes_the_room_entry_request_as_the_service_reads_it():
    req = room_pb2.EnterRoomReq(room_id=123456, device_type=common_pb2.DT_WINDOWS_ASSISTANT)
    assert req.SerializeToString() == bytes.fromhex("08 80 89 0F 18 50")
    push = mars_pb2.ServerPush(cmdId=room_pb2.RC_PcaStartPush)
    assert push.SerializeToString() == bytes.fromhex("08 B7 8E 06")
    kick = room_pb2.BroadcastKickout(room_id=1, manager_id=2, manager_name="m", player_id=3,
                                     player_name="p")
    assert kick.SerializeToString() == bytes.fromhex("08 02 10 04 1A 01 6D 20 06 2A 01 70")


def test_python_sees_the_same_descriptors():
    sizes = {rpc_pb2: 339, mars_pb2: 331, common_pb2: 5407, status_pb2: 1060, user_pb2: 4676,
             room_pb2: 12242}
    for module, size in sizes.items():
        assert len(module.DESCRIPTOR.serialized_pb) == size, module.DESCRIPTOR.name
    assert len(room_pb2.DESCRIPTOR.services_by_name["RoomExtObj"].methods) == 41
    assert len(user_pb2.DESCRIPTOR.services_by_name["UserExtObj"].methods) == 19
    # The keyword-named field keeps its schema name in Python.
    chair = room_pb2.Chair()
    setattr(chair, "operator", -8)
    assert getattr(room_pb2.Chair.FromString(chair.SerializeToString()), "operator") == -8


def _fill(msg, seed=1, depth=0):
    """Every field of msg set to a non-default value that differs per field."""
    for f in msg.DESCRIPTOR.fields:
        v = seed * 100 + f.number
        rep = f.label == _d.FieldDescriptor.LABEL_REPEATED
        if f.message_type is not None and f.message_type.GetOptions().map_entry:
            key_f, val_f = f.message_type.fields_by_name["key"], f.message_type.fields_by_name["value"]
            if key_f.type == _d.FieldDescriptor.TYPE_STRING:
                getattr(msg, f.name)["k%d\u623f" % v] = "v%d" % v
                getattr(msg, f.name)[""] = ""
            else:
                getattr(msg, f.name)[-v] = v
            continue
        if f.type == _d.FieldDescriptor.TYPE_MESSAGE:
            if depth >= 3:
                continue
            if rep:
                _fill(getattr(msg, f.name).add(), seed + 1, depth + 1)
                getattr(msg, f.name).add()
            else:
                _fill(getattr(msg, f.name), seed + 1, depth + 1)
            continue
        if f.type == _d.FieldDescriptor.TYPE_ENUM:
            value = f.enum_type.values[-1].number
        elif f.type == _d.FieldDescriptor.TYPE_BOOL:
            value = True
        elif f.type == _d.FieldDescriptor.TYPE_STRING:
            value = "%s\u623f%d" % (f.name, v)
        elif f.type == _d.FieldDescriptor.TYPE_BYTES:
            value = b"\x00\xff" + f.name.encode()
        elif f.type in (_d.FieldDescriptor.TYPE_UINT32, _d.FieldDescriptor.TYPE_UINT64):
            value = v
        elif f.type in (_d.FieldDescriptor.TYPE_INT64, _d.FieldDescriptor.TYPE_SINT64):
            value = -v * 1000000007
        else:
            value = -v
        if rep:
            getattr(msg, f.name).extend([value, value])
        else:
            setattr(msg, f.name, value)
    return msg


# The envelope, the login-status messages and the room messages the desktop client exchanges.
_CLIENT_ROOM_MESSAGES = [
    "ScenePlayer", "EnterRoomReq", "EnterRoomRes", "LeaveRoomReq", "LeaveRoomRes",
    "BroadcastPlayerLeave", "BroadcastCloseRoom", "BroadcastKickout", "Chair",
    "BroadcastChairSpeak", "ChairSpeakOnOffReq", "ChairSpeakOnOffRes", "BroadcastChairSit",
    "BroadcastChairLeave", "IntimateChair", "PcaChangeUser", "PcaStartPushReq",
    "PcaStartPushRes", "BroadcastPcaStartPush", "PcaStopPushReq", "PcaStopPushRes",
    "PcaChangeUserAckReq", "PcaChangeUserAckRes", "MyChairInfoReq", "MyChairInfoRes",
]


def _exchanged_messages():
    msgs = [_fill(rpc_pb2.RPCInput()), _fill(rpc_pb2.RPCOutput()), _fill(mars_pb2.ServerPush())]
    msgs += [_fill(cls()) for cls in (
        status_pb2.LoginReq, status_pb2.LoginRes, status_pb2.BroadcastRelogin,
        status_pb2.BroadcastTakeLeave, status_pb2.LogoutReq, status_pb2.LogoutRes,
        status_pb2.DisconnectReq, status_pb2.DisconnectRes, status_pb2.HeartbeatReq,
        status_pb2.HeartbeatRes)]
    msgs += [_fill(getattr(room_pb2, name)()) for name in _CLIENT_ROOM_MESSAGES]
    # A fully filled request, and the one the client sends.
    msgs.append(room_pb2.EnterRoomReq(room_id=-123456, device_type=common_pb2.DT_WINDOWS_ASSISTANT))
    msgs.append(rpc_pb2.RPCInput(obj="lanling.room.RoomExtObj", func="PcaStartPush",
                                 opt={"appid": "1", "device-type": "DT_WINDOWS_ASSISTANT"}))
    return msgs


def _has_map(desc):
    return any(f.message_type is not None and
               (f.message_type.GetOptions().map_entry or _has_map(f.message_type))
               for f in desc.fields)


def test_cpp_and_python_read_each_others_bytes():
    echo = os.environ.get("WIRE_ECHO")
    wine_run = os.environ.get("WINE_RUN")
    assert echo and wine_run, "WIRE_ECHO and WINE_RUN name the C++ reader and its runner"
    msgs = _exchanged_messages()
    assert len(_CLIENT_ROOM_MESSAGES) == 25
    lines = ["%s %s" % (m.DESCRIPTOR.full_name, m.SerializeToString().hex() or "-") for m in msgs]
    run = subprocess.run([wine_run, echo], input="\n".join(lines) + "\n", capture_output=True,
                         text=True, timeout=90)
    assert run.returncode == 0, run.stderr
    answers = [ln.split() for ln in run.stdout.splitlines() if ln.strip()]
    assert len(answers) == len(msgs), run.stdout
    for msg, answer in zip(msgs, answers):
        name = msg.DESCRIPTOR.full_name
        assert answer[0] == name
        assert answer[1] != "ERROR", "%s: C++ could not read the Python bytes: %s" % (name, answer)
        cpp_bytes = b"" if answer[1] == "-" else bytes.fromhex(answer[1])
        back = type(msg)()
        back.ParseFromString(cpp_bytes)
        assert back == msg, name
        if not _has_map(msg.DESCRIPTOR):
            # Without maps the encoding is fixed: both runtimes write the very same bytes.
            assert cpp_bytes == msg.SerializeToString(), name


@pytest.mark.parametrize("bad", [
    ("pb.LoginRes", "08"),
    ("pb.RPCInput", "0A01FF"),
    ("pb.BroadcastRelogin", "0A01C3"),
])
def test_python_and_cpp_refuse_the_same_corrupt_bytes(bad):
    name, hexbytes = bad
    cls = {"pb.LoginRes": status_pb2.LoginRes, "pb.RPCInput": rpc_pb2.RPCInput,
           "pb.BroadcastRelogin": status_pb2.BroadcastRelogin}[name]
    with pytest.raises(Exception):
        cls().ParseFromString(bytes.fromhex(hexbytes))
    run = subprocess.run([os.environ["WINE_RUN"], os.environ["WIRE_ECHO"]],
                         input="%s %s\n" % (name, hexbytes), capture_output=True, text=True,
                         timeout=90)
    assert run.stdout.split()[1:3] == ["ERROR", "parse"]
