#pragma once
// Field tables: every component type lists its persistent fields once. The same table
// sets them from JSON when content is loaded and copies them when a subtree is copied,
// remapping references that point inside the copied subtree.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/content_error.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace mnau::platform {

using Json = nlohmann::json;
class Node;
class Component;

// Where loaded values come from and how node paths inside that file are resolved.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Runs after the whole tree of the file has been built (references resolve then).
  virtual void defer(std::function<void()> fixup) = 0;
  // Resolves a path relative to the file's root ("." is the root of a prefab file).
  virtual Node* resolve(std::string_view path) = 0;
  virtual const std::string& file() const = 0;
  // Path of the object whose fields are being read, for messages.
  virtual std::string object_path() const = 0;
  std::string field;  // "Type.field" currently being read

  [[noreturn]] void fail(const std::string& problem) const {
    throw ContentError(file(), object_path(), field, problem);
  }
};

// Maps originals to copies while a subtree is copied.
class CopyContext {
 public:
  std::unordered_map<const Object*, Object*> map;
  template <class T>
  T* remap(T* original) const {
    if (!original) return nullptr;
    auto it = map.find(original);
    return it == map.end() ? original : static_cast<T*>(it->second);
  }
};

// Resolves the component of type T on a node (defined in node.h to avoid a cycle).
template <class T>
T* component_on(Node* node);

template <class T, class Enable = void>
struct FieldCodec {
  static void load(T& value, const Json& j, LoadContext& ctx) {
    try {
      value = j.get<T>();
    } catch (const Json::exception& e) {
      ctx.fail(std::string("wrong type (") + e.what() + ")");
    }
  }
  static void copy(const T& src, T& dst, const CopyContext&) { dst = src; }
};

template <>
struct FieldCodec<float> {
  static void load(float& v, const Json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.fail("expected a number, got " + j.dump());
    v = j.get<float>();
  }
  static void copy(const float& s, float& d, const CopyContext&) { d = s; }
};
template <>
struct FieldCodec<double> {
  static void load(double& v, const Json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.fail("expected a number, got " + j.dump());
    v = j.get<double>();
  }
  static void copy(const double& s, double& d, const CopyContext&) { d = s; }
};
template <>
struct FieldCodec<int> {
  static void load(int& v, const Json& j, LoadContext& ctx) {
    if (!j.is_number_integer()) ctx.fail("expected an integer, got " + j.dump());
    v = j.get<int>();
  }
  static void copy(const int& s, int& d, const CopyContext&) { d = s; }
};
template <>
struct FieldCodec<bool> {
  static void load(bool& v, const Json& j, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.fail("expected true or false, got " + j.dump());
    v = j.get<bool>();
  }
  static void copy(const bool& s, bool& d, const CopyContext&) { d = s; }
};
template <>
struct FieldCodec<std::string> {
  static void load(std::string& v, const Json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail("expected a string, got " + j.dump());
    v = j.get<std::string>();
  }
  static void copy(const std::string& s, std::string& d, const CopyContext&) { d = s; }
};

void load_vec2(Vec2& v, const Json& j, LoadContext& ctx);
void load_vec3(Vec3& v, const Json& j, LoadContext& ctx);
void load_color(Color& v, const Json& j, LoadContext& ctx);

template <>
struct FieldCodec<Vec2> {
  static void load(Vec2& v, const Json& j, LoadContext& ctx) { load_vec2(v, j, ctx); }
  static void copy(const Vec2& s, Vec2& d, const CopyContext&) { d = s; }
};
template <>
struct FieldCodec<Vec3> {
  static void load(Vec3& v, const Json& j, LoadContext& ctx) { load_vec3(v, j, ctx); }
  static void copy(const Vec3& s, Vec3& d, const CopyContext&) { d = s; }
};
template <>
struct FieldCodec<Color> {
  static void load(Color& v, const Json& j, LoadContext& ctx) { load_color(v, j, ctx); }
  static void copy(const Color& s, Color& d, const CopyContext&) { d = s; }
};

