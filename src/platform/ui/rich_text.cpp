/*
 * Turns tagged text into a flat list of spans (text, line breaks and sprites) that carry their own
 * style, so users of the list need not know about tags. One pass walks the text and offers what
 * follows a '<' to apply_tag(); whatever that refuses stays in the text as typed. Open tags are
 * kept in a list, and the current style is rebuilt from it whenever one opens or closes. A span's
 * colour stays unset unless a tag gave one, which leaves the default to whoever draws it.
 */
#include "platform/ui/rich_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace mnau::platform {
namespace {

// Longest text between the brackets; the search window is one character longer to leave room for
// the closing bracket.
constexpr size_t kMaxTagLength = 128;
// Tags open at once. Every open tag is looked at when one closes, so text with
// thousands of them would take seconds; no label nests more than a few.
constexpr size_t kMaxOpenTags = 64;
constexpr float kMaxFontSize = 1000;

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for negative values, which bytes of non-ASCII text
  // are where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string_view unquote(std::string_view s) {
  s = trim(s);
  // Quotes are removed only as a matching pair, and the length check keeps a lone quote from
  // counting as both ends.
  if (s.size() >= 2 && ((s.front() == '"' && s.back() == '"') || (s.front() == '\'' && s.back() == '\'')))
    s = s.substr(1, s.size() - 2);
  return s;
}

std::optional<float> parse_float(std::string_view s) {
  s = trim(s);
  if (s.empty()) return std::nullopt;
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must fill the whole string, so "12x" is refused. from_chars also reads "inf" and
  // "nan", which the last test turns away.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int> parse_index(std::string_view s) {
  s = trim(s);
  // Six characters at most, which keeps the value far inside an int.
  if (s.empty() || s.size() > 6) return std::nullopt;
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffff},  {"black", 0x000000},     {"blue", 0x0000ff},   {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},  {"darkblue", 0x0000a0},  {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"grey", 0x808080},  {"gray", 0x808080},      {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},  {"navy", 0x000080},   {"olive", 0x808000},
    {"orange", 0xffa500}, {"purple", 0x800080},   {"red", 0xff0000},    {"silver", 0xc0c0c0},
    {"teal", 0x008080},  {"white", 0xffffff},     {"yellow", 0xffff00},
};

struct Style {
  float size;
  std::optional<Color> color;
  // Counts of open tags, not flags: with two b tags nested, closing one leaves the text bold.
  int bold = 0, italic = 0;
};

class Parser {
 public:
  // Keeps a reference to the options, so they must outlive the parser.
  Parser(const RichTextOptions& o) : opt_(o), current_{o.base_size, std::nullopt} {}

