"""The local Tandrel service: HTTPS API and update host, TCP RPC server, journal and admin port.

One program (``python3 -m tandrel_service``) that the client's tests start on 127.0.0.1. Later
features add their methods and models to the same program (see README.md beside this package).
"""
