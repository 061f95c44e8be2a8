#pragma once
// The build at scale (bench_build --scale): galleries of many small generated
// pictures, where the cost is the build's own bookkeeping (its record, its
// lists, its pages) rather than decoding.

#include <string>
#include <vector>

namespace pf::bench {

// For each size: a fresh build, a rebuild with nothing changed and one after
// one picture changed, each a fresh process timed with its peak memory;
// then what the overview pages of the largest size would be with one
// picture a page. Prints the figures and the goals; returns 0.
int measureScale(const std::vector<int>& sizes, const std::string& work, int jobs);

} // namespace pf::bench
