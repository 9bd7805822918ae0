/*
 * Shows and removes the notices around a rewarded ad through the message box manager, keeping the
 * waiting box between the two calls.
 */
#include "screens/messagebox/AdWaiting.h"

#include "screens/messagebox/MessageBoxManager.h"
#include "screens/messagebox/MessageBoxUI.h"

void AdWaiting::WaitForAdReadyPopup() {
    // This notice has no buttons, so the player cannot dismiss it; WaitForAdReadyClose has to.
    if (MessageBoxManager* manager = MessageBoxManager::Instance())
        popup = manager->Open("Loading Ad", "♪ ♫ Please wait ♪ ♫", MessageBoxType::NoButton, nullptr);
}

void AdWaiting::WaitForAdReadyClose() {
    if (MessageBoxUI* box = popup.Get()) box->Close(MessageBoxResult::Ok);
}

void AdWaiting::OnRewardedAdFailed() {
    if (MessageBoxManager* manager = MessageBoxManager::Instance())
        manager->Open("Error", "No Ads available. Please check your internet connection or try again later.",
                      MessageBoxType::OkButton, nullptr);
}
