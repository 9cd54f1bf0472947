/*
 * Loads a recipe as a JSON object and offers two checks on its contents, one for the keys of an
 * object and one for the form of a name.
 */
#include "RecipeJson.h"

#include <cctype>
#include <fstream>
#include <sstream>

bool ReadRecipeJson(const std::string& path, const std::string& source, nlohmann::json* json, std::string* error)
{
    // Binary mode hands the parser the file's bytes without newline translation.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        *error = source + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    try
    {
        *json = nlohmann::json::parse(text.str());
    }
    catch (const nlohmann::json::exception& failure) // a parse error, or a number out of range
    {
        *error = source + ": not valid JSON: " + failure.what();
        return false;
    }
    if (!json->is_object())
    {
        *error = source + ": must be a JSON object";
        return false;
    }
    return true;
}

// The library's default object keeps its keys sorted, so the key returned is the first in sort
// order, not the first in the file.
std::string UnknownRecipeKey(const nlohmann::json& object, std::initializer_list<const char*> allowed)
{
    for (auto it = object.begin(); it != object.end(); ++it)
    {
        bool known = false;
        for (const char* key : allowed)
            known = known || it.key() == key;
        if (!known)
            return it.key();
    }
    return "";
}

bool IsPlainRecipeName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
    {
        // std::isalnum is undefined for negative values, which a plain char can hold for bytes
        // above 127.
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return false;
    }
    return true;
}
