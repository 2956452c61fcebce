// The page's boot language: a two-letter code from the locale variables, or empty.
#pragma once

#include <string>

namespace tamvo::app {

// The first of LC_ALL, LC_MESSAGES and LANG whose value, cut before the first '_', '.', '-'
// or '@' and lower-cased, is exactly two bytes long; empty when none is. Nothing is trimmed
// and LANGUAGE is not read.
std::string boot_language();

}  // namespace tamvo::app
