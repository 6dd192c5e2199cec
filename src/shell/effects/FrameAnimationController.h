#pragma once

#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class Image;
class ImageView;

// A looping picture sequence from its own layout: pictures "<stem>_1.png" .. "<stem>_<count>.png"
// played by one image view, forever, from the moment the view loads.
class FrameAnimationController : public ViewController {
public:
    FrameAnimationController(
        std::string layoutName, std::string containerOutlet, std::string stem, int count, double cycleSeconds);

    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

    // The picture names of a sequence, in playing order.
    static std::vector<std::string> frameNames(const std::string& stem, int count);

    std::vector<std::shared_ptr<Image>> animationImages;
    const std::shared_ptr<ImageView>& container() const { return m_container; }

protected:
    // Loads the view and places it at `frame`.
    void placeAt(const Rect& frame);
    std::shared_ptr<ImageView> m_container;

private:
    std::string m_stem;
    int m_count;
    double m_cycleSeconds;
};

} // namespace tessaly
