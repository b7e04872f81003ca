"""The voice SDK layer's journal (GMESDK_JOURNAL): one JSON object a line, "op" names the call."""

import json
import os


class SdkJournal:
    def __init__(self, path):
        self.path = str(path)

    def entries(self):
        if not os.path.exists(self.path):
            return []
        with open(self.path, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def ops(self, *names):
        """The entries of the calls named (all of them when none is)."""
        return [e for e in self.entries() if not names or e["op"] in names]
