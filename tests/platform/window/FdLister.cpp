// A program for the launcher's tests: writes what it was handed to the file named by its last
// argument or by $TESSALY_FD_REPORT (the desktop opener's stand-in, whose one argument is the
// address): the address on the first line, then every descriptor it holds, one a line, with what
// it refers to.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* report = std::getenv("TESSALY_FD_REPORT");
    if (!report)
        return 2;
    std::string text = argc > 1 ? argv[1] : "";
    text += "\n";
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return 3;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || std::atoi(name.c_str()) == ::dirfd(folder))
            continue;
        char target[512] = {};
        const ssize_t n = ::readlink(("/proc/self/fd/" + name).c_str(), target, sizeof target - 1);
        text += name + " " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0) + "\n";
    }
    ::closedir(folder);
    const int fd = ::open(report, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return 4;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written ? 0 : 5;
}
