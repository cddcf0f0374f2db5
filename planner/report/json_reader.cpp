#include "planner/report/json_reader.h"

#include <array>
#include <cstring>

#include "sysinfo/errors.h"

namespace {

using Byte = unsigned char;

// Bytes that stand for themselves inside a string: printable ASCII but the quote and the
// backslash.
constexpr std::array<bool, 256> kPlainInString = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipSpace(const char*& p, const char* end) {
  while (p != end && IsSpace(*p)) ++p;
}

// The length of the UTF-8 sequence of a code point from U+0080 that starts at p: 2 to 4, 0 when
// the bytes are not one, -1 when they are its start but the text ends first.
int MultiByteSequence(const char* p, const char* end) {
  const Byte lead = static_cast<Byte>(*p);
  int length;
  Byte low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;        // no overlong forms
    else if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;        // no overlong forms
    else if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (end - p <= i) return -1;
    const Byte next = static_cast<Byte>(p[i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits of a \u escape whose 'u' is at p[-1]: the code unit, -1 when a digit is
// not one (at is set to it), -2 when the text ends first.
int EscapedUnit(const char* p, const char* end, const char*& at) {
  int unit = 0;
  for (int i = 0; i < 4; ++i) {
    if (p + i == end) return -2;
    const int digit = HexDigit(p[i]);
    if (digit < 0) {
      at = p + i;
      return -1;
    }
    unit = unit * 16 + digit;
  }
  return unit;
}

}  // namespace

bool JsonDocument::Fail(JsonErrorKind kind, const char* at, const char* reason) {
  error_ = {kind, static_cast<std::size_t>(at - text_.data()), reason};
  return false;
}

bool JsonDocument::CutOff() { return Fail(JsonErrorKind::CutOff, text_.data() + text_.size(), "cut off"); }

// A byte that cannot stand where it is: not UTF-8, the start of a character the text ends in
// (such as a cut byte-order mark), or a character JSON does not allow there.
bool JsonDocument::Unexpected(const char* at) {
  if (static_cast<Byte>(*at) >= 0x80) {
    const int length = MultiByteSequence(at, text_.data() + text_.size());
    if (length < 0) return CutOff();
    if (length == 0) return Fail(JsonErrorKind::NotUtf8, at, "not UTF-8");
  }
  return Fail(JsonErrorKind::Syntax, at, "unexpected character");
}

bool JsonDocument::Parse(std::string_view text, bool byteOrderMark) {
  text_ = text;
  values_.clear();
  decoded_.clear();
  error_ = {};
  const char* p = text.data();
  const char* const end = p + text.size();
  // Offsets and indexes are 32 bits wide; there is at most one value per byte.
  if (text.size() >= 0xFFFFFFFFu) return Fail(JsonErrorKind::Syntax, p, "larger than 4 GB");
  if (byteOrderMark && text.size() >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  // About one value per ten bytes in the files we read; growing beyond that costs a few copies.
  values_.reserve(text.size() / 10 + 4);

  std::uint32_t open[kMaxJsonDepth];  // the arrays and objects the reader is inside
  int depth = 0;
  for (;;) {
    // A value starts here.
    SkipSpace(p, end);
    if (p == end) return CutOff();
    bool closed = false;  // an array or object closed right after it opened
    switch (*p) {
      case '{':
      case '[': {
        if (depth == kMaxJsonDepth) return Fail(JsonErrorKind::Syntax, p, "nested deeper than 64 levels");
        const bool object = *p == '{';
        open[depth++] = static_cast<std::uint32_t>(values_.size());
        values_.push_back({object ? JsonKind::Object : JsonKind::Array, false, static_cast<std::uint32_t>(p - text.data()), 0, 0});
        ++p;
        SkipSpace(p, end);
        if (p == end) return CutOff();
        if (*p == (object ? '}' : ']')) {
          closed = true;
        } else if (object) {
          if (!ParseFieldName(p)) return false;
          continue;
        } else {
          continue;
        }
        break;
      }
      case '"':
        if (!ParseString(p)) return false;
        break;
      case 't':
        if (!ParseWord(p, "true", JsonKind::True)) return false;
        break;
      case 'f':
        if (!ParseWord(p, "false", JsonKind::False)) return false;
        break;
      case 'n':
        if (!ParseWord(p, "null", JsonKind::Null)) return false;
        break;
      default:
        if (*p != '-' && !IsDigit(*p)) return Unexpected(p);
        if (!ParseNumber(p)) return false;
    }
    // A value ended: it is one more member of the array or object around it, which goes on with
    // a comma or closes.
    for (;;) {
      if (closed) {
        values_[open[--depth]].End = static_cast<std::uint32_t>(values_.size());
        ++p;
        closed = false;
      }
      if (depth == 0) {
        SkipSpace(p, end);
        if (p != end) return Unexpected(p);
        return true;
      }
      JsonValue& around = values_[open[depth - 1]];
      ++around.Length;
      SkipSpace(p, end);
      if (p == end) return CutOff();
      const bool object = around.Kind == JsonKind::Object;
      if (*p == (object ? '}' : ']')) {
        closed = true;
        continue;
      }
      if (*p != ',') return Unexpected(p);
      ++p;
      if (object) {
        SkipSpace(p, end);
        if (p == end) return CutOff();
        if (!ParseFieldName(p)) return false;
      }
      break;
    }
  }
}

// A field's name from its opening quote at p, and the colon behind it; p ends behind the colon.
bool JsonDocument::ParseFieldName(const char*& p) {
  const char* const end = text_.data() + text_.size();
  if (*p != '"') return Unexpected(p);
  if (!ParseString(p)) return false;
  SkipSpace(p, end);
  if (p == end) return CutOff();
  if (*p != ':') return Unexpected(p);
  ++p;
  return true;
}

// A string from its opening quote at p; p ends behind its closing quote.
bool JsonDocument::ParseString(const char*& p) {
  const char* const end = text_.data() + text_.size();
  const char* const start = ++p;
  for (;;) {
    while (p != end && kPlainInString[static_cast<Byte>(*p)]) ++p;
    if (p == end) return CutOff();
    const Byte c = static_cast<Byte>(*p);
    if (c == '"') break;
    if (c == '\\') return DecodeEscapes(p, start);
    if (c < 0x20) return Fail(JsonErrorKind::Syntax, p, "control character in a string");
    const int length = MultiByteSequence(p, end);
    if (length < 0) return CutOff();
    if (length == 0) return Fail(JsonErrorKind::NotUtf8, p, "not UTF-8");
    p += length;
  }
  const std::uint32_t index = static_cast<std::uint32_t>(values_.size());
  values_.push_back({JsonKind::String, false, static_cast<std::uint32_t>(start - text_.data()),
                     static_cast<std::uint32_t>(p - start), index + 1});
  ++p;
  return true;
}

// The rest of a string whose text from start holds an escape at p: its text decoded into the
// document's buffer.
bool JsonDocument::DecodeEscapes(const char*& p, const char* start) {
  const char* const end = text_.data() + text_.size();
  const std::size_t offset = decoded_.size();
  decoded_.append(start, p);
  for (;;) {
    const char* const plain = p;
    while (p != end && kPlainInString[static_cast<Byte>(*p)]) ++p;
    decoded_.append(plain, p);
    if (p == end) return CutOff();
    const Byte c = static_cast<Byte>(*p);
    if (c == '"') break;
    if (c < 0x20) return Fail(JsonErrorKind::Syntax, p, "control character in a string");
    if (c >= 0x80) {
      const int length = MultiByteSequence(p, end);
      if (length < 0) return CutOff();
      if (length == 0) return Fail(JsonErrorKind::NotUtf8, p, "not UTF-8");
      decoded_.append(p, p + length);
      p += length;
      continue;
    }
    // A backslash.
    const char* const escape = p++;
    if (p == end) return CutOff();
    switch (*p++) {
      case '"': decoded_ += '"'; break;
      case '\\': decoded_ += '\\'; break;
      case '/': decoded_ += '/'; break;
      case 'b': decoded_ += '\b'; break;
      case 'f': decoded_ += '\f'; break;
      case 'n': decoded_ += '\n'; break;
      case 'r': decoded_ += '\r'; break;
      case 't': decoded_ += '\t'; break;
      case 'u': {
        const char* bad = p;
        const int unit = EscapedUnit(p, end, bad);
        if (unit == -2) return CutOff();
        if (unit < 0) return Fail(JsonErrorKind::Syntax, bad, "bad \\u escape");
        p += 4;
        std::uint32_t code = static_cast<std::uint32_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          // The first half of a pair: the second must follow as an escape of its own.
          int low = -1;
          if (end - p >= 6 && p[0] == '\\' && p[1] == 'u') low = EscapedUnit(p + 2, end, bad);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
            p += 6;
          } else {
            code = 0xFFFD;
          }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
          code = 0xFFFD;
        }
        AppendUtf8(decoded_, code);
        break;
      }
      default:
        return Fail(JsonErrorKind::Syntax, escape, "bad escape");
    }
  }
  if (decoded_.size() >= 0xFFFFFFFFu) return Fail(JsonErrorKind::Syntax, p, "larger than 4 GB");
  const std::uint32_t index = static_cast<std::uint32_t>(values_.size());
  values_.push_back({JsonKind::String, true, static_cast<std::uint32_t>(offset),
                     static_cast<std::uint32_t>(decoded_.size() - offset), index + 1});
  ++p;
  return true;
}

// A number as JSON writes it: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool JsonDocument::ParseNumber(const char*& p) {
  const char* const end = text_.data() + text_.size();
  const char* const start = p;
  if (*p == '-' && ++p == end) return CutOff();
  if (*p == '0') {
    ++p;
  } else if (IsDigit(*p)) {
    while (p != end && IsDigit(*p)) ++p;
  } else {
    return Unexpected(p);
  }
  const auto digits = [&] {
    if (p == end) return CutOff();
    if (!IsDigit(*p)) return Unexpected(p);
    while (p != end && IsDigit(*p)) ++p;
    return true;
  };
  if (p != end && *p == '.') {
    ++p;
    if (!digits()) return false;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (!digits()) return false;
  }
  const std::uint32_t index = static_cast<std::uint32_t>(values_.size());
  values_.push_back({JsonKind::Number, false, static_cast<std::uint32_t>(start - text_.data()),
                     static_cast<std::uint32_t>(p - start), index + 1});
  return true;
}

bool JsonDocument::ParseWord(const char*& p, std::string_view word, JsonKind kind) {
  const char* const end = text_.data() + text_.size();
  const char* const start = p;
  for (const char c : word) {
    if (p == end) return CutOff();
    if (*p != c) return Unexpected(p);
    ++p;
  }
  const std::uint32_t index = static_cast<std::uint32_t>(values_.size());
  values_.push_back({kind, false, static_cast<std::uint32_t>(start - text_.data()), 0, index + 1});
  return true;
}

std::string_view JsonDocument::Text(const JsonValue& value) const {
  if (value.Kind != JsonKind::String && value.Kind != JsonKind::Number) return {};
  const std::string_view from = value.Decoded ? std::string_view(decoded_) : text_;
  return from.substr(value.Offset, value.Length);
}

std::u16string JsonDocument::Utf16(const JsonValue& value) const {
  std::u16string text;
  AppendUtf16(text, Text(value));
  return text;
}

std::optional<std::int64_t> JsonDocument::Whole(const JsonValue& value, std::int64_t min, std::int64_t max) const {
  if (value.Kind != JsonKind::Number) return std::nullopt;
  std::string_view text = Text(value);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // A magnitude beyond 2^63 is out of every 64-bit range: the reading ends there.
  constexpr std::uint64_t kBeyond = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;  // a fraction or an exponent
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (kBeyond - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  if (magnitude == kBeyond && !negative) return std::nullopt;
  const std::int64_t number =
      negative ? (magnitude == kBeyond ? INT64_MIN : -static_cast<std::int64_t>(magnitude)) : static_cast<std::int64_t>(magnitude);
  if (number < min || number > max) return std::nullopt;
  return number;
}

const JsonValue* JsonDocument::First(const JsonValue& container) const {
  const std::size_t index = static_cast<std::size_t>(&container - values_.data()) + 1;
  if (container.Kind != JsonKind::Array && container.Kind != JsonKind::Object) return nullptr;
  return index < container.End ? &values_[index] : nullptr;
}

const JsonValue* JsonDocument::Next(const JsonValue& container, const JsonValue& member) const {
  return member.End < container.End ? &values_[member.End] : nullptr;
}

void AppendUtf16(std::u16string& out, std::string_view utf8) {
  // No more UTF-16 units than UTF-8 bytes: room for all of them first, the rest given back.
  const std::size_t start = out.size();
  out.resize(start + utf8.size());
  char16_t* to = out.data() + start;
  const char* p = utf8.data();
  const char* const end = p + utf8.size();
  while (p != end) {
    const Byte c = static_cast<Byte>(*p);
    if (c < 0x80) {
      *to++ = c;
      ++p;
      continue;
    }
    const int length = MultiByteSequence(p, end);
    if (length <= 0) {
      *to++ = 0xFFFD;
      ++p;
      continue;
    }
    std::uint32_t code = c & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) code = (code << 6) | (static_cast<Byte>(p[i]) & 0x3F);
    p += length;
    if (code >= 0x10000) {
      code -= 0x10000;
      *to++ = static_cast<char16_t>(0xD800 + (code >> 10));
      *to++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      *to++ = static_cast<char16_t>(code);
    }
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}
