/*
 * Picks full-width or Latin closing punctuation by the program's language folder, which is read
 * anew at each call.
 */
#include "server/texts/SentenceStop.h"

#include "server/ProgramRegion.h"

namespace tessaly {

std::string sentenceStop(SentenceStop stop)
{
    // Searching from position 0 makes rfind a prefix test: "zh_CN" matches, "en" does not.
    const bool chinese = ProgramRegion::languageFolder().rfind("zh_", 0) == 0;
    switch (stop) {
    case SentenceStop::Question: return chinese ? "？" : "?";
    case SentenceStop::Exclamation: return chinese ? "！" : "!";
    case SentenceStop::Full: return chinese ? "。" : ".";
    }
    return {};
}

std::string withSentenceStop(std::string text, SentenceStop stop)
{
    return text += sentenceStop(stop);
}

} // namespace tessaly