  std::vector<RichSpan> run(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == '\r') {
        // A carriage return followed by a newline is one break; a carriage return alone is a break
        // too.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        line_break();
        ++i;
      } else if (c == '\n') {
        line_break();
        ++i;
      } else if (c == '<' && opt_.rich) {
        // A tag is short: its end is looked for no further than a tag can reach, or
        // text of many '<' would be searched to its end from each of them.
        std::string_view ahead = text.substr(i + 1, kMaxTagLength + 1);
        size_t close = ahead.find('>');
        // Another '<' before the '>' makes this one plain text, and the later one gets its own
        // chance to start a tag.
        size_t reopen = ahead.find('<');
        if (close != std::string_view::npos && (reopen == std::string_view::npos || reopen > close) &&
            apply_tag(ahead.substr(0, close))) {
          // The position is counted from after the '<', so 2 more covers both brackets: a b tag
          // has close = 1 and is 3 characters long.
          i += close + 2;
        } else {
          // Only the bracket itself is taken as text; what follows is scanned as usual, so a
          // newline in a refused tag still breaks the line.
          append_text("<");
          ++i;
        }
      } else {
        size_t end = i + 1;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r' && !(opt_.rich && text[end] == '<'))
          ++end;
        append_text(text.substr(i, end - i));
        i = end;
      }
    }
    return std::move(out_);
  }

 private:
  const Style& style() const { return current_; }

  void append_text(std::string_view s) {
    const Style& st = style();
    if (!out_.empty()) {
      RichSpan& last = out_.back();
      // Text of the same style joins the previous span, so a refused bracket does not split a word
      // into pieces.
      if (last.kind == RichSpan::Kind::text && last.size == st.size && last.color == st.color &&
          last.bold == (st.bold > 0) && last.italic == (st.italic > 0)) {
        last.text.append(s);
        return;
      }
    }
    RichSpan span;
    span.text = std::string(s);
    span.size = st.size;
    span.color = st.color;
    span.bold = st.bold > 0;
    span.italic = st.italic > 0;
    out_.push_back(std::move(span));
  }

  void line_break() {
    RichSpan span;
    span.kind = RichSpan::Kind::line_break;
    // The break carries the size in force, so even an empty line has one.
    span.size = style().size;
    out_.push_back(std::move(span));
  }

  // False, leaving the tag as text, when too many are open already.
  bool push(Style s, std::string tag) {
    if (open_.size() >= kMaxOpenTags) return false;
    open_.push_back({std::move(tag), s});
    recompute();
    return true;
  }

  // Closes the innermost open tag of this name; a tag with nothing open is dropped.
  void pop(const std::string& tag) {
    for (size_t k = open_.size(); k-- > 0;)
      if (open_[k].tag == tag) {
        open_.erase(open_.begin() + static_cast<long>(k));
        recompute();
        return;
      }
  }

  // The style is the base one changed by every tag still open, innermost last, so
  // closing a tag under others drops only its own change.
  void recompute() {
    Style s{opt_.base_size, std::nullopt};
    // Each entry stores the whole style from when it was opened, but only the part its tag names
    // is read back. Later entries overwrite size and colour, while b and i add up.
    for (const auto& o : open_) {
      if (o.tag == "size") s.size = o.style.size;
      if (o.tag == "color") s.color = o.style.color;
      if (o.tag == "b") ++s.bold;
      if (o.tag == "i") ++s.italic;
    }
    current_ = s;
  }

  // Returns true when the tag is used up, which includes a closing tag with nothing open, and
  // false when it should remain visible as text.
  bool apply_tag(std::string_view body) {
    // "a < b > c" is text: a tag starts right after its bracket.
    if (body.empty() || std::isspace(static_cast<unsigned char>(body.front()))) return false;
    body = trim(body);
    if (body.front() == '/') {
      std::string name = lower(trim(body.substr(1)));
      if (name == "size" || name == "color" || name == "b" || name == "i" || name == "#") {
        // The short colour form is pushed under the name "color", so either closing form ends
        // either opening form.
        pop(name == "#" ? "color" : name);
        return true;
      }
      return false;
    }
    std::string_view name_part = body, value;
    bool has_value = false;
    if (size_t eq = body.find('='); eq != std::string_view::npos) {
      name_part = body.substr(0, eq);
      value = body.substr(eq + 1);
      has_value = true;
    }
    std::string name = lower(trim(name_part));

    if (body.front() == '#' && !has_value) {  // <#ff0000>
      auto c = parse_color(body);
      if (!c) return false;
      Style s = style();
      s.color = c;
      return push(s, "color");
    }
    if (name == "br" && !has_value) {
      line_break();
      return true;
    }
    if ((name == "b" || name == "i") && !has_value) {
      // The style passed along is unchanged; recompute() makes the text bold or italic from the
      // tag's name.
      return push(style(), name);
    }
    if (name == "color" && has_value) {
      auto c = parse_color(value);
      if (!c) return false;
      Style s = style();
      s.color = c;
      return push(s, "color");
    }
    if (name == "size" && has_value) {
      auto size = parse_size(unquote(value));
      if (!size) return false;
      Style s = style();
      s.size = *size;
      return push(s, "size");
    }
    // Accepts the index directly after "sprite=" or as "sprite index=", quoted or not; any other
    // attribute leaves the tag as text.
    if (name == "sprite" || name.rfind("sprite ", 0) == 0) {
      std::optional<int> index;
      if (name == "sprite" && has_value) {
        index = parse_index(unquote(value));
      } else if (name.rfind("sprite ", 0) == 0 && has_value && lower(trim(name.substr(7))) == "index") {
        index = parse_index(unquote(value));
      }
      if (!index) return false;
      // A negative count switches the range check off; a count of 0 refuses every index.
      if (opt_.sprite_count >= 0 && *index >= opt_.sprite_count) return false;
      RichSpan span;
      span.kind = RichSpan::Kind::sprite;
      span.sprite = *index;
      span.size = style().size;
      span.color = style().color;
      out_.push_back(std::move(span));
      return true;
    }
    return false;
  }

  // Relative sizes refer to the base size, not to an enclosing size tag, so nesting does not
  // compound. With a base of 36, "150%" gives 54, "0.5em" 18, "+4" 40 and "-4" 32; a plain number
  // or one with "px" is taken as it is.
  std::optional<float> parse_size(std::string_view v) const {
    float base = opt_.base_size;
    std::string s = lower(trim(v));
    std::optional<float> result;
    if (s.empty()) return std::nullopt;
    if (s.back() == '%') {
      if (auto f = parse_float(std::string_view(s).substr(0, s.size() - 1))) result = base * *f / 100.0f;
    } else if (s.size() > 2 && s.ends_with("em")) {
      if (auto f = parse_float(std::string_view(s).substr(0, s.size() - 2))) result = base * *f;
    } else if (s.size() > 2 && s.ends_with("px")) {
      result = parse_float(std::string_view(s).substr(0, s.size() - 2));
    } else if (s.front() == '+' || s.front() == '-') {
      if (auto f = parse_float(std::string_view(s).substr(1))) result = s.front() == '+' ? base + *f : base - *f;
    } else {
      result = parse_float(s);
    }
    // Refuses zero and negative results, such as "-40" on a base of 36; large ones are capped
    // instead.
    if (!result || !(*result > 0)) return std::nullopt;
    return std::min(*result, kMaxFontSize);
  }

  const RichTextOptions& opt_;
  struct Open {
    std::string tag;
    Style style;
  };
  std::vector<Open> open_;
  Style current_;
  std::vector<RichSpan> out_;
};

}  // namespace

