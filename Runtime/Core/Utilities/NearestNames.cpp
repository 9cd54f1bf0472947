/*
 * Ranks candidate names by how few single-character edits separate them from a given name, and
 * joins names into a quoted list for messages. NearestNames drops repeats and distant candidates,
 * scores the others with EditDistance and returns the closest.
 */
#include "Runtime/Core/Utilities/NearestNames.h"

#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>

namespace
{
// Keeps one row of the edit table: before pass i, row[j] is the distance from the first i - 1
// characters of a to the first j of b. The overwritten upper-left value survives in diagonal.
size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
    {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
        {
            const size_t above = row[j];
            const size_t change = diagonal + (ToLower(a[i - 1]) == ToLower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[b.size()];
}
} // namespace

std::vector<std::string> NearestNames(const std::string& name, const std::vector<std::string>& candidates,
                                      size_t count)
{
    struct Scored
    {
        size_t distance;
        size_t order;
        // Points into candidates, which stays unchanged during the call.
        const std::string* text;
    };
    std::vector<Scored> scored;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        const std::string& candidate = candidates[i];
        bool seen = false;
        // Only kept names are searched; a repeat of a rejected one is simply rejected again.
        for (const Scored& earlier : scored)
            seen = seen || *earlier.text == candidate;
        // The distance is at least the difference in length: a name far
        // longer than every candidate (a key of megabytes) costs nothing.
        const size_t longer = std::max(name.size(), candidate.size());
        const size_t shorter = std::min(name.size(), candidate.size());
        // Lengths 3 and 7 differ by 4, and 8 > 7, so that pair is skipped without computing the
        // distance.
        if (seen || (longer - shorter) * 2 > longer)
            continue;
        const size_t distance = EditDistance(name, candidate);
        if (distance * 2 <= longer)
            scored.push_back(Scored{distance, i, &candidate});
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Scored& a, const Scored& b) { return a.distance < b.distance; });
    std::vector<std::string> nearest;
    for (size_t i = 0; i < scored.size() && i < count; ++i)
        nearest.push_back(*scored[i].text);
    return nearest;
}

std::string JoinQuotedNames(const std::vector<std::string>& names, char quote)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
    {
        // Two names give "A" and "B" without a comma.
        if (i > 0)
            text += i + 1 == names.size() ? " and " : ", ";
        text += quote + names[i] + quote;
    }
    return text;
}
