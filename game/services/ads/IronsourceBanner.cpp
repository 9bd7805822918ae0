/*
 * Passes banner calls straight to the ad package's Mediation interface and, between Start and
 * OnDestroy, copies the banner events into the development log. Start keeps one token per
 * subscription, and OnDestroy hands the tokens back by position.
 */
#include "services/ads/IronsourceBanner.h"

#include "ads/Mediation.h"
#include "services/core/Development.h"

namespace Lumetra::Quillon::Core {

using sdk::ads::Mediation;

void IronsourceBanner::LoadBanner(BannerPosition position) {
    // Any position other than TOP is sent as BOTTOM.
    Mediation::LoadBanner(position == BannerPosition::TOP ? sdk::ads::BannerPosition::TOP
                                                          : sdk::ads::BannerPosition::BOTTOM);
}

void IronsourceBanner::HideBanner() { Mediation::HideBanner(); }
void IronsourceBanner::ShowBanner() { Mediation::DisplayBanner(); }

void IronsourceBanner::Start() {
    auto line = [](const char* text) { return [text] { Development::Log(text, LogType::Log); }; };
    auto& e = Mediation::Banner();
    // Braced initialisers run left to right, so a token's index is the place of its event here,
    // and OnDestroy relies on that order. The text handlers hold only a pointer, which stays valid
    // because string literals last as long as the program.
    tokens_ = {
        e.loaded.Add(line("IronsourceBanner: BannerAdLoadedEvent")),
        e.loadFailed.Add([](const sdk::ads::AdError& error) {
            Development::Log("IronsourceBanner: BannerAdLoadFailedEvent: " + error.ToString(), LogType::Log);
        }),
        e.clicked.Add(line("IronsourceBanner: BannerAdClickedEvent")),
        e.screenPresented.Add(line("IronsourceBanner: BannerAdScreenPresentedEvent")),
        e.screenDismissed.Add(line("IronsourceBanner: BannerAdScreenDismissedEvent")),
        e.leftApplication.Add(line("IronsourceBanner: BannerAdLeftApplicationEvent")),
    };
}

void IronsourceBanner::OnDestroy() {
    // The list is empty when Start has not run or the handlers are already removed; the indexing
    // below needs all six.
    if (tokens_.size() != 6) return;
    auto& e = Mediation::Banner();
    e.loaded.Remove(tokens_[0]);
    e.loadFailed.Remove(tokens_[1]);
    e.clicked.Remove(tokens_[2]);
    e.screenPresented.Remove(tokens_[3]);
    e.screenDismissed.Remove(tokens_[4]);
    e.leftApplication.Remove(tokens_[5]);
    tokens_.clear();
}

}  // namespace Lumetra::Quillon::Core
