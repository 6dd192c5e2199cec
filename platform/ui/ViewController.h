#pragma once

#include "foundation/Result.h"
#include "ui/LayoutOwner.h"
#include "ui/Touch.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace tessaly {

// Owns a screenful of views. The view is made on first use: from the layout named at
// construction (with the controller as owner of its outlets and actions; the layout's root
// connects to the outlet "view"), or a plain view of the screen's size.
class ViewController : public LayoutOwner, public std::enable_shared_from_this<ViewController> {
public:
    explicit ViewController(std::string layoutName = {});
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Loads the view when needed. A layout that fails to load leaves an empty view and its error
    // in loadStatus(), and is reported on the console.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View> view);
    const Status& loadStatus() const { return m_loadStatus; }
    const std::string& layoutName() const { return m_layoutName; }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }

    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool animated) { }
    virtual void viewDidAppear(bool animated) { }
    virtual void viewWillDisappear(bool animated) { }
    virtual void viewDidDisappear(bool animated) { }
    virtual void viewDidUnload() { }
    // By default only when unloadViewOnMemoryWarning is set and the view is off screen (no
    // superview) the view is released, followed by viewDidUnload.
    virtual void didReceiveMemoryWarning();
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation >= 3; }
    bool unloadViewOnMemoryWarning = false;

    // Puts the view into a parent with the appearance calls around it, and takes it out again.
    void addViewTo(View& parent, bool animated);
    void removeViewFromSuperview(bool animated);
    bool isVisible() const { return m_visible; }

    // Touches that reach the controller's view and are not handled there come here, then go on
    // to the view's superview.
    virtual void touchesBegan(const TouchList& touches);
    virtual void touchesMoved(const TouchList& touches);
    virtual void touchesEnded(const TouchList& touches);
    virtual void touchesCancelled(const TouchList& touches);

    // Every live controller hears a memory warning (the application sends it).
    static void broadcastMemoryWarning();

private:
    std::string m_layoutName;
    std::shared_ptr<View> m_view;
    Status m_loadStatus;
    std::string m_title;
    bool m_visible = false;
    bool m_loading = false;
};

} // namespace tessaly
