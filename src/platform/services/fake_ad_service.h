#pragma once
// An advertising service for tests: it behaves as a network SDK would, except that
// nothing loads and no viewer acts until the test says so. Every operation is
// recorded in calls() ("set_app_key mnau-key", "show_interstitial", "show_banner
// automatic bottom", ...). Events go through the same queue as the real service's.
#include <string>
#include <vector>

#include "platform/services/ad_service.h"

namespace mnau::platform {

class FakeAdService : public AdService {
 public:
  std::string name() const override { return "fake"; }
  void set_app_key(const std::string& key) override;
  void ask_for_consent() override;
  void edit_consent() override;
  ConsentStatus consent() const override { return consent_; }
  void init_interstitials() override;
  bool interstitial_is_ready() const override { return interstitial_ == State::ready; }
  void show_interstitial() override;
  void show_banner(BannerSize size, BannerPosition position = BannerPosition::bottom) override;
  void hide_banner() override;
  bool banner_is_shown() const override { return banner_ == State::ready; }
  void fetch_rewarded() override;
  bool rewarded_is_ready() const override { return rewarded_ == State::ready; }
  void show_rewarded() override;
  bool showing_fullscreen() const override {
    return interstitial_ == State::showing || rewarded_ == State::showing;
  }

  // --- what the test decides (std::logic_error when nothing of that kind is pending) ---
  // Completes the pending load of that kind: cached / fetched / banner shown.
  void load_succeeds(AdKind kind);
  void load_fails(AdKind kind, const std::string& reason = "no fill");
  // Loads finish as soon as they start, successfully. Off: the test completes each one.
  bool loads_succeed_at_once = false;
  // The viewer closes the full-screen advertisement: a rewarded video earns nothing.
  void user_closes_early();
  // The viewer watches to the end and closes: a rewarded video earns its reward first.
  void user_watches_to_end();
  void user_answers_consent(bool granted);

  bool loading(AdKind kind) const;
  bool consent_prompt_shown() const { return consent_prompt_; }
  const std::string& app_key() const { return key_; }
  const std::vector<std::string>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }

 private:
  enum class State { idle, loading, ready, showing };
  State& slot(AdKind kind);
  void start_load(AdKind kind);
  void close(bool completed);

  std::vector<std::string> calls_;
  std::string key_;
  ConsentStatus consent_ = ConsentStatus::unknown;
  bool consent_prompt_ = false;
  bool interstitials_on_ = false;
  State interstitial_ = State::idle, banner_ = State::idle, rewarded_ = State::idle;
};

}  // namespace mnau::platform
