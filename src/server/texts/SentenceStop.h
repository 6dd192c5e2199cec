#pragma once

#include <string>

namespace tessaly {

// The stop that closes a sentence the game puts together from texts and names ("月亮门？",
// "你完成了奇迹 长城！", "已找出不同： 0 / 6。"): the Chinese editions write the full-width forms,
// so a Latin "?" never follows their words; any other language folder keeps the Latin ones.
enum class SentenceStop { Question, Exclamation, Full };

// The stop in the edition of the program's language folder.
std::string sentenceStop(SentenceStop stop);
// `text` closed by that stop.
std::string withSentenceStop(std::string text, SentenceStop stop);

} // namespace tessaly
