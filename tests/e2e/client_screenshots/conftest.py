"""The shared end-to-end fixtures (e2ekit.fixtures)."""

from e2ekit.fixtures import *  # noqa: F401,F403
