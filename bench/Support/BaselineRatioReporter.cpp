/*
 * Collects one time per benchmark while the runs are reported, and prints the ratios once all are
 * in. ReportRuns adds to m_Figures at each call, and Finalize, which comes after the last one,
 * hands that list to the two printing methods. Waiting until then lets a reference be found
 * wherever it stood in the run order.
 */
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
        // With 5 repetitions the single runs are skipped here and just their median is kept, so a
        // benchmark leaves one figure.
        if (run.run_type == Run::RT_Iteration && run.repetitions > 1)
            continue;
        // run_name carries no aggregate suffix, so a median still splits into the plain scenario
        // and variant. "A/engine/8" becomes scenario "A" and variant "engine"; a name without a
        // slash is left out.
        std::string name = run.run_name.str();
        size_t slash = name.find('/');
        if (slash == std::string::npos)
            continue;
        std::string variant = name.substr(slash + 1);
        size_t end = variant.find('/');
        if (end != std::string::npos)
            variant.resize(end);
        // The multipliers are units per second, so 2.5 ms becomes 2.5 * 1e9 / 1e3 = 2,500,000 ns
        // and benchmarks shown in different units can be compared.
        double nanoseconds = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                             benchmark::GetTimeUnitMultiplier(run.time_unit);
        Figure figure{name.substr(0, slash), variant, nanoseconds, {}};
        for (const auto& counter : run.counters)
        {
            const std::string& key = counter.first;
            // The length test keeps size() - 3 from wrapping around on short keys, and leaves out
            // a bare "_ms".
            if (key.size() > 3 && key.compare(key.size() - 3, 3, "_ms") == 0)
                figure.milliseconds[key] = counter.second.value;
        }
        m_Figures.push_back(figure);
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
        // Baselines get no row even against another reference, and a reference of zero is skipped
        // because it is the divisor below.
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

void BaselineRatioReporter::PrintCountersAgainstBaseline() const
{
    // The pointers stay valid because nothing is added to m_Figures while this method runs.
    std::map<std::string, const Figure*> baselines;
    for (const Figure& figure : m_Figures)
        if (figure.variant == "baseline")
            baselines[figure.scenario] = &figure;
    bool printed = false;
    for (const Figure& figure : m_Figures)
    {
        std::map<std::string, const Figure*>::const_iterator found = baselines.find(figure.scenario);
        if (figure.variant == "baseline" || found == baselines.end())
            continue;
        for (const auto& counter : figure.milliseconds)
        {
            std::map<std::string, double>::const_iterator reference = found->second->milliseconds.find(counter.first);
            // A counter the baseline lacks, or has at zero, gives no ratio and no row.
            if (reference == found->second->milliseconds.end() || reference->second <= 0.0)
                continue;
            if (!printed)
            {
                printf("\nCounters against the baseline's of the same run (counter / baseline counter):\n");
                printed = true;
            }
            const std::string label = figure.variant + " " + counter.first;
            printf("  %-32s %-22s %8.3gx  (%.1f against %.1f)\n", figure.scenario.c_str(), label.c_str(),
                   counter.second / reference->second, counter.second, reference->second);
        }
    }
}

void BaselineRatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    PrintAgainst("baseline", "Against the baseline of the same run (time / baseline time):");
    PrintAgainst("floor", "Against the runtime's floor of the same run (time / floor time):");
    PrintCountersAgainstBaseline();
    fflush(stdout);
}
