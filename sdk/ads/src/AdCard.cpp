/*
 * Builds the ad card and the banner once out of UI objects, then works as both the network's clock
 * and its view. Each frame passes real time to Mediation::Advance, and Refresh then reads the
 * resulting state back and copies it into the widgets. The buttons hold no logic: a tap goes to a
 * Mediation press call, and its effect on the card shows at the next Refresh. The widgets are kept
 * as references that are checked before use, and no ad state is stored here.
 */
#include "AdCard.h"

#include <cmath>

#include "ads/Mediation.h"
#include "engine/core/Time.h"
#include "engine/graphics/UI.h"

namespace sdk::ads {

ENGINE_REGISTER_COMPONENT(AdCard)

namespace {

using engine::Color;
using engine::GameObject;
using engine::UIRect;
using engine::Vec2;

Color Hex(const char* text) {
    Color c;
    Color::FromHex(text, c);
    return c;
}

// The anchors are fractions of the parent. Where they coincide on an axis, size is the extent
// itself; where they lie apart, size is added to the span between them, so a negative value leaves
// a margin.
GameObject* Child(GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                  Vec2 size) {
    GameObject* go = engine::World::CreateGameObject(name, &parent->transform);
    auto* r = go->AddComponent<UIRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return go;
}

// Corner anchors with no extra size make the child follow its parent's bounds.
GameObject* Fill(GameObject* parent, const char* name) { return Child(parent, name, {0, 0}, {1, 1}, {}, {}); }

engine::UIText* Text(GameObject* go, const std::string& text, float size, Color color) {
    auto* t = go->AddComponent<engine::UIText>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    // Labels lie over buttons, so they must let taps through to what is behind them.
    t->raycastTarget = false;
    return t;
}

engine::UIImage* Panel(GameObject* go, Color color, float radius) {
    auto* i = go->AddComponent<engine::UIImage>();
    i->color = color;
    i->cornerRadius = radius;
    return i;
}

}  // namespace

// Builds the whole tree up front; later changes only toggle, move or refill it. The closing
// Refresh gives the card and the banner their right active state before the first Update.
void AdCard::Awake() {
    GameObject* root = gameObject();
    root->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
    auto* rr = root->AddComponent<UIRect>();
    rr->anchorMin = {0, 0};
    rr->anchorMax = {1, 1};
    rr->sizeDelta = {0, 0};

    // The card: a tap anywhere on it is a click on the ad, and it keeps taps from the game below.
    GameObject* card = Fill(root, "AdCard");
    auto* bg = Panel(card, Hex("#2a1457"), 0);
    bg->verticalGradient = true;
    bg->gradientBottom = Hex("#0b0620");
    card->AddComponent<engine::UIButton>()->onClick = [] { Mediation::PressAd(); };
    // A scale of 1 keeps the full-screen card from shrinking when pressed.
    card->GetComponent<engine::UIButton>()->pressedScale = 1;

    GameObject* badge = Child(card, "Badge", {0, 1}, {0, 1}, {110, -90}, {140, 70});
    Panel(badge, Hex("#f5c542"), 16);
    Text(Fill(badge, "Label"), "AD", 40, Hex("#1a1030"));

    GameObject* art = Child(card, "Art", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 330}, {620, 620});
    Panel(art, Hex("#6a36d9"), 140);
    Panel(Child(art, "Disc", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 400}), Hex("#e0407b"), 200)
        ->raycastTarget = false;
    // Only the outline of this panel is visible, because its fill is clear.
    auto* frame = Panel(Fill(art, "Frame"), Color::Clear(), 140);
    frame->outlineColor = Hex("#ffffffcc");
    frame->outlineWidth = 6;
    frame->raycastTarget = false;
    Text(Fill(art, "Mark"), "\u266B", 300, Color::White());

    // The title spans the card's width less 120: on a card 1080 wide it gets 960. Its text is
    // empty until Refresh knows which kind of ad is shown.
    title_ = Text(Child(card, "Title", {0, 0.5f}, {1, 0.5f}, {0, -60}, {-120, 110}), "", 72, Color::White());
    Text(Child(card, "Sponsor", {0, 0.5f}, {1, 0.5f}, {0, -150}, {-120, 70}),
         "Simulated ad network · test ad", 38, Hex("#b9a8e8"));
    countdown_ =
        Text(Child(card, "Countdown", {0, 0.5f}, {1, 0.5f}, {0, -330}, {-120, 220}), "", 200, Hex("#f5c542"));

    GameObject* bar = Child(card, "Bar", {0, 0}, {1, 0}, {0, 330}, {-160, 28});
    Panel(bar, Hex("#ffffff33"), 14);
    // Refresh drives this bar through fillAmount, so its rectangle never changes.
    progress_ = Panel(Fill(bar, "Fill"), Hex("#f5c542"), 14);
    progress_->fillMethod = engine::ImageFill::Horizontal;
    hint_ = Text(Child(card, "Hint", {0, 0}, {1, 0}, {0, 220}, {-120, 90}), "", 40, Hex("#d8cff5"));

    // The close control: at least 44 points on a phone, in the top right corner.
    GameObject* close = Child(card, "Close", {1, 1}, {1, 1}, {-100, -100}, {130, 130});
    Panel(close, Hex("#00000099"), 65)->outlineColor = Hex("#ffffffaa");
    close->GetComponent<engine::UIImage>()->outlineWidth = 4;
    close->AddComponent<engine::UIButton>()->onClick = [] { Mediation::PressClose(); };
    Text(Fill(close, "X"), "\u00D7", 96, Color::White());
    card_ = card;

    // The banner hangs from the root and not from the card, so it can be visible while the card is
    // inactive.
    GameObject* banner = Child(root, "AdBanner", {0, 0}, {1, 0}, {0, 80}, {0, 160});
    Panel(banner, Hex("#f5c542"), 0);
    banner->AddComponent<engine::UIButton>()->onClick = [] { Mediation::PressBanner(); };
    bannerText_ = Text(Fill(banner, "Label"), "AD  ·  Simulated banner", 44, Hex("#1a1030"));
    banner_ = banner;
    Refresh();
}

