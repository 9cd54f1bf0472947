#pragma once
// The system version the host reports, and the numeric comparison the host
// uses to decide what the system offers.

// The version of the system this layer stands for ("6.1").
const char* GetSystemVersion();

// True when version is at least required, comparing the numbers between the
// dots as numbers ("10.0" is above "9.3", "5.1.1" above "5.1"); a missing
// part counts as 0.
bool SystemVersionAtLeast(const char* version, const char* required);
