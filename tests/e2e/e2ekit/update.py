"""An update the service offers, and the installers the client downloads into the prefix's
temporary folders."""

import glob
import os

from winekit.paths import wine_prefix


def offer_update(service, version, installer, force=False, prefix=None):
    """The service's manifest names version (optional, or forced) and its installer route serves
    the program file installer; installers of that version left in the temporary folders of the
    Wine prefix (the test prefix by default) by an earlier run are removed, so the client
    downloads this one."""
    body = {"version": version}
    if force:
        body["force"] = "1"
    service.call("set_default", name="manifest", spec={"body": body})
    service.call("set_installer", path=installer)
    for path in installers_in_temp(version, prefix):
        os.remove(path)


def temp_folders(prefix=None):
    """The temporary folders of the users of a Wine prefix (the test prefix by default): where
    the client downloads installers."""
    prefix = prefix or wine_prefix()
    users = os.path.join(prefix, "drive_c", "users")
    return [d for d in glob.glob(os.path.join(users, "*", "*", "Local", "Temp"))
            + glob.glob(os.path.join(users, "*", "Temp")) if os.path.isdir(d)]


def installers_in_temp(version, prefix=None):
    return [p for d in temp_folders(prefix)
            for p in glob.glob(os.path.join(d, "Tandrel_%s_Setup.exe" % version))]
