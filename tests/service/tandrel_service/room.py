"""The room service of the local service: EnterRoom, PcaStartPush, PcaStopPush and
SetChairSpeakOnOff over a small model of each account's room, and the room pushes that follow from
changes to the model (asked for through the admin port).

Model of an account (what the phone app did): room_id (0: in no room), seated (on a chair),
chair_id, banned (the chair may not speak), voice_user (the voice user identifier pushed in
100151), push_delay (seconds from a successful start to push 100151; None: never). Per RPC
connection it remembers the room the desktop entered, whether it pushes and the chair speech.

PcaStartPush, decided from the model:
  no room -> ret 34010; banned -> ret 34020;
  the desktop has not entered the account's room -> {result 1, room_id} (enter it first);
  not on a chair -> ret 34022; otherwise {result 0, room_id} and push 100151 {user_id} later.
EnterRoom: the account's room -> EnterRoomRes with its chairs (the account on chair_id when
seated, another player on chair 1); any other room -> ret 34003.
Scripted replies (admin script_rpc) still come first.
"""

import asyncio

from . import admin, rpc

ROOM = "lanling.room.RoomExtObj"
OTHER_PLAYER = 770001

ERR_ROOM_NOT_FOUND = 34003
ERR_NO_IN_ROOM = 34010
ERR_BAN_SPEAK = 34020
ERR_NOT_ON_CHAIR = 34022

FIELDS = ("room_id", "seated", "chair_id", "banned", "voice_user", "push_delay")


class RoomModel:
    def __init__(self, account_id):
        self.account_id = account_id
        self.room_id = 0
        self.seated = False
        self.chair_id = 3
        self.banned = False
        self.voice_user = "pc_%d" % account_id
        self.push_delay = 0.2
        self.entered = {}    # conn id -> room id the desktop entered
        self.pushing = set()  # conn ids between a successful start and a stop
        self.speak = {}      # conn id -> the last SetChairSpeakOnOff

    def as_dict(self):
        out = {k: getattr(self, k) for k in FIELDS}
        out.update(entered={str(k): v for k, v in self.entered.items()},
                   pushing=sorted(self.pushing), speak={str(k): v for k, v in self.speak.items()})
        return out


def models(state):
    if not hasattr(state, "rooms"):
        state.rooms = {}
    return state.rooms


def model_of(state, account_id):
    account_id = int(account_id)
    rooms = models(state)
    if account_id not in rooms:
        rooms[account_id] = RoomModel(account_id)
    return rooms[account_id]


def _push_voice_user(server, conn, model):
    if conn.id not in model.pushing:
        return  # stopped meanwhile
    server.journal.add("room", "voice_user", conn=conn.id, user=model.voice_user)
    server.push_to(conn, {"cmd": 100151, "type": "pb.BroadcastPcaStartPush",
                          "fields": {"user_id": model.voice_user}})


@rpc.handler(ROOM + ".EnterRoom")
def _enter_room(server, conn, req):
    model = model_of(server.state, conn.account_id)
    if model.room_id == 0 or req.room_id != model.room_id:
        return {"ret": ERR_ROOM_NOT_FOUND, "desc": "room not found"}
    model.entered[conn.id] = model.room_id
    chairs = [{"id": 1, "player": {"id": str(OTHER_PLAYER)}}]
    if model.seated:
        chairs.append({"id": model.chair_id, "player": {"id": str(model.account_id)}})
    return {"ret": 0, "rsp": {"room_id": str(model.room_id), "chairs": chairs}}


@rpc.handler(ROOM + ".PcaStartPush")
def _start_push(server, conn, req):
    model = model_of(server.state, conn.account_id)
    if model.room_id == 0:
        return {"ret": ERR_NO_IN_ROOM, "desc": "not in a room"}
    if model.banned:
        return {"ret": ERR_BAN_SPEAK, "desc": "chair may not speak"}
    if model.entered.get(conn.id) != model.room_id:
        return {"ret": 0, "rsp": {"result": 1, "room_id": str(model.room_id)}}
    if not model.seated:
        return {"ret": ERR_NOT_ON_CHAIR, "desc": "not on a chair"}
    model.pushing.add(conn.id)
    if model.push_delay is not None:
        asyncio.get_running_loop().call_later(float(model.push_delay), _push_voice_user,
                                              server, conn, model)
    return {"ret": 0, "rsp": {"result": 0, "room_id": str(model.room_id)}}


