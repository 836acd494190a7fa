#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Picture.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "framework/Base.h"

// The balance bar of the menu screens: coin and gem counters with their add
// buttons and a settings button. The counters follow the profile and count
// to a new balance. A bar that listens for collections flies coin or gem
// icons from a reward on screen to its counter. A collection only shows: its
// amount is in the balance already (credited when the reward was decided).
// An amount withheld before it was credited stays off the counters until
// its flight lands (or the flight cannot be shown), so the counter moves as
// the icons arrive.
//
// Only one listening bar may be enabled at a time; bars that only display
// are made with skipAnimationListner set.
class CurrencyController : public Base {
public:
    static constexpr int kDefaultMaxCoins = 10;
    static constexpr float kFlightSeconds = 0.3f;
    static constexpr engine::Vec2 kSize{330, 124};

    explicit CurrencyController(bool skipAnimationListner = false, int maxCoins = kDefaultMaxCoins);
    ~CurrencyController() override;

    engine::Text* playerCoins = nullptr;
    engine::Text* playerGems = nullptr;
    engine::Button* buttonAddCoins = nullptr;
    engine::Button* buttonAddGems = nullptr;
    engine::Button* buttonSettings = nullptr;
    engine::Image* coinIcon = nullptr;
    engine::Image* gemIcon = nullptr;
    int32_t currentCoins = 0;
    int32_t currentGems = 0;
    engine::PicturePtr coinTemplate;
    engine::PicturePtr gemTemplate;
    int32_t maxCoins = kDefaultMaxCoins;
    std::deque<engine::Image*> coinPool;
    std::deque<engine::Image*> gemPool;
    engine::ClipPtr m_CoinsAudioClip;
    bool skipAnimationListner = false;

    // A bar of kSize centred at `pos` under `parent`. Listening bars answer
    // the collection events; pass true for a bar that only displays.
    static CurrencyController* Create(engine::Node* parent, engine::Vec2 pos, bool skipAnimationListner = false);

    // Counter text: "0,0" for non-zero amounts, "0" for zero.
    static std::string AmountText(int value);
    // Counting steps for a difference d.
    static int CoinStep(int d) { return d < 1000 ? 1 : d / 100; }
    static int GemStep(int d) { return d < 50 ? 1 : d / 10; }

    // Both counters from the profile; with `animate` a changed balance is
    // counted to, otherwise shown at once.
    void OnUpdateUI(bool animate);
    void OnCoinsCollection(engine::Node* from, int amount, std::function<void()> onComplete);
    void OnGemsCollection(engine::Node* from, int amount, std::function<void()> onComplete);

    // Collections still waiting for their icons to land.
    size_t pendingCollections() const { return flights_.size(); }

    // Keeps `amount` of a reward about to be credited (call it just before
    // the credit) off every counter until Release (its collection's landing
    // releases it). Only while a bar listens for collections (nothing would
    // release it otherwise).
    static void Withhold(bool gems, int amount);
    // The flight of `amount` (credited already) from `from`, or, with no bar
    // listening, the amount shown at once and `done` run.
    static void Show(bool gems, engine::Node* from, int amount, std::function<void()> done);
    // Shows up to `amount` withheld (all that is withheld, at most).
    static void Release(bool gems, int amount);
    static int Withheld(bool gems) { return gems ? heldGems_ : heldCoins_; }

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    struct Flight {
        int id = 0;
        bool gems = false;
        int amount = 0;
        std::function<void()> onComplete;
        int inFlight = 0;
    };
    struct FlyingIcon {
        engine::Image* icon = nullptr;
        std::weak_ptr<void> alive;
        int flight = 0;
        bool gems = false;
    };

    static inline int heldCoins_ = 0, heldGems_ = 0;
    std::vector<Flight> flights_;
    std::vector<FlyingIcon> flying_;  // icons away from their pool, landed or not
    int nextFlight_ = 1;
    bool subscribed_ = false;
    bool enabled_ = false;  // onEnable ran since the last onDisable
    std::shared_ptr<engine::RoutineState> coinCount_, gemCount_;

    void Build();
    void BuildPools();
    void Subscribe();
    void Unsubscribe();
    void Wire();
    void Unwire();
    void SetInteractable();

    void Collect(bool gems, engine::Node* from, int amount, std::function<void()> onComplete);
    void Land(engine::Image* icon);
    void Arrive(Flight f);
    void Reclaim();
    void SettleAll();

    engine::Routine CountCoins(int from, int to);
    engine::Routine CountGems(int from, int to);
    engine::Routine Fly(engine::Image* icon, engine::Vec2 target, float wait);
};
