#pragma once

#include "gl/GlLayer.h"

#include <functional>
#include <memory>

namespace tessaly {

class PendingGlContext;

// A layer with no screen behind it: a headless context and renderbuffer storage of a fixed pixel
// size. Each present waits for the frame to be drawn, is counted and handed to an optional hook
// (a snapshot, a window's blit).
// Given a context already being made in the background, the layer's context is that one.
class OffscreenLayer final : public GlLayer {
public:
    using PresentHook = std::function<void(Gl&)>;

    OffscreenLayer(int pixelWidth, int pixelHeight, GlContext::Options contextOptions = {});
    OffscreenLayer(int pixelWidth, int pixelHeight, std::shared_ptr<PendingGlContext> pending);

    Result<std::unique_ptr<GlContext>> createContext() override;
    bool renderbufferStorage(Gl& gl) override;
    bool presentRenderbuffer(Gl& gl) override;
    int pixelWidth() const override { return m_width; }
    int pixelHeight() const override { return m_height; }

    void setPresentHook(PresentHook hook) { m_presentHook = std::move(hook); }
    int presentCount() const { return m_presentCount; }

private:
    int m_width;
    int m_height;
    GlContext::Options m_contextOptions;
    std::shared_ptr<PendingGlContext> m_pending;
    PresentHook m_presentHook;
    int m_presentCount = 0;
};

} // namespace tessaly
