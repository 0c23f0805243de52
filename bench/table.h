// Benchmarks run in pairs: the figure of a Trellis export and the figure of a
// baseline measured in the same run. Each pair becomes one row of the table
// printed after all benchmarks, with the ratio of the two and its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace trellis::bench {

// Which of a run's times a row compares: CPU time for work done in this
// process, wall-clock time for work that waits on the disk or on a child.
enum class Clock { Cpu, Real };

struct Row {
    std::string what;      // the row's text in the table
    std::string subject;   // benchmark name of the Trellis figure
    std::string baseline;  // benchmark name of the baseline figure
    double goal = 0;       // the largest acceptable ratio; 0 when the row only informs
    Clock clock = Clock::Cpu;
    double perIteration = 1;  // figures are shown per this many operations of an iteration
    std::string unit = "op";  // what one operation is, for the figure column
};

// Adds a row; both names must be registered benchmarks (a baseline may serve
// several rows).
void addRow(Row row);

// Each area registers its benchmarks and rows, in table order.
void registerLinkData();
void registerSpecialKeys();
void registerSecureErase();
void registerSeed();
void registerAccounts();
void registerLock();

}  // namespace trellis::bench
