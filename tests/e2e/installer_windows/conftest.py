"""The shared end-to-end fixtures and those of the setup programs (e2ekit.fixtures,
e2ekit.setup_fixtures)."""

from e2ekit.fixtures import *  # noqa: F401,F403
from e2ekit.setup_fixtures import *  # noqa: F401,F403
