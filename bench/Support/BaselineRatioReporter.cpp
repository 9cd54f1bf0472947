#include "Support/BaselineRatioReporter.h"

#include <cstdio>

void BaselineRatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
    {
        if (run.iterations == 0 || run.error_occurred)
            continue;
        // With repetitions, the median stands for the benchmark.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
            continue;
        if (run.run_type == Run::RT_Iteration && run.repetitions > 1)
            continue;
        std::string name = run.run_name.str();
        size_t slash = name.find('/');
        if (slash == std::string::npos)
            continue;
        std::string variant = name.substr(slash + 1);
        size_t end = variant.find('/');
        if (end != std::string::npos)
            variant.resize(end);
        double nanoseconds = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                             benchmark::GetTimeUnitMultiplier(run.time_unit);
        m_Figures.push_back({name.substr(0, slash), variant, nanoseconds});
    }
}

void BaselineRatioReporter::PrintAgainst(const std::string& reference, const char* header) const
{
    std::map<std::string, double> references;
    for (const Figure& figure : m_Figures)
        if (figure.variant == reference)
            references[figure.scenario] = figure.nanosecondsPerIteration;
    bool printed = false;
    for (const Figure& figure : m_Figures)
    {
        std::map<std::string, double>::const_iterator found = references.find(figure.scenario);
        if (figure.variant == "baseline" || figure.variant == reference || found == references.end() ||
            found->second <= 0.0)
            continue;
        if (!printed)
        {
            printf("\n%s\n", header);
            printed = true;
        }
        printf("  %-32s %-14s %8.3gx\n", figure.scenario.c_str(), figure.variant.c_str(), figure.nanosecondsPerIteration / found->second);
    }
}

void BaselineRatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    PrintAgainst("baseline", "Against the baseline of the same run (time / baseline time):");
    PrintAgainst("floor", "Against the runtime's floor of the same run (time / floor time):");
    fflush(stdout);
}
