"""Values the tests, the programs they start and the local service agree on."""

# The service's test account: name, password and the account id its login gives.
ACCOUNT = ("10001", "secret-pw")
ACCOUNT_ID = 880001
# The machine id the programs report (VQCOMMON_MACHINE_ID).
MACHINE_ID = "3735928559"
# The voice library's test application pairs (its build defaults): the voice SDK layer checks the
# authentication buffers' HMAC with them (GMESDK_APP_KEYS).
APP_KEYS = {"1400000001": "Tst1Key2Abc3Def4", "1400000002": "Tst2Key5Ghi6Jkl7"}
# The room the tests go live in.
LIVE_ROOM = 4321
