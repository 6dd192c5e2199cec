#pragma once

#include "server/ServerSession.h"
#include "server/modelInterface/ModelManager.h"

#include <memory>

namespace tessaly {

// A model asked for many times a second (by every building under construction), looked up once
// and kept while the session asked holds the same registry of its own: a registry keeps each model
// it made as long as it lives. A session answering from another session's registry is asked each
// time, as that registry may change under it.
template <class M> class KeptModel {
public:
    // `lookup` answers the model through `session` when the kept one cannot be used.
    template <class Lookup> std::shared_ptr<M> in(ServerSession& session, Lookup&& lookup)
    {
        if (const ModelManager* registry = ownRegistry(session);
            registry && registry == m_registry && !m_registryAlive.expired())
            if (auto model = m_model.lock())
                return model;
        std::shared_ptr<M> model = lookup();
        const auto& own = session.objects().models;
        const bool keep = model && own && *own;
        m_model = keep ? model : std::weak_ptr<M>();
        m_registry = keep ? own->get() : nullptr;
        m_registryAlive = keep ? std::weak_ptr<ModelManager>(*own) : std::weak_ptr<ModelManager>();
        return model;
    }

private:
    static const ModelManager* ownRegistry(ServerSession& session)
    {
        const auto& own = session.objects().models;
        return own ? own->get() : nullptr;
    }

    std::weak_ptr<M> m_model;
    const ModelManager* m_registry = nullptr;
    std::weak_ptr<ModelManager> m_registryAlive;
};

} // namespace tessaly
