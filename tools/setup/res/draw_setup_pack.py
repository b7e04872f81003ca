#!/usr/bin/env python3
"""Draws the installer's pictures and writes its user agreement: our own artwork, made here with
the framework's PNG encoder (gui/tools/qepack.py). The output is committed; run again after a
change to the drawing:

    draw_setup_pack.py OUT_DIR

writes OUT_DIR/setup/res/*.png (the 31 pictures of the setup pack) and OUT_DIR/zh-CN/res/ (the
user agreement "licence_zh-CN.txt", UTF-8 with a byte-order mark, and the three pictures of the
installing page).
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "gui", "tools"))
import qepack  # noqa: E402
from qepack import mix  # noqa: E402

BLUE = (76, 155, 234)
DEEP = (40, 110, 200)
WHITE = (255, 255, 255)
GREY = (204, 204, 204)
LIGHT = (242, 247, 252)
ORANGE = (245, 166, 35)


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def rounded(width, height, radius, x, y):
    """True inside a rectangle with rounded corners."""
    cx = min(max(x, radius), width - 1 - radius)
    cy = min(max(y, radius), height - 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + radius


def button(width, height, top, bottom, edge, radius=3):
    """A rounded button with a vertical gradient and a one-pixel edge."""
    def pixel(x, y):
        if not rounded(width, height, radius, x, y):
            return (0, 0, 0, 0)
        if not rounded(width - 2, height - 2, max(0, radius - 1), x - 1, y - 1) or \
                x in (0, width - 1) or y in (0, height - 1):
            return rgba(edge)
        return rgba(mix(top, bottom, y / max(1, height - 1)))
    return qepack.encode(width, height, pixel)


def glyph(kind, width, height, ink, back):
    # Every pixel has its four bytes: a colour given without alpha is opaque.
    ink, back = (c if len(c) == 4 else rgba(c) for c in (ink, back))
    return qepack.encode(width, height, qepack.glyph_pixel(kind, width, height, ink, back))


def banner(width, height, band, seed):
    """A window background: a blue band with soft rings over white."""
    rings = [((seed * 97 + i * 151) % width, (seed * 53 + i * 71) % band, 40 + (i * 37) % 90)
             for i in range(6)]

    def pixel(x, y):
        if y >= band:
            return rgba(WHITE)
        c = mix(BLUE, DEEP, (x + y) / (width + band))
        for rx, ry, r in rings:
            d = math.hypot(x - rx, y - ry)
            if abs(d - r) < 1.5:
                c = mix(c, WHITE, 0.25)
            elif d < r:
                c = mix(c, WHITE, 0.06)
        return rgba(c)
    return qepack.encode(width, height, pixel)


def frame(width, height, fill, edge, title=0, title_fill=None):
    """A panel with a one-pixel edge and an optional title band."""
    def pixel(x, y):
        if x in (0, width - 1) or y in (0, height - 1):
            return rgba(edge)
        if y < title:
            return rgba(title_fill)
        return rgba(fill)
    return qepack.encode(width, height, pixel)


def warning_icon(n):
    def pixel(x, y):
        u, v = x - (n - 1) / 2, y - (n - 1) / 2
        if math.hypot(u, v) > n / 2 - 0.5:
            return (0, 0, 0, 0)
        if abs(u) < 1.6 and (-n * 0.3 < v < n * 0.1 or n * 0.18 < v < n * 0.3):
            return rgba(WHITE)
        return rgba(ORANGE)
    return qepack.encode(n, n, pixel)


def logo(n, colour):
    """A bell on a disc: the product's mark, small."""
    def pixel(x, y):
        u = (x + 0.5) / n * 2 - 1
        v = (y + 0.5) / n * 2 - 1
        if math.hypot(u, v) > 0.96:
            return (0, 0, 0, 0)
        bell = (-0.55 < v < 0.35 and abs(u) < 0.28 + 0.35 * max(0.0, v + 0.55) ** 1.5) or \
            (0.35 <= v < 0.45 and abs(u) < 0.62) or math.hypot(u, v - 0.56) < 0.14
        if colour == WHITE:
            return rgba(BLUE) if bell else rgba(WHITE)
        return rgba(WHITE) if bell else rgba(colour)
    return qepack.encode(n, n, pixel)


def folder(width, height, back, ink):
    """The browse button: a small folder on a square."""
    def pixel(x, y):
        gx, gy = x - (width - 14) // 2, y - (height - 11) // 2
        if 0 <= gx < 14 and 0 <= gy < 11 and (gy >= 2 or gx < 6):
            return rgba(ink)
        return rgba(back) if back else (0, 0, 0, 0)
    return qepack.encode(width, height, pixel)


