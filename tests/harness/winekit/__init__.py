"""The Python side of the Wine harness, in one place: the start of a program made once more after
a death in Wine's start-up (startup), a started program's exit code and its end (process), the
paths a Windows program and this machine give one file (paths), the runner of read-only Windows
programs (query), the values the tests and the local service agree on (constants), the voice SDK
layer's journal (sdk_journal), and the scripted stand-ins the harness's own tests run
(stand_in)."""
