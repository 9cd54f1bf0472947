/*
 * Builds the graph of the engine's libraries and works out which of them a library reaches and
 * which form cycles. ReadConfiguredGraph has to run first, because it is the step that adds
 * libraries; AddLinksOfCMakeFiles then adds links between libraries it finds there. Both leave out
 * links to the library itself and to names outside the graph. The CMake text is reduced in two
 * steps, first to the arguments of each call, then to the library names in them. Reachable and
 * Cycles only read the result.
 */
#include "LibraryGraph.h"

#include "TreeFiles.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

// Walks the links with a work list. The starting name is refused as a find, so a cycle back to it
// ends there, and a name unknown to the graph gives an empty set.
std::set<std::string> LibraryGraph::Reachable(const std::string& name) const
{
    std::set<std::string> seen;
    std::vector<std::string> todo{name};
    while (!todo.empty())
    {
        std::string current = todo.back();
        todo.pop_back();
        auto it = libraries.find(current);
        if (it == libraries.end())
            continue;
        // A library enters the work list only when it is new to seen, which is what ends the walk
        // when links form a cycle.
        for (const std::string& next : it->second.links)
            if (next != name && seen.insert(next).second)
                todo.push_back(next);
    }
    return seen;
}

std::vector<LibraryGraph::Cycle> LibraryGraph::Cycles(const std::set<std::string>& skip) const
{
    // The one test of whether an edge counts, used both for finding groups and for tracing a path,
    // so the two agree on skipped edges. It also makes the later libraries.at(w) calls valid by
    // refusing names the graph lacks.
    auto linked = [&](const std::string& from, const std::string& to) {
        return libraries.count(to) != 0 && from != to && skip.count(from + " " + to) == 0;
    };

    // Tarjan's strongly connected components.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> groups;
    int counter = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        // index is the order of discovery; low is the smallest index known to be reachable among
        // libraries still on the stack. For A -> B -> A, A gets 0 and B gets 1, then B sees A on
        // the stack and its low drops to 0.
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack.insert(v);
        for (const std::string& w : libraries.at(v).links)
        {
            if (!linked(v, w))
                continue;
            if (index.count(w) == 0)
            {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            }
            else if (onStack.count(w) != 0)
                low[v] = std::min(low[v], index[w]);
        }
        // A lower low means v belongs to a group whose root was visited earlier, so v stays on the
        // stack for that root to collect.
        if (low[v] != index[v])
            return;
        std::vector<std::string> group;
        for (;;)
        {
            std::string w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            group.push_back(w);
            if (w == v)
                break;
        }
        // A group of one is no cycle, as linked refuses self-links.
        if (group.size() > 1)
        {
            std::sort(group.begin(), group.end());
            groups.push_back(group);
        }
    };
    for (const auto& [name, library] : libraries)
        if (index.count(name) == 0)
            visit(name);

    std::vector<Cycle> cycles;
    for (const std::vector<std::string>& group : groups)
    {
        // The shortest way from the group's first library back to itself.
        std::set<std::string> members(group.begin(), group.end());
        // Members are sorted, so the path starts at the same library on each run.
        const std::string& start = group.front();
        std::map<std::string, std::string> cameFrom;
        std::deque<std::string> queue{start};
        std::string last;
        while (!queue.empty() && last.empty())
        {
            std::string v = queue.front();
            queue.pop_front();
            for (const std::string& w : libraries.at(v).links)
            {
                if (!linked(v, w) || members.count(w) == 0)
                    continue;
                // The search is breadth first, so the first edge back to start closes a shortest
                // cycle. One exists because the group was found with the same edges. start never
                // enters cameFrom, which lets the walk back stop at it.
                if (w == start)
                {
                    last = v;
                    break;
                }
                if (cameFrom.emplace(w, v).second)
                    queue.push_back(w);
            }
        }
        std::vector<std::string> path{start};
        for (std::string v = last; v != start; v = cameFrom.at(v))
            path.push_back(v);
        // The walk back gives start and then the rest in reverse. For A -> B -> C -> A, last is C
        // and path is A, C, B; turning all but the first gives A, B, C, and start is appended once
        // more to the text.
        std::reverse(path.begin() + 1, path.end());
        std::string text;
        for (const std::string& v : path)
            text += v + " -> ";
        cycles.push_back({group, text + start});
    }
    // Larger groups come first, and equal sizes go by member names.
    std::sort(cycles.begin(), cycles.end(), [](const Cycle& a, const Cycle& b) {
        return a.members.size() != b.members.size() ? a.members.size() > b.members.size() : a.members < b.members;
    });
    return cycles;
}

