// The typed right-to-left formatter behind CString::Format.
//
// The format is cut into pieces from its right end: each run of an odd number
// of '%' starts a piece that reaches to the start of the piece after it (runs
// of an even number are literal "%%" and stay inside a piece). The rightmost
// piece takes the rightmost argument whose kind is not 0, and so on leftwards;
// when the arguments run out, the rest of the format stays as written. A piece
// is formatted by the C printf rules with its one argument, so "%%" inside a
// piece becomes "%".
//
// A piece whose conversion does not fit its argument's kind (for example "%s"
// with a number, "%d" with a double, "%Ld", "%*d", "%n", an unknown letter)
// or whose argument has no valid kind becomes empty text. Integers: "%d" and
// "%u" (also with "h", "hh", or with "l" for an int) take 32 bits as on the
// original; "%ld" of a long and "%lld" of any integer take 64 bits.
#pragma once

#include <string>

#include "wximpl/string/ValWrapper.h"

// args holds count arguments; their kinds are set to 0 as they are used up.
std::string FormatTyped(const char* format, val_wrapper* args, int count);

// The formatter behind CString::Format with a string-table id: the C printf
// order, each conversion taking the next argument from the first on,
// whatever its kind, and every "%%" printing one '%'. An empty position
// (kind 0) stands for the number 0. Each conversion is still checked against
// the kind of its argument as above: one that does not fit (a text for "%d",
// a number or an empty position for "%s") becomes empty text, so that a table
// text never makes printf read a value of another type.
std::string FormatInOrder(const char* format, const val_wrapper* args, int count);
