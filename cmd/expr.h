#pragma once
// Integer expressions.
//
//   evalexpr(text)   the value as decimal text (static), "" when the expression has an error
const char *evalexpr(const char *text);
