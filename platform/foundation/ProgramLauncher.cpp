/*
 * Starts a child process with posix_spawnp and collects its exit. launch() vets the program name
 * and arguments, builds the argument array, lets prepare() describe the child's descriptors and
 * signals, then spawns. The caller owes the returned process id one wait; launchDetached() hands
 * that duty to a thread of its own. Failures before or at the start come back as a message, while
 * the program's later exit status is seen only through wait().
 */
#include "ProgramLauncher.h"

#include "StringUtils.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace tessaly {

namespace {

// Frees the spawn attributes and file actions however launch() leaves.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    // Set only after the matching init succeeds, since destroying an object that was never
    // initialised is undefined.
    bool actionsMade = false;
    bool attributesMade = false;

    ~SpawnSetup()
    {
        if (actionsMade)
            posix_spawn_file_actions_destroy(&actions);
        if (attributesMade)
            posix_spawnattr_destroy(&attributes);
    }
};

int prepare(SpawnSetup& setup)
{
    if (int failed = posix_spawn_file_actions_init(&setup.actions); failed != 0)
        return failed;
    setup.actionsMade = true;
    if (int failed = posix_spawnattr_init(&setup.attributes); failed != 0)
        return failed;
    setup.attributesMade = true;
    // A descriptor opened without close-on-exec (by a library of ours or its own) must not leak
    // either: the child closes every one above standard error.
    if (int failed = posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0); failed != 0)
        return failed;
    if (int failed = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3); failed != 0)
        return failed;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A signal ignored here would stay ignored in the new program, as exec resets handlers but not
    // ignored signals; the blocked mask is inherited too.
    for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD })
        sigaddset(&defaults, signal);
    if (int failed = posix_spawnattr_setsigmask(&setup.attributes, &none); failed != 0)
        return failed;
    if (int failed = posix_spawnattr_setsigdefault(&setup.attributes, &defaults); failed != 0)
        return failed;
    // The mask and the default set take effect only with these flags.
    return posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

} // namespace

Status ProgramLauncher::checkArgument(const std::string& argument)
{
    if (hasControlCharacter(argument))
        return Status::failure("an argument holds a control character: " + escapeControlCharacters(argument));
    return {};
}

Result<pid_t> ProgramLauncher::launch(const std::string& program, const std::vector<std::string>& arguments)
{
    using R = Result<pid_t>;
    if (program.empty() || hasControlCharacter(program))
        return R::failure("cannot start \"" + escapeControlCharacters(program) + "\": not a program name");
    for (const std::string& argument : arguments) {
        if (Status checked = checkArgument(argument); !checked)
            return R::failure("cannot start " + program + ": " + checked.error());
    }
    std::vector<std::string> copies;
    copies.reserve(arguments.size() + 1);
    copies.push_back(program);
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    // The pointers are taken once copies is complete: growth could move the strings and leave
    // earlier pointers dangling. Program p with argument a gives p, a, null.
    std::vector<char*> argv;
    for (std::string& text : copies)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    // The spawn calls return the error number instead of setting errno.
    if (int failed = prepare(setup); failed != 0)
        return R::failure("cannot start " + program + ": " + std::strerror(failed));
    pid_t pid = 0;
    if (int failed = posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
        failed != 0)
        return R::failure("cannot start " + program + ": " + std::strerror(failed));
    return pid;
}

Status ProgramLauncher::launchDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    auto launched = launch(program, arguments);
    if (!launched)
        return Status::failure(launched.error());
    // The program may take its time (a browser starting): nobody waits for it on the main thread,
    // and this thread only collects its exit.
    std::thread([pid = *launched] { wait(pid); }).detach();
    return {};
}

int ProgramLauncher::wait(pid_t pid)
{
    int status = 0;
    // A signal can interrupt the wait, which is then repeated; another error, such as a child
    // already collected, gives -1.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // Exit code 3 returns 3; a child killed by a signal returns -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tessaly
