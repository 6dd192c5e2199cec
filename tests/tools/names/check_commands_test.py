#!/usr/bin/env python3
"""scripts/lib/check_commands.py on small trees: a command named by hand outside the table fails,
whether or not it is a row, and one named through the table passes."""

import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "..", "scripts", "lib", "check_commands.py")

TABLE = (
    "enum class ServerCommand { ShopBuyItems };\n"
    'inline constexpr ServerCommandRow kServerCommands[] = {\n'
    '    { ServerCommand::ShopBuyItems, "shop.buyItems", CommandAccess::Change },\n'
    "};\n"
)
THROUGH_THE_TABLE = "static constexpr const char* kCommand = commandName(ServerCommand::ShopBuyItems);\n"

# name, files added to the tree, exit status wanted, text wanted in the output
CASES = [
    ("every command through the table", {"src/store/Buy.h": THROUGH_THE_TABLE}, 0, "outside src/server/ServerCommands.h: 0"),
    ("a new command of an action", {"src/store/Foo.h": 'static constexpr const char* kCommand = "foo.bar";\n'}, 1,
     'src/store/Foo.h:1 kCommand: "foo.bar" is not a row'),
    ("a row's name copied", {"apps/devserver/Gateway.cpp": 'constexpr std::string_view kBuy = "shop.buyItems";\n'}, 1,
     "name it commandName(ServerCommand::ShopBuyItems)"),
    ("a call sent by its literal name", {"src/social/Ask.cpp": 'void f() { sendServiceCall("foo.ask", Value()); }\n'}, 1,
     'src/social/Ask.cpp:1 sendServiceCall: "foo.ask" is not a row'),
    ("a command of the content generator", {"tools/content/Replies.cpp": 'constexpr const char* kLoadCommand = "foo.load";\n'},
     1, "tools/content/Replies.cpp:1 kLoadCommand"),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {"src/server/ServerCommands.h": TABLE, **files}.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as handle:
                handle.write(text)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


failures = 0
for name, files, status, text in CASES:
    got, out = run(files)
    if got != status or text not in out:
        print(f"FAIL: {name}: exit {got} (wanted {status}), wanted '{text}' in:\n{out}")
        failures += 1
print("check_commands: all cases pass" if not failures else f"check_commands: {failures} case(s) fail")
sys.exit(1 if failures else 0)
