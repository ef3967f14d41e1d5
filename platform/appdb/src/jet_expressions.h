#pragma once
// Jet's expressions in SQLite's terms: literals ("text", #date#), operators
// (&, Mod), True/False, LIKE's wildcards and Jet's functions by the names the
// application database registers for them (engine_functions.cpp).

#include "jet_tokens.h"

namespace appdb {

// "text" becomes 'text'; #date# the canonical date text. Runs first, so that
// no later pass mistakes a literal for a name.
void TranslateLiterals(Toks& toks);

// Function names, True/False, Mod, DistinctRow and LIKE patterns.
void TranslateFunctionsAndWords(Toks& toks);

// Jet's arithmetic where SQLite's differs: a / b divides as real numbers
// (a * 1.0 / b), a Mod b becomes fd_mod(a, b) and a + b fd_plus(a, b), with
// Jet's precedence (* and / before Mod, Mod before + and -).
void TranslateArithmetic(Toks& toks);

// a & b becomes fd_concat(a, b): & binds looser than arithmetic, and Null
// joins as an empty text unless both sides are Null.
void TranslateConcatenation(Toks& toks);

}  // namespace appdb
