#pragma once
// Base of everything that lives in a scene (nodes and components) and the Ref<T>
// handle that reads as empty once its object has been destroyed.
#include <memory>

namespace mnau::platform {

class Object;

namespace detail {
struct Liveness {
  Object* object;
};
}  // namespace detail

class Object {
 public:
  Object() : live_(std::make_shared<detail::Liveness>(detail::Liveness{this})) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { live_->object = nullptr; }

  const std::shared_ptr<detail::Liveness>& liveness() const { return live_; }

 private:
  std::shared_ptr<detail::Liveness> live_;
};

// A handle to a node or component. Reads as empty (nullptr, false) once the object
// is gone; copying or storing one never keeps the object alive.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : live_(object ? object->liveness() : nullptr) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return live_ && live_->object ? static_cast<T*>(live_->object) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  void reset() { live_.reset(); }

 private:
  std::shared_ptr<detail::Liveness> live_;
};

}  // namespace mnau::platform
