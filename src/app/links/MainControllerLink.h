#pragma once

#include "app/IAppMainController.h"

#include <memory>

namespace tessaly {

class GameViewController;

// Joins the application delegate to the real main view controller.
class MainControllerLink : public IAppMainController {
public:
    explicit MainControllerLink(std::shared_ptr<GameViewController> controller);

    bool isSystemReady() const override;
    void setStopGameLoading(bool stop) override;
    void startGameLoop() override;
    void stopGameLoop() override;
    void updateUserInfo() override;

    const std::shared_ptr<GameViewController>& controller() const { return m_controller; }

private:
    std::shared_ptr<GameViewController> m_controller;
};

} // namespace tessaly
