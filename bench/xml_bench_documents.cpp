/*
 * Builds the bench's input documents as UTF-8 text in memory: one fixed package description, a
 * catalog grown from one package template until it reaches a byte count, and a set of separate
 * package documents drawn from a seeded std::minstd_rand. PackageSet passes one generator through
 * PackageXml for every index in turn, and PackageXml draws from it for attribute values and,
 * through OpenTag and Pick, for which optional attributes appear. The standard fixes minstd_rand's
 * sequence, so the set only stays the same while the order of draws does: adding, dropping or
 * moving one draw changes every document after it.
 */
#include "bench/xml_bench_documents.h"

#include <array>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>

namespace xmlbench {

std::string PackageDescription() {
  // Non-ASCII bytes are hex escapes, split into separate literals so that the escape does not
  // swallow the hex-digit letters that follow it.
  return "<package id=\"viewer\" priority=\"50\" name=\"Beispielbetrachter\" group=\"Werkzeuge\" checked=\"0\" "
         "desc=\"Wird nur angeboten, wenn die Pr\xC3\xBC" "fsumme der Nutzlast stimmt und kernel32.dll vorhanden ist.\">\r\n"
         "\t<check type=\"file\" condition=\"exist\" path=\"%windir%\\system32\\kernel32.dll\"/>\r\n"
         "\t<check type=\"file\" condition=\"md5\" value=\"b168c2273b883ade28e34502296ff315\" path=\"%package%\\payload.txt\"/>\r\n"
         "\t<check type=\"os\" condition=\">=\" value=\"6.1\"/>\r\n"
         "\t<variable name=\"setup\" value=\"%package%\\setup.exe\"/>\r\n"
         "\t<install>\r\n"
         "\t\t<cmd path=\"%setup%\" param=\"/exit 0\" name=\"Beispielwerkzeuge (alle Systeme)\"/>\r\n"
         "\t\t<cmd path=\"setup.exe\" param=\"/exit 1603\" arch=\"x64\">\r\n"
         "\t\t\t<check type=\"file\" condition=\"&lt;\" value=\"99.0\" path=\"%windir%\\system32\\kernel32.dll\"/>\r\n"
         "\t\t</cmd>\r\n"
         "\t</install>\r\n"
         "</package>\r\n";
}

std::string Catalog(std::size_t bytes) {
  std::string out = "<catalog version=\"1\">\r\n";
  // The size is checked only before each block, so the result overshoots bytes by up to one block
  // plus the closing tag; with bytes 0 it is just the empty catalog root.
  for (int i = 0; out.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    out += "<!-- package " + n + " -->\r\n";
    // Everything comes from the index, with no randomness: block 123 gets id "p123", priority 23
    // and group 4.
    out += "<package id=\"p" + n + "\" priority=\"" + std::to_string(i % 100) + "\" name=\"Paket " + n +
           "\" group=\"Gruppe " + std::to_string(i % 7) + "\" checked=\"1\">\r\n"
           "\t<check type=\"file\" condition=\"notexist\" path=\"%programfiles%\\Vendor\\p" + n + "\\app.exe\"/>\r\n"
           "\t<description>Installiert Paket " + n + " mit allen Komponenten.</description>\r\n"
           "\t<install>\r\n"
           "\t\t<cmd path=\"%package%\\setup" + n + ".msi\" param=\"/qn /norestart\"/>\r\n"
           "\t</install>\r\n"
           "</package>\r\n";
  }
  return out + "</catalog>\r\n";
}

namespace {

using Attribute = std::pair<std::string_view, std::string>;

// Once this many attributes are written, the remaining optional ones are dropped without a coin
// toss.
constexpr int kMostAttributes = 10;

// "<name" with the first required attributes (4 or more) and each further one by a coin toss,
// up to kMostAttributes in all; the caller closes the tag. (One list, since the elements of a
// braced list are evaluated in order, and the values draw from random.)
std::string OpenTag(std::string_view name, std::size_t required, const std::vector<Attribute>& attributes,
                    std::minstd_rand& random) {
  std::string tag = "<" + std::string(name);
  int count = 0;
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    // The cap test comes before the draw, so an attribute skipped for the cap costs no random
    // number.
    if (i >= required && (count == kMostAttributes || random() % 2 != 0)) continue;
    tag += " " + std::string(attributes[i].first) + "=\"" + attributes[i].second + "\"";
    ++count;
  }
  // Left open so the caller appends '>' when children follow or '/>' for an empty element.
  return tag;
}

template <std::size_t N>
std::string_view Pick(const std::array<std::string_view, N>& choices, std::minstd_rand& random) {
  return choices[random() % N];
}

// The same split-literal escapes as in PackageDescription.
constexpr std::array<std::string_view, 8> kProducts = {
    "Pr\xC3\xBC" "fwerkzeug", "Gr\xC3\xB6\xC3\x9F" "enrechner", "\xC3\x9C" "bersetzungshilfe",
    "Schl\xC3\xBC" "sselverwaltung", "B\xC3\xBC" "ropaket", "Datei\xC3\xB6" "ffner",
    "M\xC3\xA4" "rchenleser", "Stra\xC3\x9F" "enkarte"};
constexpr std::array<std::string_view, 4> kOsConditions = {">=", "<", "=", "<="};
constexpr std::array<std::string_view, 5> kOsVersions = {"5.1", "6.0", "6.1", "6.2", "10.0"};
constexpr std::array<std::string_view, 4> kFileConditions = {"exist", "notexist", "version", "md5"};
constexpr std::array<std::string_view, 3> kArchitectures = {"x86", "x64", "all"};

std::string PackageXml(int index, std::minstd_rand& random) {
  char id[16];
  // Zero-padded to five digits: index 42 gives "00042", so the id "pkg00042".
  std::snprintf(id, sizeof id, "%05d", index);
  const std::string n = id;
  const std::string product = std::string(Pick(kProducts, random)) + " " + n;
  // Major 1 to 9, minor 0 to 19: draws 5 and 37 give "6.17".
  const std::string major = std::to_string(1 + random() % 9);
  const std::string version = major + "." + std::to_string(random() % 20);
  // The braced list is built, and all its values drawn, before OpenTag runs, so a dropped
  // attribute still consumed its draw; with 5 of 10 required, the package tag then makes five coin
  // tosses.
  std::string out = OpenTag("package", 5,
                            {{"id", "pkg" + n},
                             {"priority", std::to_string(random() % 100)},
                             {"name", product},
                             {"group", "Gruppe " + std::to_string(random() % 12)},
                             {"desc", "Installiert " + product + " f\xC3\xBC" "r alle Benutzer, wenn die Pr\xC3\xBC"
                                      "fung gelingt."},
                             {"checked", std::to_string(random() % 2)},
                             {"version", version},
                             {"size", std::to_string(100 + random() % 90000)},
                             {"hidden", "0"},
                             {"vendor", "Gro\xC3\x9F" "h\xC3\xA4ndler GmbH"}},
                            random);
  // Each piece begins by closing the previous tag, so its leading '/>' or '>' decides whether the
  // previous element is empty or holds children.
  out += ">\n\t" + OpenTag("variable", 4,
                           {{"name", "setup"},
                            {"value", "%package%\\setup" + n + ".exe"},
                            {"scope", "package"},
                            {"type", "path"},
                            {"readonly", "1"},
                            {"comment", "Installationsprogramm von " + product}},
                           random);
  out += "/>\n\t" + OpenTag("check", 4,
                            {{"type", "os"},
                             {"condition", std::string(Pick(kOsConditions, random))},
                             {"value", std::string(Pick(kOsVersions, random))},
                             {"message", "Dieses Betriebssystem wird nicht unterst\xC3\xBC" "tzt."},
                             {"arch", std::string(Pick(kArchitectures, random))},
                             {"servicepack", std::to_string(random() % 4)}},
                            random);
  out += "/>\n\t" + OpenTag("check", 5,
                            {{"type", "file"},
                             {"condition", std::string(Pick(kFileConditions, random))},
                             {"path", "%programfiles%\\" + product + "\\bin\\start" + n + ".exe"},
                             {"value", version},
                             {"message", "Die Datei fehlt oder ist veraltet."},
                             {"arch", std::string(Pick(kArchitectures, random))},
                             {"required", "1"}},
                            random);
  out += "/>\n\t" + OpenTag("install", 4,
                            {{"reboot", std::to_string(random() % 2)},
                             {"timeout", "600"},
                             {"mode", "silent"},
                             {"order", "1"},
                             {"log", "%temp%\\install" + n + ".log"}},
                            random);
  out += ">\n\t\t" + OpenTag("cmd", 4,
                             {{"path", "%setup%"},
                              {"param", "/quiet /norestart"},
                              {"name", product + " (alle Systeme)"},
                              {"arch", "x86"},
                              {"wait", "1"},
                              {"workdir", "%package%"},
                              {"exitcodes", "0,3010"}},
                             random);
  out += "/>\n\t\t" + OpenTag("cmd", 4,
                              {{"path", "x64\\setup.exe"},
                               {"param", "/quiet"},
                               {"name", product + " (64 Bit)"},
                               {"arch", "x64"},
                               {"wait", "1"},
                               {"hidden", "1"}},
                              random);
  out += ">\n\t\t\t" + OpenTag("check", 4,
                               {{"type", "file"},
                                {"condition", "<"},
                                {"value", version},
                                {"path", "%programfiles%\\Paket" + n + "\\tool.exe"},
                                {"message", "\xC3\x84" "ltere Fassung gefunden."}},
                               random);
  // Closes the second cmd, install and package, the elements left open above.
  out += "/>\n\t\t</cmd>\n\t</install>\n</package>\n";
  return out;
}

}  // namespace

std::vector<std::string> PackageSet(int count) {
  // Fixed seed with a fresh generator per call: equal counts give equal sets, and a smaller count
  // gives a prefix of a larger set.
  std::minstd_rand random(20240611);
  std::vector<std::string> set;
  set.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) set.push_back(PackageXml(i, random));
  return set;
}

}  // namespace xmlbench
