#pragma once

#include "foundation/FloorSession.h"
#include "shell/ISceneSelectPage.h"

#include <memory>
#include <optional>

namespace tessaly {

class IMainViewController;
class IQuestArrows;
class ViewManager;

// The shell's objects of one game session: the view manager (the layers, the popup queue, the
// loading screen), the main view controller as the shell and the game read it, the quest icons'
// arrows the other subsystems' popups point with, and the maker of the scene selection's offer
// page. A session may hold only some of them (a test of one popup holds only its own view
// manager): each accessor answers from the innermost open session that holds that object. A
// session ends with what it holds, and the one made before it answers again.
class ShellSession : public FloorSession<ShellSession> {
public:
    struct Parts {
        std::shared_ptr<ViewManager> viewManager {};
        std::shared_ptr<IMainViewController> mainViewController {};
        // Held weakly: the arrows go with the quest icons of their session. Empty: not held here;
        // an empty pointer held here: no arrows while this session is open.
        std::optional<std::weak_ptr<IQuestArrows>> questArrows {};
        ISceneSelectPage::OfferPageMaker offerPageMaker {};
    };

    // Joins the open sessions: the innermost from now until it ends.
    explicit ShellSession(Parts parts);
    ~ShellSession();

    // What this session holds; the composition root fills in what is made after it.
    Parts& parts() { return m_parts; }

    // The view manager of the innermost session holding one; with none, a standalone session's,
    // made on first ask.
    static std::shared_ptr<ViewManager> viewManager();
    // The main view controller of the innermost session holding one; with none, the one the
    // program made for itself (programMainViewController), or none.
    static std::shared_ptr<IMainViewController> mainViewController();
    // A main view controller made by a program that runs no game (a tool, a test of one class):
    // kept by its standalone session, it answers when no session holds one.
    static std::shared_ptr<IMainViewController> programMainViewController();
    static void keepProgramMainViewController(std::shared_ptr<IMainViewController> controller);
    static std::shared_ptr<IQuestArrows> questArrows();
    // The maker of the innermost session holding one; none when no session does.
    static const ISceneSelectPage::OfferPageMaker* offerPageMaker();

private:
    friend FloorSession;
    // A standalone session: it answers each ask no session inside it holds.
    ShellSession()
        : m_standalone(true)
    {
    }

    Parts m_parts;
    bool m_standalone = false;
};

} // namespace tessaly
