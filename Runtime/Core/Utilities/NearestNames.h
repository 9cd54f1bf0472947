#pragma once
// The names nearest a mistyped one, for messages that suggest what was
// meant ("BoxDrp": "BoxDrop"). Distance is the edit distance with case
// ignored; names further than half the longer name's length are left out.

#include <cstddef>
#include <string>
#include <vector>

// At most count names, nearest first, ties in the order given; each name
// once.
std::vector<std::string> NearestNames(const std::string& name, const std::vector<std::string>& candidates,
                                      size_t count);
// The names quoted and joined: "A", "B" and "C".
std::string JoinQuotedNames(const std::vector<std::string>& names, char quote = '"');
