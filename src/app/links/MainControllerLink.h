/*
 * Gives the application delegate its calls on the main screen, with IMainScreen only
 * forward-declared.
 */
#pragma once

#include "app/IAppMainController.h"

#include <memory>

namespace tessaly {

class IMainScreen;

// Joins the application delegate to the main screen.
class MainControllerLink : public IAppMainController {
public:
    explicit MainControllerLink(std::shared_ptr<IMainScreen> screen);

    bool isSystemReady() const override;
    void setStopGameLoading(bool stop) override;
    void startGameLoop() override;
    void stopGameLoop() override;
    void updateUserInfo() override;

private:
    // Shared ownership: the screen lives at least as long as this link.
    std::shared_ptr<IMainScreen> m_screen;
};

} // namespace tessaly
