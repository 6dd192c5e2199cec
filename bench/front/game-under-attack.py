#!/usr/bin/env python3
"""The game against the local server under the hostile crowds of the front's attacks.

Starts tessaly-devserver on the demo content, then runs the game (tessaly-dev, headless) through
tests/e2e/scripts/store-fifteen.script: start, then fifteen gold purchases each credited by the
server. Three runs of each: quiet, among 2,000 idle connections (reopened as the server closes
them), among 100 PATCH requests announcing 4,000,000 bytes and sending a byte every 3 s
(reopened likewise), among 100 such POST requests, among 2,500 POST requests dripping a byte a
second, and among 300 of those against a second server that has only 1,024 descriptors (as under
`ulimit -n 1024`). Prints each run's time to the ready garden and the purchases' time, and exits
non-zero when the game does not finish or the purchases under an attack take more than twice the
quiet ones (medians). Not in the suite: it runs for minutes and its figures follow the machine's
load.

usage: bench/front/game-under-attack.py [BUILD_DIR] [--rounds N] [--only NAME]...
  (default build/default, 3 rounds, every attack; "quiet" always runs)
Every connection goes to 127.0.0.1; every loop stops by itself.
"""
import argparse
import os
import resource
import select
import socket
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ARGUMENTS = argparse.ArgumentParser(description="The game against the local server under hostile crowds.")
ARGUMENTS.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "default"))
ARGUMENTS.add_argument("--rounds", type=int, default=3)
ARGUMENTS.add_argument("--only", action="append", default=[], help="an attack to run (more than once: several)")
OPTIONS = ARGUMENTS.parse_args()
BUILD = os.path.abspath(OPTIONS.build)
SCRIPT = os.path.join(ROOT, "tests", "e2e", "scripts", "store-fifteen.script")
GAME_SECONDS = 120


class Crowd:
    """`count` connections to the server, each sending `opening` then a byte of `drip` every
    `every` seconds (never, when None); one the server closes is opened anew."""

    def __init__(self, port, count, opening=b"", every=None, small=False):
        self.port, self.count, self.opening, self.every = port, count, opening, every
        self.stop = threading.Event()
        self.reopened = 0
        self.thread = threading.Thread(target=self.run, daemon=True)

    def connect(self):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", self.port))
        except OSError:
            pass  # in progress, or refused: the poll reports it and the socket is opened anew
        return s

    def run(self):
        live = {}  # descriptor: [socket, opened]
        poller = select.poll()
        next_drip = time.monotonic() + (self.every or 0)
        deadline = time.monotonic() + 600
        while not self.stop.is_set() and time.monotonic() < deadline:
            while len(live) < self.count and not self.stop.is_set():
                s = self.connect()
                live[s.fileno()] = [s, False]
                # Writable once connected; only the reading side is watched after that, or an
                # idle socket, always writable, would keep this loop spinning.
                poller.register(s.fileno(), select.POLLIN | select.POLLOUT)
            for fd, events in poller.poll(100):
                if fd not in live:
                    continue
                s, opened = live[fd]
                if events & select.POLLOUT and not opened:
                    live[fd][1] = True
                    poller.modify(fd, select.POLLIN)
                    if self.opening:
                        try:
                            s.send(self.opening)
                        except OSError:
                            pass
                if events & (select.POLLIN | select.POLLHUP | select.POLLERR):
                    try:
                        data = s.recv(65536)
                    except BlockingIOError:
                        continue
                    except OSError:
                        data = b""
                    if not data:
                        poller.unregister(fd)
                        del live[fd]
                        s.close()
                        self.reopened += 1
            if self.every and time.monotonic() >= next_drip:
                next_drip += self.every
                for s, opened in list(live.values()):
                    if opened:
                        try:
                            s.send(b"x")
                        except OSError:
                            pass
        for s, _ in live.values():
            s.close()

    def __enter__(self):
        self.thread.start()
        time.sleep(3)  # the crowd is in place before the game starts
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()


