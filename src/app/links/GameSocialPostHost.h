#pragma once

#include "app/links/GamePostSupport.h"
#include "app/links/GardenWorld.h"
#include "shell/popups/ISocialPostHost.h"

#include <functional>
#include <utility>

namespace tessaly {

class World;

// The social posts of a sharing popup in the game, for any host interface built on
// ISocialPostHost: the world's stream manager for addresses, the social facade's first provider
// (login, boards filtered by 1, the post) and the post preview. `Host`'s own operations are the
// deriving class's.
template <class Host> class GameSocialPostHost : public Host {
public:
    // How the preview meets a post whose body is empty: it keeps its own text, or shows none.
    enum class EmptyBody { PreviewKeepsItsOwn, Shown };

    explicit GameSocialPostHost(std::function<World*()> world = {}, EmptyBody emptyBody = EmptyBody::PreviewKeepsItsOwn)
        : m_world(std::move(world))
        , m_emptyBody(emptyBody)
    {
    }

    std::string decideWhichUrl(const std::string& key) const override
    {
        return GamePostSupport::decideWhichUrl(world(), key);
    }
    bool isSocialLoggedIn() override { return GamePostSupport::isFirstProviderLoggedIn(); }
    std::vector<Value> findBoards() override { return GamePostSupport::firstProviderBoards(kBoardFilter); }
    void postToBoard(const ISocialPostHost::Post& post) override { GamePostSupport::postToBoard(shared(post)); }
    void showPostPreview(const ISocialPostHost::Post& post, const std::string& linkTitle) override
    {
        GamePostSupport::showPostPreview(shared(post), linkTitle);
    }

protected:
    World* world() const { return m_world ? m_world() : GardenWorld::shared(); }

private:
    static constexpr int kBoardFilter = 1;

    GamePostSupport::SharedPost shared(const ISocialPostHost::Post& post) const
    {
        GamePostSupport::SharedPost out { std::nullopt, post.linkBody, post.linkURL, post.linkTitle, post.imageURL,
            post.board };
        if (!post.body.empty() || m_emptyBody == EmptyBody::Shown)
            out.body = post.body;
        return out;
    }

    std::function<World*()> m_world;
    EmptyBody m_emptyBody;
};

} // namespace tessaly
