#pragma once

// Reading the game tools' JSON recipes: one way to load a recipe file, to
// refuse keys a recipe does not know and to check the names it gives.

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>

// Reads path as a JSON object; on failure, *error names source and why.
bool ReadRecipeJson(const std::string& path, const std::string& source, nlohmann::json* json, std::string* error);

// The first key of object that allowed does not hold, or "".
std::string UnknownRecipeKey(const nlohmann::json& object, std::initializer_list<const char*> allowed);

// Letters, digits, '_' and '-' only: a name that is also a file name and a key.
bool IsPlainRecipeName(const std::string& name);
