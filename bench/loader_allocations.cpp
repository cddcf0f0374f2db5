// Heap allocations per package file: the XML library's reading and writing alone, and the
// installer's whole loading of a package (LoadPackageFile), on package files shaped like the
// start-up benchmark's, with placeholders (the full round trip) and without any "%".
//
//   loader_allocations [PACKAGES]
//
// Every allocation of the program goes through the operator new below, which counts; the figures
// are the counts divided by the number of packages.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "installer/startup/package_loader.h"
#include "installer/texts/message_table.h"
#include "installer/window/model/selection_rules.h"
#include "sysinfo/errors.h"
#include "sysinfo/fake/fake_platform.h"
#include "sysinfo/os_info.h"
#include "sysinfo/paths.h"
#include "xml/XMLLibLite.h"

namespace {
// Every form of operator new below increments this count; Report divides the rise since a snapshot
// by the number of packages.
std::size_t allocations = 0;
}  // namespace

// Plain and aligned forms alike: the standard memory resource of the heap uses the aligned ones.
void* operator new(std::size_t size) {
  ++allocations;
  // A request for zero bytes still gets its own non-null pointer, because malloc is asked for one
  // byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  ++allocations;
  const std::size_t align = static_cast<std::size_t>(alignment);
  // aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded up.
  // Size 40 with alignment 32 gives (40 + 31) / 32 * 32 = 64; size 0 gives 0 + 32 = 32, so the
  // size is never zero.
  if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align + (size == 0 ? align : 0))) return p;
  throw std::bad_alloc();
}
// Both new forms take their memory from malloc or aligned_alloc, so every delete form hands it
// back to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// Builds the text of one package file. With placeholders, the setup path becomes %setup% and a
// variable element defines it, and kernel32 sits under %windir%; without them, both paths are
// literal. The index varies the priority (50 to 56) and the group (one of 50).
std::string PackageXml(int index, bool placeholders) {
  const std::string n = std::to_string(index);
  const std::string setup = placeholders ? "%setup%" : "setup.exe";
  const std::string kernel = placeholders ? "%windir%\\system32\\kernel32.dll" : "C:\\Windows\\system32\\kernel32.dll";
  std::string xml = "<package id=\"pkg" + n + "\" priority=\"" + std::to_string(50 + index % 7) + "\" name=\"Paket " + n +
                    "\" group=\"Gruppe " + std::to_string(index % 50) + "\" desc=\"Beispielpaket " + n +
                    " f\xC3\xBCr den Start-up-Vergleich.\">\n";
  if (placeholders) xml += "\t<variable name=\"setup\" value=\"%package%\\setup.exe\"/>\n";
  xml += "\t<check type=\"os\" condition=\">=\" value=\"5.1\"/>\n"
         "\t<check type=\"file\" condition=\"exist\" path=\"" + kernel + "\"/>\n"
         "\t<install>\n"
         "\t\t<cmd path=\"" + setup + "\" param=\"/quiet /norestart\" name=\"Paket " + n + "\"/>\n"
         "\t\t<cmd path=\"x64\\setup.exe\" param=\"/quiet\" arch=\"x64\">\n"
         "\t\t\t<check type=\"file\" condition=\"<\" value=\"2.0\" path=\"C:\\Programme\\Paket" + n + "\\tool.exe\"/>\n"
         "\t\t</cmd>\n"
         "\t</install>\n"
         "</package>\n";
  return xml;
}

void Report(const char* what, std::size_t before, int packages) {
  std::printf("  %-34s %8.1f\n", what, static_cast<double>(allocations - before) / packages);
}

void Measure(FakePlatform& machine, int packages, bool placeholders) {
  std::vector<std::u16string> files, texts;
  for (int i = 0; i < packages; ++i) {
    const std::u16string dir = u"C:\\Setup\\folder" + FromUtf8(std::to_string(i % 50)) + u"\\package" +
                               FromUtf8(std::to_string(i)) + u"\\";
    const std::string xml = PackageXml(i, placeholders);
    // The fake file starts with the UTF-8 byte order mark, while texts keeps the bare XML for
    // LoadFromText.
    machine.AddFile(dir + u"package.xml", "\xEF\xBB\xBF" + xml);
    machine.AddFile(dir + u"setup.exe", "MZ");
    files.push_back(dir + u"package.xml");
    texts.push_back(FromUtf8(xml));
  }
  std::printf("%s placeholders, allocations per package:\n", placeholders ? "With" : "Without");
  std::size_t before = allocations;
  for (const std::u16string& text : texts) {
    // The document lives inside the loop, so its construction and destruction count toward each
    // package.
    TXMLFile document;
    document.LoadFromText(text);
  }
  Report("read into a new document", before, packages);
  // A single document is reloaded for every text, then written out, to show what reuse saves.
  TXMLFile document;
  before = allocations;
  for (const std::u16string& text : texts) {
    document.LoadFromText(text);
    (void)document.SaveToText();
  }
  Report("read again into one, and written", before, packages);
  SelectionLists lists;
  // The lists reserve room before the snapshot, so their own growth does not count against
  // loading.
  lists.Reserve(packages);
  before = allocations;
  for (const std::u16string& file : files) LoadPackageFile(file, lists);
  Report("LoadPackageFile", before, packages);
}

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric argument makes atoi return 0, and the program ends with 2.
  const int packages = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (packages <= 0) return 2;
  for (bool placeholders : {true, false}) {
    // Each pass gets a new machine, so no files are left over from the pass before. The
    // environment and the kernel32 file supply what %windir% and the file check name.
    FakePlatform machine;
    machine.SetEnvironment(u"systemdrive", u"C:");
    machine.SetEnvironment(u"windir", u"C:\\Windows");
    machine.AddFile(u"C:\\Windows\\system32\\kernel32.dll", "MZ");
    // The Init calls and Measure run while this scope has the fake machine installed.
    ScopedPlatform scope(machine);
    InitAppStartPath();
    InitOSInfo();
    InitMessageTable();
    Measure(machine, packages, placeholders);
  }
  return 0;
}
