// KorvelPlan: plans a package tree for a described machine (see planner/cli/plan_command.h).
#include <cstdio>
#include <string>
#include <vector>

#include "planner/cli/plan_command.h"
#include "sysinfo/errors.h"

#if defined(_WIN32)
#include <windows.h>

#include "planner/win32/this_machine_win32.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  SetConsoleOutputCP(CP_UTF8);
  const ThisMachineFactory thisMachine = [](const std::u16string& appPath) -> std::unique_ptr<Platform> {
    return std::make_unique<ThisMachine>(appPath);
  };
#else
int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(FromUtf8(argv[i]));
  const ThisMachineFactory thisMachine;
#endif
  std::string out, err;
  const int code = RunPlanCommand(arguments, out, err, thisMachine);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}
