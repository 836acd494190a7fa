#pragma once
#include <functional>
#include <string>

#include "economy/PlayerData.h"

// What the player meets on tapping something that has a price: short of it,
// "Not enough gems" (or coins) and the way to the shop; otherwise the
// question with the price, and on "yes" the payment (PlayerData::Pay: the
// price taken and the thing granted in one commit).
namespace Purchase {

using Currency = PlayerData::Currency;

// "Not enough gems" / "Not enough coins".
std::string NotEnough(Currency c);
// "300 coins", "1 gem".
std::string PriceText(Currency c, long long price);

// True when the balance holds `price`. Otherwise tells the player: from the
// shop itself a toast, from anywhere else a question that opens the shop
// (`toShop` runs first then: the asking screen makes way).
bool CheckAfford(Currency c, long long price, bool fromShop = false, std::function<void()> toShop = {});

// Something for sale, as the player is asked about it.
struct Offer {
    Currency currency = Currency::Gems;
    long long price = 0;
    std::string question;                 // states the price
    std::function<void()> grant;          // the writes of what it buys
    std::function<void()> bought = {};    // what the screen shows once paid
    std::function<bool()> ready = {};     // whether it can be bought now (checked at the tap and at "yes")
    bool fromShop = false;
};

// Short of the price: CheckAfford's message. Otherwise asks the question; on
// "yes" pays (PlayerData::Pay) and, when the payment happened, runs
// `bought`. The balance is checked again on "yes": it may have moved while
// the question was open.
void Ask(Offer offer);

}  // namespace Purchase
