#pragma once
// Numeric comparison of dotted version texts, as the system's numeric string
// compare does it: "4.10" is above "4.9", and missing numbers count as 0.

// Negative, 0 or positive as version a is below, equal to or above b. Each
// text is read as dot-separated decimal numbers up to its first other
// character; null reads as "".
int CompareVersionNumbers(const char* a, const char* b);
