"""One JSON-lines journal of everything the service received or did."""

import json
import threading
import time


class Journal:
    """Appends entries to a file and keeps them in memory for the admin port."""

    def __init__(self, path):
        self._path = path
        self._lock = threading.Lock()
        self._entries = []
        self._file = open(path, "a", encoding="utf-8")

    def add(self, src, event, **fields):
        with self._lock:
            if self._file.closed:
                return None
            entry = {"n": len(self._entries), "t": round(time.time(), 3), "src": src, "ev": event}
            entry.update(fields)
            self._entries.append(entry)
            self._file.write(json.dumps(entry, ensure_ascii=False, default=str) + "\n")
            self._file.flush()
            return entry

    def since(self, n):
        with self._lock:
            return list(self._entries[n:])

    def close(self):
        with self._lock:
            self._file.close()
