#include "installer/startup/run_options.h"

#include "sysinfo/ascii_case.h"
#include "sysinfo/integer_text.h"
#include "sysinfo/paths.h"

TRunOptions RunOptions;

void ReadSwitches(const std::vector<std::u16string>& arguments, TRunOptions& options) {
  for (const std::u16string& argument : arguments) {
    const std::u16string lowered = TrimText(AsciiLowered(argument));
    if (lowered == u"/debug") options.DebugMode = true;
    if (lowered == u"/silent") options.SilentMode = true;
    if (lowered == u"/exitcode") options.ExitCodes = true;
    if (lowered == u"/requireintegrity") options.RequireIntegrity = true;
    const std::u16string result = u"/result";
    if (lowered == result) options.ResultFile = kDefaultResultFile;
    if (lowered.starts_with(result + u":")) {
      const std::u16string name = TrimText(TrimText(argument).substr(result.size() + 1));
      options.ResultFile = name.empty() ? std::u16string(kDefaultResultFile) : name;
    }
  }
}

std::int16_t CountdownFromText(const std::u16string& text, std::int16_t previous) {
  const std::optional<std::int32_t> value = ParseInteger(text, HexNumbers::SignedValue);
  if (!value) return previous;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFFu));
}

