/*
 * Takes a priced offer from the tap to the payment, talking to the player through popup and toast
 * events. Ask runs the offer's readiness check, then CheckAfford, then the question; the callback
 * for "yes" repeats both checks before Pay, because things may change while the question is open.
 */
#include "economy/Purchase.h"

#include "economy/Profile.h"
#include "framework/Events.h"

namespace Purchase {

namespace {
const char* unit(Currency c, long long n) {
    if (c == Currency::Gems) return n == 1 ? "gem" : "gems";
    return n == 1 ? "coin" : "coins";
}
}  // namespace

std::string NotEnough(Currency c) { return c == Currency::Gems ? "Not enough gems" : "Not enough coins"; }

std::string PriceText(Currency c, long long price) {
    // Grouped in thousands, without the counters' leading zero: "1,500 gems", "1 coin".
    std::string digits = std::to_string(price < 0 ? -price : price), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: in 1500, at i = 1 three are
        // left, giving 1,500.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return (price < 0 ? "-" : "") + out + " " + unit(c, price);
}

bool CheckAfford(Currency c, long long price, bool fromShop, std::function<void()> toShop) {
    const int balance = Profile().Balance(c);
    if (balance >= price) return true;
    if (fromShop) {
        Events::RequestToast.Call(NotEnough(c));
        return false;
    }
    // Positive here: with 1,200 gems held and a price of 1,500, the question asks for 300 gems
    // more.
    const long long missing = price - balance;
    Events::RequestConfirmPopup.Call(NotEnough(c),
                                     "You need " + PriceText(c, missing) + " more. Open the shop?",
                                     [toShop = std::move(toShop)] {
                                         if (toShop) toShop();
                                         Events::RequestShop.Call();
                                     },
                                     false);
    return false;
}

void Ask(Offer offer) {
    if (offer.ready && !offer.ready()) return;
    if (!CheckAfford(offer.currency, offer.price, offer.fromShop)) return;
    // Copied before the call, since the offer is moved into the callback and the order of
    // evaluating arguments is not fixed.
    const std::string question = offer.question;
    Events::RequestConfirmPopup.Call("Confirm!", question, [o = std::move(offer)] {
        if (o.ready && !o.ready()) return;
        // The question is closing: a short balance is told in a toast.
        if (Profile().Balance(o.currency) < o.price) {
            Events::RequestToast.Call(NotEnough(o.currency));
            return;
        }
        if (Profile().Pay(o.currency, o.price, o.grant) && o.bought) o.bought();
    }, false);
}

}  // namespace Purchase
