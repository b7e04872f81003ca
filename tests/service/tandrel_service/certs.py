"""Test certificates made with openssl when the service starts (nothing is kept in the tree).

- ca.pem / ca.key: a throw-away CA; the client is told to trust it through its CA-file setting.
- server.pem: a certificate for DNS:localhost signed by that CA (the trusted listener).
- selfsigned.pem: a self-signed certificate for DNS:localhost (the untrusted listener).
"""

import os
import subprocess


def _openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_certs(folder):
    """Makes the files once per folder; a folder that has them is used as it is."""
    os.makedirs(folder, exist_ok=True)
    if not os.path.exists(os.path.join(folder, "selfsigned.pem")):
        _make(folder)
    return {
        "ca": os.path.join(folder, "ca.pem"),
        "server": (os.path.join(folder, "server.pem"), os.path.join(folder, "server.key")),
        "selfsigned": (os.path.join(folder, "selfsigned.pem"),
                       os.path.join(folder, "selfsigned.key")),
    }


def _make(folder):
    ext = os.path.join(folder, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
             "-keyout", "ca.key", "-out", "ca.pem", "-subj", "/CN=Tandrel Test CA",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)
    _openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key",
             "-out", "server.csr", "-subj", "/CN=localhost", cwd=folder)
    _openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
             "-CAcreateserial", "-days", "2", "-out", "server.pem", "-extfile", "server.ext",
             cwd=folder)
    _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
             "-keyout", "selfsigned.key", "-out", "selfsigned.pem", "-subj", "/CN=localhost",
             "-addext", "subjectAltName=DNS:localhost", cwd=folder)
