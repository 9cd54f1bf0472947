#pragma once
// The JSON tree the data builder reads and writes: objects keep their keys
// in the order given.

#include <nlohmann/json.hpp>

typedef nlohmann::ordered_json DataJSON;
