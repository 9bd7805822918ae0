#pragma once
// The three handlers every screen that offers a rewarded ad hands to the ad front: a waiting notice
// while the ad loads, its removal, and the box that says no ad came.
#include "engine/core/Ref.h"

class MessageBoxUI;

struct AdWaiting {
    engine::Ref<MessageBoxUI> popup;

    void WaitForAdReadyPopup();
    void WaitForAdReadyClose();
    void OnRewardedAdFailed();
};
