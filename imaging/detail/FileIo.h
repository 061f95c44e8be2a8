#pragma once
// Whole-file reading and writing for the coders, with reasons on failure:
// files/ opens, reads and writes; only regular files are read.

#include "common/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pf::imaging::detail {

// The whole file, or at most maxBytes of its start.
Result<std::vector<std::uint8_t>> readFile(const std::string& path,
                                           std::size_t maxBytes = SIZE_MAX);

// Creates or replaces path with the bytes; fails when any write fails.
Status writeFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace pf::imaging::detail
