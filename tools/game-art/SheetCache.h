#pragma once
// Sheets drawn before, kept in a folder of their own so that a build draws
// again only the sheets whose recipe or pictures changed. A sheet's key is a
// hash of its recipe's text, its pictures and the drawing library's
// version; the folder holds <sheet>.key beside the sheet's three files.

#include "SheetRecipe.h"

#include <string>

std::string SheetCacheKey(const SheetRecipe& sheet, const std::string& recipeText);

// True when the folder holds the sheet under this key; its three files are
// then copied to outDir.
bool CopyCachedSheet(const std::string& cacheDir, const SheetRecipe& sheet, const std::string& key,
                     const std::string& outDir);

// Keeps the sheet's three files of outDir under the key. A cache that cannot
// be written is only a slower next build, so nothing is reported.
void StoreCachedSheet(const std::string& cacheDir, const SheetRecipe& sheet, const std::string& key,
                      const std::string& outDir);
