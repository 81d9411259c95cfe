#pragma once
// singleton: keeps the persistent interface root "Canvas_singleton" alive across scene
// loads; a second copy arriving with a reloaded scene removes itself.
#include "platform/engine/component.h"

namespace mnau::game {

class singleton;

// The one persistent root that survives scene loads.
struct PersistentRootState {
  platform::Ref<singleton> playerInstance;

  bool operator==(const PersistentRootState&) const = default;
};

class singleton : public platform::Component {
  MNAU_COMPONENT(singleton)
 public:
  static inline PersistentRootState state;
  static inline platform::Ref<singleton>& playerInstance = state.playerInstance;

 protected:
  void awake() override;
  void start() override;
};

}  // namespace mnau::game
