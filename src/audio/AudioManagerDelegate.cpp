/*
 * Passes each callback on to the audio manager, whose raw pointer must stay valid while players or
 * the session can call.
 */
#include "audio/AudioManagerDelegate.h"

#include "audio/AudioManager.h"

namespace tessaly {

void AudioManagerDelegate::audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully)
{
    audioManager->onPlayerFinished(player);
}

void AudioManagerDelegate::audioPlayerDecodeErrorDidOccur(AudioPlayer& player, const std::string& error)
{
    // Retired like a finished player, so it leaves the effects list.
    audioManager->onPlayerFinished(player);
}

void AudioManagerDelegate::beginInterruption()
{
    audioManager->beginInterruption();
}

void AudioManagerDelegate::endInterruptionWithFlags(int flags)
{
    audioManager->endInterruption(flags);
}

} // namespace tessaly
