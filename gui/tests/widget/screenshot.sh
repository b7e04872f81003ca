#!/usr/bin/env bash
# Screenshot of a frame window with its widgets under Xvfb (white root, so the drop shadow
# shows), with pixel checks of the shadow, the title bar's buttons, the check mark, the progress
# fill and the scroll bars.
#   screenshot.sh BIN_DIR OUT_DIR
# Runs in a private copy of the test Wine prefix switched to the X11 driver, inside its own
# xvfb-run; fails when Xvfb or ImageMagick is missing. The PNG stays in OUT_DIR.
set -euo pipefail
bin=$1
out=$2
. "$(dirname "$0")/../../../scripts/x11-prefix.sh"

cat >"$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
bin=$1 out=$2 work=$3
. "$work/x11-start.sh"
png=$out/qegui_frame_widgets.png
ready=$work/ready
rm -f "$ready"
$W "$bin/qegui_demo_frame.exe" "Z:$ready" "Z:$work/layer.ppm" </dev/null >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 600); do [ -f "$ready" ] && break; sleep 0.1; done
[ -f "$ready" ] || { echo "the window did not show" >&2; kill $pid 2>/dev/null; exit 1; }
sleep 1
# The window (100, 100, 400 x 300) and 10 pixels of the white root around it.
import -window root "$out/full_frame.png"
convert "$out/full_frame.png" -crop 420x320+90+90 +repage "$png"
rm -f "$out/full_frame.png"
# The window's own picture over white, where the shadow's translucency shows.
convert "$work/layer.ppm" "$out/qegui_frame_widgets_layer.png"
kill $pid 2>/dev/null || true
$S -k 2>/dev/null || true
INNER
chmod +x "$work/inner.sh"
WINEPREFIX=$work/pfx WINEARCH=win64 WINEDEBUG=-all \
  xvfb-run -a -s "-screen 0 800x600x24 -wr" "$work/inner.sh" "$bin" "$out" "$work" </dev/null
ls "$out"/qegui_frame_widgets.png "$out"/qegui_frame_widgets_layer.png

# Pixel checks, in the window widget's coordinates (the screen picture has it at 15, 15: the
# 10 pixels of root and the 5-pixel shadow inset; the layer picture at 5, 5).
python3 - "$out/qegui_frame_widgets.png" "$out/qegui_frame_widgets_layer.png" <<'CHECK'
import subprocess
import sys


def load(png, offset):
    data = subprocess.run(["convert", png, "ppm:-"], capture_output=True, check=True).stdout
    magic, size, depth, pixels = data.split(b"\n", 3)
    width = int(size.split()[0])
    return lambda x, y: tuple(pixels[((y + offset) * width + x + offset) * 3:][:3])


screen, layer = load(sys.argv[1], 15), load(sys.argv[2], 5)
failures = []


def expect(ok, what):
    if not ok:
        failures.append(what)


def near(c, want, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(c, want))


def count(px, x0, y0, x1, y1, test):
    return sum(test(px(x, y)) for x in range(x0, x1 + 1) for y in range(y0, y1 + 1))


BLUE, WHITE, SLIDER, TRACK = (0x3a, 0x86, 0xe0), (255, 255, 255), (0xc0,) * 3, (0xee,) * 3
dark = lambda c: max(c) < 100
expect(near(screen(-13, -13), WHITE), "the root around the window is white")
# The title bar's minimise, maximise and close glyphs (10 x 10, 9 and 7 into 28 x 24 buttons).
for name, left in (("minimise", 306), ("maximise", 334), ("close", 362)):
    n = count(screen, left + 9, 8, left + 18, 17, dark)
    expect(8 <= n <= 60, "%s glyph: %d dark pixels" % (name, n))
# The push button's face and the check box: a blue square with a white tick inside it.
expect(near(screen(25, 85), BLUE), "push button face %r" % (screen(25, 85),))
blue = [(x, y) for x in range(20, 45) for y in range(118, 146) if near(screen(x, y), BLUE)]
expect(len(blue) > 100, "check box: %d blue pixels" % len(blue))
if blue:
    xs, ys = [x for x, _ in blue], [y for _, y in blue]
    tick = count(screen, min(xs), min(ys), max(xs), max(ys), lambda c: near(c, WHITE, 40))
    expect(tick >= 8, "check mark: %d white pixels inside the box" % tick)
# The progress bar, 200 wide at 60 %: filled up to x 139, empty from 140.
expect(near(screen(80, 185), BLUE) and near(screen(138, 185), BLUE), "progress fill")
expect(near(screen(142, 185), WHITE) and near(screen(210, 185), WHITE), "progress rest")
# Both scroll bars with their thumbs at the start; the horizontal track is one even strip.
expect(near(screen(374, 90), SLIDER), "vertical thumb %r" % (screen(374, 90),))
expect(near(screen(265, 264), SLIDER), "horizontal thumb %r" % (screen(265, 264),))
uneven = [x for x in range(300, 361) if not near(screen(x, 264), TRACK, 6)]
expect(not uneven, "horizontal track uneven at x %r" % uneven[:5])
# The shadow in the window's own picture: darker towards the window, clear of white at the
# outer edge, on the left and on the top.
left = [layer(x, 145)[0] for x in range(-5, 0)]
expect(all(a > b for a, b in zip(left, left[1:])) and left[0] < 250 and left[-1] > 150,
       "left shadow %r" % left)
top = [layer(190, y)[0] for y in range(-5, 0)]
expect(all(a > b for a, b in zip(top, top[1:])) and top[0] < 250, "top shadow %r" % top)
expect(near(layer(5, 145), WHITE), "window face %r" % (layer(5, 145),))
for f in failures:
    print("qegui_frame_widgets:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
CHECK
