// The document a package file's text becomes before the loader evaluates it: read, written out,
// its placeholders (placeholders.h) replaced in the written text, and read again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class TXMLFile;

enum class PackageRoundTrip {
  // Written out and read again only when that can change the document: not when the text holds
  // no '%' and the document comes back as it is (RereadsAsItself) within the length limit.
  WhenItCanChange,
  // Always written out and read again.
  Always,
};

// Reads source, the decoded text of the package file that lies in directory, into document,
// writes it out, replaces the placeholders and reads the result again, all within
// PackageTextLimit(source.size()). Returns why the file yields nothing (the loader's reason for
// leaving it out), or nothing when document holds the package to evaluate as its first node.
// Either round trip gives the same document and the same reasons.
std::optional<std::u16string_view> ReadPackageDocument(std::u16string source, const std::u16string& directory,
                                                       TXMLFile& document,
                                                       PackageRoundTrip roundTrip = PackageRoundTrip::WhenItCanChange);
