#!/usr/bin/env bash
# Sets up the machine, builds, and runs the product under Wine against the local test service:
# Tandrel.exe starts from a product folder whose server.ini points at the service, so a person
# can log in with the test account (ID 10001, password secret-pw) and go live in its room.
# Needs an X display (DISPLAY) to show the windows; without one the client runs under xvfb-run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
[ "${SKIP_SETUP:-0}" = 1 ] || "$here/setup.sh"
TARGETS=x86_64 "$here/build.sh"
build_root=${TANDREL_BUILD:-$TANDREL_ROOT/build}
bin=$build_root/win64/bin
run=$build_root/run
export WINEPREFIX=$build_root/wineprefix-run WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}
[ -d "$WINEPREFIX" ] || "$here/wine-prefix.sh" fresh "$WINEPREFIX"

# The windows need a real graphics driver to be seen; the tests' prefix uses the null driver.
driver=x11
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\r\n"Graphics"="%s"\r\n' \
  "$driver" >"$WINEPREFIX/drive_c/run-driver.reg"
wrap=()
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no DISPLAY; the client runs under xvfb-run (its windows are not shown)" >&2
  wrap=(xvfb-run -a -s "-screen 0 1024x768x24")
fi

# The product folder: the built programs and libraries, and server.ini written below.
rm -rf "$run"
mkdir -p "$run/app" "$run/service"
for f in "$bin"/*.dll "$bin"/*.exe; do ln -s "$f" "$run/app/"; done

# The local service on the update host's built-in port (it is also the API and RPC host).
update_host=$(sed -n 's/^TANDREL_UPDATE_HOST:STRING=//p' "$build_root/win64/CMakeCache.txt")
pb_python=$build_root/win64/protos/python
secret=tandrel-test-secret
export PYTHONPATH=$TANDREL_ROOT/tests/service:$pb_python
# A test run may hold the port for a while: wait for it.
for attempt in $(seq 1 120); do
  coproc SERVICE { exec /usr/bin/python3 -m tandrel_service --dir "$run/service" \
    --secret "$secret" --https-port "${update_host##*:}" 2>>"$run/service.err"; }
  service_in=${SERVICE[1]}
  ready=
  read -r ready <&"${SERVICE[0]}" || true
  [ -n "$ready" ] && break
  wait "$SERVICE_PID" 2>/dev/null || true
  [ "$attempt" = 1 ] && echo "run: port ${update_host##*:} is busy; waiting" >&2
  sleep 1
done
[ -n "$ready" ] || { echo "run: the local service did not start" >&2; exit 1; }
stop_service() { exec {service_in}>&- 2>/dev/null || true; wait "$SERVICE_PID" 2>/dev/null || true; }
trap stop_service EXIT
field() { printf '%s' "$ready" | /usr/bin/python3 -c "import json,sys; print(json.load(sys.stdin)['$1'])"; }
https=$(field https); rpc=$(field rpc); admin=$(field admin); ca=$(field ca)
winpath() { printf 'Z:%s' "$(readlink -f "$1" | tr / '\\')"; }
printf '[Domain]\r\nbaseUrl=https://localhost:%s\r\nconnectDomain=127.0.0.1\r\nconnectPort=%s\r\nserverType=1\r\ndesc=local test service\r\ncaFile=%s\r\n' \
  "$https" "$rpc" "$(winpath "$ca")" >"$run/app/server.ini"
# The test account sits on a chair of room 4321, as if the phone app had taken it there.
/usr/bin/python3 - "$admin" <<'PY'
import json, sys, urllib.request
req = urllib.request.Request("http://127.0.0.1:%s/" % sys.argv[1], method="POST",
    data=json.dumps({"op": "room_set", "account_id": 880001, "room_id": 4321, "seated": True,
                     "push_delay": 1}).encode())
urllib.request.urlopen(req, timeout=10).read()
PY
echo "run: service at https://localhost:$https (RPC $rpc); log in with ID 10001, password secret-pw"

# Live voice made visible: the voice SDK layer journals its calls and sends its synthetic voice
# stream to a loopback port, and a listener prints one line a second while voice flows.
voice_port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 -u - "$voice_port" <<'PY' &
import json, socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.settimeout(1.0)
last, frames, head = 0.0, 0, None
while True:
    try:
        data = s.recv(4096)
        frames += 1
        head = json.loads(data.split(b"\n", 1)[0])
    except socket.timeout:
        pass
    except ValueError:
        continue
    if head and time.monotonic() - last >= 1.0:
        print("voice: room %s user %s mic %s volume %s peak %s (%d frames)"
              % (head["room"], head["user"], head["mic"], head["volume"], head["peak"], frames))
        last, frames, head = time.monotonic(), 0, None
PY
listener=$!
trap 'kill $listener 2>/dev/null || true; stop_service' EXIT
export GMESDK_JOURNAL=$(winpath "$run")\\gmesdk.jsonl
export GMESDK_VOICE_SINK=127.0.0.1:$voice_port
export LIVE_TEST_SECRET=$secret
export GMESDK_APP_KEYS='{"1400000001": "Tst1Key2Abc3Def4", "1400000002": "Tst2Key5Ghi6Jkl7"}'
set +e
"${wrap[@]}" bash -c '"$1" -k 2>/dev/null; "$2" regedit /S "C:\\run-driver.reg"; "$1" -w
  exec "$2" "$3" "${@:4}"' _ /usr/lib/wine/wineserver /usr/lib/wine/wine64 "$run/app/Tandrel.exe" "$@" </dev/null
code=$?
set -e
/usr/lib/wine/wineserver -k 2>/dev/null || true
echo "run: Tandrel.exe ended with $code"
exit $code
