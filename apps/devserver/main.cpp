// tessaly-devserver: the local game and content server for development and tests.
// Prints "http://127.0.0.1:<port>" as its first line, then serves until SIGINT or SIGTERM.

#include "DevServer.h"
#include "StateFile.h"
#include "foundation/ConsoleLog.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

using namespace tessaly;
using namespace tessaly::devserver;

int main(int argc, char** argv)
{
    // glibc gives each thread that allocates an arena of its own, up to eight per core, each
    // reserving 64 MB of address space: the server's workers would reserve gigabytes for the
    // little they hold, and fail under an address-space limit. A few shared arenas serve them.
    mallopt(M_ARENA_MAX, DevServer::kMallocArenas);
    // Their stacks likewise: each thread reserves its whole stack up front.
    pthread_attr_t threads;
    if (pthread_attr_init(&threads) == 0) {
        if (pthread_attr_setstacksize(&threads, DevServer::kThreadStackBytes) == 0)
            pthread_setattr_default_np(&threads);
        pthread_attr_destroy(&threads);
    }
    // Each connection is a descriptor: a crowd of idle peers must not use up a low soft limit
    // while the hard one allows far more (the front closes the oldest idle ones past a share).
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 65536);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::fputs(DevServerSettings::usage(), stdout);
            return 0;
        }
    }
    // The state a --state file holds, as JSON, for the tools and tests that read it; the file
    // may be in use by a running server.
    if (!arguments.empty() && arguments[0] == "--dump-state") {
        if (arguments.size() != 2) {
            std::fprintf(stderr, "tessaly-devserver: --dump-state takes one FILE\n%s", DevServerSettings::usage());
            return 2;
        }
        auto json = StateFile::dumpJson(arguments[1]);
        if (!json) {
            std::fprintf(stderr, "tessaly-devserver: --dump-state: %s\n", json.error().c_str());
            return 1;
        }
        std::fwrite(json->data(), 1, json->size(), stdout);
        std::fputc('\n', stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    auto settings = DevServerSettings::fromArguments(arguments);
    if (!settings) {
        std::fprintf(stderr, "tessaly-devserver: %s\n%s", settings.error().c_str(), DevServerSettings::usage());
        return 2;
    }

    // The signals are taken by sigwait below, so every thread (the server's too) must block them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // A file-size limit reached by the state file is a failed write the server answers (the change
    // refused), not the end of the process.
    std::signal(SIGXFSZ, SIG_IGN);

    const bool quiet = settings->quiet;
    DevServer server(std::move(settings).value());
    if (Status started = server.start(); !started) {
        std::fprintf(stderr, "tessaly-devserver: %s\n", started.error().c_str());
        return 1;
    }
    std::printf("%s\n", server.baseUrl().c_str());
    std::fflush(stdout);
    if (!quiet)
        ConsoleLog::info("tessaly-devserver: environment at " + server.environmentUrl());

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    return 0;
}
