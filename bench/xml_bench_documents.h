// The documents xml_bench reads and writes, generated in memory and the same in every run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace xmlbench {

// A package description as the installer reads it (about 1 KB, CR LF line ends).
std::string PackageDescription();

// A catalog of package descriptions with a comment and some element text, about bytes long.
std::string Catalog(std::size_t bytes);

// count package descriptions as the installer's loader finds them, one per package folder: each
// its own document of about 0.9 to 1.3 KB with '\n' line ends, varied from one to the next (ids,
// names with umlauts, a variable, an os check, a file check, an install element with two cmd
// elements, the second holding a check of its own), each element carrying 4 to 10 attributes.
// Deterministic: a fixed seed, so every run reads the same set.
std::vector<std::string> PackageSet(int count);

}  // namespace xmlbench
