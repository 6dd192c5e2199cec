#include "app/startup/DocumentsWipe.h"

#include "foundation/ApplicationHome.h"

#include <system_error>
#include <thread>
#include <vector>

namespace tessaly {

namespace fs = std::filesystem;

int DocumentsWipe::removeFilesFromDocumentDirectory(const ApplicationHome& home)
{
    std::error_code ec;
    fs::path documents = home.documentsFolder();
    if (fs::is_symlink(fs::symlink_status(documents, ec)))
        return 0;
    fs::path root = fs::weakly_canonical(home.root(), ec);
    fs::path resolved = fs::weakly_canonical(documents, ec);
    if (ec || resolved.parent_path() != root)
        return 0;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(documents, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    int removed = 0;
    for (const fs::path& entry : entries) {
        std::error_code removeError;
        // remove_all does not follow links: a link to elsewhere loses only the link.
        if (fs::remove_all(entry, removeError) > 0)
            ++removed;
    }
    return removed;
}

void DocumentsWipe::start(const ApplicationHome& home)
{
    // The thread keeps its own copy of the home, so the wipe never outlives what it reads.
    std::thread([home] { removeFilesFromDocumentDirectory(home); }).detach();
}

} // namespace tessaly
