#pragma once
// Command-line numbers: CLI11's ranges let NaN through (every comparison with it is
// false), so every floating option goes through this check instead.
#include <CLI/CLI.hpp>

namespace mnau::app {

// A validator that accepts only a finite number in [lo, hi], naming the range.
CLI::Validator finite_in(double lo, double hi);

}  // namespace mnau::app
