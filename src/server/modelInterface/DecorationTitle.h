#pragma once

#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/DecorationVO.h"

#include <string>

namespace tessaly {

// The name a player reads for a building or material: the edition's text of the piece (as the
// drawer shows it), and the catalogue's own title only where the edition has none. The catalogue
// writes its titles in one script for both editions.
inline std::string shownTitleOf(const DecorationVO& decoration)
{
    auto models = ModelManager::getModelManagerInstance();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    if (game && decoration.name)
        if (auto title = game->getTitleOfDecoration(*decoration.name))
            return *title;
    return decoration.title.value_or("");
}

} // namespace tessaly