// A reference to a node or a component, written in JSON as the path of its node
// relative to the file's root (null for none).
template <class T>
struct FieldCodec<Ref<T>> {
  static void load(Ref<T>& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) ctx.fail("expected an object path, got " + j.dump());
    std::string path = j.get<std::string>();
    std::string field = ctx.field, where = ctx.object_path();
    ctx.defer([&v, path, field, where, &ctx] {
      Node* node = ctx.resolve(path);
      if (!node) throw ContentError(ctx.file(), where, field, "no object at path '" + path + "'");
      T* target = component_on<T>(node);
      if (!target) throw ContentError(ctx.file(), where, field, "object '" + path + "' has no such component");
      v = target;
    });
  }
  static void copy(const Ref<T>& s, Ref<T>& d, const CopyContext& ctx) { d = ctx.remap(s.get()); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void load(std::vector<T>& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.fail("expected an array, got " + j.dump());
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) FieldCodec<T>::load(v[i], j[i], ctx);
  }
  static void copy(const std::vector<T>& s, std::vector<T>& d, const CopyContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::copy(s[i], d[i], ctx);
  }
};

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, LoadContext&)> load;
  std::function<void(const Component&, Component&, const CopyContext&)> copy;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;

  const FieldInfo* field(std::string_view n) const {
    for (const auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
};

template <class C>
class FieldTable {
 public:
  explicit FieldTable(TypeInfo& info) : info_(info) {}

  template <class T, class Owner>
  FieldTable& field(const char* name, T Owner::*member) {
    T C::*m = member;
    info_.fields.push_back(FieldInfo{
        name,
        [m](Component& c, const Json& j, LoadContext& ctx) { FieldCodec<T>::load(static_cast<C&>(c).*m, j, ctx); },
        [m](const Component& s, Component& d, const CopyContext& ctx) {
          FieldCodec<T>::copy(static_cast<const C&>(s).*m, static_cast<C&>(d).*m, ctx);
        }});
    return *this;
  }

  // An enumeration written in JSON by name.
  template <class E, class Owner>
  FieldTable& enumeration(const char* name, E Owner::*member, std::vector<std::pair<std::string, E>> names) {
    E C::*m = member;
    info_.fields.push_back(FieldInfo{
        name,
        [m, names](Component& c, const Json& j, LoadContext& ctx) {
          if (j.is_string())
            for (const auto& [n, e] : names)
              if (n == j.get<std::string>()) {
                static_cast<C&>(c).*m = e;
                return;
              }
          std::string allowed;
          for (const auto& [n, e] : names) allowed += (allowed.empty() ? "" : ", ") + n;
          ctx.fail("expected one of " + allowed + ", got " + j.dump());
        },
        [m](const Component& s, Component& d, const CopyContext&) {
          static_cast<C&>(d).*m = static_cast<const C&>(s).*m;
        }});
    return *this;
  }

  // A field with its own reading and copying.
  FieldTable& custom(const char* name, std::function<void(C&, const Json&, LoadContext&)> load,
                     std::function<void(const C&, C&, const CopyContext&)> copy) {
    info_.fields.push_back(FieldInfo{
        name, [load](Component& c, const Json& j, LoadContext& ctx) { load(static_cast<C&>(c), j, ctx); },
        [copy](const Component& s, Component& d, const CopyContext& ctx) {
          copy(static_cast<const C&>(s), static_cast<C&>(d), ctx);
        }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T>
concept DescribesFields = requires(FieldTable<T>& t) { T::describe(t); };

// The type information of a component type, built on first use.
template <class T>
const TypeInfo& type_info_of() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.name = T::type_name();
    i.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    if constexpr (DescribesFields<T>) {
      FieldTable<T> table(i);
      T::describe(table);
    }
    return i;
  }();
  return info;
}

// Component types that content may name. Each module registers its own types.
class TypeRegistry {
 public:
  static TypeRegistry& global();
  template <class T>
  void add() {
    add(type_info_of<T>());
  }
  void add(const TypeInfo& info);
  const TypeInfo* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::unordered_map<std::string, const TypeInfo*> by_name_;
};

}  // namespace mnau::platform

// Declares a component type: its name in content and its type information.
#define MNAU_COMPONENT(Type)                                         \
 public:                                                             \
  static constexpr const char* type_name() { return #Type; }         \
  const ::mnau::platform::TypeInfo& type_info() const override {     \
    return ::mnau::platform::type_info_of<Type>();                   \
  }                                                                  \
                                                                     \
 private:
