// XMLLibLite against pugixml, as ratios that hold from one run to the next: a yardstick for
// making the library faster.
//
// Inputs (bench/xml_bench_documents.h):
//   package.xml    one package description (about 1 KB), read many times over;
//   3000-packages  3000 small, varied package descriptions, each its own document, as the
//                  installer's loader reads one per package folder;
//   catalog-1MB, catalog-10MB  generated catalogs of package descriptions.
// XMLLibLite reads each document's decoded UTF-16 text into a fresh TXMLFile (decoding a file is
// ReadTextFile's job, before the reader); pugixml reads the document's UTF-8 buffer into a fresh
// pugi::xml_document with its default options (load_buffer: it copies the buffer first).
//
// Measures, for each input:
//   parse       reading into fresh, empty documents; the documents are made before and freed
//               after the timed region;
//   parse+free  the same, and freeing the documents inside the timed region;
//   write       TXMLFile::SaveToText against xml_document::save (default flags, indent "\t")
//               into a std::string through an xml_writer, on documents parsed once beforehand;
//               the text made is freed inside the timed region too.
// Before measuring, both libraries read every distinct document once and must find the same
// elements, so that both do the same work; benchmark::DoNotOptimize keeps every result alive.
//
// Method: rounds. Each round visits every input and measure and times XMLLibLite and pugixml
// once each, one right after the other, XMLLibLite first in even rounds and pugixml first in
// odd ones; the ratio of the pair is one sample. Whatever slows the machine for a while (other
// work, the processor's clock) thus falls on both sides of a sample, where timing one library
// for a stretch and then the other lets it fall on one side only. The table gives the median of
// the per-round ratios with their interquartile range, and the median time of one document for
// each library. Each timed region reads or writes a batch of copies of the input of about
// kBatchBytes (one copy of the 10 MB catalog): 3 to 10 ms for pugixml, far above the clock's
// resolution. A first, untimed round warms caches, the allocator and the processor's clock.
// Each timed region starts with the documents of the previous one freed, so neither library pays
// for the other's garbage.
//
// Clock: the calling thread's processor time (CLOCK_THREAD_CPUTIME_ID), user and system. The
// machine is shared (two cores, other builds and tests): a monotonic clock also counts the time
// the thread waits while something else runs, slices of milliseconds that land on either library
// at random. Thread time leaves them out; what other work still costs (shared caches, memory
// bandwidth) falls on both sides of a round alike. Measured at a load average of 2: quartiles
// within +-1 to 5% of the median with thread time, +-4 to 29% with --wall (CLOCK_MONOTONIC).
//
// Allocator: main() tells glibc's allocator to keep all memory it gets (no trimming of the heap,
// no block mapped from the system on its own), and after the warm-up round the heap is grown by
// half, touched, as room for the rounds to come. Otherwise freeing a batch hands its pages back
// to the system and the next batch faults them in again, at about 10 us a page on this virtual
// machine; which library that hits depends on the heap's history (glibc moves its thresholds
// with the largest block freed so far), not on its own work: pugixml, whose 32 KB page per
// document spans more address space than it touches, read the 1 KB package at 9 us a document
// instead of 0.7 (a ratio of 0.15 instead of 2), and the small documents' quartiles lay +-20%
// apart. The last line counts the page faults inside the timed regions, which should stay near 0.
//
// No Google Benchmark table: it timed each library alone, for a stretch each, and would only add
// a minute of figures that do not compare. bench/xml_bench.sh runs this program several times
// and shows how far the runs' medians lie apart.
//
//   xml_bench [--rounds N] [--quick] [--wall]
//     --rounds N  timed rounds (default 41; odd, so that the median is one round's ratio)
//     --quick     7 rounds: a check that everything runs, not a figure to quote
//     --wall      time by CLOCK_MONOTONIC instead of the thread's processor time
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/xml_bench_documents.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "xml/XMLLibLite.h"

namespace {

constexpr int kDefaultRounds = 41;
constexpr int kQuickRounds = 7;
constexpr int kSmallSetSize = 3000;
// Bytes of input per timed region (a batch), in copies of the whole input.
constexpr std::size_t kBatchBytes = std::size_t{6} << 20;

// One input: one document or a set of separate documents, read `Copies` times per batch.
struct Input {
  std::string Name;
  std::vector<std::string> Utf8;
  std::vector<std::u16string> Text;  // the same documents, decoded
  std::size_t Copies = 1;

