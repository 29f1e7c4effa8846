// PictureLevel: opening a level of the normal mode on a software canvas, as the level list does.
#pragma once

#include "SoftwareCanvas.hpp"

#include "bridge/BridgeManager.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "screens/GameManager.hpp"
#include "screens/GameStart.hpp"

#include <string>

namespace sdltest {

// Starts the game scene on the canvas with its preferences at `prefsPath`, the guide done, and
// shows the game view of `level`; false when the game does not start.
inline bool openLevel(SoftwareCanvas& canvas, const std::string& prefsPath, int level) {
    GameStart game;
    game.services.prefsPath = prefsPath;
    game.scene = "GameScene";
    if (!startGame(canvas.driver().engine(), std::move(game)))
        return false;
    GameDataManager::instance().loadGameLevelData();
    canvas.driver().step();
    BridgeManager::initAds();
    GameDataManager::instance().setIsGuided(true);
    Common::gameStage = GameStage::eEasy;
    GameDataManager::instance().setCurLevel2(level);
    GameManager::instance()->showGameView();
    canvas.driver().step(3);
    return true;
}

} // namespace sdltest
