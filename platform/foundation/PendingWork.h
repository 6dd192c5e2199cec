#pragma once

#include <memory>

namespace tessaly {

// Work a player's tap started and that has not ended yet: a server call, a payment, a screen.
// The control that took the tap runs its action inside an Origin's scope; whatever starts such
// work (the action manager, the purchase store, the view manager's popups) takes a claim on the
// origin of the moment and keeps it until the work is answered, fails or is cancelled. The
// control takes no touch while its origin holds a claim, so a second tap cannot start the work
// twice, and no button needs a flag of its own.
class PendingWork {
public:
    // Holds its origin busy for as long as it lives; copies share one hold.
    using Claim = std::shared_ptr<void>;

    // What one control's taps start. Main thread only.
    class Origin {
    public:
        Origin();
        // Claims outstanding.
        bool isBusy() const;
        // Whether any claim was ever taken on this origin.
        bool hasClaimed() const;
        // The number of claims taken so far (never lowered).
        int claimsTaken() const;

        // Its counts, shared with the claims on it.
        struct State;

    private:
        friend class PendingWork;
        std::shared_ptr<State> m_state;
    };

    // Work started while it lives claims `origin`; scopes nest, the innermost wins.
    class Scope {
    public:
        explicit Scope(const Origin& origin);
        // Continues the origin of `claim` (a callback that ends a work and may start the next:
        // the receipt sent after a payment holds the same button). A null claim opens no origin.
        explicit Scope(const Claim& claim);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<void> m_previous;
    };

    // A claim on the current origin; null outside every scope (work nobody's tap started).
    static Claim claim();
};

} // namespace tessaly
