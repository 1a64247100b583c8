// The parser of a STEP file's exchange structure (ISO 10303-21) into StepModel's flat arrays. One pass
// over the text with an explicit stack of open lists, so that every list's members are adjacent in
// `values`: the innermost open list writes into `values` directly, the lists around it gather their
// members on a scratch stack and move them into `values` as one run when they close (inner lists come
// before the list that holds them). Ids and references are checked after the pass, over a table
// indexed by id (or a sorted one when the ids are sparse), in linear time.
#include "pk/xt/StepModel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <new>

#include <iconv.h>
#include <locale.h>

namespace kivu::pk::xt::step {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v'; }
// Character classes by table: a name starts with a letter or '_' and goes on with digits too.
constexpr std::uint8_t kDigit = 1, kAlpha = 2;
constexpr std::array<std::uint8_t, 256> kClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = kDigit;
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = kAlpha;
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = kAlpha;
  t['_'] = kAlpha;
  return t;
}();
std::uint8_t ClassOf(char c) { return kClass[static_cast<unsigned char>(c)]; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return ClassOf(c) == kAlpha; }
bool IsNameChar(char c) { return ClassOf(c) != 0; }
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Appends `code` in UTF-8; code points that are not characters become U+FFFD.
char* PutUtf8(char* out, std::uint32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    *out++ = static_cast<char>(code);
  } else if (code < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code >> 18));
    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// The upper half (0xA0..0xFF) of ISO 8859-1 to -9 (`page` 0 to 8, `\PA\` to `\PI\`) as code points:
// part 1 is the identity; the others come from the C library's converter once, on first use (a
// character it does not know becomes U+FFFD).
using PageTable = std::array<std::uint32_t, 96>;
const PageTable& Page(int page) {
  static std::array<PageTable, 9> tables;
  static std::array<std::once_flag, 9> once;
  std::call_once(once[static_cast<std::size_t>(page)], [page] {
    PageTable& table = tables[static_cast<std::size_t>(page)];
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = page == 0 ? 0xA0 + static_cast<std::uint32_t>(i) : 0xFFFD;
    if (page == 0) return;
    const std::string name = "ISO-8859-" + std::to_string(page + 1);
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (std::size_t i = 0; i < table.size(); ++i) {
      char in = static_cast<char>(0xA0 + i);
      unsigned char out[8] = {};
      char* inp = &in;
      char* outp = reinterpret_cast<char*>(out);
      std::size_t inLeft = 1, outLeft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) && outLeft == 4)
        table[i] = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<std::uint32_t>(out[3]) << 24);
    }
    iconv_close(cd);
  });
  return tables[static_cast<std::size_t>(page)];
}

