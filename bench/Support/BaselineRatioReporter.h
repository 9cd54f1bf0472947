#pragma once
// Console reporter that, after the usual table, prints each benchmark's time
// as a multiple of its baseline from the same run. A benchmark named
// "Scenario/baseline" is the baseline of every "Scenario/<other>"; one named
// "Scenario/floor" (the least the runtime itself takes for the work, such as
// making the new managed array a call returns) is printed against as well.
// Counters whose names end in "_ms" (times a scenario measures beside its
// own, such as a process's processor time) are set against the baseline's
// counter of the same name.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class BaselineRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    // Each figure of a scenario that has the reference variant, as a multiple
    // of it, under the header; nothing when no scenario has it.
    void PrintAgainst(const std::string& reference, const char* header) const;
    void PrintCountersAgainstBaseline() const;

    struct Figure
    {
        std::string scenario;
        std::string variant;
        double nanosecondsPerIteration;
        std::map<std::string, double> milliseconds; // the "_ms" counters
    };
    std::vector<Figure> m_Figures;
};
