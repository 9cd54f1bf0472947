// Writes a description for the data tool: the sample game's (content/
// SampleGame.json) with its mover (the game object "Mover" and its
// components) repeated N times on a grid, each copy with local IDs of its
// own. The data tool's row times `orrex-data build` on it:
//   build/bench/MoverDescription content/SampleGame.json 100000 /tmp/movers.json
//   taskset -c 0,1 /usr/bin/time -v build/tools/orrex-data/orrex-data build /tmp/movers.json /tmp/movers-data
// (bench/README.md gives the figures.) Exit status 1 with a message when
// the sample cannot be read or the file cannot be written.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

namespace
{
using nlohmann::ordered_json;

const int kMoverGameObject = 110;
const int kMoverLast = 114;
// Copies take local IDs from here, ten apart.
const long long kFirstCopyID = 1000000;

// Every {"localID": n} inside value that names an object of the mover
// (n in 110..114, no "file") gets the copy's ID.
void Renumber(ordered_json& value, long long base)
{
    if (value.is_array())
    {
        for (ordered_json& element : value)
            Renumber(element, base);
        return;
    }
    if (!value.is_object())
        return;
    auto localID = value.find("localID");
    if (localID != value.end() && localID->is_number_integer() && !value.contains("file"))
    {
        const long long id = localID->get<long long>();
        if (id >= kMoverGameObject && id <= kMoverLast)
            *localID = base + (id - kMoverGameObject);
    }
    for (auto& item : value.items())
    {
        if (item.key() != "localID")
            Renumber(item.value(), base);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::atol(argv[2]) < 1)
    {
        std::cerr << "usage: MoverDescription SAMPLE.json COUNT OUTPUT.json\n";
        return 1;
    }
    const long long count = std::atol(argv[2]);
    std::ifstream in(argv[1]);
    ordered_json sample = ordered_json::parse(in, nullptr, false);
    if (sample.is_discarded() || !sample.contains("files"))
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    ordered_json& objects = sample["files"][0]["objects"];
    ordered_json mover = ordered_json::array();
    for (const ordered_json& object : objects)
    {
        const int id = object["localID"];
        if (id >= kMoverGameObject && id <= kMoverLast)
            mover.push_back(object);
    }

    std::ofstream out(argv[3], std::ios::binary);
    // The sample's own text up to its first file's objects, then the copies
    // one at a time, so that a large count needs no large tree.
    const long long side = (long long)std::ceil(std::sqrt(double(count)));
    out << "{\"files\": [{\"name\": " << sample["files"][0]["name"].dump() << ", \"objects\": [";
    bool first = true;
    for (const ordered_json& object : objects)
    {
        out << (first ? "\n" : ",\n") << object.dump();
        first = false;
    }
    for (long long i = 0; i < count; ++i)
    {
        const long long base = kFirstCopyID + 10 * i;
        for (ordered_json object : mover)
        {
            Renumber(object, base);
            if (object["class"] == "Transform")
                object["fields"]["m_LocalPosition"] = {{"x", double(i % side)}, {"y", double(i / side)}, {"z", 0}};
            if (object["class"] == "GameObject")
                object["fields"]["m_Name"] = "Mover " + std::to_string(i);
            out << ",\n" << object.dump();
        }
    }
    out << "]}";
    for (size_t f = 1; f < sample["files"].size(); ++f)
        out << ",\n" << sample["files"][f].dump();
    out << "]}\n";
    out.close();
    if (!out)
    {
        std::cerr << "cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
