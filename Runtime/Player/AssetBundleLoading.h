#pragma once
// Turning a web data file into an AssetBundle: from a web stream that has
// decoded it in memory, or from a plain ("OrrexRaw") bundle file on disk.
// Either way the archive must be a bundle (its first file named
// "BuildPlayer-..." or "CustomAssetBundle..."), none of its serialized files
// may be open already or be a file of the application, each must open for
// this player, and the bundle's recorded class and script hashes must match;
// then its AssetBundle object is found, or an empty one is made. Every
// failure is logged and gives null; a load that fails part-way closes the
// files it opened. Main thread.

#include <string>

class AssetBundle;
class OrrexWebStream;
class WWW;

// name stands for the bundle in messages. The same stream gives the same
// bundle again.
AssetBundle* LoadAssetBundleFromStream(OrrexWebStream* stream, const std::string& name);
// A finished download's bundle, once its web stream has decoded everything;
// a cached request gives the bundle it downloaded or found in the cache.
// Null while the download runs.
AssetBundle* LoadAssetBundleFromWWW(WWW* download);
// Null without a message when the file cannot be opened.
AssetBundle* LoadAssetBundleFromFile(const std::string& path);

// The AssetBundle object (class 142) at local ID 1, else 2, of the file,
// loaded; null when neither is one.
AssetBundle* FindAssetBundleObject(const std::string& firstFileName);
// The first directory name of a bundle begins with "BuildPlayer-" or
// "CustomAssetBundle".
bool IsAssetBundleMainFileName(const std::string& name);
// Names a bundle may not use for its files: "mainData", "level%d",
// "sharedassets%d.assets" and the built-in resources, in any case.
bool IsReservedBundleFileName(const std::string& name);
