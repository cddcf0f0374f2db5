/*
 * Reads TRunOptions from the command line and the settings' run element, and parses counts and
 * countdown lengths. ReadSwitches only sets fields and never clears them, so flags the settings
 * file adds later join the switches. ReadRunElement changes a policy field only when its attribute
 * is present and holds a valid count.
 */
#include "installer/startup/run_options.h"

#include "sysinfo/ascii_case.h"
#include "sysinfo/integer_text.h"
#include "sysinfo/paths.h"
#include "xml/XMLLibLite.h"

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
      // The offset measured on lowered is applied to the argument trimmed the same way, and the
      // name is cut from that so it keeps its own letter case.
      const std::u16string name = TrimText(TrimText(argument).substr(result.size() + 1));
      options.ResultFile = name.empty() ? std::u16string(kDefaultResultFile) : name;
    }
  }
}

std::int16_t CountdownFromText(const std::u16string& text, std::int16_t previous) {
  const std::optional<std::int32_t> value = ParseInteger(text, HexNumbers::SignedValue);
  if (!value) return previous;
  // Masking through unsigned types wraps the number: 40000 becomes 0x9C40, read back as -25536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFFu));
}


std::optional<std::uint32_t> ParseCount(const std::u16string& text) {
  // Ten digits at most keep the 64-bit sum from overflowing; 4294967296 passes this test and is
  // refused below.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  if (value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

void ReadRunElement(TXMLNode* run, RunPolicy& policy) {
  TXMLAttributeList& a = run->Attributes;
  const auto count = [&](const char16_t* name, std::uint32_t& setting) {
    if (a.Find(name) == nullptr) return;
    if (const std::optional<std::uint32_t> value = ParseCount(a.ValueOf(name))) setting = *value;
  };
  count(u"timeout", policy.DefaultTimeoutSeconds);
  count(u"busytries", policy.BusyTries);
  count(u"busywait", policy.BusyWaitSeconds);
  if (policy.BusyTries == 0) policy.BusyTries = 1;
  if (a.Find(u"pendingrestart") != nullptr) {
    // Any value other than stop sets false, which clears a stop read earlier.
    policy.StopWhenRestartPending = AsciiLowered(a.ValueOf(u"pendingrestart")) == u"stop";
  }
}
