"""The fixtures every end-to-end folder uses; its conftest.py takes them all
(from e2ekit.fixtures import *): the build's bin folder and wine-run, the service as API, RPC and
update host, the product in the test's folder and the UI driver."""

import pytest

from e2ekit.product import Product
from tandrel_service.testkit import bin_dir, cert_dir, update_host_service, wine_run
from uidriver import UiDriver

__all__ = ["bin_dir", "cert_dir", "wine_run", "service", "product", "ui"]


@pytest.fixture
def service(tmp_path, cert_dir):
    """The service as API, RPC and update host; the update host's port is built into the client,
    so the service waits while another run holds it."""
    svc = update_host_service(str(tmp_path / "service"), cert_dir, wait=300)
    try:
        yield svc
    finally:
        svc.stop()


@pytest.fixture
def product(bin_dir, wine_run, tmp_path, service):
    p = Product(bin_dir, wine_run, tmp_path, service)
    yield p
    p.stop()


@pytest.fixture
def ui(bin_dir, wine_run):
    driver = UiDriver(wine_run, bin_dir)
    yield driver
    driver.stop()