def bar(width, height, top, bottom):
    def pixel(x, y):
        return rgba(mix(top, bottom, y / max(1, height - 1)))
    return qepack.encode(width, height, pixel)


def slide(width, height, hue, shapes):
    """A picture of the installing page: a framed scene of discs and waves."""
    back = mix(WHITE, hue, 0.15)

    def pixel(x, y):
        if not rounded(width, height, 8, x, y):
            return (0, 0, 0, 0)
        c = back
        wave = height * 0.7 + math.sin(x / width * math.pi * shapes) * height * 0.08
        if y > wave:
            c = mix(hue, DEEP, (y - wave) / height)
        for i in range(shapes):
            cx = width * (i + 1) / (shapes + 1)
            cy = height * (0.35 + 0.1 * math.sin(i * 1.7))
            r = height * (0.08 + 0.03 * (i % 3))
            if math.hypot(x - cx, y - cy) < r:
                c = mix(WHITE, hue, 0.35 * (i % 2))
        return rgba(c)
    return qepack.encode(width, height, pixel)


SETUP_PICTURES = [
    ("licence_bk", lambda: frame(120, 280, WHITE, GREY)),
    ("edit_bk", lambda: frame(60, 32, WHITE, GREY)),
    ("button_click", lambda: button(72, 27, DEEP, DEEP, mix(DEEP, (0, 0, 0), 0.2))),
    ("button_hover", lambda: button(72, 27, mix(BLUE, WHITE, 0.2), BLUE, DEEP)),
    ("button_normal", lambda: button(72, 27, BLUE, mix(BLUE, DEEP, 0.5), DEEP)),
    ("button_disable", lambda: button(72, 27, GREY, mix(GREY, (0, 0, 0), 0.1), (170, 170, 170))),
    ("warning_icon", lambda: warning_icon(32)),
    ("hover_close", lambda: glyph("close", 28, 24, WHITE, rgba((232, 64, 64)))),
    ("normal_close", lambda: glyph("close", 28, 24, rgba(WHITE), (0, 0, 0, 0))),
    ("press_close", lambda: glyph("close", 28, 24, WHITE, rgba((192, 48, 48)))),
    ("progressbar", lambda: bar(20, 8, mix(BLUE, WHITE, 0.2), DEEP)),
    ("progressbar_bk", lambda: bar(20, 8, (230, 230, 230), (216, 216, 216))),
    ("broswer_bk", lambda: folder(24, 20, None, (153, 153, 153))),
    ("broswer_press", lambda: folder(24, 20, (220, 232, 246), DEEP)),
    ("broswer_hover", lambda: folder(24, 20, (236, 243, 251), BLUE)),
    ("setup_bk", lambda: banner(570, 410, 150, 1)),
    ("installing_bk", lambda: banner(570, 410, 290, 2)),
    ("finish_bk", lambda: banner(570, 410, 230, 3)),
    ("prompt_bk", lambda: frame(360, 200, WHITE, (170, 190, 215), 34, LIGHT)),
    ("min_press", lambda: glyph("min", 28, 24, WHITE, rgba(DEEP))),
    ("min_normal", lambda: glyph("min", 28, 24, WHITE, (0, 0, 0, 0))),
    ("min_hover", lambda: glyph("min", 28, 24, WHITE, rgba(mix(BLUE, WHITE, 0.25)))),
    ("zn_logo", lambda: logo(18, BLUE)),
    ("zn_logo_white", lambda: logo(18, WHITE)),
    ("tool_close_normal", lambda: glyph("close", 20, 20, rgba((150, 150, 150)), (0, 0, 0, 0))),
    ("tool_close_hover", lambda: glyph("close", 20, 20, WHITE, rgba((232, 64, 64)))),
    ("tool_close_press", lambda: glyph("close", 20, 20, WHITE, rgba((192, 48, 48)))),
    ("btn_install_normal", lambda: button(148, 40, BLUE, mix(BLUE, DEEP, 0.6), DEEP, 5)),
    ("btn_install_hover", lambda: button(148, 40, mix(BLUE, WHITE, 0.2), BLUE, DEEP, 5)),
    ("btn_install_press", lambda: button(148, 40, DEEP, DEEP, mix(DEEP, (0, 0, 0), 0.2), 5)),
    ("btn_install_disable", lambda: button(148, 40, GREY, mix(GREY, (0, 0, 0), 0.1),
                                           (170, 170, 170), 5)),
]