def play(environment, home):
    """Runs the game; answers (status, seconds to the ready garden, seconds of the purchases).
    The script's first state line is printed over the ready garden, before the store opens."""
    started = time.monotonic()
    game = subprocess.Popen(
        [os.path.join(BUILD, "bin", "tessaly-dev"), "--headless", "--environment", environment, "--home", home,
         "--script", SCRIPT, "--edition", "zh_cn"],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    # Reading the output blocks until the game ends: the bound on its time is a timer of its own.
    overtime = threading.Timer(GAME_SECONDS, game.kill)
    overtime.start()
    ready = None
    output = []
    for line in game.stdout:
        output.append(line)
        if ready is None and line.startswith('{"line":'):
            ready = time.monotonic() - started
    status = game.wait()
    overtime.cancel()
    total = time.monotonic() - started
    if status != 0:
        sys.stderr.write("".join(output[-30:]))
    return status, ready if ready is not None else total, total - (ready or total)


def start_server(work, name, descriptors=None):
    """A local server on its own state; `descriptors`: its limit of open files."""
    def limit():
        if descriptors:
            resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))
    server = subprocess.Popen(
        [os.path.join(BUILD, "bin", "tessaly-devserver"), "--content", os.path.join(BUILD, "content"), "--port", "0",
         "--quiet", "--state", os.path.join(work, name + ".json")],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, preexec_fn=limit)
    base = server.stdout.readline().strip()
    return server, int(base.rsplit(":", 1)[1]), base + "/environment.plist"


def main():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 65536), hard))
    work = tempfile.mkdtemp(prefix="front-attack-")
    server, port, environment = start_server(work, "state")
    # The same game against a server with the common limit of 1,024 descriptors.
    small_server, small_port, small_environment = start_server(work, "small", descriptors=1024)
    drip = b"POST /amf HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000000\r\n\r\n"
    attacks = {
        "quiet": None,
        "2000 idle": dict(count=2000),
        "100 slow PATCH": dict(count=100, every=3.0,
                               opening=b"PATCH /amf HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000000\r\n\r\n"),
        # PATCH takes no body and is answered at once; the server goes on reading the body it
        # announced for as long as a body may take, so each connection is answered once rather
        # than reopened as a flood of refused requests. The slow body proper is on a route that
        # takes one.
        "100 slow POST": dict(count=100, every=3.0,
                              opening=b"POST /amf HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000000\r\n\r\n"),
        # Each answered 408 at its deadline and reopened: more slow bodies than the server's table
        # holds, or than a quarter of 1,024 descriptors.
        "2500 dripping POST": dict(count=2500, every=1.0, opening=drip),
        "300 dripping POST, 1024 fds": dict(count=300, every=1.0, opening=drip, small=True),
    }
    if OPTIONS.only:
        attacks = {name: attack for name, attack in attacks.items() if attack is None or name in OPTIONS.only}
    results = {}
    failed = False
    try:
        for run in range(OPTIONS.rounds):
            for name, attack in attacks.items():
                home = os.path.join(work, "home-%s-%d" % (name.replace(" ", "-").replace(",", ""), run))
                if attack is None:
                    outcome = play(environment, home)
                    reopened = 0
                else:
                    small = attack.get("small", False)
                    with Crowd(small_port if small else port, **attack) as crowd:
                        outcome = play(small_environment if small else environment, home)
                    reopened = crowd.reopened
                status, ready, purchases = outcome
                results.setdefault(name, []).append(purchases if status == 0 else None)
                print("%-28s run %d: status %d, ready garden %.1f s, fifteen purchases %.1f s, crowd reopened %d"
                      % (name, run + 1, status, ready, purchases, reopened), flush=True)
                failed |= status != 0
    finally:
        for running in (server, small_server):
            running.terminate()
            running.wait()
    quiet = sorted(t for t in results["quiet"] if t is not None)
    if not quiet:
        return 1
    median_quiet = quiet[len(quiet) // 2]
    for name, times in results.items():
        done = sorted(t for t in times if t is not None)
        if not done:
            continue
        median = done[len(done) // 2]
        print("%-28s median purchases %.2f s (%.2fx quiet)" % (name, median, median / median_quiet))
        failed |= median > 2 * median_quiet
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