  Input(std::string name, std::vector<std::string> documents) : Name(std::move(name)), Utf8(std::move(documents)) {
    std::size_t bytes = 0;
    for (const std::string& document : Utf8) {
      Text.push_back(FromUtf8(document));
      bytes += document.size();
    }
    Copies = std::max<std::size_t>(1, (kBatchBytes + bytes / 2) / bytes);
  }
  std::size_t Documents() const { return Utf8.size() * Copies; }
};

// The inputs in the order MakeInputs gives them.
enum InputIndex : std::size_t { kPackage, kPackageSet, kCatalog1MB, kCatalog10MB };

std::vector<Input> MakeInputs() {
  std::vector<Input> inputs;
  inputs.emplace_back("package.xml", std::vector<std::string>{xmlbench::PackageDescription()});
  inputs.emplace_back(std::to_string(kSmallSetSize) + "-packages", xmlbench::PackageSet(kSmallSetSize));
  inputs.emplace_back("catalog-1MB", std::vector<std::string>{xmlbench::Catalog(std::size_t{1} << 20)});
  inputs.emplace_back("catalog-10MB", std::vector<std::string>{xmlbench::Catalog(std::size_t{10} << 20)});
  return inputs;
}

// XMLLibLite and pugixml behind one face: a fresh document, reading the i-th document of an
// input into it, writing it, and counting its elements (the check that both read the same).
struct Ours {
  static constexpr const char* kName = "XMLLibLite";
  using Document = TXMLFile;

  static void Parse(Document& document, const Input& input, std::size_t i) {
    const bool found = document.LoadFromText(input.Text[i]);
    benchmark::DoNotOptimize(found);
  }
  static void Write(Document& document) {
    std::u16string text = document.SaveToText();
    benchmark::DoNotOptimize(text.data());
  }
  static std::size_t Elements(Document& document) {
    std::size_t count = 0;
    std::vector<TXMLNode*> pending{&document.Document};
    while (!pending.empty()) {
      TXMLNode* node = pending.back();
      pending.pop_back();
      for (int i = 0; i < node->ChildCount(); ++i) {
        TXMLNode* child = node->Children.Get(i);
        if (child->Kind.empty()) ++count;
        pending.push_back(child);
      }
    }
    return count;
  }
};

struct Pugi {
  static constexpr const char* kName = "pugixml";
  using Document = pugi::xml_document;

  struct StringWriter final : pugi::xml_writer {
    std::string Text;
    void write(const void* data, std::size_t size) override { Text.append(static_cast<const char*>(data), size); }
  };

  static void Parse(Document& document, const Input& input, std::size_t i) {
    const pugi::xml_parse_result result =
        document.load_buffer(input.Utf8[i].data(), input.Utf8[i].size(), pugi::parse_default, pugi::encoding_utf8);
    benchmark::DoNotOptimize(result.status);
  }
  static void Write(Document& document) {
    StringWriter writer;
    document.save(writer, "\t", pugi::format_default);
    benchmark::DoNotOptimize(writer.Text.data());
  }
  static std::size_t Elements(Document& document) {
    std::size_t count = 0;
    for (pugi::xml_node node = document.first_child(); node;) {
      if (node.type() == pugi::node_element) ++count;
      if (node.first_child()) {
        node = node.first_child();
        continue;
      }
      while (node && !node.next_sibling()) node = node.parent();
      if (node) node = node.next_sibling();
    }
    return count;
  }
};

template <typename Library>
using Documents = std::vector<std::unique_ptr<typename Library::Document>>;

template <typename Library>
Documents<Library> EmptyDocuments(std::size_t count) {
  Documents<Library> documents(count);
  for (auto& document : documents) document = std::make_unique<typename Library::Document>();
  return documents;
}

// Reads every document of one batch into the given empty documents, in input order, copy after copy.
template <typename Library>
void ParseBatch(Documents<Library>& documents, const Input& input) {
  for (std::size_t i = 0; i < documents.size(); ++i) Library::Parse(*documents[i], input, i % input.Utf8.size());
}

// What a timed region took: seconds, and the page faults of this thread (which should be none,
// see the allocator's settings in main).
struct Cost {
  double Seconds = 0;
  long Faults = 0;
};

class Clock {
public:
  explicit Clock(bool wall) : id_(wall ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID) {}
  // Starts a region: the page faults first, so that reading them is not timed.
  Cost Start() const {
    Cost now;
    now.Faults = Faults();
    now.Seconds = Seconds();
    return now;
  }
  // The cost since start.
  Cost Since(const Cost& start) const {
    Cost cost;
    cost.Seconds = Seconds() - start.Seconds;
    cost.Faults = Faults() - start.Faults;
    return cost;
  }
  const char* Name() const { return id_ == CLOCK_MONOTONIC ? "monotonic (wall) time" : "thread processor time"; }

private:
  double Seconds() const {
    timespec now{};
    clock_gettime(id_, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  }
  static long Faults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
  }

