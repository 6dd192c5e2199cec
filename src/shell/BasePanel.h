#pragma once

#include "foundation/Value.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>

namespace tessaly {

class ServerSession;
class ViewManager;

// The base of every popup and panel that the view manager opens by class name. The manager
// makes a panel with its factory and then calls initWithDict (data, possibly null) or init; a
// panel that cannot be made answers false there and is dropped. A panel closes itself with
// close(), which tells the manager ("POPUP_CLOSED" with the panel as sender); the manager then
// removes its view and lets it go.
class BasePanel : public ViewController {
public:
    static constexpr const char* kPopupClosed = "POPUP_CLOSED";
    static constexpr const char* kDefaultPanelName = "Panel";

    explicit BasePanel(std::string layoutName = {});
    ~BasePanel() override;

    // The class name the manager opened the panel under (set by the manager before init).
    const std::string& className() const { return m_className; }
    void setClassName(std::string name) { m_className = std::move(name); }

    // The view manager that made the panel (set by it before init): a panel opens its neighbours,
    // queues popups and plays sounds through it. None for a panel made outside a manager, or once
    // its manager is gone.
    std::shared_ptr<ViewManager> viewManager() const { return m_viewManager.lock(); }
    void setViewManager(std::weak_ptr<ViewManager> manager) { m_viewManager = std::move(manager); }
    // The game's server session, through the manager that made the panel (the innermost open
    // session for a panel made outside one).
    ServerSession& server() const;
    // Plays a sound through the manager's hook (nothing without either).
    void playSound(const std::string& key) const;

    // The panel's name for text lookups and tracking.
    const std::string& panelName() const { return m_panelName; }
    void setPanelName(std::string name) { m_panelName = std::move(name); }
    bool isPopup() const { return m_isPopup; }

    // Made without data (showPopup without data, getPopup).
    virtual bool init();
    // Made with data; false when the panel cannot be made.
    virtual bool initWithDict(const Value& data);

    // True while this panel must not be replaced by a new one of its class (a popup that ends the
    // process); the new one waits until this one closes.
    virtual bool refusesReplacement() const { return false; }

    // Posts "POPUP_CLOSED"; overrides must call the base.
    virtual void close();

    // Loads a layout by name with the panel as owner (its root becomes the view); false, with
    // the error on the console, when it cannot be loaded.
    bool loadLayout(const std::string& layoutName);
    // A panel text of a table ("<table>.a<key>" when the store has none).
    static std::string panelText(int key, const std::string& table);

    // Puts the view in the middle of the screen, in whole points.
    void centreViewOnScreen();

private:
    std::string m_className;
    std::weak_ptr<ViewManager> m_viewManager;
    std::string m_panelName = kDefaultPanelName;
    bool m_isPopup = false;
};

// A popup that a folder which may not include its class opens by a handle (a struct of a lower
// header naming its kClassName and its Args) reads those Args through this.
template <class Args> class ReadsArgs {
public:
    virtual ~ReadsArgs() = default;
    virtual bool initWith(const Args& args) = 0;
};

} // namespace tessaly
