/*
 * Parses JSON text into a document while tracking where in it the parser stands, so that a failure
 * can name the place. The parser's events go through ContentSax, which passes them on to
 * nlohmann's builder and keeps one level per open array or object. Syntax errors and too deep
 * nesting both leave as a ContentError carrying the path built from those levels.
 */
#include "platform/resources/content_json.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/engine/content_error.h"

namespace mnau::platform {
namespace {

// nlohmann's own document builder, with the depth and the path of every value watched.
class ContentSax {
 public:
  ContentSax(Json& out, const std::string& text, const std::string& file) : dom_(out), text_(text), file_(file) {}

  bool null() { return value(dom_.null()); }
  bool boolean(bool v) { return value(dom_.boolean(v)); }
  bool number_integer(Json::number_integer_t v) { return value(dom_.number_integer(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return value(dom_.number_unsigned(v)); }
  bool number_float(Json::number_float_t v, const std::string& s) { return value(dom_.number_float(v, s)); }
  bool string(std::string& v) { return value(dom_.string(v)); }
  bool binary(Json::binary_t& v) { return value(dom_.binary(v)); }
  bool key(std::string& k) {
    levels_.back().key = k;
    return dom_.key(k);
  }
  bool start_object(std::size_t n) { return open(false) && dom_.start_object(n); }
  bool end_object() { return close(dom_.end_object()); }
  bool start_array(std::size_t n) { return open(true) && dom_.start_array(n); }
  bool end_array() { return close(dom_.end_array()); }

  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& e) {
    throw ContentError(file_, "", path(), "malformed JSON at line " + std::to_string(line_of(position)) + ": " + e.what());
  }

 private:
  struct Level {
    bool array;
    size_t index = 0;
    std::string key;
  };

  bool value(bool ok) {
    // Counted once an element is complete, so the index names the one being read: in {"a":[1,x the
    // 1 moves it to 1 and the error at x says a[1].
    if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
    return ok;
  }
  bool open(bool array) {
    // Checked before the push: kMaxContentDepth levels may be open, and the path names the
    // container that would be one too many.
    if (levels_.size() >= static_cast<size_t>(kMaxContentDepth))
      throw ContentError(file_, "", path(), "nested deeper than " + std::to_string(kMaxContentDepth) + " arrays and objects");
    levels_.push_back(Level{array, 0, {}});
    return true;
  }
  bool close(bool ok) {
    // Popped first, because the closed container is itself a value of its parent, whose index must
    // advance.
    levels_.pop_back();
    return value(ok);
  }
  std::string path() const {
    std::string p;
    for (const Level& l : levels_) {
      if (l.array)
        p += "[" + std::to_string(l.index) + "]";
      else if (!l.key.empty())
        p += (p.empty() ? "" : ".") + l.key;
    }
    return p;
  }
  size_t line_of(size_t position) const {
    // Keeps the iterator inside the text when the error lies at or past its end.
    position = std::min(position, text_.size());
    return 1 + static_cast<size_t>(std::count(text_.begin(), text_.begin() + static_cast<long>(position), '\n'));
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  const std::string& text_;
  const std::string& file_;
  std::vector<Level> levels_;
};

}  // namespace

Json parse_content_json(const std::string& text, const std::string& file) {
  Json out;
  ContentSax sax(out, text, file);
  // The result can be ignored: parse_error() throws, so a syntax error never reaches the return.
  Json::sax_parse(text, &sax);
  return out;
}

}  // namespace mnau::platform
