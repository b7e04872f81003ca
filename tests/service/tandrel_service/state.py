"""What the service knows and what tests scripted: accounts, issued keys, queued replies."""

import collections
import copy
import hashlib
import hmac
import secrets
import threading


class Scripts:
    """Queued reply specs per route or method name, each used once, then the sticky default."""

    def __init__(self):
        self._lock = threading.Lock()
        self._queues = collections.defaultdict(collections.deque)
        self._defaults = {}

    def add(self, name, specs):
        with self._lock:
            self._queues[name].extend(copy.deepcopy(specs))

    def set_default(self, name, spec):
        with self._lock:
            if spec is None:
                self._defaults.pop(name, None)
            else:
                self._defaults[name] = copy.deepcopy(spec)

    def take(self, name):
        with self._lock:
            queue = self._queues.get(name)
            if queue:
                return queue.popleft()
            spec = self._defaults.get(name)
            return copy.deepcopy(spec) if spec is not None else None

    def reset(self):
        with self._lock:
            self._queues.clear()
            self._defaults.clear()


class State:
    def __init__(self, secret):
        self.secret = secret.encode()
        self.lock = threading.Lock()
        self.accounts = {"10001": {"password": "secret-pw", "account_id": 880001}}
        self.keys = {}       # issued login key -> account id
        self.revoked = set()
        self.scripts = Scripts()
        self.installer_bytes = b"MZ" + bytes(range(256)) * 40
        self.plain_url = ""  # the plain-HTTP listener, set once it serves

    def token_ok(self, salt, key):
        """The token library's pair: key = hex(HMAC-SHA256(secret, salt))."""
        if not salt or not key:
            return False
        want = hmac.new(self.secret, salt.encode(), hashlib.sha256).hexdigest()
        return hmac.compare_digest(want, key.lower())

    def issue_key(self, account_id):
        key = secrets.token_hex(16)
        with self.lock:
            self.keys[key] = account_id
        return key

    def account_of_key(self, key):
        with self.lock:
            if key in self.revoked:
                return None
            return self.keys.get(key)