  clockid_t id_;
};

enum class Measure { Parse, ParseFree, Write };
constexpr Measure kMeasures[] = {Measure::Parse, Measure::ParseFree, Measure::Write};

const char* NameOf(Measure measure) {
  switch (measure) {
    case Measure::Parse: return "parse";
    case Measure::ParseFree: return "parse+free";
    case Measure::Write: return "write";
  }
  return "";
}

double TargetOf(Measure measure) { return measure == Measure::ParseFree ? 1.5 : 1.3; }

// One library's side of the bench: its documents parsed once for writing, and the timing of a batch.
template <typename Library>
class Side {
public:
  explicit Side(const Input& input) : input_(input), written_(EmptyDocuments<Library>(input.Documents())) {
    ParseBatch<Library>(written_, input_);
  }

  // The cost of one batch; whatever the batch made is freed when this returns.
  Cost Time(Measure measure, const Clock& clock) {
    if (measure == Measure::Write) {
      const Cost start = clock.Start();
      for (auto& document : written_) Library::Write(*document);
      return clock.Since(start);
    }
    Documents<Library> documents = EmptyDocuments<Library>(input_.Documents());
    const Cost start = clock.Start();
    ParseBatch<Library>(documents, input_);
    if (measure == Measure::ParseFree) documents.clear();
    return clock.Since(start);
  }

private:
  const Input& input_;
  Documents<Library> written_;
};

// Per-round times of one input and measure, in seconds per document.
struct Samples {
  std::vector<double> OurTimes, PugiTimes;
};

// ByInput[input][measure], and the page faults inside the timed regions.
struct Results {
  std::vector<std::vector<Samples>> ByInput;
  long OurFaults = 0, PugiFaults = 0;
};

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const std::size_t low = static_cast<std::size_t>(at);
  const std::size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

std::vector<double> Ratios(const std::vector<double>& over, const std::vector<double>& under) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < over.size(); ++i) ratios.push_back(over[i] / under[i]);
  return ratios;
}

// "12.3us" or "45.6ms": one field, so that scripts can split the table on spaces.
std::string Duration(double seconds) {
  char text[32];
  if (seconds >= 1e-3) {
    std::snprintf(text, sizeof text, "%.2fms", seconds * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.2fus", seconds * 1e6);
  }
  return text;
}

constexpr const char* kRowFormat = "%-11s %-20s %11s %11s %7s  %-12s %7s  %-7s %s\n";

void PrintRow(const char* measure, const std::string& input, const std::string& first, const std::string& second,
              const std::vector<double>& ratios, double target) {
  const double median = Quantile(ratios, 0.5), p25 = Quantile(ratios, 0.25), p75 = Quantile(ratios, 0.75);
  char ratio[16], range[32], spread[16], limit[16];
  std::snprintf(ratio, sizeof ratio, "%.2f", median);
  std::snprintf(range, sizeof range, "%.2f-%.2f", p25, p75);
  std::snprintf(spread, sizeof spread, "+-%.1f%%", (p75 - p25) / 2 / median * 100);
  std::snprintf(limit, sizeof limit, "<= %g", target);
  std::printf(kRowFormat, measure, input.c_str(), first.c_str(), second.c_str(), ratio, range, spread, limit,
              median <= target ? "ok" : "OVER");
}

// Bytes the heap holds from the system.
std::size_t HeapSize() { return mallinfo2().arena; }

// Grows the heap by extra bytes, touched, and frees them again: with trimming off they stay with
// the process, as room for the rounds to come.
void ReserveHeap(std::size_t extra) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  const std::size_t target = HeapSize() + extra;
  std::vector<void*> pieces;
  while (HeapSize() < target) {
    void* piece = std::malloc(kPiece);
    if (piece == nullptr) break;
    std::memset(piece, 0, kPiece);
    pieces.push_back(piece);
  }
  for (void* piece : pieces) std::free(piece);
}

struct Options {
  int Rounds = kDefaultRounds;
  bool Wall = false;
};

bool ReadOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--quick") {
      options.Rounds = kQuickRounds;
    } else if (argument == "--wall") {
      options.Wall = true;
    } else if (argument == "--rounds" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      options.Rounds = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N] [--quick] [--wall]\n", argv[0]);
      return false;
    }
  }
  return true;
}

