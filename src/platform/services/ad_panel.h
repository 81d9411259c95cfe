#pragma once
// The local advertising service's panels, built from interface components on a canvas
// of their own that survives scene loads and draws above every other one: a full-screen
// panel (dark backdrop that swallows taps, a title, the countdown, a close button), a
// banner strip at the bottom and a consent prompt with two answers.
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/services/local_ad_service.h"

namespace mnau::platform {

class Label;
class Node;
class RectTransform;

class AdPanelPresenter : public AdPresenter {
 public:
  // Above any canvas of the game.
  static constexpr int kSortingOrder = 30000;

  explicit AdPanelPresenter(Engine& engine);
  ~AdPanelPresenter() override;

  void present(const AdScreen& screen, AdViewerActions& actions) override;

  // The overlay's root ("ads_overlay", in the persistent scene); nullptr before the
  // first present or after the engine cleared it.
  Node* root() const { return root_.get(); }

 private:
  void build();

  Engine& engine_;
  AdViewerActions* actions_ = nullptr;
  Ref<Node> root_, fullscreen_, close_, banner_, consent_;
  Ref<Label> title_, countdown_;
  Ref<RectTransform> banner_rect_;
};

// The shipped advertising service with these panels, for the hosts (a second call
// returns the service already installed).
AdService& install_local_ads(Engine& engine);

}  // namespace mnau::platform
