/*
 * Pops a speech bubble up and hides it again through a helper node: Play finds or makes the
 * helper, whose play() grows the bubble and schedules the shrink that ends by switching it off.
 */
#include "match/MessageBubbleAnimation.h"

#include "engine/Engine.h"

using namespace engine;

void MessageBubbleAnimation::Play(Node* bubble) {
    if (!bubble) return;
    auto* anim = bubble->findAs<MessageBubbleAnimation>("MessageBubbleAnimation");
    if (!anim) anim = bubble->make<MessageBubbleAnimation>();
    bubble->setActive(true);
    anim->play();
}

void MessageBubbleAnimation::play() {
    Node* bubble = parent();
    // The pending hide must go too, or the previous message's timer would shrink the new one
    // early.
    if (tween_) tween_->kill();
    if (away_) away_->cancel();
    bubble->scale = {0.3f, 0.3f};
    tween_ = tween::scale(bubble, {1, 1}, kPopSeconds, Ease::OutBack);
    if (tween_) tween_->setRealtime();
    if (!Engine::exists()) return;
    // Counted from the start of the pop: shrinking begins at 0.35 + 4 = 4.35 s.
    away_ = Engine::get().scheduler.delay(
        kPopSeconds + kStaySeconds,
        [this, bubble] {
            if (tween_) tween_->kill();
            tween_ = tween::scale(bubble, {0.2f, 0.2f}, kAwaySeconds, Ease::InBack);
            if (!tween_) {
                bubble->setActive(false);
                return;
            }
            tween_->setRealtime();
            tween_->onComplete([bubble] {
                bubble->setActive(false);
                bubble->scale = {1, 1};
            });
        },
        true, lifeToken());
}
