/*
 * Keeps a controller and its view tied together: the view is created on first use, framed by
 * appearance calls when shown or removed, and dropped on a memory warning when allowed. The
 * controller owns the view through a shared pointer, while the view points back with a plain
 * pointer that setView and the destructor maintain. Each controller is listed from construction to
 * destruction, which is how a broadcast memory warning finds it.
 */
#include "ui/ViewController.h"

#include "foundation/ConsoleLog.h"
#include "ui/LayoutLoader.h"
#include "ui/Screen.h"

#include <algorithm>
#include <vector>

namespace tessaly {

namespace {

std::vector<ViewController*>& liveControllers()
{
    // Never destroyed: controllers held by singletons go at exit after function-local statics.
    static auto* list = new std::vector<ViewController*>;
    return *list;
}

} // namespace

ViewController::ViewController(std::string layoutName)
    : m_layoutName(std::move(layoutName))
{
    liveControllers().push_back(this);
    outlet("view", [this](const std::shared_ptr<View>& v) {
        setView(v);
        return true;
    });
}

ViewController::~ViewController()
{
    std::erase(liveControllers(), this);
    // The view may outlive its controller, so its pointer back is cleared, but only if it is still
    // ours: another controller's setView may have taken the view over.
    if (m_view && m_view->m_controller == this)
        m_view->m_controller = nullptr;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    if (m_view == view)
        return;
    if (m_view && m_view->m_controller == this)
        m_view->m_controller = nullptr;
    m_view = std::move(view);
    if (m_view)
        m_view->m_controller = this;
}

void ViewController::loadView()
{
    if (m_layoutName.empty())
        return;
    auto loaded = LayoutLoader::load(m_layoutName, *this);
    if (!loaded) {
        m_loadStatus = Status::failure(loaded.error());
        ConsoleLog::error(loaded.error());
        return;
    }
    // The layout's "view" outlet wins; the first loaded object serves only when that outlet left
    // m_view empty.
    if (!m_view && !loaded.value().empty())
        setView(loaded.value().front());
}

std::shared_ptr<View> ViewController::view()
{
    if (!m_view && !m_loading) {
        // While loadView runs, a nested view() call returns m_view as it stands, possibly null,
        // instead of loading again. viewDidLoad comes once the view is in place, so it may call
        // view() itself.
        m_loading = true;
        loadView();
        if (!m_view)
            setView(std::make_shared<View>(Screen::main().bounds()));
        m_loading = false;
        viewDidLoad();
    }
    return m_view;
}

void ViewController::didReceiveMemoryWarning()
{
    if (unloadViewOnMemoryWarning && m_view && !m_view->superview()) {
        setView(nullptr);
        viewDidUnload();
    }
}

void ViewController::addViewTo(View& parent, bool animated)
{
    auto v = view();
    viewWillAppear(animated);
    parent.addSubview(v);
    m_visible = true;
    viewDidAppear(animated);
}

void ViewController::removeViewFromSuperview(bool animated)
{
    if (!m_view)
        return;
    // A view put into a parent without addViewTo is still taken out, but without the disappearance
    // calls.
    bool wasVisible = m_visible;
    if (wasVisible)
        viewWillDisappear(animated);
    auto keep = m_view;
    keep->removeFromSuperview();
    m_visible = false;
    if (wasVisible)
        viewDidDisappear(animated);
}

void ViewController::touchesBegan(const TouchList& touches)
{
    if (m_view && m_view->superview())
        m_view->superview()->touchesBegan(touches);
}

void ViewController::touchesMoved(const TouchList& touches)
{
    if (m_view && m_view->superview())
        m_view->superview()->touchesMoved(touches);
}

void ViewController::touchesEnded(const TouchList& touches)
{
    if (m_view && m_view->superview())
        m_view->superview()->touchesEnded(touches);
}

void ViewController::touchesCancelled(const TouchList& touches)
{
    if (m_view && m_view->superview())
        m_view->superview()->touchesCancelled(touches);
}

void ViewController::broadcastMemoryWarning()
{
    // A controller may go away while another handles the warning.
    auto snapshot = liveControllers();
    // Controllers made during the broadcast are not in the snapshot and are not told.
    for (ViewController* c : snapshot)
        if (std::find(liveControllers().begin(), liveControllers().end(), c) != liveControllers().end())
            c->didReceiveMemoryWarning();
}

} // namespace tessaly