std::optional<Color> parse_color(std::string_view value) {
  std::string_view v = unquote(value);
  if (v.empty()) return std::nullopt;
  if (v.front() == '#') {
    std::string_view h = v.substr(1);
    // All digits are checked before the conversions below, which would otherwise work with the -1
    // of a bad digit.
    for (char c : h)
      if (hex_digit(c) < 0) return std::nullopt;
    auto byte = [&](size_t i) { return (hex_digit(h[i]) * 16 + hex_digit(h[i + 1])) / 255.0f; };
    // Multiplying by 17 doubles a single digit: 8 becomes 136, the same as 88 in hexadecimal, and
    // f becomes 255.
    auto nib = [&](size_t i) { return hex_digit(h[i]) * 17 / 255.0f; };
    switch (h.size()) {
      case 3: return Color{nib(0), nib(1), nib(2), 1};
      case 4: return Color{nib(0), nib(1), nib(2), nib(3)};
      case 6: return Color{byte(0), byte(2), byte(4), 1};
      case 8: return Color{byte(0), byte(2), byte(4), byte(6)};
      default: return std::nullopt;
    }
  }
  std::string name = lower(v);
  // Names were lowered above, so case does not matter. The packed value is split into red, green
  // and blue from the top byte down, with full alpha.
  for (const auto& nc : kNamedColors)
    if (name == nc.name)
      return Color{((nc.rgb >> 16) & 0xff) / 255.0f, ((nc.rgb >> 8) & 0xff) / 255.0f, (nc.rgb & 0xff) / 255.0f, 1};
  return std::nullopt;
}

std::vector<RichSpan> parse_rich_text(std::string_view text, const RichTextOptions& options) {
  return Parser(options).run(text);
}

// Runs the same parser, so tags it refuses stay in the result just as a label would show them.
// Sprites leave nothing behind, not even a space.
std::string strip_rich_text(std::string_view text, const RichTextOptions& options) {
  std::string out;
  for (const auto& s : parse_rich_text(text, options)) {
    if (s.kind == RichSpan::Kind::text) out += s.text;
    if (s.kind == RichSpan::Kind::line_break) out += '\n';
  }
  return out;
}

}  // namespace mnau::platform