// A run of `digits` hex digits at `p` as a number, or -1.
std::int64_t HexRun(const char* p, int digits) {
  std::int64_t v = 0;
  for (int i = 0; i < digits; ++i) {
    const int d = HexDigit(p[i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// Whether the eight bytes at `p` are all decimal digits; if so their value.
bool EightDigits(const char* p, std::uint64_t& value) {
  if constexpr (std::endian::native != std::endian::little) return false;
  std::uint64_t chunk = 0;
  std::memcpy(&chunk, p, 8);
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kZeros = 0x3030303030303030ull;
  if ((chunk & kHigh) != kZeros || ((chunk + 0x0606060606060606ull) & kHigh) != kZeros) return false;
  // The first digit is the lowest byte (little-endian load): pairs, then quadruples, then all eight.
  chunk -= kZeros;
  chunk = (chunk * 10) + (chunk >> 8);
  chunk = (((chunk & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
           (((chunk >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
  value = chunk & 0xFFFFFFFFull;
  return true;
}

// The end of a `\X2\` (group 4) or `\X4\` (group 8) escape whose hex digits start at `p`: the position
// after its `\X0\`, or null when the digits or the terminator are malformed.
const char* WideEnd(const char* p, const char* end, int group) {
  while (end - p >= group && HexRun(p, group) >= 0) p += group;
  if (end - p >= 4 && std::memcmp(p, "\\X0\\", 4) == 0) return p + 4;
  return nullptr;
}

// Writes the string body [p, end) (between its quotes, '' still doubled) to `out` with the escapes
// undone and line ends dropped; returns the end of what it wrote. Never writes more than it reads. A
// backslash that starts no escape stays as it is (exporters write paths with single backslashes).
char* Unescape(const char* p, const char* end, char* out) {
  int page = 0;
  while (p < end) {
    const char c = *p;
    if (c == '\'') {  // always doubled inside the body
      *out++ = '\'';
      p += 2;
      continue;
    }
    if (c == '\n' || c == '\r') {
      ++p;
      continue;
    }
    if (c != '\\') {
      *out++ = c;
      ++p;
      continue;
    }
    const std::ptrdiff_t left = end - p;
    if (left >= 2 && p[1] == '\\') {
      *out++ = '\\';
      p += 2;
    } else if (left >= 4 && p[1] == 'S' && p[2] == '\\' && static_cast<unsigned char>(p[3]) >= 0x20 &&
               static_cast<unsigned char>(p[3]) < 0x80) {
      const auto low = static_cast<unsigned char>(p[3]);
      const std::uint32_t code = low == 0x7F ? 0xFFFD : Page(page)[low - 0x20];
      out = PutUtf8(out, low == 0x7F ? 0xFF : code);
      p += p[3] == '\'' ? 5 : 4;  // a quote after \S\ is doubled like any other
    } else if (left >= 4 && p[1] == 'P' && p[2] >= 'A' && p[2] <= 'I' && p[3] == '\\') {
      page = p[2] - 'A';
      p += 4;
    } else if (left >= 5 && p[1] == 'X' && p[2] == '\\' && HexRun(p + 3, 2) >= 0) {
      out = PutUtf8(out, static_cast<std::uint32_t>(HexRun(p + 3, 2)));
      p += 5;
    } else if (left >= 4 && p[1] == 'X' && (p[2] == '2' || p[2] == '4') && p[3] == '\\' &&
               WideEnd(p + 4, end, p[2] == '2' ? 4 : 8)) {
      const int group = p[2] == '2' ? 4 : 8;
      const char* stop = WideEnd(p + 4, end, group) - 4;
      p += 4;
      while (p < stop) {
        auto code = static_cast<std::uint32_t>(HexRun(p, group));
        p += group;
        if (group == 4 && code >= 0xD800 && code <= 0xDBFF && p < stop) {
          const auto low = static_cast<std::uint32_t>(HexRun(p, 4));
          if (low >= 0xDC00 && low <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            p += 4;
          }
        }
        out = PutUtf8(out, code);
      }
      p += 4;
    } else {
      *out++ = '\\';
      ++p;
    }
  }
  return out;
}

// The C library's conversion of a real in the "C" locale, whatever the process's locale is.
double CLocaleStrtod(const char* begin, const char* end) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::string token(begin, end);
  return c ? strtod_l(token.c_str(), nullptr, c) : std::strtod(token.c_str(), nullptr);
}

}  // namespace

// The parser proper. `p_` runs over the text; every refusal goes through Fail, which sets the message.
class StepModelParser {
 public:
  StepModelParser(StepModel& model, std::string& message, int maxNesting, std::size_t maxInstances)
      : m_(model), message_(message), maxNesting_(maxNesting), maxInstances_(maxInstances) {}

  bool Run(std::string_view text);

 private:
  // An open list. The innermost one writes its members straight into `values` (`direct`, from
  // `start` on) until a list opens inside it; then its members move to the scratch stack (from
  // `start` on there), so that the inner list's members can go straight into `values` in turn. A
  // list without lists inside, and a record without lists, is thus written once, in place.
  struct Frame {
    std::uint32_t start;
    Value::Kind kind;  // List or Typed
    bool direct;
    std::string_view name;
    const char* open;
  };

  bool Fail(const char* at, const std::string& what) {
    std::size_t line = 1 + static_cast<std::size_t>(std::count(b_, std::min(at, e_), '\n'));
    message_ = "line " + std::to_string(line) + ": " + what;
    return false;
  }
  // What stands at `at`, for a message: a quoted character, a byte's code or the end of the file.
  std::string Shown(const char* at) const {
    if (at >= e_) return "the end of the file";
    const auto c = static_cast<unsigned char>(*at);
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    static const char hex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + hex[c >> 4] + hex[c & 15];
  }
  // `part` of the text copied into the model's storage.
  std::string_view Keep(std::string_view part) {
    char* at = kept_;
    if (!part.empty()) std::memcpy(at, part.data(), part.size());
    kept_ += part.size();
    return {at, part.size()};
  }
  std::size_t LineOf(std::uint32_t offset) const {
    return 1 + static_cast<std::size_t>(std::count(b_, b_ + offset, '\n'));
  }
  std::string Where() const { return hasId_ ? " in #" + std::to_string(id_) : std::string(); }

  // Skips white space and comments; false (with the message) on an unterminated comment.
  bool SkipSpace() {
    if (p_ < e_ && static_cast<unsigned char>(*p_) > ' ' && *p_ != '/') return true;
    return SkipSpaceAndComments();
  }
  bool SkipSpaceAndComments();
  bool Digits(const char* at, std::uint64_t& out);
  std::string_view Name();
  bool Literal(std::string_view word);
  bool Expect(char c, const char* what);
  bool Params(std::uint32_t& first, std::uint32_t& count);
  bool Number(Value& v);
  bool String(Value& v);
  bool Header();
  bool DataSection();
  bool InstanceDef();
  bool Index();

  StepModel& m_;
  std::string& message_;
  int maxNesting_;
  std::size_t maxInstances_;
  const char* b_ = nullptr;
  const char* p_ = nullptr;
  const char* e_ = nullptr;
  char* kept_ = nullptr;  // next free byte of the model's storage of the texts that values show
  // The members of the open lists, and the open lists, as stacks over arrays that only grow (their
  // tops are `top_` and `depth_`), so that a push is a store.
  std::vector<Value> scratch_;
  std::vector<Frame> frames_;
  std::size_t top_ = 0, depth_ = 0;
  Value& PushValue() {
    if (top_ == scratch_.size()) scratch_.resize(std::max<std::size_t>(256, 2 * top_));
    Value& v = scratch_[top_++];
    v = Value{};
    return v;
  }
  void PushFrame(const Frame& f) {
    if (depth_ == frames_.size()) frames_.resize(std::max<std::size_t>(16, 2 * depth_));
    frames_[depth_++] = f;
  }
  std::vector<std::uint32_t> starts_;  // where each instance starts in the text, for messages
  std::vector<std::uint64_t> refs_;    // every reference of the data sections, in file order
  bool hasId_ = false;
  std::uint64_t id_ = 0;
};

bool StepModelParser::SkipSpaceAndComments() {
  for (;;) {
    while (p_ < e_ && IsSpace(*p_)) ++p_;
    if (e_ - p_ < 2 || p_[0] != '/' || p_[1] != '*') return true;
    const char* open = p_;
    p_ += 2;
    for (;;) {
      const auto* star = static_cast<const char*>(std::memchr(p_, '*', static_cast<std::size_t>(e_ - p_)));
      if (!star || star + 1 >= e_) {
        p_ = e_;
        return Fail(open, "unterminated comment");
      }
      p_ = star + 1;
      if (*p_ == '/') {
        ++p_;
        break;
      }
    }
  }
}

// The decimal digits at p_ (after a '#' at `at`) as an id, consumed.
bool StepModelParser::Digits(const char* at, std::uint64_t& out) {
  const char* d = p_;
  std::uint64_t v = 0;
  // Nineteen digits always fit; past them each one is checked.
  const char* safe = e_ - p_ > 19 ? p_ + 19 : e_;
  while (p_ < safe && IsDigit(*p_)) v = v * 10 + static_cast<std::uint64_t>(*p_++ - '0');
  while (p_ < e_ && IsDigit(*p_)) {
    const auto digit = static_cast<std::uint64_t>(*p_ - '0');
    if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return Fail(at, "instance id out of range" + Where());
    v = v * 10 + digit;
    ++p_;
  }
  if (p_ == d) return Fail(at, "expected digits after '#'" + Where());
  out = v;
  return true;
}

// A keyword (type name) at p_, empty if none: letters, digits, underscores, an optional '!' first.
std::string_view StepModelParser::Name() {
  const char* s = p_;
  const char* q = p_;
  if (q < e_ && *q == '!') ++q;
  if (q >= e_ || !IsAlpha(*q)) return {};
  while (q < e_ && IsNameChar(*q)) ++q;
  p_ = q;
  return {s, static_cast<std::size_t>(q - s)};
}

// The word at p_ (not followed by a name character), consumed; false and p_ unmoved if it is not there.
bool StepModelParser::Literal(std::string_view word) {
  if (static_cast<std::size_t>(e_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0)
    return false;
  if (p_ + word.size() < e_ && IsNameChar(p_[word.size()])) return false;
  p_ += word.size();
  return true;
}

bool StepModelParser::Expect(char c, const char* what) {
  if (!SkipSpace()) return false;
  if (p_ < e_ && *p_ == c) {
    ++p_;
    return true;
  }
  return Fail(p_, std::string("expected ") + what + ", found " + Shown(p_) + Where());
}

bool StepModelParser::Number(Value& v) {
  const char* s = p_;
  const char* q = p_;
  const bool negative = *q == '-';
  if (*q == '+' || *q == '-') ++q;
  // The significant digits gathered as the number is scanned, eight at a time where they come in
  // runs, while they fit in 64 bits, and the power of ten of the last one, for the exact
  // conversion below.
  std::uint64_t mantissa = 0;
  int scale = 0;
  bool wide = false;  // more significant digits than `mantissa` holds
  const auto run = [&](int& shift) {
    std::uint64_t eight = 0;
    while (e_ - q >= 8 && mantissa < 100'000'000'000ull && EightDigits(q, eight)) {
      mantissa = mantissa * 100'000'000 + eight;
      q += 8;
      shift += 8;
    }
    for (; q < e_ && IsDigit(*q); ++q, ++shift) {
      if (mantissa < 1'000'000'000'000'000'000ull)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*q - '0');
      else
        wide = true;
    }
  };
  int integerDigits = 0, fractionDigits = 0;
  run(integerDigits);
  if (integerDigits == 0) return Fail(s, "malformed number" + Where());
  bool real = false;
  if (q < e_ && *q == '.') {
    real = true;
    ++q;
    run(fractionDigits);
    scale = -fractionDigits;
  }
  int exponent = 0;
  if (q < e_ && (*q == 'E' || *q == 'e')) {
    real = true;
    ++q;
    const bool down = q < e_ && *q == '-';
    if (q < e_ && (*q == '+' || *q == '-')) ++q;
    const char* exp = q;
    while (q < e_ && IsDigit(*q)) {
      if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
      ++q;
    }
    if (q == exp) return Fail(s, "malformed number (exponent without digits)" + Where());
    if (down) exponent = -exponent;
  }
  p_ = q;
  if (real) {
    v.kind = Value::Kind::Real;
    // A mantissa of at most 53 bits times or over an exact power of ten is one correctly rounded
    // operation on exact operands: the same double as strtod's.
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const int power = scale + exponent;
    if (!wide && mantissa <= (std::uint64_t{1} << 53) && power >= -22 && power <= 22) {
      const auto m = static_cast<double>(mantissa);
      const double x = power >= 0 ? m * kPow10[power] : m / kPow10[-power];
      v.real = negative ? -x : x;
      return true;
    }
    // from_chars takes no '+'; it converts exactly as strtod does (correctly rounded).
    const char* from = *s == '+' ? s + 1 : s;
    const auto r = std::from_chars(from, q, v.real, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
      v.real = CLocaleStrtod(s, q);  // overflow and underflow as the C library has them
    } else if (r.ec != std::errc() || r.ptr != q) {
      return Fail(s, "malformed real" + Where());
    }
    return true;
  }
  v.kind = Value::Kind::Integer;
  if (!wide && mantissa <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    v.integer = negative ? -static_cast<std::int64_t>(mantissa) : static_cast<std::int64_t>(mantissa);
  } else {
    const char* from = *s == '+' ? s + 1 : s;
    const auto r = std::from_chars(from, q, v.integer);
    if (r.ec != std::errc() || r.ptr != q) return Fail(s, "integer out of range" + Where());
  }
  v.real = static_cast<double>(v.integer);
  return true;
}

// A string at p_ (on its opening quote).
bool StepModelParser::String(Value& v) {
  const char* open = p_;
  const char* s = p_ + 1;
  const char* q = s;
  bool plain = true;
  for (;;) {
    if (q >= e_) return Fail(open, "unterminated string" + Where());
    const char c = *q;
    if (c == '\'') {
      if (q + 1 < e_ && q[1] == '\'') {
        plain = false;
        q += 2;
        continue;
      }
      break;
    }
    if (c == '\\' || c == '\n' || c == '\r') plain = false;
    ++q;
  }
  p_ = q + 1;
  v.kind = Value::Kind::String;
  if (plain) {
    v.text = Keep({s, static_cast<std::size_t>(q - s)});
    return true;
  }
  char* end = Unescape(s, q, kept_);
  v.text = {kept_, static_cast<std::size_t>(end - kept_)};
  kept_ = end;
  return true;
}

// A parenthesised parameter list at p_ (on its '('), its members and everything nested in them
// appended to `values`; `first`, `count` give its own members.
bool StepModelParser::Params(std::uint32_t& first, std::uint32_t& count) {
  top_ = depth_ = 0;
  PushFrame({static_cast<std::uint32_t>(m_.values.size()), Value::Kind::List, true, {}, p_});
  ++p_;
  bool afterValue = false, afterOpen = true;
  for (;;) {
    if (!SkipSpace()) return false;
    if (p_ >= e_) return Fail(frames_[depth_ - 1].open, "unterminated list (the file ends inside it)" + Where());
    const char c = *p_;
    if (c == ')' && (afterValue || afterOpen)) {
      const Frame f = frames_[--depth_];
      std::uint32_t at = f.start, n = 0;
      if (m_.values.size() >= kNone - (f.direct ? 0 : top_ - f.start)) return Fail(p_, "too many values");
      if (f.direct) {
        n = static_cast<std::uint32_t>(m_.values.size() - f.start);
      } else {
        n = static_cast<std::uint32_t>(top_ - f.start);
        at = static_cast<std::uint32_t>(m_.values.size());
        m_.values.insert(m_.values.end(), scratch_.begin() + f.start, scratch_.begin() + static_cast<std::ptrdiff_t>(top_));
        top_ = f.start;
      }
      ++p_;
      if (depth_ == 0) {
        first = at;
        count = n;
        return true;
      }
      Value& v = PushValue();
      v.kind = f.kind;
      v.first = at;
      v.count = n;
      v.text = f.name;
      afterOpen = false;
      afterValue = true;
      if (p_ < e_ && *p_ == ',') {
        ++p_;
        afterValue = false;
      }
      continue;
    }
    if (afterValue) {
      if (c == ',') {
        ++p_;
        afterValue = false;
        continue;
      }
      if (c == ';') return Fail(p_, "unterminated list (';' before its ')')" + Where());
      return Fail(p_, "expected ',' or ')', found " + Shown(p_) + Where());
    }
    afterOpen = false;
    if (c == '(' || c == '!' || IsAlpha(c)) {
      std::string_view name;
      Value::Kind kind = Value::Kind::List;
      if (c != '(') {
        name = Name();
        if (name.empty()) return Fail(p_, "expected a type name after '!'" + Where());
        kind = Value::Kind::Typed;
        if (!SkipSpace()) return false;
        if (p_ >= e_ || *p_ != '(')
          return Fail(p_, "expected '(' after " + std::string(name) + ", found " + Shown(p_) + Where());
      }
      if (static_cast<int>(depth_) >= maxNesting_)
        return Fail(p_, "lists nested deeper than " + std::to_string(maxNesting_) + Where());
      Frame& outer = frames_[depth_ - 1];
      if (outer.direct) {  // its members so far move to the scratch stack
        const auto from = m_.values.begin() + outer.start;
        const std::size_t moved = m_.values.size() - outer.start;
        if (top_ + moved > scratch_.size()) scratch_.resize(std::max<std::size_t>(256, 2 * (top_ + moved)));
        std::copy(from, m_.values.end(), scratch_.begin() + static_cast<std::ptrdiff_t>(top_));
        m_.values.erase(from, m_.values.end());
        outer.start = static_cast<std::uint32_t>(top_);
        outer.direct = false;
        top_ += moved;
      }
      PushFrame({static_cast<std::uint32_t>(m_.values.size()), kind, true, Keep(name), p_});
      ++p_;
      afterOpen = true;
      continue;
    }
    Value& v = frames_[depth_ - 1].direct ? m_.values.emplace_back() : PushValue();
    afterValue = true;
    switch (c) {
      case '$':
        ++p_;
        break;
      case '*':
        v.kind = Value::Kind::Derived;
        ++p_;
        break;
      case '#': {
        const char* s = p_++;
        if (!Digits(s, v.ref)) return false;
        v.kind = Value::Kind::Ref;
        if (hasId_) refs_.push_back(v.ref);
        break;
      }
      case '\'':
        if (!String(v)) return false;
        break;
      case '"': {
        const char* s = ++p_;
        while (p_ < e_ && *p_ != '"') {
          if (HexDigit(*p_) < 0) return Fail(p_, "expected hex digits in a binary, found " + Shown(p_) + Where());
          ++p_;
        }
        if (p_ >= e_) return Fail(s - 1, "unterminated binary" + Where());
        v.kind = Value::Kind::Binary;
        v.text = Keep({s, static_cast<std::size_t>(p_ - s)});
        ++p_;
        break;
      }
      case '.': {
        const char* s = ++p_;
        if (p_ >= e_ || !IsAlpha(*p_)) return Fail(s - 1, "malformed enumeration" + Where());
        while (p_ < e_ && IsNameChar(*p_)) ++p_;
        if (p_ >= e_ || *p_ != '.') return Fail(s - 1, "unterminated enumeration" + Where());
        v.kind = Value::Kind::Enum;
        v.text = Keep({s, static_cast<std::size_t>(p_ - s)});
        ++p_;
        break;
      }
      default:
        if (IsDigit(c) || c == '+' || c == '-') {
          if (!Number(v)) return false;
          break;
        }
        if (c == ',') return Fail(p_, "missing value before ','" + Where());
        if (c == ')') return Fail(p_, "missing value before ')'" + Where());
        return Fail(p_, "unexpected " + Shown(p_) + Where());
    }
    // Most values are followed at once by a comma: take it here.
    if (p_ < e_ && *p_ == ',') {
      ++p_;
      afterValue = false;
    }
  }
}

bool StepModelParser::Header() {
  if (!SkipSpace()) return false;
  if (!Literal("HEADER")) return Fail(p_, "expected HEADER, found " + Shown(p_));
  if (!Expect(';', "';' after HEADER")) return false;
  for (;;) {
    if (!SkipSpace()) return false;
    if (Literal("ENDSEC")) return Expect(';', "';' after ENDSEC");
    const char* at = p_;
    const std::string_view name = Name();
    if (name.empty()) return Fail(p_, "expected a header entity or ENDSEC, found " + Shown(p_));
    if (!SkipSpace()) return false;
    if (p_ >= e_ || *p_ != '(') return Fail(p_, "expected '(' after " + std::string(name) + ", found " + Shown(p_));
    const std::size_t mark = m_.values.size();
    std::uint32_t first = 0, count = 0;
    if (!Params(first, count)) return false;
    if (name == "FILE_SCHEMA") {
      const Value* list = count > 0 ? &m_.values[first] : nullptr;
      if (!list || list->kind != Value::Kind::List) return Fail(at, "FILE_SCHEMA without a list of names");
      for (std::uint32_t i = 0; i < list->count; ++i) {
        const Value& s = m_.values[list->first + i];
        if (s.kind != Value::Kind::String) return Fail(at, "FILE_SCHEMA names must be strings");
        std::string& out = m_.schemas_.emplace_back(s.text);
        for (char& ch : out)
          if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      }
    }
    m_.values.resize(mark);  // the header's values are not part of the graph
    if (!Expect(';', ("';' after " + std::string(name)).c_str())) return false;
  }
}

bool StepModelParser::InstanceDef() {
  const char* start = p_;
  ++p_;  // '#'
  std::uint64_t id = 0;
  if (!Digits(start, id)) return false;
  hasId_ = true;
  id_ = id;
  if (m_.instances.size() >= maxInstances_)
    return Fail(start, "more than " + std::to_string(maxInstances_) + " instances");
  if (!Expect('=', "'=' after the instance id")) return false;
  if (!SkipSpace()) return false;
  step::Instance inst;
  inst.id = id;
  inst.firstRecord = static_cast<std::uint32_t>(m_.records.size());
  const bool complex = p_ < e_ && *p_ == '(';
  if (complex) ++p_;
  for (;;) {
    if (!SkipSpace()) return false;
    if (complex && p_ < e_ && *p_ == ')') {
      if (inst.recordCount == 0) return Fail(p_, "empty complex instance" + Where());
      ++p_;
      break;
    }
    if (p_ >= e_) return Fail(start, "the file ends inside an instance" + Where());
    const std::string_view name = Name();
    if (name.empty()) return Fail(p_, "expected a type name, found " + Shown(p_) + Where());
    if (!SkipSpace()) return false;
    if (p_ >= e_ || *p_ != '(')
      return Fail(p_, "expected '(' after " + std::string(name) + ", found " + Shown(p_) + Where());
    Record r;
    r.type = Keep(name);
    if (!Params(r.first, r.count)) return false;
    if (m_.records.size() >= kNone) return Fail(start, "too many records");
    m_.records.push_back(r);
    ++inst.recordCount;
    if (!complex) break;
  }
  if (!SkipSpace()) return false;
  if (p_ >= e_ || *p_ != ';') return Fail(p_, "missing ';' after #" + std::to_string(id) + ", found " + Shown(p_));
  ++p_;
  m_.instances.push_back(inst);
  starts_.push_back(static_cast<std::uint32_t>(start - b_));
  hasId_ = false;
  return true;
}

bool StepModelParser::DataSection() {
  if (!SkipSpace()) return false;
  if (p_ < e_ && *p_ == '(') {  // the section's parameters (name, schema): not part of the graph
    const std::size_t mark = m_.values.size();
    std::uint32_t first = 0, count = 0;
    if (!Params(first, count)) return false;
    m_.values.resize(mark);
  }
  if (!Expect(';', "';' after DATA")) return false;
  for (;;) {
    if (!SkipSpace()) return false;
    if (p_ < e_ && *p_ == '#') {
      if (!InstanceDef()) return false;
      continue;
    }
    if (Literal("ENDSEC")) return Expect(';', "';' after ENDSEC");
    if (p_ >= e_) return Fail(p_, "the file ends inside a DATA section (no ENDSEC)");
    return Fail(p_, "expected an instance or ENDSEC, found " + Shown(p_));
  }
}

// Builds the id index, refusing an id given twice, then checks that every reference names an instance.
bool StepModelParser::Index() {
  const std::size_t n = m_.instances.size();
  std::uint64_t maxId = 0;
  for (const step::Instance& inst : m_.instances) maxId = std::max(maxId, inst.id);
  if (n > 0 && maxId <= 2 * static_cast<std::uint64_t>(n) + 1024) {
    m_.dense_.assign(static_cast<std::size_t>(maxId) + 1, kNone);
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t& slot = m_.dense_[static_cast<std::size_t>(m_.instances[i].id)];
      if (slot != kNone)
        return Fail(b_ + starts_[i], "instance #" + std::to_string(m_.instances[i].id) +
                                         " defined twice (first on line " + std::to_string(LineOf(starts_[slot])) + ")");
      slot = static_cast<std::uint32_t>(i);
    }
  } else if (n > 0) {
    m_.sparse_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) m_.sparse_.emplace_back(m_.instances[i].id, static_cast<std::uint32_t>(i));
    std::sort(m_.sparse_.begin(), m_.sparse_.end());
    for (std::size_t i = 1; i < n; ++i) {
      if (m_.sparse_[i].first != m_.sparse_[i - 1].first) continue;
      const std::uint32_t later = m_.sparse_[i].second, earlier = m_.sparse_[i - 1].second;
      return Fail(b_ + starts_[later], "instance #" + std::to_string(m_.sparse_[i].first) +
                                           " defined twice (first on line " + std::to_string(LineOf(starts_[earlier])) + ")");
    }
  }
  for (const std::uint64_t ref : refs_) {
    if (m_.Find(ref)) continue;
    // The first instance that refers to it is the one whose reference came first: the values of
    // instance i end where its last record's parameters end.
    std::size_t inst = 0;
    for (std::size_t v = 0; v < m_.values.size(); ++v) {
      for (;;) {
        const Instance& in = m_.instances[inst];
        const Record& last = m_.records[in.firstRecord + in.recordCount - 1];
        if (v < static_cast<std::size_t>(last.first) + last.count) break;
        ++inst;
      }
      if (m_.values[v].kind == Value::Kind::Ref && m_.values[v].ref == ref) break;
    }
    std::string what = "#";
    what.append(std::to_string(m_.instances[inst].id)).append(" refers to #").append(std::to_string(ref));
    return Fail(b_ + starts_[inst], what.append(", which is not in the file"));
  }
  return true;
}

bool StepModelParser::Run(std::string_view text) {
  b_ = p_ = text.data();
  const std::size_t size = text.size();
  e_ = b_ + size;
  if (size == 0) return Fail(p_, "the file is empty");
  if (size >= kNone) return Fail(p_, "the file is too large");
  if (size >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;  // a UTF-8 byte order mark
  // Every text a value shows is a part of the file's text, copied (or unescaped, never longer):
  // their storage never outgrows the file, and only the part used is touched.
  m_.kept_.reset(new char[size]);
  kept_ = m_.kept_.get();
  // Exporters write an instance in 50 to 120 bytes and a value in 8 to 12; the reserve takes the
  // dense end, so that the arrays seldom grow (memory that is reserved but not used is not touched),
  // up to a bound past which growing costs little beside the parse.
  const std::size_t bytes = std::min<std::size_t>(size, std::size_t{1} << 26);
  m_.instances.reserve(bytes / 48);
  m_.records.reserve(bytes / 48);
  m_.values.reserve(bytes / 8);
  starts_.reserve(bytes / 48);
  refs_.reserve(bytes / 32);
  if (!SkipSpace()) return false;
  if (!Literal("ISO-10303-21")) return Fail(p_, "not a STEP file: expected ISO-10303-21, found " + Shown(p_));
  if (!Expect(';', "';' after ISO-10303-21")) return false;
  if (!Header()) return false;
  bool data = false;
  for (;;) {
    if (!SkipSpace()) return false;
    if (Literal("DATA")) {
      if (!DataSection()) return false;
      data = true;
      continue;
    }
    if (Literal("END-ISO-10303-21")) {
      if (!data) return Fail(p_, "no DATA section");
      if (!Expect(';', "';' after END-ISO-10303-21")) return false;
      break;  // what follows the end is not part of the exchange structure
    }
    if (p_ >= e_) return Fail(p_, "the file ends without END-ISO-10303-21");
    return Fail(p_, "expected DATA or END-ISO-10303-21, found " + Shown(p_));
  }
  return Index();
}

void StepModel::Clear() {
  instances.clear();
  records.clear();
  values.clear();
  schemas_.clear();
  dense_.clear();
  sparse_.clear();
  kept_.reset();
}

bool StepModel::Parse(std::string_view text, std::string& message, int maxNesting, std::size_t maxInstances) {
  message.clear();
  bool ok = false;
  try {
    Clear();
    StepModelParser parser(*this, message, maxNesting, maxInstances);
    ok = parser.Run(text);
  } catch (const std::bad_alloc&) {
    message = "out of memory while parsing the STEP file";
  } catch (const std::exception& e) {
    message = std::string("cannot parse the STEP file: ") + e.what();
  }
  if (!ok) {
    try {
      Clear();
    } catch (...) {
    }
    // Free the reserved capacity too.
    instances.shrink_to_fit();
    records.shrink_to_fit();
    values.shrink_to_fit();
  }
  return ok;
}

const Instance* StepModel::Find(std::uint64_t id) const {
  if (!dense_.empty()) {
    if (id >= dense_.size() || dense_[static_cast<std::size_t>(id)] == kNone) return nullptr;
    return &instances[dense_[static_cast<std::size_t>(id)]];
  }
  const auto it = std::lower_bound(sparse_.begin(), sparse_.end(), std::make_pair(id, std::uint32_t{0}));
  return it != sparse_.end() && it->first == id ? &instances[it->second] : nullptr;
}

const Record* StepModel::RecordOf(const Instance& instance, std::string_view type) const {
  for (std::uint32_t i = 0; i < instance.recordCount; ++i)
    if (records[instance.firstRecord + i].type == type) return &records[instance.firstRecord + i];
  return nullptr;
}

}  // namespace kivu::pk::xt::step
