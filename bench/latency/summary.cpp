#include "summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace torveld::latency {

namespace {

double nearest_rank(const std::vector<double>& sorted, double fraction) {
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

Summary summarise(std::vector<double> samples) {
    Summary s;
    s.count = samples.size();
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    s.min = samples.front();
    s.p50 = nearest_rank(samples, 0.50);
    s.p99 = nearest_rank(samples, 0.99);
    s.max = samples.back();
    return s;
}

std::string format_ms(const Summary& s) {
    if (s.count == 0) return "no samples";
    char text[160];
    std::snprintf(text, sizeof text, "n=%zu  min %.3f  p50 %.3f  p99 %.3f  max %.3f ms", s.count, s.min / 1000.0,
                  s.p50 / 1000.0, s.p99 / 1000.0, s.max / 1000.0);
    return text;
}

std::string format_ratio(const Summary& figure, const Summary& floor) {
    if (figure.count == 0 || floor.count == 0) return "no ratio: no samples";
    if (floor.p50 <= 0 || floor.p99 <= 0) return "no ratio: the floor is 0";
    char text[160];
    std::snprintf(text, sizeof text, "= %.2f x the floor at p50, %.2f x at p99", figure.p50 / floor.p50,
                  figure.p99 / floor.p99);
    return text;
}

}  // namespace torveld::latency
