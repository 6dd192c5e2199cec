#!/usr/bin/env python3
"""scripts/lib/check_commands.py on small trees: a command named by hand outside the table fails,
whether or not it is a row, and one named through the table passes."""

import os

from planted_trees import report, run_in_tree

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
    return run_in_tree(SCRIPT, {"src/server/ServerCommands.h": TABLE, **files})


outcomes = []
for name, files, status, text in CASES:
    got, out = run(files)
    outcomes.append((name, got, status, out, text))
report("check_commands", outcomes)
