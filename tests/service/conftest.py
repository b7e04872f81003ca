# Fixtures of the local service for the tests in this folder.
from tandrel_service.testkit import *  # noqa: F401,F403
