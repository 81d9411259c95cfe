#include "platform/engine/fields.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace mnau::platform {

void load_value(float& v, const Json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.fail("expected a number, got " + j.dump());
  v = j.get<float>();
}

void load_value(double& v, const Json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.fail("expected a number, got " + j.dump());
  v = j.get<double>();
}

void load_value(int& v, const Json& j, LoadContext& ctx) {
  if (!j.is_number_integer()) ctx.fail("expected an integer, got " + j.dump());
  v = j.get<int>();
}

void load_value(bool& v, const Json& j, LoadContext& ctx) {
  if (!j.is_boolean()) ctx.fail("expected true or false, got " + j.dump());
  v = j.get<bool>();
}

void load_value(std::string& v, const Json& j, LoadContext& ctx) {
  if (!j.is_string()) ctx.fail("expected a string, got " + j.dump());
  v = j.get<std::string>();
}

std::optional<std::string> load_object_path(const Json& j, LoadContext& ctx) {
  if (j.is_null()) return std::nullopt;
  if (!j.is_string()) ctx.fail("expected an object path, got " + j.dump());
  return j.get<std::string>();
}

std::size_t load_array_size(const Json& j, LoadContext& ctx) {
  if (!j.is_array()) ctx.fail("expected an array, got " + j.dump());
  return j.size();
}

const Json& json_item(const Json& array, std::size_t i) { return array[i]; }

std::size_t load_enum_index(const Json& j, const std::vector<std::string>& names, LoadContext& ctx) {
  if (j.is_string())
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == j.get<std::string>()) return i;
  std::string allowed;
  for (const auto& n : names) allowed += (allowed.empty() ? "" : ", ") + n;
  ctx.fail("expected one of " + allowed + ", got " + j.dump());
}

void load_vec2(Vec2& v, const Json& j, LoadContext& ctx) {
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    v = {j[0].get<float>(), j[1].get<float>()};
    return;
  }
  ctx.fail("expected [x, y], got " + j.dump());
}

void load_vec3(Vec3& v, const Json& j, LoadContext& ctx) {
  if (j.is_array() && (j.size() == 2 || j.size() == 3)) {
    bool numbers = true;
    for (const auto& e : j) numbers = numbers && e.is_number();
    if (numbers) {
      v = {j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : 0.0f};
      return;
    }
  }
  ctx.fail("expected [x, y] or [x, y, z], got " + j.dump());
}

void load_color(Color& v, const Json& j, LoadContext& ctx) {
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    bool numbers = true;
    for (const auto& e : j) numbers = numbers && e.is_number();
    if (numbers) {
      v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
      return;
    }
  }
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
      char* end = nullptr;
      unsigned long x = std::strtoul(s.c_str() + 1, &end, 16);
      if (end && *end == '\0') {
        if (s.size() == 7) x = (x << 8) | 0xFF;
        v = {((x >> 24) & 0xFF) / 255.0f, ((x >> 16) & 0xFF) / 255.0f, ((x >> 8) & 0xFF) / 255.0f,
             (x & 0xFF) / 255.0f};
        return;
      }
    }
  }
  ctx.fail("expected a colour [r, g, b, a] in 0..1 or \"#rrggbb[aa]\", got " + j.dump());
}

TypeRegistry& TypeRegistry::global() {
  static TypeRegistry r;
  return r;
}

void TypeRegistry::add(const TypeInfo& info) { by_name_[info.name] = &info; }

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, i] : by_name_) out.push_back(n);
  return out;
}

}  // namespace mnau::platform
