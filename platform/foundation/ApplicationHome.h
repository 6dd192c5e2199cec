#pragma once

#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace tessaly {

// The one folder the program writes to: caches/, documents/, the user-defaults file and the
// installation identifier. Chosen at start (install); tests install a temporary one.
class ApplicationHome {
public:
    explicit ApplicationHome(std::filesystem::path root);

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path cachesFolder() const { return m_root / "caches"; }
    std::filesystem::path documentsFolder() const { return m_root / "documents"; }
    std::filesystem::path defaultsFile() const { return m_root / "defaults.plist"; }

    // Creates the root, caches/ and documents/ when missing. An entry named caches/ that is no
    // real folder (a symbolic link out of the home) is replaced by one, with a console warning.
    Status prepare() const;

    // $XDG_DATA_HOME/tessaly when XDG_DATA_HOME is an absolute path, otherwise
    // ~/.local/share/tessaly (the home folder from $HOME, or the password database).
    static std::filesystem::path defaultRoot();

    // The home in use. Until one is installed, the default root is installed on first use.
    static std::shared_ptr<ApplicationHome> current();
    // Makes `home` current (after preparing its folders) and returns the previous one (possibly
    // null); installing null goes back to the lazy default.
    static std::shared_ptr<ApplicationHome> install(std::shared_ptr<ApplicationHome> home);
    // Changes with every install, so that services cached per home (the standard user defaults)
    // know to start again.
    static std::uint64_t generation();

private:
    std::filesystem::path m_root;
};

} // namespace tessaly
