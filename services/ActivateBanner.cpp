/*
 * Folds start and onEnable into one banner request, made at the next update.
 */
#include "services/ActivateBanner.h"

#include "services/BannerController.h"

void ActivateBanner::update() {
    if (!pending_) return;
    pending_ = false;
    if (!bannerController) bannerController = findParentOfType<BannerController>();
    if (bannerController) bannerController->ShowAdsOnDemand();
}
