#pragma once

#include "foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class World;

// What the popups that share a post (the daily bonus, the quest reward) ask of the game, answered
// once for their hosts: the address the world's asset streamer picks, the social facade's first
// provider (login, boards, the post itself) and the post preview.
namespace GamePostSupport {

// The streamer's address for an asset key; the key itself without a world or a streamer.
std::string decideWhichUrl(World* world, const std::string& key);
bool isFirstProviderLoggedIn();
std::vector<Value> firstProviderBoards(int filter);

struct SharedPost {
    std::optional<std::string> body; // the preview keeps its own when none is given
    std::string linkBody, linkURL, linkTitle, imageURL;
    Value board; // the board to post on; null for none
};
// Posts on the post's board; the result is not awaited.
void postToBoard(const SharedPost& post);
// Opens the post preview over the popup that shares.
void showPostPreview(const SharedPost& post, const std::string& linkTitle);

} // namespace GamePostSupport

} // namespace tessaly
