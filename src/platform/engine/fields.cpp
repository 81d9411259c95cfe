/*
 * Turns parsed JSON into the plain values, vectors, colours, enum indices and object paths that
 * the field codecs ask for, and keeps the name-to-type map used to look up component types.
 * Readers test the JSON kind before converting, and every mismatch ends in ctx.fail, which throws,
 * so the code after a failed test never runs. Floating-point readers share content_number, while
 * int goes through content_integer. References are only read as paths here; the codec resolves
 * them later through the context.
 */
#include "platform/engine/fields.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace mnau::platform {
namespace {

// Default stream formatting keeps bounds short in messages: 0.5 prints as "0.5", where
// std::to_string would give "0.500000".
std::string number_text(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

}  // namespace

double content_number(const Json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.fail("expected a number, got " + j.dump());
  double v = j.get<double>();
  // The finiteness test is needed besides the limit because a NaN compares false with everything
  // and would pass the second test.
  if (!std::isfinite(v) || std::fabs(v) > kMaxContentNumber)
    ctx.fail("expected a number from -1e6 to 1e6, got " + j.dump());
  return v;
}

long long content_integer(const Json& j, LoadContext& ctx, long long lo, long long hi) {
  bool in_range = false;
  // is_number_integer() is also true for unsigned values, so this case must come first: 2^63 read
  // as signed would turn negative and slip under hi. Checking hi >= 0 keeps a negative bound from
  // becoming a huge unsigned one. A float such as 3.0 matches neither case and is refused.
  if (j.is_number_unsigned())
    in_range = hi >= 0 && j.get<unsigned long long>() <= static_cast<unsigned long long>(hi);
  else if (j.is_number_integer())
    in_range = j.get<long long>() >= lo && j.get<long long>() <= hi;
  if (!in_range)
    ctx.fail("expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " + j.dump());
  return j.get<long long>();
}

void check_range(const Json& j, double lo, double hi, LoadContext& ctx) {
  if (j.is_array()) {
    // Recursion reaches nested lists too; with bounds 0 to 10, [3, [4, 12]] fails at 12 and the
    // message quotes just that element.
    for (const Json& e : j) check_range(e, lo, hi, ctx);
    return;
  }
  if (!j.is_number()) return;
  double v = j.get<double>();
  if (!(v >= lo && v <= hi))
    ctx.fail("expected a value from " + number_text(lo) + " to " + number_text(hi) + ", got " + j.dump());
}

void load_value(float& v, const Json& j, LoadContext& ctx) { v = static_cast<float>(content_number(j, ctx)); }

void load_value(double& v, const Json& j, LoadContext& ctx) { v = content_number(j, ctx); }

void load_value(int& v, const Json& j, LoadContext& ctx) {
  v = static_cast<int>(content_integer(j, ctx, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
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

// The const operator[] does no bounds check, so i must be below the size load_array_size returned.
const Json& json_item(const Json& array, std::size_t i) { return array[i]; }

// Matching is exact and case-sensitive, and the first match wins. FieldTable::enumeration uses the
// index in its parallel list of values, so both lists must keep the same order.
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
    v = {static_cast<float>(content_number(j[0], ctx)), static_cast<float>(content_number(j[1], ctx))};
    return;
  }
  ctx.fail("expected [x, y], got " + j.dump());
}

void load_vec3(Vec3& v, const Json& j, LoadContext& ctx) {
  if (j.is_array() && (j.size() == 2 || j.size() == 3)) {
    bool numbers = true;
    for (const auto& e : j) numbers = numbers && e.is_number();
    if (numbers) {
      // A two-element array leaves z at 0.
      auto at = [&](size_t i) { return i < j.size() ? static_cast<float>(content_number(j[i], ctx)) : 0.0f; };
      v = {at(0), at(1), at(2)};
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
      // A three-element array gets alpha 1, fully opaque.
      auto at = [&](size_t i) { return i < j.size() ? static_cast<float>(content_number(j[i], ctx)) : 1.0f; };
      v = {at(0), at(1), at(2), at(3)};
      return;
    }
  }
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
      char* end = nullptr;
      unsigned long x = std::strtoul(s.c_str() + 1, &end, 16);
      if (end && *end == '\0') {
        // Six digits lack alpha, so opaque is appended: "#ff8000" becomes 0xff8000ff, giving 1,
        // about 0.502, 0 and 1.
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

// Only the pointer is kept, so info must outlive its entry, as the static in type_info_of does. A
// second type of the same name replaces the first.
void TypeRegistry::add(const TypeInfo& info) { by_name_[info.name] = &info; }

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

// The order is that of the hash map, hence unspecified.
std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, i] : by_name_) out.push_back(n);
  return out;
}

}  // namespace mnau::platform
