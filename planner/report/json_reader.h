// A small JSON reader of our own for the fleet report, which reads thousands of result files in
// one go: one pass over UTF-8 text makes a flat tree of the values in one array, in document order
// (a value's members follow it), without an allocation per value. Strings and numbers stay where
// they are in the text; only a string with a backslash escape is decoded, into one buffer of the
// document. Every string is valid UTF-8 once read.
//
// The reader takes JSON as RFC 8259 writes it and nothing else: no comments, no trailing commas,
// no single quotes. It never reads outside the text and never recurses: arrays and objects
// nested deeper than kMaxJsonDepth make an error, as do bytes that are not UTF-8. A \u escape of
// half a surrogate pair without its other half reads as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kMaxJsonDepth = 64;

enum class JsonKind : std::uint8_t { Null, False, True, Number, String, Array, Object };

// One value of the tree. An object's members are its fields' names and values in turn (a name is
// a String value), an array's its items.
struct JsonValue {
  JsonKind Kind = JsonKind::Null;
  bool Decoded = false;       // a string with escapes: its text is in the document's buffer
  std::uint32_t Offset = 0;   // strings and numbers: where their text starts (see Decoded)
  std::uint32_t Length = 0;   // strings and numbers: their text's bytes; arrays and objects: their members
  std::uint32_t End = 0;      // the index of the first value after this one and all it holds
};

enum class JsonErrorKind : std::uint8_t {
  None,
  CutOff,   // the text ends inside the value
  NotUtf8,  // bytes that are not UTF-8
  Syntax,   // anything else; Reason says what
};

struct JsonError {
  JsonErrorKind Kind = JsonErrorKind::None;
  std::size_t Offset = 0;  // bytes from the start of the text, counted from 0; the text's size when cut off
  const char* Reason = "";  // "unexpected character", "cut off", ...
};

class JsonDocument {
public:
  // Reads text as one JSON value with white space around it (and a UTF-8 byte-order mark before
  // it when byteOrderMark). False, with Error() saying why, when it is not. The document refers
  // to text, which must outlive it; a document may be read into again, which keeps its memory.
  bool Parse(std::string_view text, bool byteOrderMark = false);
  const JsonError& Error() const { return error_; }

  // Valid after a Parse that succeeded.
  const JsonValue& Root() const { return values_.front(); }
  std::size_t ValueCount() const { return values_.size(); }

  // A string's text, UTF-8; a number's text as written. Valid as long as the document and its
  // text are, until the next Parse.
  std::string_view Text(const JsonValue& value) const;
  std::u16string Utf16(const JsonValue& value) const;
  // A number that is a whole number from min to max (no fraction, no exponent); none otherwise.
  std::optional<std::int64_t> Whole(const JsonValue& value, std::int64_t min, std::int64_t max) const;

  // The members of an array or object, walked as
  //   for (const JsonValue* item = doc.First(array); item; item = doc.Next(array, *item))
  // For an object they come in pairs: name, then value (the value is Next(object, name)).
  const JsonValue* First(const JsonValue& container) const;
  const JsonValue* Next(const JsonValue& container, const JsonValue& member) const;

private:
  bool Fail(JsonErrorKind kind, const char* at, const char* reason);
  bool Unexpected(const char* at);
  bool CutOff();
  bool ParseFieldName(const char*& p);
  bool ParseString(const char*& p);
  bool DecodeEscapes(const char*& p, const char* start);
  bool ParseNumber(const char*& p);
  bool ParseWord(const char*& p, std::string_view word, JsonKind kind);

  std::string_view text_;
  std::vector<JsonValue> values_;
  std::string decoded_;  // the text of strings with escapes, one after another
  JsonError error_;
};

// UTF-8 to UTF-16, appended to out. Bytes that are not UTF-8 become U+FFFD.
void AppendUtf16(std::u16string& out, std::string_view utf8);
