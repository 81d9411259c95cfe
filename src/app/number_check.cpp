/*
 * Turns a range into a CLI11 check that parses the whole text itself and returns an empty string
 * to accept it, or else the message to print.
 */
#include "app/number_check.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace mnau::app {

CLI::Validator finite_in(double lo, double hi) {
  std::ostringstream range;
  range << "in [" << lo << ", " << hi << "]";
  std::string desc = "FLOAT " + range.str();
  return CLI::Validator(
      [lo, hi, desc](std::string& text) -> std::string {
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        // "5x" is refused because strtod stops one character short of the end.
        if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v < lo || v > hi)
          return "'" + text + "' is not a number " + desc.substr(6);
        return {};
      },
      desc);
}

}  // namespace mnau::app
