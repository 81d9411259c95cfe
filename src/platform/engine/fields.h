#pragma once
// Field tables: every component type lists its persistent fields once. The same table
// sets them from JSON when content is loaded and copies them when a subtree is copied,
// remapping references that point inside the copied subtree.
//
// Only the JSON declarations are included: this header reaches nearly every file, and
// the readers of JSON values are defined in fields.cpp. A file that reads Json values
// itself (a custom field, a codec of its own) includes <nlohmann/json.hpp>.
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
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

// No number in content lies beyond this: a position, size or speed this large is a typing
// mistake that would break the physics and drawing (and a float cannot hold 1e39).
inline constexpr double kMaxContentNumber = 1e6;

// A finite number within kMaxContentNumber, or ctx.fail naming the field.
double content_number(const Json& j, LoadContext& ctx);
// An integer within [lo, hi], or ctx.fail naming the field and the range.
long long content_integer(const Json& j, LoadContext& ctx, long long lo, long long hi);
// Fails unless j (a number, or a list of them) lies in [lo, hi]; other values pass, for
// the field's own reading to name the type it wants.
void check_range(const Json& j, double lo, double hi, LoadContext& ctx);

// Resolves the component of type T on a node (defined in node.h to avoid a cycle).
template <class T>
T* component_on(Node* node);

// How a field of type T is read from JSON and copied. Types without a codec of their
// own do not compile as fields: give them a specialization (as below, or as render's
// sprites do) or read them with FieldTable::custom.
template <class T, class Enable = void>
struct FieldCodec;

void load_vec2(Vec2& v, const Json& j, LoadContext& ctx);
void load_vec3(Vec3& v, const Json& j, LoadContext& ctx);
void load_color(Color& v, const Json& j, LoadContext& ctx);

// Readers of the plain field types (fields.cpp); each fails naming what it expected.
// Numbers go through content_number, an int must fit one (a count adds its own range
// with FieldTable::range).
void load_value(float& v, const Json& j, LoadContext& ctx);
void load_value(double& v, const Json& j, LoadContext& ctx);
void load_value(int& v, const Json& j, LoadContext& ctx);
void load_value(bool& v, const Json& j, LoadContext& ctx);
void load_value(std::string& v, const Json& j, LoadContext& ctx);
inline void load_value(Vec2& v, const Json& j, LoadContext& ctx) { load_vec2(v, j, ctx); }
inline void load_value(Vec3& v, const Json& j, LoadContext& ctx) { load_vec3(v, j, ctx); }
inline void load_value(Color& v, const Json& j, LoadContext& ctx) { load_color(v, j, ctx); }

// Plain values: read by load_value, copied as they are.
template <class T>
struct ValueCodec {
  static void load(T& value, const Json& j, LoadContext& ctx) { load_value(value, j, ctx); }
  static void copy(const T& src, T& dst, const CopyContext&) { dst = src; }
};
template <> struct FieldCodec<float> : ValueCodec<float> {};
template <> struct FieldCodec<double> : ValueCodec<double> {};
template <> struct FieldCodec<int> : ValueCodec<int> {};
template <> struct FieldCodec<bool> : ValueCodec<bool> {};
template <> struct FieldCodec<std::string> : ValueCodec<std::string> {};
template <> struct FieldCodec<Vec2> : ValueCodec<Vec2> {};
template <> struct FieldCodec<Vec3> : ValueCodec<Vec3> {};
template <> struct FieldCodec<Color> : ValueCodec<Color> {};

// The object path a reference field names, nullopt for null; fails on anything else.
std::optional<std::string> load_object_path(const Json& j, LoadContext& ctx);
// The length of an array field; fails when j is not an array.
std::size_t load_array_size(const Json& j, LoadContext& ctx);
// Item i of an array whose size load_array_size has checked.
const Json& json_item(const Json& array, std::size_t i);
// The index of the name j holds in names; fails listing the names when there is none.
std::size_t load_enum_index(const Json& j, const std::vector<std::string>& names, LoadContext& ctx);

// A reference to a node or a component, written in JSON as the path of its node
// relative to the file's root (null for none).
template <class T>
struct FieldCodec<Ref<T>> {
  static void load(Ref<T>& v, const Json& j, LoadContext& ctx) {
    std::optional<std::string> named = load_object_path(j, ctx);
    if (!named) {
      v = nullptr;
      return;
    }
    std::string path = std::move(*named);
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
    std::size_t n = load_array_size(j, ctx);
    v.clear();
    v.resize(n);
    for (std::size_t i = 0; i < n; ++i) FieldCodec<T>::load(v[i], json_item(j, i), ctx);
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
  std::optional<std::pair<double, double>> range = std::nullopt;  // allowed numbers, see FieldTable::range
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
    std::vector<std::string> keys;
    std::vector<E> values;
    for (auto& [n, e] : names) {
      keys.push_back(std::move(n));
      values.push_back(e);
    }
    info_.fields.push_back(FieldInfo{
        name,
        [m, keys, values](Component& c, const Json& j, LoadContext& ctx) {
          static_cast<C&>(c).*m = values[load_enum_index(j, keys, ctx)];
        },
        [m](const Component& s, Component& d, const CopyContext&) {
          static_cast<C&>(d).*m = static_cast<const C&>(s).*m;
        }});
    return *this;
  }

  // The numbers of the field added last (one, or each of a list) lie in [lo, hi]; content
  // outside is refused before the field reads it. Every count (iterations, subdivisions,
  // points, particles) has one, so no content can make a loop run away.
  FieldTable& range(double lo, double hi) {
    FieldInfo& f = info_.fields.back();
    f.range = {lo, hi};
    f.load = [read = std::move(f.load), lo, hi](Component& c, const Json& j, LoadContext& ctx) {
      check_range(j, lo, hi, ctx);
      read(c, j, ctx);
    };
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
  bool has_frame_calls() const override {                            \
    using Base_ = ::mnau::platform::Component;                       \
    using Call_ = void (Base_::*)();                                 \
    return !std::is_same_v<decltype(&Type::fixed_update), Call_> ||  \
           !std::is_same_v<decltype(&Type::update), Call_> ||        \
           !std::is_same_v<decltype(&Type::late_update), Call_>;     \
  }                                                                  \
                                                                     \
 private:
