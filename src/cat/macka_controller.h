#pragma once
// The cat's controller. Its game-wide flag is here; the controller itself comes with
// the cat.
namespace mnau::game {

class macka_controller {
 public:
  // The cat has been released (by the end of the first stroke).
  static inline bool macka_odistena = false;
};

}  // namespace mnau::game
