"""A Windows program started under wine-run, seen through its Unix process."""

import subprocess


def exit_code(proc, timeout=60):
    """The program's exit code, waited for up to timeout seconds; None while it runs."""
    try:
        return proc.wait(timeout)
    except subprocess.TimeoutExpired:
        return None


def end(proc, word, timeout):
    """Ends a program that reads its commands from its standard input: sends it word (its
    command to end) and closes its input; one still running timeout seconds later is killed."""
    if proc.poll() is not None:
        return
    try:
        proc.stdin.write(word.encode("utf-8") + b"\n")
        proc.stdin.close()
    except OSError:
        pass
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
