#pragma once

namespace tessaly {

// The open sessions of one kind, innermost first: a session joins as it is made and is the current
// one until it ends, when the one made before it is current again. Sessions end in the order they
// were made; one that ends early leaves the chain where it stands. A session that never joined is
// never current.
template <class Session> class SessionChain {
public:
    SessionChain() = default;
    SessionChain(const SessionChain&) = delete;
    SessionChain& operator=(const SessionChain&) = delete;
    ~SessionChain() { leave(); }

    void join(Session* session)
    {
        leave();
        m_session = session;
        m_outer = head();
        head() = this;
    }

    void leave()
    {
        if (!m_session)
            return;
        for (SessionChain** link = &head(); *link; link = &(*link)->m_outer) {
            if (*link == this) {
                *link = m_outer;
                break;
            }
        }
        m_session = nullptr;
        m_outer = nullptr;
    }

    // The innermost open session, or none.
    static Session* current() { return head() ? head()->m_session : nullptr; }

    // The innermost open session that holds what is asked for (holds(session) is true), or none: a
    // session may hold only part of what its kind can, and the rest is the outer sessions'.
    template <class Holds> static Session* find(Holds&& holds)
    {
        for (SessionChain* link = head(); link; link = link->m_outer)
            if (holds(*link->m_session))
                return link->m_session;
        return nullptr;
    }

private:
    static SessionChain*& head()
    {
        static SessionChain* innermost = nullptr;
        return innermost;
    }

    Session* m_session = nullptr;
    SessionChain* m_outer = nullptr;
};

} // namespace tessaly