bool ReadConfiguredGraph(const std::string& file, const std::string& root, LibraryGraph* graph, std::string* error)
{
    std::ifstream in(file);
    if (!in)
    {
        *error = "cannot read " + file;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        // The library line must come before the lines that refer to it, since source paths need
        // its folder. The size test runs first, so an empty line is refused without touching
        // fields[0]. A line ending in a tab right after its second field has only two fields and
        // is refused too.
        if (fields.size() != 3 || (fields[0] != "library" && graph->libraries.count(fields[1]) == 0))
        {
            *error = file + ":" + std::to_string(number) + ": not a library line: " + line;
            return false;
        }
        Library& library = graph->libraries[fields[1]];
        if (fields[0] == "library")
            library.folder = fields[2];
        else if (fields[0] == "link")
            library.links.insert(fields[2]);
        else if (fields[0] == "source")
            library.sources.push_back(TreeRelativePath(root, library.folder, fields[2]));
        else if (fields[0] == "public")
            library.publicHeaders.insert(TreeRelativePath(root, "", fields[2]));
        else
        {
            *error = file + ":" + std::to_string(number) + ": unknown kind " + fields[0];
            return false;
        }
    }
    // This waits for the end of the file because a link may name a library declared further down.
    for (auto& [name, library] : graph->libraries)
    {
        for (auto it = library.links.begin(); it != library.links.end();)
            it = graph->libraries.count(*it) == 0 || *it == name ? library.links.erase(it) : std::next(it);
    }
    return true;
}

namespace
{
// The arguments of each call of command in text, comments taken out.
std::vector<std::string> CallArguments(const std::string& text, const std::string& command)
{
    std::string code;
    code.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // The newline that ends the comment is kept, so the words on both sides of it stay apart.
        if (text[i] == '#')
        {
            while (i < text.size() && text[i] != '\n')
                ++i;
        }
        if (i < text.size())
            code += text[i];
    }
    std::vector<std::string> calls;
    for (size_t at = code.find(command + "("); at != std::string::npos; at = code.find(command + "(", at + 1))
    {
        // Skips a match that is only the tail of a longer command name.
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_'))
            continue;
        size_t begin = at + command.size() + 1;
        int depth = 1;
        size_t end = begin;
        // Nested brackets stay inside the arguments. The loop stops one past the closing bracket,
        // hence the - 1 below: for "f(a(b))" begin is 2 and end is 7, which gives the four
        // characters "a(b)".
        for (; end < code.size() && depth > 0; ++end)
            depth += code[end] == '(' ? 1 : code[end] == ')' ? -1 : 0;
        calls.push_back(code.substr(begin, end - begin - 1));
    }
    return calls;
}

std::vector<std::string> LibraryNames(const std::string& arguments)
{
    std::vector<std::string> names;
    // Only the prefix marks a library, so keywords are passed over: "orrex_a PUBLIC orrex_b" gives
    // "a" and "b". The 6 below is the length of the prefix.
    for (size_t at = arguments.find("orrex_"); at != std::string::npos; at = arguments.find("orrex_", at + 1))
    {
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(arguments[at - 1])) || arguments[at - 1] == '_'))
            continue;
        size_t end = at + 6;
        while (end < arguments.size() && (std::isalnum(static_cast<unsigned char>(arguments[end])) || arguments[end] == '_'))
            ++end;
        names.push_back(arguments.substr(at + 6, end - at - 6));
    }
    return names;
}
}

void AddLinksOfCMakeFiles(const std::string& root, LibraryGraph* graph)
{
    for (const std::string& path : TreeFiles(root, {"CMakeLists.txt", ".cmake"}))
    {
        for (const std::string& call : CallArguments(ReadWholeFile(root + "/" + path), "target_link_libraries"))
        {
            std::vector<std::string> names = LibraryNames(call);
            // The first word names the target: only an engine library's links count.
            if (names.empty() || call.find_first_not_of(" \t\n") != call.find("orrex_"))
                continue;
            auto from = graph->libraries.find(names.front());
            if (from == graph->libraries.end())
                continue;
            // links is a set, so a link the configured graph already has is not doubled.
            for (size_t i = 1; i < names.size(); ++i)
                if (graph->libraries.count(names[i]) != 0 && names[i] != names.front())
                    from->second.links.insert(names[i]);
        }
    }
}