// Unscaled time keeps loads and the countdown running when the game's time scale is zero.
// Advancing comes first, so the card shows this frame's state and not the last one's.
void AdCard::Update() {
    Mediation::Advance(engine::Time::UnscaledDeltaTime());
    Refresh();
}

void AdCard::Refresh() {
    ShowingKind kind = Mediation::Showing();
    if (GameObject* card = card_.Get()) {
        // SetActive is called only on a change, not once a frame.
        if (card->activeSelf() != (kind != ShowingKind::None)) card->SetActive(kind != ShowingKind::None);
    }
    if (kind != ShowingKind::None) {
        double total = Mediation::Settings().adSeconds;
        double left = Mediation::CountdownLeft();
        // Rounds up, so 4.2 seconds left reads 5 and 0.1 still reads 1; a negative rest counts as
        // 0.
        int seconds = static_cast<int>(std::ceil(std::max(0.0, left)));
        bool rewarded = kind == ShowingKind::RewardedVideo;
        if (auto* t = title_.Get()) t->text = rewarded ? "Rewarded video" : "Interstitial";
        if (auto* t = countdown_.Get()) t->text = std::to_string(seconds);
        if (auto* t = hint_.Get())
            t->text = rewarded
                          ? "Reward in " + std::to_string(seconds) + " s \u2014 closing now gives no reward"
                          : "Closes in " + std::to_string(seconds) + " s";
        // With 5 seconds in all and 2 left the bar is 1 - 2/5 = 0.6 full. A total of 0 would
        // divide by zero, so it shows a full bar instead.
        if (auto* p = progress_.Get()) p->fillAmount = total > 0 ? static_cast<float>(1 - left / total) : 1;
    }
    if (GameObject* banner = banner_.Get()) {
        bool shown = Mediation::IsBannerShown();
        if (banner->activeSelf() != shown) banner->SetActive(shown);
        if (auto* r = banner->GetComponent<UIRect>()) {
            bool top = Mediation::CurrentBannerPosition() == BannerPosition::TOP;
            // Equal minimum and maximum heights pin the strip to one edge. The offset of 80 is
            // half the banner's height of 160 and points inwards, so its sign flips with the edge.
            r->anchorMin = {0, top ? 1.0f : 0.0f};
            r->anchorMax = {1, top ? 1.0f : 0.0f};
            r->anchoredPosition = {0, top ? -80.0f : 80.0f};
        }
    }
}

}  // namespace sdk::ads
