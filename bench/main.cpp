// The benchmark program: registers every pair, runs them with Google
// Benchmark's console output, then prints the table of ratios.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ratio_text.h"
#include "table.h"

namespace trellis::bench {
namespace {

// The rows in registration order, which is also the order they are printed; a function-local
// static, so addRow works from whichever register function runs first.
std::vector<Row>& rows() {
    static std::vector<Row> r;
    return r;
}

// Seconds per iteration of each benchmark, by name: the median of its
// repetitions when it has several, else its one run.
struct Figures {
    std::map<std::string, double> cpu, real;
    std::map<std::string, bool> fromMedian;
};

class TableReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    explicit TableReporter(Figures& f)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None), figures_(f) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A run stopped with SkipWithError leaves no figure, so the rows that name it print as
            // "not run".
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            // ReportAggregatesOnly still delivers several aggregates (mean, median, stddev and
            // others), and only the median is kept. A benchmark without repetitions, like the
            // erase pair with its fixed iterations, has no aggregate, so its single plain run is
            // the figure.
            const bool median = run.run_type == Run::RT_Aggregate;
            if (median && run.aggregate_name != "median") continue;
            if (!median && figures_.fromMedian[name]) continue;
            // Times arrive in the run's own unit, and dividing by its multiplier gives seconds: 25
            // in nanoseconds with multiplier 1e9 becomes 2.5e-8 s.
            const double scale = 1.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            figures_.cpu[name] = run.GetAdjustedCPUTime() * scale;
            figures_.real[name] = run.GetAdjustedRealTime() * scale;
            if (median) figures_.fromMedian[name] = true;
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    Figures& figures_;
};

void printTable(const Figures& figures) {
    std::printf("\n%-60s %16s %16s %7s %6s  %s\n", "what", "figure", "baseline", "ratio", "goal",
                "");
    std::printf("%s\n", std::string(118, '-').c_str());
    for (const Row& row : rows()) {
        const auto& times = row.clock == Clock::Cpu ? figures.cpu : figures.real;
        auto s = times.find(row.subject);
        auto b = times.find(row.baseline);
        const std::string goal = goalText(row.goal);
        // A missing figure, or a baseline of zero that would divide by zero, prints dashes instead
        // of a ratio.
        if (s == times.end() || b == times.end() || b->second <= 0) {
            std::printf("%-60s %16s %16s %7s %6s  %s\n", row.what.c_str(), "-", "-", "-",
                        goal.c_str(), "not run");
            continue;
        }
        // For example, subject 30 ns over baseline 20 ns gives 1.50, and with goal 1.2 the verdict
        // is MISSES GOAL. perIteration divides both shown figures alike, so it never changes the
        // ratio.
        const double ratio = s->second / b->second;
        std::printf("%-60s %16s %16s %7.2f %6s  %s\n", row.what.c_str(),
                    humanTime(s->second / row.perIteration, row.unit).c_str(),
                    humanTime(b->second / row.perIteration, row.unit).c_str(), ratio, goal.c_str(),
                    verdict(ratio, row.goal));
    }
    std::printf(
        "\nfigures: median of repetitions; CPU time except rows that wait on the disk (wall clock)\n");
}

}  // namespace

void addRow(Row row) { rows().push_back(std::move(row)); }

}  // namespace trellis::bench

int main(int argc, char** argv) {
    using namespace trellis::bench;
    // Debug output goes nowhere, as in a client without a debugger attached.
    unsetenv("TRELLIS_DEBUG_OUTPUT");
    benchmark::Initialize(&argc, argv);
    // Initialize strips the flags it knows from argv; anything left is unrecognised and ends the
    // program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // Each register call adds its rows as well as its benchmarks, so this order is the table's
    // order.
    registerLinkData();
    registerSpecialKeys();
    registerSecureErase();
    registerSeed();
    registerAccounts();
    registerLock();

    Figures figures;
    TableReporter reporter(figures);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printTable(figures);
    return 0;
}
