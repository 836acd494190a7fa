#pragma once
#include <string_view>

// Whether `address` looks like an e-mail address, case-sensitively: either
// a quoted local part, or a local part that starts and ends with a
// lower-case letter or digit, holds word characters (of any script) and
// the specials - ! # $ % & ' * + / = ? ^ ` { } | ~, and never two dots in a
// row; then "@"; then either an IPv4 literal in square brackets, or labels
// that each start with a lower-case letter or digit and go on with word
// characters or hyphens, each followed by a dot, and a last label of 2 to
// 24 lower-case letters, digits or hyphens that starts and ends with a
// letter or digit. Text that is not UTF-8 is no address.
bool IsValidEmail(std::string_view address);
