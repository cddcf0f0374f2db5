// The planning path on arbitrary bytes: one input is cut into a package description, a settings
// file and a translation file of a tree in memory (beside a well-formed package), which is then
// linted and planned as KorvelPlan does: discovery, loader, placeholders, checks, translations,
// sorting, the first synchronisation, the preselections and the run, and the text and JSON
// reports. Nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "planner/plan/plan.h"
#include "planner/plan/plan_json.h"
#include "planner/plan/plan_text.h"
#include "planner/profile/profile_machine.h"

namespace {

// What does not depend on the input is made once: the profile and a machine of it with the
// well-formed package and the fuzzed package's installer. That machine is never installed or
// changed; each input plans on a copy of it, a machine of its own, so that nothing one input does
// reaches the next and a crash reproduces from its input alone.
const MachineProfile& Profile() {
  static const MachineProfile profile = MakeProfile(u"win7-sp1", u"x64", std::nullopt, 1033);
  return profile;
}

const ProfileMachine& PristineMachine() {
  static const ProfileMachine machine = [] {
    ProfileMachine made(Profile(), {}, u"C:\\Korvel\\");
    made.AddFile(u"C:\\Korvel\\fuzzed\\setup.exe", "MZ");
    made.AddFile(u"C:\\Korvel\\good\\package.xml",
                 "\xEF\xBB\xBF<package id=\"good\" name=\"Good\" group=\"G\" prereq=\"fuzzed\"><install>"
                 "<cmd path=\"setup.exe\" param=\"/q\"/></install></package>");
    made.AddFile(u"C:\\Korvel\\good\\setup.exe", "MZ");
    // Something for the registry and msi checks to find, in both views.
    made.SetRegistryValue(RegistryRoot::LocalMachine, RegistryView::Bits64, u"Software\\Vendor", u"Version", {1, u"2.5"});
    made.SetRegistryValue(RegistryRoot::LocalMachine, RegistryView::Bits32, u"Software\\Vendor", u"Edition", {1, u"Pro"});
    made.SetInstalledProduct(u"{6A1F0C2E-3B7D-4C55-9E21-1D4B8A7C9F10}", u"1.2.3");
    return made;
  }();
  return machine;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PristineMachine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first two bytes say where the three files part.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t rest = size < 2 ? 0 : size - 2;
  const std::size_t first = rest == 0 ? 0 : data[0] * rest / 255;
  const std::size_t second = rest == 0 ? 0 : first + data[1] * (rest - first) / 255;
  const std::string package = rest == 0 ? std::string() : bytes.substr(2, first);
  const std::string settings = rest == 0 ? std::string() : bytes.substr(2 + first, second - first);
  const std::string translation = rest == 0 ? std::string() : bytes.substr(2 + second);

  const MachineProfile& profile = Profile();
  ProfileMachine machine(PristineMachine());
  machine.AddFile(u"C:\\Korvel\\fuzzed\\package.xml", package);
  machine.AddFile(u"C:\\Korvel\\Korvel.XML", settings);
  machine.AddFile(u"C:\\Korvel\\translation\\fuzzed.xml", translation);

  const std::vector<LintFinding> findings = LintOn(machine);
  // The plan goes into the report's list as it is, not as a copy.
  std::vector<Plan> plans;
  plans.push_back(PlanOn(machine, profile.Name, profile.Release, {}));
  PlanText(plans.front());
  PlanJson(u"fuzzed", plans, findings);
  return 0;
}
