#pragma once

#include <filesystem>

namespace tessaly {

class ApplicationHome;

// Empties the application home's documents folder at launch, on a thread of its own. Only that
// folder's own entries go: a symbolic link is removed as a link, never followed, and a documents
// folder that is itself a link, or that lies outside the home, is left alone.
class DocumentsWipe {
public:
    // Fire and forget.
    static void start(const ApplicationHome& home);
    // The same work, on the calling thread; answers how many entries were removed.
    static int removeFilesFromDocumentDirectory(const ApplicationHome& home);
};

} // namespace tessaly
