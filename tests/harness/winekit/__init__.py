"""The Python side of the Wine harness, in one place: the start of a program made once more after
a death in Wine's start-up (startup), the paths a Windows program and this machine give one file
(paths), the runner of read-only Windows programs (query), the values the tests and the local
service agree on (constants), and the scripted stand-ins the harness's own tests run (stand_in)."""
