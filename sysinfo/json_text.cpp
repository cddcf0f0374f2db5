/*
 * Appends JSON text to a caller's string. String converts its text to UTF-8 and escapes it. Field
 * decides from the last character written whether a ", " separator is needed, and each typed
 * writer puts a field name before its value.
 */
#include "sysinfo/json_text.h"

#include <cstdio>

#include "sysinfo/errors.h"

namespace json {

void String(std::string& out, const std::u16string& text) {
  out += '"';
  for (const char c : ToUtf8(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void Field(std::string& out, const char* name) {
  // No separator goes right after "{" or a blank. out must not be empty, since its last character
  // is read.
  if (out.back() != '{' && out.back() != ' ') out += ", ";
  out += '"';
  out += name;
  out += "\": ";
}

void Text(std::string& out, const char* name, const std::u16string& value) {
  Field(out, name);
  String(out, value);
}

void TextOrNull(std::string& out, const char* name, const std::u16string& value) {
  if (value.empty()) return Null(out, name);
  Text(out, name, value);
}

void Flag(std::string& out, const char* name, bool value) {
  Field(out, name);
  out += value ? "true" : "false";
}

void Number(std::string& out, const char* name, long long value) {
  Field(out, name);
  out += std::to_string(value);
}

void Null(std::string& out, const char* name) {
  Field(out, name);
  out += "null";
}

void Texts(std::string& out, const char* name, const std::vector<std::u16string>& texts) {
  Field(out, name);
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    String(out, texts[i]);
  }
  out += ']';
}

}  // namespace json
