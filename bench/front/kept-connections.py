#!/usr/bin/env python3
"""How many requests a keep-alive client sends per connection it opens to the local server.

Starts tessaly-devserver on the demo content, then sends GET /environment.plist and POST
/_control/unknown/clear in turns over HTTP/1.1 (keep-alive, its default) from one client,
opening a new connection only when the server closed the last one, and prints the requests per
connection opened and how many answers said "Connection: close". Not in the suite.

usage: bench/front/kept-connections.py [BUILD_DIR] [--requests N]
Every connection goes to 127.0.0.1.
"""
import argparse
import http.client
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ARGUMENTS = argparse.ArgumentParser(description="Requests per connection a keep-alive client opens.")
ARGUMENTS.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "default"))
ARGUMENTS.add_argument("--requests", type=int, default=2000)
OPTIONS = ARGUMENTS.parse_args()
BUILD = os.path.abspath(OPTIONS.build)


def main():
    server = subprocess.Popen(
        [os.path.join(BUILD, "bin", "tessaly-devserver"), "--content", os.path.join(BUILD, "content"), "--port", "0",
         "--quiet"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = int(server.stdout.readline().strip().rsplit(":", 1)[1])
    opened = 0
    closing = 0
    connection = None
    try:
        for i in range(OPTIONS.requests):
            if connection is None:
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                connection.connect()
                opened += 1
            if i % 2 == 0:
                connection.request("GET", "/environment.plist")
            else:
                connection.request("POST", "/_control/unknown/clear", body=b"{}")
            answer = connection.getresponse()
            answer.read()
            if answer.status != 200:
                print("request %d answered %d" % (i, answer.status))
                return 1
            if answer.getheader("Connection", "").lower() == "close":
                closing += 1
            if answer.will_close:
                connection.close()
                connection = None
    finally:
        if connection is not None:
            connection.close()
        server.terminate()
        server.wait()
    print("%d requests, %d connections opened: %.1f requests per connection; %d answers said \"Connection: close\""
          % (OPTIONS.requests, opened, OPTIONS.requests / opened, closing))
    return 0


if __name__ == "__main__":
    sys.exit(main())
