#pragma once
// Console reporter that, after the usual table, prints each benchmark's time
// as a multiple of its baseline from the same run. A benchmark named
// "Scenario/baseline" is the baseline of every "Scenario/<other>".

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
    struct Figure
    {
        std::string scenario;
        std::string variant;
        double nanosecondsPerIteration;
    };
    std::vector<Figure> m_Figures;
};
