#pragma once

#include "foundation/Result.h"

namespace tessaly {

// Told about interruptions of the program's audio (another program taking the device).
class AudioSessionDelegate {
public:
    virtual ~AudioSessionDelegate() = default;
    virtual void beginInterruption() { }
    virtual void endInterruptionWithFlags(int flags) { }
    virtual void inputIsAvailableChanged(bool available) { }
};

enum class AudioSessionCategory { Ambient, SoloAmbient, Playback };

// The program's one audio session: its category, and whether its sound is active.
class AudioSession {
public:
    // endInterruptionWithFlags: the interrupted program's audio may resume.
    static constexpr int kInterruptionFlagShouldResume = 1;

    virtual ~AudioSession() = default;

    // Not owned; null removes it.
    void setDelegate(AudioSessionDelegate* delegate) { m_delegate = delegate; }
    AudioSessionDelegate* delegate() const { return m_delegate; }

    virtual Status setCategory(AudioSessionCategory category) = 0;
    virtual AudioSessionCategory category() const = 0;
    virtual Status setActive(bool active) = 0;
    virtual bool isActive() const = 0;

    // Delivered by whatever notices an interruption (the window losing the device, tests).
    void notifyBeginInterruption()
    {
        if (m_delegate)
            m_delegate->beginInterruption();
    }
    void notifyEndInterruption(int flags)
    {
        if (m_delegate)
            m_delegate->endInterruptionWithFlags(flags);
    }

private:
    AudioSessionDelegate* m_delegate = nullptr;
};

} // namespace tessaly
