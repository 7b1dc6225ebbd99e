// Order statistics of a set of samples, and their one-line form.
#pragma once

#include <string>
#include <vector>

namespace torveld::latency {

struct Summary {
    std::size_t count = 0;
    double min = 0;
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

// Percentiles by the nearest-rank rule: p99 is the smallest sample that at
// least 99 % of the samples do not exceed.
Summary summarise(std::vector<double> samples);

// "n=300  min 0.05  p50 0.52  p99 1.10  max 1.31 ms", the samples in
// microseconds shown in milliseconds.
std::string format_ms(const Summary& s);

// "= 4.46 x the floor at p50, 2.12 x at p99": a figure as a multiple of the
// machine's floor measured in the same run.
std::string format_ratio(const Summary& figure, const Summary& floor);

}  // namespace torveld::latency
