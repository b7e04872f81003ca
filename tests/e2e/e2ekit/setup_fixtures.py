"""The fixtures of the setup programs' folders, beside those of e2ekit.fixtures (their
conftest.py takes both): a fresh copy of the test prefix and the installer's payload."""

import os

import pytest

from e2ekit.setup_prefix import Prefix, unpack_payload

__all__ = ["prefix", "payload"]


@pytest.fixture
def prefix(tmp_path, wine_run, bin_dir):
    p = Prefix(tmp_path, wine_run, bin_dir)
    yield p
    p.stop()


@pytest.fixture(scope="module")
def payload(bin_dir, tmp_path_factory):
    return unpack_payload(os.path.join(bin_dir, "jzsetup.exe"),
                          tmp_path_factory.mktemp("payload"))
