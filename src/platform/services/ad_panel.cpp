/*
 * Draws the local advertising service's state as interface nodes and passes the player's taps back
 * to it. The first present() builds the full-screen panel, the banner and the consent prompt, all
 * hidden; each present() then shows, hides and fills them from the given AdScreen. Buttons and the
 * Escape key go through the stored actions pointer, so they reach the actions passed last. The
 * nodes belong to the persistent scene and are held through Refs, which lets the overlay be
 * rebuilt if its root has gone.
 */
#include "platform/services/ad_panel.h"

#include <cmath>
#include <functional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/input.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"

namespace mnau::platform {

namespace {

// Interface units per density-independent pixel of a phone in landscape (360 dp tall
// on a 1080-unit canvas), so a 320 x 50 banner has its usual share of the screen.
constexpr float kUnitsPerDp = 3.0f;

const Color kBackdrop{0.05f, 0.05f, 0.08f, 0.94f};
const Color kWhite{1, 1, 1, 1};
const Color kInk{0.15f, 0.15f, 0.2f, 1};

// Creates a node under parent with a RectTransform set up in one go. The position is set last,
// once anchors, pivot and size are in place.
Node* child(Node* parent, const char* name, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot, Vec2 position,
            Vec2 size_delta) {
  Node* n = parent->scene()->create_node(name, parent);
  auto& rt = n->add_component<RectTransform>();
  rt.set_anchors(anchor_min, anchor_max);
  rt.pivot = pivot;
  rt.size_delta = size_delta;
  rt.set_anchored_position(position);
  return n;
}

// Anchors at opposite corners with no size difference make the node cover its parent.
Node* stretched(Node* parent, const char* name) {
  return child(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

Label& text(Node* n, const std::string& s, float size, Color c, FontStyle style = FontStyle::regular) {
  auto& l = n->add_component<Label>();
  l.set_text(s);
  l.font_size = size;
  l.font = style;
  l.set_color(c);
  return l;
}

Image& fill(Node* n, Color c) {
  auto& img = n->add_component<Image>();
  img.set_color(c);
  return img;
}

// Escape works as the full-screen panel's close button, whenever that button is shown,
// so a player with a keyboard is never held by an advertisement.
class AdPanelKeys : public Component {
  // Polls the key each update and leaves the decision whether closing is allowed to the callback,
  // which build() supplies.
  MNAU_COMPONENT(AdPanelKeys)
 public:
  static void describe(FieldTable<AdPanelKeys>&) {}
  std::function<void()> on_escape;

 protected:
  void update() override {
    if (on_escape && engine()->input().key_went_down(Key::escape)) on_escape();
  }
};

}  // namespace

AdPanelPresenter::AdPanelPresenter(Engine& engine) : engine_(engine) {}

AdPanelPresenter::~AdPanelPresenter() {
  // The Ref is empty if nothing was ever presented or the engine already cleared the overlay.
  // Destroying the root also removes the listeners, which hold a pointer to this presenter.
  if (Node* r = root_.get()) r->destroy();
}

// Creates the whole overlay once and leaves its three parts inactive; present() decides what
// appears.
void AdPanelPresenter::build() {
  Scene& scene = engine_.scenes().persistent();
  Node* root = scene.create_node("ads_overlay");
  root->add_component<Canvas>().sorting_order = kSortingOrder;
  root->add_component<AdPanelKeys>().on_escape = [this] {
    // Both checks are needed: present() updates the close button only while a full-screen
    // advertisement is on, so after hiding the panel the button's own flag may still say active.
    if (actions_ && fullscreen_ && fullscreen_->active_self() && close_ && close_->active_self())
      actions_->press_close();
  };
  root_ = root;

  // Full-screen advertisement: the backdrop takes every tap meant for the game below.
  Node* full = stretched(root, "fullscreen");
  fill(full, kBackdrop);
  title_ = &text(child(full, "title", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 180}, {1600, 140}), "",
                 72, kWhite, FontStyle::bold);
  countdown_ = &text(child(full, "countdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -20}, {800, 220}),
                     "", 150, kWhite, FontStyle::bold);
  Node* close = child(full, "close", {1, 1}, {1, 1}, {1, 1}, {-40, -40}, {150, 150});
  fill(close, Color{0.9f, 0.9f, 0.92f, 1});
  // Reads actions_ at the time of the tap rather than capturing it, so a later present() with
  // other actions needs no new listener.
  close->add_component<Button>().add_listener([this] {
    if (actions_) actions_->press_close();
  });
  text(stretched(close, "x"), "\xC3\x97", 96, kInk, FontStyle::bold);  // multiplication sign
  fullscreen_ = full;
  close_ = close;
  full->set_active(false);

  // Banner strip.
  Node* banner = child(root, "banner", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 50 * kUnitsPerDp});
  fill(banner, Color{0.96f, 0.96f, 0.96f, 1});
  text(stretched(banner, "text"), "Advertisement", 48, kInk);
  banner_rect_ = banner->get_component<RectTransform>();
  banner_ = banner;
  banner->set_active(false);

  // Consent prompt.
  Node* consent = stretched(root, "consent");
  fill(consent, Color{0, 0, 0, 0.6f});
  Node* box = child(consent, "box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1200, 640});
  fill(box, kWhite);
  // The question spans the box's width less 120 units, so 1200 - 120 = 1080, and hangs 50 below
  // its top edge.
  text(child(box, "question", {0, 1}, {1, 1}, {0.5f, 1}, {0, -50}, {-120, 330}),
       "This game shows advertisements. May our advertising partner use data about this device to choose "
       "the ones you see?",
       46, kInk);
  Node* yes = child(box, "accept", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {250, 60}, {420, 140});
  fill(yes, Color{0.3f, 0.7f, 0.4f, 1});
  yes->add_component<Button>().add_listener([this] {
    if (actions_) actions_->answer_consent(true);
  });
  text(stretched(yes, "text"), "Yes", 56, kWhite, FontStyle::bold);
  Node* no = child(box, "decline", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {-250, 60}, {420, 140});
  fill(no, Color{0.75f, 0.75f, 0.78f, 1});
  no->add_component<Button>().add_listener([this] {
    if (actions_) actions_->answer_consent(false);
  });
  text(stretched(no, "text"), "No", 56, kInk, FontStyle::bold);
  consent_ = consent;
  consent->set_active(false);
}

// Brings the overlay in line with screen; calling it repeatedly with the same state is harmless.
// Only the address of actions is kept, so the object must outlive any tap or key press that can
// still reach this overlay.
void AdPanelPresenter::present(const AdScreen& screen, AdViewerActions& actions) {
  actions_ = &actions;
  // Also true after the engine has cleared the overlay, in which case build() replaces all the
  // Refs.
  if (!root_) build();

  bool full = screen.fullscreen != AdScreen::Fullscreen::none;
  fullscreen_->set_active(full);
  if (full) {
    bool rewarded = screen.fullscreen == AdScreen::Fullscreen::rewarded;
    title_->set_text(rewarded ? (screen.reward_earned ? "Reward earned!" : "Rewarded video")
                              : "Advertisement");
    // Rounds up so that the count shows 1 until time is out: 4.2 gives 5. The small subtraction
    // keeps rounding noise from adding a second, so 3.0000000001 gives 3 and not 4. At zero the
    // text is empty.
    int seconds = static_cast<int>(std::ceil(screen.seconds_left - 1e-9));
    countdown_->set_text(seconds > 0 ? std::to_string(seconds) : "");
    close_->set_active(screen.can_close);
  }

  banner_->set_active(screen.banner);
  if (screen.banner) {
    bool top = screen.banner_position == BannerPosition::top;
    // The same y serves as anchor and pivot, so the strip lies against the chosen edge and inside
    // the screen: 1 puts its top on the top edge, 0 its bottom on the bottom edge.
    float y = top ? 1.0f : 0.0f;
    RectTransform& rt = *banner_rect_;
    if (screen.banner_size == BannerSize::automatic) {
      rt.set_anchors({0, y}, {1, y});
      rt.size_delta = {0, 50 * kUnitsPerDp};
    } else {
      // The fixed size is centred and measures 320 * 3 = 960 by 50 * 3 = 150 units, while the
      // automatic one spans the full width.
      rt.set_anchors({0.5f, y}, {0.5f, y});
      rt.size_delta = {320 * kUnitsPerDp, 50 * kUnitsPerDp};
    }
    rt.pivot = {0.5f, y};
    rt.set_anchored_position({0, 0});
  }

  consent_->set_active(screen.consent_prompt);
}

AdService& install_local_ads(Engine& engine) {
  // Whichever service came first stays. If ad_service() has already installed its default, this
  // call returns that one and no panels are added, so hosts must call this earlier.
  if (auto* m = engine.module<AdModule>()) return m->service();
  return install_ads(engine, std::make_unique<LocalAdService>(local_ad_config(engine.config()),
                                                              std::make_unique<AdPanelPresenter>(engine)));
}

}  // namespace mnau::platform