@rpc.handler(ROOM + ".PcaStopPush")
def _stop_push(server, conn, req):
    model = model_of(server.state, conn.account_id)
    model.pushing.discard(conn.id)
    return {"ret": 0}


@rpc.handler(ROOM + ".SetChairSpeakOnOff")
def _chair_speak(server, conn, req):
    model = model_of(server.state, conn.account_id)
    model.speak[conn.id] = bool(req.chair_speak_onoff)
    return {"ret": 0}


# ---- admin operations ----

@admin.op("issue_key")
def _issue_key(svc, account_id=880001):
    """A login key for the RPC Login without the form login."""
    return svc.state.issue_key(int(account_id))


@admin.op("room_set")
def _room_set(svc, account_id=880001, **fields):
    model = model_of(svc.state, account_id)
    for name, value in fields.items():
        if name not in FIELDS:
            raise ValueError("unknown room field %r" % name)
        setattr(model, name, value)
    return model.as_dict()


@admin.op("room_model")
def _room_model(svc, account_id=880001):
    return model_of(svc.state, account_id).as_dict()


def _event_push(model, what, player, mine):
    """(push command, body type, fields) of an event; applied to the model when it is the
    account's own (mine)."""
    room = str(model.room_id)
    change = {}
    if what == "sit":
        change = {"seated": True}
        push = 100111, "pb.BroadcastChairSit", {"operator_id": player, "target_id": player,
                                                "chair_id": model.chair_id}
    elif what == "leave_chair":
        change = {"seated": False}
        push = 100113, "pb.BroadcastChairLeave", {"operator_id": player, "target_id": player,
                                                  "chair_id": model.chair_id}
    elif what in ("ban", "unban"):
        change = {"banned": what == "ban"}
        push = 100104, "pb.BroadcastChairSpeak", {"target_id": player,
                                                  "chair_ban_speak": what == "ban"}
    elif what == "kick":
        change = {"room_id": 0, "seated": False}
        push = 100042, "pb.BroadcastKickout", {"room_id": room, "player_id": player,
                                               "manager_id": str(OTHER_PLAYER)}
    elif what == "close":
        # The room closes for everyone in it.
        change, mine = {"room_id": 0, "seated": False}, True
        push = 100050, "pb.BroadcastCloseRoom", {"room_id": room}
    elif what == "player_leave":
        # The phone app left the room (or is gone from it).
        change = {"room_id": 0, "seated": False}
        push = 100002, "pb.BroadcastPlayerLeave", {"room_id": room, "player_id": player}
    else:
        raise ValueError("unknown room event %r" % what)
    if mine:
        for name, value in change.items():
            setattr(model, name, value)
    return push


@admin.op("room_event")
def _room_event(svc, what, account_id=880001, player=None, conn=None):
    """Applies a change to the account's model and pushes it to the account's connections (or
    to conn). player names another target than the account (a push that is not about it)."""
    model = model_of(svc.state, account_id)
    mine = player is None or int(player) == model.account_id
    target = str(model.account_id if player is None else player)
    cmd, body_type, fields = _event_push(model, what, target, mine)
    if conn is not None:
        conns = [c for c in svc.rpc.conns.values() if c.id == int(conn)]
    else:
        conns = [c for c in svc.rpc.conns.values() if c.account_id == model.account_id]
    for c in conns:
        svc.rpc.push_to(c, {"cmd": cmd, "type": body_type, "fields": fields})
    svc.journal.add("room", "event", what=what, account_id=model.account_id, cmd=cmd,
                    conns=[c.id for c in conns])
    return {"cmd": cmd, "conns": len(conns)}
