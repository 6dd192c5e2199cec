#include "ui/TextModule.h"

#include "foundation/ConsoleLog.h"
#include "foundation/LoadedLibrary.h"

#include <thread>

namespace tessaly {

namespace {

std::filesystem::path besideProgram()
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(TextModule::kFileName) : program.parent_path() / TextModule::kFileName;
}

Result<TextEngine*> loadBesideProgram()
{
    Result<TextEngine*> loaded = TextModule::load(besideProgram());
    if (!loaded)
        ConsoleLog::error("no text can be drawn: " + loaded.error());
    return loaded;
}

} // namespace

Result<TextEngine*> TextModule::load(const std::filesystem::path& path)
{
    auto library = LoadedLibrary::open(path.string());
    if (!library)
        return Result<TextEngine*>::failure("the text module " + library.error());
    using Entry = TextEngine* (*)();
    Entry entry = nullptr;
    if (!library->bind(entry, kEntry))
        return Result<TextEngine*>::failure(
            "the text module " + path.string() + " has no " + kEntry + ": not a text module of this build");
    TextEngine* engine = entry();
    if (!engine)
        return Result<TextEngine*>::failure("the text module " + path.string() + " made no engine");
    return engine;
}

const Result<TextEngine*>& TextModule::engine()
{
    // A function-local static: a second caller waits for the first one's load.
    static const Result<TextEngine*> loaded = loadBesideProgram();
    return loaded;
}

void TextModule::startLoading()
{
    // Detached: the process may end before it does, and nothing waits for it but the first use.
    std::thread([] {
        if (const auto& loaded = engine())
            (*loaded)->startLoadingFonts();
    }).detach();
}

Result<std::unique_ptr<HtmlPage>> HtmlPage::parse(std::string_view html, std::string url, PictureRequest pictures)
{
    const auto& loaded = TextModule::engine();
    if (!loaded)
        return Result<std::unique_ptr<HtmlPage>>::failure(loaded.error());
    return (*loaded)->parseHtml(html, std::move(url), std::move(pictures));
}

std::string HtmlPage::resolve(const std::string& base, const std::string& reference)
{
    const auto& loaded = TextModule::engine();
    return loaded ? (*loaded)->resolveUrl(base, reference) : std::string();
}

} // namespace tessaly
