#pragma once
#include "app/CommandLine.h"

namespace engine {
class Engine;
struct EngineOptions;
}

// Puts the game on the engine: its scenes and the start of the launch.
class GameApp {
public:
    // The program: window, headless, screenshot or simulation, as asked.
    static int main(const CommandLine& cl);
    static engine::EngineOptions options(const CommandLine& cl);
    // Registers the three scenes (0 start, 1 "MenuScene", 2 "GameScene").
    static void registerScenes(engine::Engine& eng);
    // Registers the scenes and loads the start scene.
    static void boot(engine::Engine& eng);
};