SLIDES = [
    ("switch_in_decompress_zh-CN", lambda: slide(420, 240, BLUE, 3)),
    ("switch_in_decompress_2_zh-CN", lambda: slide(420, 240, (90, 180, 140), 4)),
    ("switch_in_decompress_3_zh-CN", lambda: slide(420, 240, (230, 140, 90), 5)),
]

LICENCE_TITLE = "岚铃助手用户使用协议"

LICENCE_SECTIONS = [
    ("协议的接受", [
        "欢迎使用岚铃助手（以下简称“本软件”）。本软件由岚铃科技（以下简称“我们”）提供。",
        "在安装、复制或以其他方式使用本软件之前，请您仔细阅读本协议的全部条款。您点击“立即安装”"
        "或以其他方式开始使用本软件，即表示您已阅读、理解并同意接受本协议的约束。",
        "如果您不同意本协议的任何内容，请不要安装或使用本软件。",
    ]),
    ("软件的用途", [
        "本软件是语音聊天室服务的电脑端助手。您登录与手机应用相同的账号后，本软件可以跟随该账号"
        "在语音房间中的状态，并在您要求时，于该账号占有麦位期间，把电脑麦克风的声音送入房间。",
        "本软件不改变语音聊天室服务本身的规则；服务的使用另受服务条款的约束。",
    ]),
    ("许可的范围", [
        "我们授予您一项个人的、不可转让的、非独占的许可，允许您在自己的电脑上安装并使用本软件。",
        "您不得出租、出借、出售本软件，不得对本软件进行反向工程、反向编译或反汇编，法律另有规定的除外。",
        "您不得删除或修改本软件中的版权标识及本协议。",
    ]),
    ("账号与安全", [
        "您应妥善保管账号与密码。本软件在您的电脑上保存的登录信息经过加密，但电脑本身的安全由您负责。",
        "因您主动泄露账号信息或电脑被他人控制而造成的损失，由您自行承担。",
    ]),
    ("个人信息", [
        "为完成登录与语音功能，本软件需要向服务器发送您的账号、登录凭据和设备标识。",
        "本软件只在您开始直播后采集麦克风声音，并只把声音送往您所在的语音房间。",
        "本软件在本机记录运行日志，用于排查故障；日志不包含您的密码。",
    ]),
    ("软件的更新", [
        "为改进功能与安全，本软件会检查新版本，并可能提示或要求您安装更新。",
        "更新安装程序由本软件下载后启动，安装过程与本次安装相同。",
    ]),
    ("安装时的操作", [
        "安装程序会把本软件写入您选择的安装目录，为当前用户登记软件信息与卸载项，在桌面和开始菜单"
        "创建快捷方式，并为本软件添加防火墙规则。",
        "如果本软件正在运行，安装程序会在征得您的同意后将其关闭。",
        "您可以随时通过开始菜单中的“卸载岚铃助手”或系统的程序管理功能卸载本软件。",
    ]),
    ("免责声明", [
        "本软件按“现状”提供。在法律允许的范围内，我们不对本软件的适用性、无错误或不中断作出保证。",
        "因网络状况、第三方服务或不可抗力造成的服务中断或数据丢失，我们不承担责任。",
    ]),
    ("协议的变更与终止", [
        "我们可能修订本协议，修订后的协议将随新版本发布。继续使用新版本即表示您接受修订后的协议。",
        "如果您违反本协议，我们有权终止您对本软件的使用许可；您也可以随时卸载本软件以终止本协议。",
    ]),
    ("其他", [
        "本协议的订立、效力、解释与争议解决，适用中华人民共和国法律。",
        "本协议的标题仅为方便阅读而设，不影响条款的含义。",
        "如对本协议有任何疑问，请通过我们的官方网站与我们联系。",
    ]),
]


def licence_text():
    lines = [LICENCE_TITLE, ""]
    for number, (title, paragraphs) in enumerate(LICENCE_SECTIONS, 1):
        lines.append("%d. %s" % (number, title))
        for index, paragraph in enumerate(paragraphs, 1):
            lines.append("%d.%d %s" % (number, index, paragraph))
        lines.append("")
    lines.append("岚铃科技")
    return ("\ufeff" + "\r\n".join(lines) + "\r\n").encode("utf-8")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    for name, draw in SETUP_PICTURES:
        write(os.path.join(out, "setup", "res", name + ".png"), draw())
    write(os.path.join(out, "zh-CN", "res", "licence_zh-CN.txt"), licence_text())
    for name, draw in SLIDES:
        write(os.path.join(out, "zh-CN", "res", name + ".png"), draw())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