// Times every input and measure for both libraries, round after round, after one untimed round.
Results MeasureRounds(const std::vector<Input>& inputs, int rounds, const Clock& clock) {
  std::vector<std::unique_ptr<Side<Ours>>> ours;
  std::vector<std::unique_ptr<Side<Pugi>>> pugi;
  for (const Input& input : inputs) {
    ours.push_back(std::make_unique<Side<Ours>>(input));
    pugi.push_back(std::make_unique<Side<Pugi>>(input));
  }
  Results results;
  results.ByInput.assign(inputs.size(), std::vector<Samples>(std::size(kMeasures)));
  for (int round = -1; round < rounds; ++round) {
    for (std::size_t in = 0; in < inputs.size(); ++in) {
      for (std::size_t m = 0; m < std::size(kMeasures); ++m) {
        Cost mine, theirs;
        if (round % 2 == 0) {
          mine = ours[in]->Time(kMeasures[m], clock);
          theirs = pugi[in]->Time(kMeasures[m], clock);
        } else {
          theirs = pugi[in]->Time(kMeasures[m], clock);
          mine = ours[in]->Time(kMeasures[m], clock);
        }
        if (round < 0) continue;
        const double documents = static_cast<double>(inputs[in].Documents());
        results.ByInput[in][m].OurTimes.push_back(mine.Seconds / documents);
        results.ByInput[in][m].PugiTimes.push_back(theirs.Seconds / documents);
        results.OurFaults += mine.Faults;
        results.PugiFaults += theirs.Faults;
      }
    }
    if (round < 0) ReserveHeap(HeapSize() / 2);
  }
  return results;
}

// Both libraries must find the same elements in every document, or they do not do the same work.
bool SameElements(const Input& input) {
  for (std::size_t i = 0; i < input.Utf8.size(); ++i) {
    TXMLFile ours;
    Ours::Parse(ours, input, i);
    pugi::xml_document theirs;
    Pugi::Parse(theirs, input, i);
    const std::size_t mine = Ours::Elements(ours), others = Pugi::Elements(theirs);
    if (mine != others) {
      std::fprintf(stderr, "%s: document %zu: XMLLibLite finds %zu elements, pugixml %zu\n", input.Name.c_str(), i,
                   mine, others);
      return false;
    }
  }
  return true;
}

void PrintResults(const std::vector<Input>& inputs, const Results& results, int rounds, const Clock& clock) {
  std::printf("XMLLibLite against pugixml: %d rounds, %s; per round the ratio XMLLibLite / pugixml,\n"
              "here their median and interquartile range; the times are medians for one document.\n"
              "Documents per timed region:",
              rounds, clock.Name());
  for (const Input& input : inputs) std::printf(" %s %zu", input.Name.c_str(), input.Documents());
  std::printf("\n\n");
  std::printf(kRowFormat, "measure", "input", "XMLLibLite", "pugixml", "ratio", "p25-p75", "spread", "target", "");
  for (std::size_t m = 0; m < std::size(kMeasures); ++m) {
    for (std::size_t in = 0; in < inputs.size(); ++in) {
      const Samples& samples = results.ByInput[in][m];
      PrintRow(NameOf(kMeasures[m]), inputs[in].Name, Duration(Quantile(samples.OurTimes, 0.5)),
               Duration(Quantile(samples.PugiTimes, 0.5)), Ratios(samples.OurTimes, samples.PugiTimes),
               TargetOf(kMeasures[m]));
    }
  }

  // Linearity: XMLLibLite's time for the 10 MB catalog over its time for the 1 MB one, per round.
  std::printf("\nXMLLibLite alone, linearity (10 MB against 1 MB; linear is 10):\n");
  std::printf(kRowFormat, "measure", "input", "10MB", "1MB", "ratio", "p25-p75", "spread", "target", "");
  for (Measure measure : {Measure::Parse, Measure::ParseFree}) {
    const std::size_t m = static_cast<std::size_t>(measure);
    const std::vector<double>& ten = results.ByInput[kCatalog10MB][m].OurTimes;
    const std::vector<double>& one = results.ByInput[kCatalog1MB][m].OurTimes;
    PrintRow(NameOf(measure), "catalog-10MB/1MB", Duration(Quantile(ten, 0.5)), Duration(Quantile(one, 0.5)),
             Ratios(ten, one), 11);
  }
  std::printf("\nPage faults inside the timed regions: XMLLibLite %ld, pugixml %ld.\n", results.OurFaults,
              results.PugiFaults);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ReadOptions(argc, argv, options)) return 2;
  // The C library's allocator keeps all the memory it gets: no trimming of the heap, no blocks
  // mapped from the system one by one (which also stops its thresholds moving with the largest
  // block freed so far).
  mallopt(M_TRIM_THRESHOLD, -1);
  mallopt(M_MMAP_MAX, 0);
  FakePlatform machine;
  ScopedPlatform scope(machine);
  const Clock clock(options.Wall);
  const std::vector<Input> inputs = MakeInputs();
  for (const Input& input : inputs) {
    if (!SameElements(input)) return 1;
  }
  const Results results = MeasureRounds(inputs, options.Rounds, clock);
  PrintResults(inputs, results, options.Rounds, clock);
  return 0;
}
