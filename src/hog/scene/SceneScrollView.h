#pragma once

#include "ui/ScrollView.h"

#include <memory>

namespace tessaly {

class UIHOGScene;

// The zooming, panning holder of a scene off the iPad. Touches that end on it are the scene
// view's taps. Whoever moves it (a finger, a zoom, the game bringing something into sight), it
// never shows past the scene's edges.
class SceneScrollView : public ScrollView {
public:
    explicit SceneScrollView(const Rect& frame);

    void setParent(std::weak_ptr<UIHOGScene> parent) { m_parent = std::move(parent); }
    std::shared_ptr<UIHOGScene> parent() const { return m_parent.lock(); }

    void touchesEnded(const TouchList& touches) override;
    std::string className() const override { return "SceneScrollView"; }

protected:
    void didScroll() override;

private:
    std::weak_ptr<UIHOGScene> m_parent;
};

} // namespace tessaly
