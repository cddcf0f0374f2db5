// JSON written by hand, field by field, for the reports the programs write: strings in UTF-8
// with the escapes JSON requires (a code unit of a broken surrogate pair becomes U+FFFD), fields
// separated by ", " inside an object opened with '{'.
#pragma once

#include <string>
#include <vector>

namespace json {

// A string value: quoted and escaped.
void String(std::string& out, const std::u16string& text);

// The name of the next field of the object being written, with the separator it needs.
void Field(std::string& out, const char* name);

void Text(std::string& out, const char* name, const std::u16string& value);
void TextOrNull(std::string& out, const char* name, const std::u16string& value);  // null when empty
void Flag(std::string& out, const char* name, bool value);
void Number(std::string& out, const char* name, long long value);
void Null(std::string& out, const char* name);
void Texts(std::string& out, const char* name, const std::vector<std::u16string>& texts);

// A list of objects, each on a line of its own behind indent, each object's fields written by
// add.
template <typename Item, typename Add>
void Objects(std::string& out, const char* name, const std::vector<Item>& items, Add add,
             const char* indent = "\n      ") {
  Field(out, name);
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += indent;
    out += '{';
    add(items[i]);
    out += '}';
  }
  out += ']';
}

}  // namespace json
