"""The uninstaller's prompt as its end-to-end tests drive it: its title and accessible root, what
the prefix can read back, and a click at an element's place."""

TITLE = "岚铃助手卸载"
PROMPT = "UninstPromptWindow"
VK_RETURN = 13


def readable(prefix, *args):
    """Whether setup_readback can read the item (a registry value, a link)."""
    return prefix.query(*args)[0] == 0


def click(ui, element, **window):
    """A left click posted at the middle of the element's place on the screen."""
    x, y, w, h = element["location"]
    assert w > 0 and h > 0, element
    ui.cmd("click-at", x=x + w // 2, y=y + h // 2, **window)
