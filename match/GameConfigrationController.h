#pragma once
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "framework/CanvasElement.h"

class SliderMenu;

// The table-tier screen of the two- and four-player games: the game mode
// (Classic, Quick, Master) and the tier carousel. Opens on
// Events::RequestGameConfig once the home screen has set the game type.
class GameConfigrationController : public CanvasElement {
public:
    explicit GameConfigrationController(std::string name = "GameConfigrationController");

    std::vector<engine::Toggle*> GameModeToggles;  // toggle i stands for GameMode i
    engine::ToggleGroup* modeGroup = nullptr;
    engine::Text* titleText = nullptr;
    engine::Node* twoPlayerMarker = nullptr;
    engine::Node* fourPlayerMarker = nullptr;
    SliderMenu* sliderMenu = nullptr;
    engine::Button* backButton = nullptr;
    engine::Button* playButton = nullptr;
    engine::Text* coinsText = nullptr;  // the player's balance
    int bidIndex = 0;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnFinishHiding() override;

    void OnRequestGameConfig();
    void Refresh();
    void OnBack();
    void OnCurrencyUpdate(bool animate);
    void update() override;

    // Mode toggles under `parent` in a group, centred on `centre`; Classic on.
    static std::vector<engine::Toggle*> CreateModeToggles(engine::Node* parent, engine::ToggleGroup*& group,
                                                          engine::Vec2 centre);
    // Toggle i on -> GameManager's Mode = i; on or off, the centred card of
    // `slider` shows the new mode.
    static void AttachModeHandlers(const std::vector<engine::Toggle*>& toggles, SliderMenu* slider);
    static void RemoveModeHandlers(const std::vector<engine::Toggle*>& toggles);
    // A little group of `players` figures on a pill.
    static engine::Node* CreatePlayersMarker(engine::Node* parent, const std::string& name, int players,
                                             engine::Vec2 pos);

    static GameConfigrationController* Create(engine::Node* parent);
};
