#pragma once

namespace tessaly {

// The object waiting for a mission's item texts (the scene coordinator).
class UITextManagerDelegate {
public:
    virtual ~UITextManagerDelegate() = default;
    // The item-text file has been handled (also when its content could not be read).
    virtual void isXmlLoaded() = 0;
    // Optional: the file could not be loaded at all. What the scene does then is its own affair;
    // the text store shows nothing.
    virtual void isXmlLoadFailed() { }
};

} // namespace tessaly
