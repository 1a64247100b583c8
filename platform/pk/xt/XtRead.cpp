// Decoding of part files into the neutral node graph: header, prefix, embedded schema descriptors and
// node data, in the text and the three binary encodings.
//
// Every read is bounds-checked; counts are capped by the remaining input, so a hostile file ends in an
// error code and a message, never in a crash, a hang or an unbounded allocation.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pk/api/pk_types.h"
#include "pk/xt/XtCodec.h"

namespace kivu::pk::xt {

namespace {

// The exception that carries an error from any depth of the decoding to DecodeOnce, which turns it
// into an XtStatus. It does not derive from std::exception, so it needs the catch clause of its
// own there, and a new entry point that calls the decoder has to catch it too.
struct DecodeError {
  int code;
  std::string message;
};

// Because both helpers are marked noreturn, a function may end in Corrupt without a return
// statement, as TextSource::Logical does, and code after a failed check may rely on the check
// having held.
[[noreturn]] void Fail(int code, std::string message) { throw DecodeError{code, std::move(message)}; }
[[noreturn]] void Corrupt(std::string message) { Fail(PK_ERROR_corrupt_file, std::move(message)); }

// File bytes go through here before they are put into a message, which keeps the quoted part to 24
// bytes and escapes what is not printable.
std::string Printable(std::string_view s) { return QuotedText(s, 24); }

// ---- Header --------------------------------------------------------------------------------------

// Splits the concatenated text of one header part into items, undoing the '^' escapes.
void ParseHeaderItems(std::string_view text, std::vector<XtHeaderItem>& items) {
  // Two passes are needed because an escaped ';' or '=' must not act as a separator. The loop at
  // the end copies the text and puts a 0x01 byte before each unescaped character; flush then looks
  // for the separating '=' and strips the marks. "K^=1=v;" is held as K, mark, '=', '1', '=', 'v',
  // so the split falls on the second '=' and gives key "K=1" with value "v".
  std::string current;
  auto flush = [&] {
    // An empty item, as between two semicolons or after the last one, adds nothing to the list.
    if (current.empty()) return;
    XtHeaderItem item;
    // The name ends at the first '=' that was not escaped; escapes are marked by a 0x01 prefix.
    std::string raw;
    // The swap also empties the buffer, so the next item starts from nothing.
    raw.swap(current);
    size_t eq = std::string::npos;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\x01') {
        ++i;
        continue;
      }
      if (raw[i] == '=') {
        eq = i;
        break;
      }
    }
    auto unmark = [](std::string_view s) {
      std::string r;
      for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\x01' && i + 1 < s.size()) ++i;
        r.push_back(s[i]);
      }
      return r;
    };
    // An item without an unescaped '=' is kept with its whole text as the key and an empty value.
    if (eq == std::string::npos) {
      item.key = unmark(raw);
    } else {
      item.key = unmark(std::string_view(raw).substr(0, eq));
      item.value = unmark(std::string_view(raw).substr(eq + 1));
    }
    items.push_back(std::move(item));
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // "^n" gives a newline, "^-" a space, and any other character stands for itself, so "^;" gives
    // a semicolon that does not end the item. A '^' that is the last character of the text has
    // nothing to escape and is kept as it is.
    if (c == '^' && i + 1 < text.size()) {
      const char e = text[++i];
      current.push_back('\x01');
      current.push_back(e == 'n' ? '\n' : e == '-' ? ' ' : e);
    } else if (c == ';') {
      flush();
    } else {
      current.push_back(c);
    }
  }
  flush();
}

// Parses the text header when the file has one; returns the offset of the first data byte.
size_t ParseHeader(std::string_view bytes, XtFileInfo& info) {
  // The offset 0 means that no header was found and the data flag is the first byte. With a header
  // the result is the offset just after the line of the end marker, which equals the file size
  // when nothing follows; DecodeOnce reports that case.
  if (bytes.size() < 2 || bytes[0] != '*' || bytes[1] != '*') return 0;
  info.hasHeader = true;
  // The lines of a part are collected first and split only at the end marker, because an item or
  // an escape may run over a line end. "A=on" followed by a line "e;" becomes "A=one;".
  std::string partText[3];
  int currentPart = -1;
  size_t pos = 0;
  bool first = true;
  while (pos < bytes.size()) {
    size_t eol = bytes.find('\n', pos);
    const size_t next = eol == std::string_view::npos ? bytes.size() : eol + 1;
    if (eol == std::string_view::npos) eol = bytes.size();
    std::string_view line = bytes.substr(pos, eol - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (line.substr(0, 12) != "**ABCDEFGHIJ")
        Fail(PK_ERROR_bad_file_format, "the file starts with '**' but not with the part-file preamble");
      first = false;
    } else if (line.substr(0, 15) == "**END_OF_HEADER") {
      for (int p = 0; p < 3; ++p) ParseHeaderItems(partText[p], info.part[p]);
      // The data begin right after this line and may be binary, so nothing past the line end may
      // be looked at or trimmed here.
      return next;
    } else if (line.size() >= 8 && line.substr(0, 6) == "**PART" && line[6] >= '1' && line[6] <= '3' &&
               line[7] == ';') {
      currentPart = line[6] - '1';
      partText[currentPart].append(line.substr(8));
    } else if (line.substr(0, 2) == "**") {
      currentPart = -1;  // the second preamble line, or an unknown marker
    } else if (currentPart >= 0) {
      partText[currentPart].append(line);
    }
    pos = next;
  }
  Fail(PK_ERROR_bad_file_format, "the part-file header has no **END_OF_HEADER line");
}

// ---- Sources ---------------------------------------------------------------------------------------

// Text node data: the records joined into one stream (line ends and trailing spaces removed).
class TextSource {
 public:
  // Joining the records makes a number whole again that was broken over two lines: "12" and "34 "
  // become "1234 ". The offsets in messages therefore count characters of the joined stream, with
  // the flag 'T' at 0, and not bytes of the file.
  TextSource(std::string_view data) {
    text_.reserve(data.size());
    size_t pos = 0;
    while (pos < data.size()) {
      size_t eol = data.find('\n', pos);
      if (eol == std::string_view::npos) eol = data.size();
      std::string_view line = data.substr(pos, eol - pos);
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
      text_.append(line);
      pos = eol + 1;
    }
    // The last record loses the space after the terminator's index with the trailing spaces.
    text_.push_back(' ');
  }

  static constexpr bool kText = true;
  // Called by the prefix once the modeller version is known. Until then both flags are off, which
  // does no harm to the prefix, since its strings are read by RawChars and that never decodes
  // escapes.
  void SetEscapes(bool escapes, bool nineSpaces) {
    escapes_ = escapes;
    nine_ = nineSpaces;
  }
  size_t Pos() const { return pos_; }
  size_t Remaining() const { return text_.size() - pos_; }
  // Least input taken by one item of a field type.
  size_t MinItemBytes(char) const { return 1; }
  // Characters of a c[] field may expand ("\9" gives nine).
  size_t MaxCharsPerByte() const { return nine_ ? 9 : 1; }

  bool AtEndExceptSpaces() const {
    for (size_t i = pos_; i < text_.size(); ++i)
      if (text_[i] != ' ') return false;
    return true;
  }

  // Takes the data flag without a separator, so the first length of the prefix may follow it
  // directly.
  char First() {
    if (pos_ >= text_.size()) Corrupt("the text data end before the data flag");
    return text_[pos_++];
  }

  // A number token: characters up to the next space, which is consumed.
  std::string_view Token(const char* what) {
    if (pos_ >= text_.size()) Corrupt(std::string("the text data end where a ") + what + " was expected");
    const size_t end = text_.find(' ', pos_);
    if (end == std::string::npos)
      Corrupt(std::string("the text data end inside a ") + what + " at offset " + std::to_string(pos_));
    // The view points into text_, which does not change after the constructor, so a caller may
    // still quote the token after the position has moved on.
    std::string_view tok(text_.data() + pos_, end - pos_);
    if (tok.empty()) Corrupt(std::string("an empty ") + what + " (two spaces) at offset " + std::to_string(pos_));
    pos_ = end + 1;
    return tok;
  }

  // A null is the single character '?' and no space is consumed after it, unlike a number. In "?5
  // " the null is followed at once by the number 5.
  bool TakeNull() {
    if (pos_ < text_.size() && text_[pos_] == '?') {
      ++pos_;
      return true;
    }
    return false;
  }

  // The value is parsed as long long and then compared with the range, so 2147483648 for an int is
  // reported as out of range and not wrapped. The whole token must be used up: "12x" is refused.
  // Errors give the offset where the token began, which is why it is saved before Token moves the
  // position.
  long long Integer(const char* what, long long lo, long long hi) {
    const size_t at = pos_;
    std::string_view tok = Token(what);
    long long v = 0;
    auto [ptr, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    if (ec != std::errc() || ptr != tok.data() + tok.size())
      Corrupt(std::string("bad ") + what + " '" + Printable(tok) + "' at offset " + std::to_string(at));
    if (v < lo || v > hi)
      Corrupt(std::string(what) + " " + std::to_string(v) + " out of range at offset " + std::to_string(at));
    return v;
  }

  int Byte() { return static_cast<int>(Integer("byte", 0, 255)); }
  // The range spans both the signed and the unsigned reading of 16 bits, because 'n' and 'w'
  // fields share this method; ReadField folds a negative 'w' value into 0..65535.
  int Short() { return TakeNull() ? kNullInt : static_cast<int>(Integer("short integer", -32768, 65535)); }
  int Int() { return TakeNull() ? kNullInt : static_cast<int>(Integer("integer", INT_MIN, INT_MAX)); }
  int Pointer() { return static_cast<int>(Integer("pointer", 0, INT_MAX)); }
  int NodeType() { return static_cast<int>(Integer("node type", 0, 32767)); }
  int Index() { return static_cast<int>(Integer("node index", 0, INT_MAX)); }
  int VarLength() { return static_cast<int>(Integer("variable length", 0, INT_MAX)); }
  int Length() { return static_cast<int>(Integer("length", 0, INT_MAX)); }

  double Real() {
    if (TakeNull()) return kNullReal;
    const size_t at = pos_;
    std::string_view tok = Token("real number");
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    // The finite check is needed because from_chars also accepts the spellings "inf" and "nan".
    if (ec != std::errc() || ptr != tok.data() + tok.size() || !std::isfinite(v))
      Corrupt("bad real number '" + Printable(tok) + "' at offset " + std::to_string(at));
    return v;
  }

  void Vector(double* out) {
    // One '?' stands for all three coordinates. Otherwise three reals follow, and a '?' that comes
    // after the first of them makes only that coordinate null.
    if (TakeNull()) {
      out[0] = out[1] = out[2] = kNullReal;
      return;
    }
    for (int k = 0; k < 3; ++k) out[k] = Real();
  }

  // Characters and logicals have no separator: "TF" is two logicals, and a number may follow
  // directly. Skipping a space here would shift every later field.
  int Char() {
    if (pos_ >= text_.size()) Corrupt("the text data end where a character was expected");
    return static_cast<unsigned char>(text_[pos_++]);
  }

  bool Logical() {
    const size_t at = pos_;
    const int c = Char();
    if (c == 'T') return true;
    if (c == 'F') return false;
    Corrupt("bad logical '" + Printable(std::string(1, static_cast<char>(c))) + "' at offset " + std::to_string(at));
  }

  // n decoded characters of a string field.
  void Chars(size_t n, std::vector<double>& out, bool decode = true) {
    size_t got = 0;
    while (got < n) {
      if (pos_ >= text_.size()) Corrupt("the text data end inside a string");
      const char c = text_[pos_++];
      if (decode && escapes_ && c == '\\') {
        if (pos_ >= text_.size()) Corrupt("the text data end inside a string escape");
        const char e = text_[pos_++];
        if (e == '9' && nine_) {
          // The nine spaces must fit into what is left of the string. Otherwise more items than n
          // would be stored and the following fields of the node would be found at the wrong
          // places.
          if (got + 9 > n) Corrupt("a nine-space escape runs past the end of its string");
          for (int k = 0; k < 9; ++k) out.push_back(' ');
          got += 9;
          continue;
        }
        int v = 0;
        switch (e) {
          case '0': v = 0; break;
          case '\\': v = '\\'; break;
          case 'n': v = '\n'; break;
          case 'r': v = '\r'; break;
          default:
            Corrupt("unknown string escape '\\" + Printable(std::string(1, e)) + "' at offset " + std::to_string(pos_ - 2));
        }
        out.push_back(v);
      } else {
        out.push_back(static_cast<unsigned char>(c));
      }
      ++got;
    }
  }

  // Takes exactly n characters with no decoding and no separator after them; used for the prefix
  // strings and the names in descriptors.
  std::string RawChars(size_t n) {
    if (n > Remaining()) Corrupt("the text data end inside a string of " + std::to_string(n) + " characters");
    std::string s = text_.substr(pos_, n);
    pos_ += n;
    return s;
  }

  // Descriptor items.
  int DescByte() { return Byte(); }
  int DescClass() { return static_cast<int>(Integer("pointer class", 0, 32767)); }
  int DescCount() { return static_cast<int>(Integer("element count", 0, INT_MAX)); }
  bool DescLogical() { return Logical(); }
  std::string ShortString() {
    const int n = static_cast<int>(Integer("name length", 0, 255));
    return RawChars(static_cast<size_t>(n));
  }
  // After the field count comes either an edit letter or the length of a layout name. The length
  // starts with a digit, so one character tells them apart and it is only looked at, not consumed.
  // The test for '\0' is needed because strchr also finds the terminator of its string.
  bool EditScriptFollows(bool) const {
    return pos_ < text_.size() && std::strchr("CDIAZ", text_[pos_]) != nullptr && text_[pos_] != '\0';
  }
  char Letter() { return static_cast<char>(Char()); }

 private:
  std::string text_;
  size_t pos_ = 0;
  bool escapes_ = false;
  bool nine_ = false;
};

// Binary node data.
class BinarySource {
 public:
  BinarySource(std::string_view data) : data_(data) {}

  static constexpr bool kText = false;
  void SetBigEndian(bool big) { big_ = big; }
  // Binary strings carry no escapes. The method exists so that the prefix can call it on both
  // sources.
  void SetEscapes(bool, bool) {}
  size_t Pos() const { return pos_; }
  size_t Remaining() const { return data_.size() - pos_; }
  // The size is that of one item, not of one element: a 'v' counts 8 here and the caller
  // multiplies by its three items to get 24 bytes. A pointer counts 2, the short form of its code.
  size_t MinItemBytes(char type) const {
    switch (type) {
      case 'n': case 'w': case 'p': return 2;
      case 'd': return 4;
      case 'f': return 8;
      case 'i': return 8;  // per item
      case 'v': case 'h': case 'b': return 8;
      default: return 1;
    }
  }
  size_t MaxCharsPerByte() const { return 1; }
  bool AtEndExceptSpaces() const {
    for (size_t i = pos_; i < data_.size(); ++i)
      if (data_[i] != '\n' && data_[i] != '\r' && data_[i] != ' ' && data_[i] != '\0') return false;
    return true;
  }

  // Compares n with what remains instead of adding it to the position, so that a huge n cannot
  // overflow the sum. Since pos_ only moves after this check or within the data, Remaining never
  // goes below zero.
  void Need(size_t n, const char* what) {
    if (n > Remaining())
      Corrupt(std::string("the binary data end inside a ") + what + " at offset " + std::to_string(pos_));
  }
  uint8_t U8(const char* what = "byte") {
    Need(1, what);
    return static_cast<uint8_t>(data_[pos_++]);
  }
  // Builds the value byte by byte, so the result does not depend on the byte order of the machine
  // that runs it. The bytes 01 02 give 258 when big_ is set and 513 when it is not.
  uint64_t Unsigned(size_t n, const char* what) {
    Need(n, what);
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint64_t b = static_cast<uint8_t>(data_[pos_ + i]);
      v |= big_ ? (b << (8 * (n - 1 - i))) : (b << (8 * i));
    }
    pos_ += n;
    return v;
  }
  int I16(const char* what = "short integer") {
    // Going through int16_t restores the sign: FF FE read as big-endian is 65534 unsigned and
    // becomes -2. PointerCode depends on that sign.
    return static_cast<int16_t>(static_cast<uint16_t>(Unsigned(2, what)));
  }
  int I32(const char* what = "integer") { return static_cast<int32_t>(static_cast<uint32_t>(Unsigned(4, what))); }

  int Byte() { return U8(); }
  int Short() { return I16(); }
  int Int() { return I32(); }
  // Decodes a non-negative number held in one or two 16-bit values. A positive first value r
  // stands for r - 1, so 1 is 0 and 32767 is 32766. A negative one says that a second value q
  // follows, and the result is q * 32767 + |r| - 1: the pair -1, 1 gives 32767. A first value of 0
  // would give -1 and is refused. Node indices, pointers and the element counts of descriptors use
  // this form.
  int PointerCode(const char* what) {
    const size_t at = pos_;
    int r = I16(what);
    long long q = 0;
    if (r < 0) {
      q = I16(what);
      if (q < 0) Corrupt(std::string("bad ") + what + " encoding at offset " + std::to_string(at));
      r = -r;
    }
    const long long k = q * 32767 + r - 1;
    if (k < 0 || k > INT_MAX) Corrupt(std::string("bad ") + what + " encoding at offset " + std::to_string(at));
    return static_cast<int>(k);
  }
  int Pointer() { return PointerCode("pointer"); }
  int NodeType() {
    const int t = I16("node type");
    if (t < 0) Corrupt("negative node type at offset " + std::to_string(pos_ - 2));
    return t;
  }
  int Index() { return PointerCode("node index"); }
  int VarLength() {
    const int n = I32("variable length");
    if (n < 0) Corrupt("negative variable length at offset " + std::to_string(pos_ - 4));
    return n;
  }
  int Length() { return VarLength(); }
  double Real() {
    const size_t at = pos_;
    const uint64_t bits = Unsigned(8, "real number");
    double v;
    // The bits are assembled as an integer first and then copied, so the byte order is already
    // settled when they become a double.
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) Corrupt("a real number that is not finite at offset " + std::to_string(at));
    return v;
  }
  void Vector(double* out) {
    for (int k = 0; k < 3; ++k) out[k] = Real();
  }
  int Char() { return U8("character"); }
  bool Logical() {
    const int v = U8("logical");
    // Only 0 and 1 are accepted. Any other byte is a sign that the fields are out of step with the
    // layout, and failing here lets DecodeXt go on to another table.
    if (v > 1) Corrupt("bad logical byte " + std::to_string(v) + " at offset " + std::to_string(pos_ - 1));
    return v == 1;
  }
  void Chars(size_t n, std::vector<double>& out, bool = true) {
    Need(n, "string");
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(data_[pos_ + i]));
    pos_ += n;
  }
  std::string RawChars(size_t n) {
    Need(n, "string");
    std::string s(data_.substr(pos_, n));
    pos_ += n;
    return s;
  }

  int DescByte() { return U8("descriptor byte"); }
  int DescClass() {
    const int c = I16("pointer class");
    if (c < 0) Corrupt("negative pointer class in a schema descriptor");
    return c;
  }
  int DescCount() { return PointerCode("element count"); }
  bool DescLogical() { return Logical(); }
  std::string ShortString() { return RawChars(U8("name length")); }
  // When the base schema holds the node type, an edit script follows in any case. Otherwise the
  // next byte decides: 65 ('A') or more is taken as an edit letter, less as the length of the
  // layout name. LayoutFor then refuses a script that has no base to edit.
  bool EditScriptFollows(bool inBase) const {
    if (inBase) return true;
    return pos_ < data_.size() && static_cast<uint8_t>(data_[pos_]) >= 65;
  }
  char Letter() { return static_cast<char>(U8("edit letter")); }

 private:
  std::string_view data_;
  size_t pos_ = 0;
  bool big_ = false;
};

// ---- Node decoding -----------------------------------------------------------------------------

template <class Source>
class Decoder {
 public:
  Decoder(Source& src, XtGraph& graph, const Schema* forced) : src_(src), g_(graph), forced_(forced) {}

  void Prefix() {
    XtFileInfo& info = g_.info;
    const int n1 = src_.Length();
    if (static_cast<size_t>(n1) > src_.Remaining()) Corrupt("the modeller string runs past the end of the file");
    info.modeller = src_.RawChars(static_cast<size_t>(n1));
    const int n2 = src_.Length();
    if (static_cast<size_t>(n2) > src_.Remaining() || n2 > 200) Corrupt("bad schema key length " + std::to_string(n2));
    info.schemaKey = src_.RawChars(static_cast<size_t>(n2));
    // The key has to be split before reading on, because the node-type count is present only when
    // it names a base schema. Its numbers stay in the graph's info even if a later step fails, and
    // DecodeXt uses them to decide on another try.
    if (!ParseSchemaKey(info.schemaKey, info.modellerVersion, info.schemaNumber, info.baseSchema))
      Fail(PK_ERROR_bad_file_format, "bad schema key '" + Printable(info.schemaKey) + "' in the prefix");
    if (info.baseSchema != 0) {
      if (info.baseSchema != kBaseSchemaNumber)
        Fail(PK_ERROR_unsupported_schema, "schema key " + info.schemaKey + " describes its layouts against base schema " +
                                              std::to_string(info.baseSchema) + ", which this reader does not hold");
      // The branch must be 'if constexpr': Integer exists only in TextSource and I16 only in
      // BinarySource, so a plain 'if' would not compile for either source.
      if constexpr (Source::kText)
        info.maxNodeTypes = static_cast<int>(src_.Integer("node-type count", 0, 32767));
      else
        info.maxNodeTypes = src_.I16("node-type count");
    }
    if constexpr (Source::kText)
      info.userFieldSize = static_cast<int>(src_.Integer("user-field size", 0, INT_MAX));
    else
      info.userFieldSize = src_.I32("user-field size");
    if (info.userFieldSize < 0 || info.userFieldSize > kMaxUserFieldSize)
      Corrupt("user-field size " + std::to_string(info.userFieldSize) + " out of range 0..16");
    // String escapes came with V12.1, the nine-space escape with V14.
    src_.SetEscapes(info.modellerVersion >= 1210000, info.modellerVersion >= 1400000);
    if (info.baseSchema == 0) {
      // A number between two tables is read with the older one and checked (DecodeXt); a number past
      // the newest table or before the oldest names layouts this reader has never seen, and a guess
      // at them would read the file as something it is not.
      const std::vector<int> known = KnownSchemaNumbers();
      if (info.schemaNumber > known.back() || info.schemaNumber < known.front())
        Fail(PK_ERROR_unsupported_schema,
             "schema " + std::to_string(info.schemaNumber) + " of the prefix is " +
                 (info.schemaNumber > known.back() ? "newer than the newest layouts this reader holds (" +
                                                         std::to_string(known.back()) + ")"
                                                   : "older than the oldest layouts this reader holds (" +
                                                         std::to_string(known.front()) + ")"));
      plain_ = forced_ != nullptr ? forced_ : &NearestSchema(info.schemaNumber);
      if (plain_->Number() != info.schemaNumber)
        g_.warnings.push_back("schema " + std::to_string(info.schemaNumber) + " has no table; read with the layouts of " +
                              std::to_string(plain_->Number()));
    }
  }

  void Nodes() {
    for (;;) {
      // Each node is read in this order: type, descriptor if the type is new in a file with
      // embedded layouts, variable length if the layout has such a field, index, fields, user
      // fields. The layout must be known before the length, since it alone tells whether a length
      // is there.
      const size_t at = src_.Pos();
      const int type = src_.NodeType();
      // Type 1 marks the end of the nodes and has index 0, which in text is "1 0 ". The loop has
      // no other normal exit, so data that stop without it end in an error.
      if (type == 1) {
        const int idx = src_.Index();
        if (idx != 0) Corrupt("node type 1 with index " + std::to_string(idx) + " at offset " + std::to_string(at));
        break;
      }
      const LayoutPtr& layout = LayoutFor(type, at);
      int n = 0;
      if (layout->IsVariable()) {
        n = src_.VarLength();
        const FieldDef& vf = layout->fields[layout->variableField];
        // The length is held against the remaining input before anything is reserved for it. For
        // text strings with the nine-space escape, one input character may stand for up to nine,
        // hence the factor. With 240 bytes left, a binary 'v' field may have at most 240 / 24 = 10
        // elements. A field that is not transmitted has a length but no data, so it is not
        // compared.
        if (vf.transmit) {
          const size_t per = static_cast<size_t>(vf.ItemsPerElement()) * src_.MinItemBytes(vf.type);
          const size_t cap = vf.type == 'c' ? src_.Remaining() * src_.MaxCharsPerByte() : src_.Remaining() / per;
          if (static_cast<size_t>(n) > cap)
            Corrupt("variable length " + std::to_string(n) + " of a " + Printable(layout->name) + " node at offset " +
                    std::to_string(at) + " exceeds the remaining input");
        }
      }
      const int index = src_.Index();
      // Zero is the value of a pointer that names no node, so no node may have it as its index.
      if (index <= 0) Corrupt("a " + Printable(layout->name) + " node with index 0 at offset " + std::to_string(at));
      // The position is recorded before the node is appended, so the current size of the list is
      // the place it will take. Nothing may be added to the list between here and the push_back.
      if (!g_.AddPosition(index, static_cast<int>(g_.nodes.size())))
        Corrupt("two nodes with index " + std::to_string(index) + " (the second at offset " + std::to_string(at) + ")");
      XtNode node;
      node.type = type;
      node.index = index;
      node.layout = layout;
      node.varLength = n;
      node.items.reserve(static_cast<size_t>(layout->ItemCount(n)));
      for (const FieldDef& f : layout->fields) ReadField(f, n, node.items);
      // A non-zero user-field size puts that many integers after every node, whatever its type.
      if (g_.info.userFieldSize > 0) {
        node.userFields.resize(static_cast<size_t>(g_.info.userFieldSize));
        for (int32_t& u : node.userFields) u = src_.Int();
      }
      g_.nodes.push_back(std::move(node));
    }
    if (!src_.AtEndExceptSpaces())
      g_.warnings.push_back("data after the terminator at offset " + std::to_string(src_.Pos()) + " ignored");
  }

 private:
  void ReadField(const FieldDef& f, int n, std::vector<double>& items) {
    // An untransmitted variable field reads no elements, though the node keeps the length it was
    // given.
    const int elements = f.IsVariable() ? (f.transmit ? n : 0) : f.Elements();
    // A character array is read as one string so that escapes are decoded over its full length. A
    // single 'c' goes through Char below, where a backslash is just a character.
    if (f.type == 'c' && (f.IsVariable() || f.count > 1)) {
      src_.Chars(static_cast<size_t>(elements), items);
      return;
    }
    for (int e = 0; e < elements; ++e) {
      switch (f.type) {
        case 'u': items.push_back(src_.Byte()); break;
        case 'c': items.push_back(src_.Char()); break;
        case 'l': items.push_back(src_.Logical() ? 1.0 : 0.0); break;
        case 'n': items.push_back(src_.Short()); break;
        case 'w': {
          const int w = src_.Short();
          // A 'w' is unsigned, so a stored -1 becomes 65535. The null value is compared first,
          // because the mask would turn it into an ordinary number.
          items.push_back(w == kNullInt ? w : (w & 0xFFFF));
          break;
        }
        case 'd': items.push_back(src_.Int()); break;
        case 'p': items.push_back(src_.Pointer()); break;
        case 'f': items.push_back(src_.Real()); break;
        case 'i':
          items.push_back(src_.Real());
          items.push_back(src_.Real());
          break;
        case 'v':
        case 'h': {
          double v[3];
          src_.Vector(v);
          items.insert(items.end(), v, v + 3);
          break;
        }
        case 'b':
          for (int k = 0; k < 6; ++k) items.push_back(src_.Real());
          break;
        default:
          Corrupt("field '" + Printable(f.name) + "' has unknown type '" + Printable(std::string(1, f.type)) + "'");
      }
    }
  }

  // Reads one field in stream order: name, pointer class, element count, then a type letter only
  // when the class is 0, and a transmit flag only when the count is 1. A non-zero class already
  // says that the field is a pointer. Reading an optional part that is not there would put the
  // rest of the data out of step.
  FieldDef FieldDescriptor(int type) {
    FieldDef f;
    f.name = src_.ShortString();
    f.ptrClass = src_.DescClass();
    f.count = src_.DescCount();
    if (f.count > 65535) Corrupt("element count " + std::to_string(f.count) + " in the descriptor of node type " + std::to_string(type));
    if (f.ptrClass == 0) {
      const std::string t = src_.ShortString();
      // The test for '\0' is needed here as well, because strchr would find the terminator of the
      // list and accept a NUL as a type.
      if (t.size() != 1 || std::strchr("uclnwdpfivbh", t[0]) == nullptr || t[0] == '\0')
        Fail(PK_ERROR_unsupported_schema, "field '" + Printable(f.name) + "' of node type " + std::to_string(type) +
                                              " has unknown type '" + Printable(t) + "'");
      f.type = t[0];
    } else {
      f.type = 'p';
    }
    if (f.count == 1) f.transmit = src_.DescLogical();
    return f;
  }

  const LayoutPtr& LayoutFor(int type, size_t at) {
    // A known type returns at once, which matters for embedded layouts: the descriptor appears
    // only at the first node of a type, so later nodes have none to read. The returned reference
    // stays valid when further types are added, since std::map does not move its elements.
    auto it = g_.layouts.find(type);
    if (it != g_.layouts.end()) return it->second;
    if (plain_ != nullptr) {
      const LayoutPtr& layout = plain_->Find(type);
      if (!layout)
        Corrupt("unknown node type " + std::to_string(type) + " at offset " + std::to_string(at) + " (schema " +
                g_.info.schemaKey + ")");
      return g_.layouts.emplace(type, layout).first->second;
    }
    // Embedded schema: the first node of each type carries a descriptor of its layout.
    const int count = src_.DescByte();
    const LayoutPtr& base = BaseSchema().Find(type);
    // The count 255 is a mark, not a number of fields: the base layout is shared as it is and no
    // more descriptor bytes follow.
    if (count == 255) {
      if (!base)
        Fail(PK_ERROR_unsupported_schema, "node type " + std::to_string(type) + " at offset " + std::to_string(at) +
                                              " is declared unchanged but is not in the base schema");
      return g_.layouts.emplace(type, base).first->second;
    }
    auto layout = std::make_shared<NodeLayout>();
    layout->type = type;
    if (src_.EditScriptFollows(base != nullptr)) {
      if (!base)
        Fail(PK_ERROR_unsupported_schema, "node type " + std::to_string(type) + " at offset " + std::to_string(at) +
                                              " edits a base layout that this reader does not hold");
      layout->name = base->name;
      size_t bi = 0;
      for (;;) {
        const char op = src_.Letter();
        if (op == 'Z') break;
        if (op == 'C') {
          if (bi >= base->fields.size()) Corrupt("descriptor of " + base->name + " copies past the base layout");
          layout->fields.push_back(base->fields[bi++]);
        } else if (op == 'D') {
          if (bi >= base->fields.size()) Corrupt("descriptor of " + base->name + " drops past the base layout");
          ++bi;
        } else if (op == 'I' || op == 'A') {
          layout->fields.push_back(FieldDescriptor(type));
        } else {
          Corrupt("bad edit letter '" + Printable(std::string(1, op)) + "' in the descriptor of " + base->name);
        }
        // Checked inside the loop, since the script ends only at 'Z' and could otherwise go on
        // adding fields as long as the input lasts.
        if (layout->fields.size() > 255) Corrupt("descriptor of " + base->name + " has too many fields");
      }
    } else {
      layout->name = src_.ShortString();
      layout->description = src_.ShortString();
      for (int i = 0; i < count; ++i) layout->fields.push_back(FieldDescriptor(type));
    }
    // The declared count is a cross-check on an edit script: the example above must come with the
    // count 3. It is compared before Finish and before the layout is stored, so a layout that
    // disagrees never gets into the graph.
    if (static_cast<int>(layout->fields.size()) != count)
      Corrupt("the descriptor of node type " + std::to_string(type) + " declares " + std::to_string(count) +
              " fields but describes " + std::to_string(layout->fields.size()));
    if (!layout->Finish())
      Fail(PK_ERROR_unsupported_schema, "the descriptor of node type " + std::to_string(type) +
                                            " puts its variable-length field before other fields");
    return g_.layouts.emplace(type, std::move(layout)).first->second;
  }

  Source& src_;
  XtGraph& g_;
  const Schema* forced_ = nullptr;
  const Schema* plain_ = nullptr;
};

// Lets the source type be deduced, so the callers in DecodeOnce need not name the Decoder
// instance, and fixes the order of the two steps.
template <class Source>
void DecodeWith(Source& src, XtGraph& graph, const Schema* forced) {
  Decoder<Source> decoder(src, graph, forced);
  decoder.Prefix();
  decoder.Nodes();
}

}  // namespace

// Splits "SCH_" followed by two or three numbers joined by '_'. "SCH_1200000_12006" gives version
// 1200000, number 12006 and base 0; a third number becomes the base. A fourth number, an empty
// part as after a trailing '_', or a schema number of 0 is refused. The outputs are written only
// on success.
bool ParseSchemaKey(std::string_view key, int& version, int& number, int& base) {
  if (key.substr(0, 4) != "SCH_") return false;
  key.remove_prefix(4);
  int parts[3] = {0, 0, 0};
  int n = 0;
  for (;;) {
    if (n == 3) return false;
    const size_t end = std::min(key.find('_'), key.size());
    std::string_view p = key.substr(0, end);
    // Nine digits always fit into an int, so the length limit rules out overflow before the
    // conversion.
    if (p.empty() || p.size() > 9) return false;
    auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), parts[n]);
    if (ec != std::errc() || ptr != p.data() + p.size() || parts[n] < 0) return false;
    ++n;
    if (end == key.size()) break;
    key.remove_prefix(end + 1);
  }
  if (n < 2 || parts[1] <= 0) return false;
  version = parts[0];
  number = parts[1];
  base = n == 3 ? parts[2] : 0;
  return true;
}

namespace {

// One decoding of a whole file; a plain file is read with the layouts of `forced` when it is given,
// else with those of its schema number (or the nearest older one). On failure `graph.info` holds what
// the prefix said as far as it was read.
XtStatus DecodeOnce(std::string_view bytes, const Schema* forced, XtGraph& graph) {
  try {
    if (bytes.size() > kMaxFileBytes) Fail(PK_ERROR_file_too_large, "the part file is larger than 2 GiB");
    if (bytes.empty()) Fail(PK_ERROR_bad_file_format, "the part file is empty");
    const size_t start = ParseHeader(bytes, graph.info);
    std::string_view data = bytes.substr(start);
    if (data.empty()) Fail(PK_ERROR_bad_file_format, "the part file has a header but no data");
    if (data[0] == 'T') {
      graph.info.encoding = XtEncoding::Text;
      TextSource src(data);
      src.First();
      DecodeWith(src, graph, forced);
    } else if (data[0] == 'B') {
      graph.info.encoding = XtEncoding::BareBinary;
      // The flag is a single byte, and the byte order is left at the default of the source, which
      // is little-endian.
      BinarySource src(data.substr(1));
      DecodeWith(src, graph, forced);
    } else if (data.size() >= 4 && data[0] == 'P' && data[1] == 'S' && data[2] == '\0' && data[3] <= 1) {
      BinarySource src(data.substr(4));
      if (data[3] == 0) {
        graph.info.encoding = XtEncoding::NeutralBinary;
        graph.info.bigEndian = true;
        src.SetBigEndian(true);
      } else {
        if (data.size() < 7) Fail(PK_ERROR_bad_file_format, "the typed binary flag is truncated");
        graph.info.encoding = XtEncoding::TypedBinary;
        if (data[5] != 0) Fail(PK_ERROR_unsupported_schema, "binary data with VAX doubles are not supported");
        if (data[6] != 0) Fail(PK_ERROR_unsupported_schema, "binary data in EBCDIC are not supported");
        if (data[4] > 1) Fail(PK_ERROR_bad_file_format, "bad byte-order flag in typed binary data");
        graph.info.bigEndian = data[4] == 0;
        // The flag takes seven bytes here: 'P', 'S', 0, 1, byte order, double format, character
        // set. The assignment replaces the whole source, so the byte order must be set after it. A
        // byte-order value of 0 means big-endian and 1 little-endian.
        src = BinarySource(data.substr(7));
        src.SetBigEndian(graph.info.bigEndian);
      }
      DecodeWith(src, graph, forced);
    } else {
      Fail(PK_ERROR_bad_file_format, "the data start with '" + Printable(data.substr(0, 1)) +
                                         "', which is neither the text nor a binary part-file flag");
    }
    // Runs inside the try block, so running out of memory during the checks is also turned into a
    // status. A table that decodes by chance can still be refused here, which DecodeXt needs for
    // its choice.
    XtStatus status = ValidateGraph(graph);
    if (!status.ok()) return status;
  } catch (const DecodeError& e) {
    return {e.code, e.message};
  } catch (const std::bad_alloc&) {
    // Must stand before the handler for std::exception, from which bad_alloc derives; otherwise
    // this case would be reported as an internal error and DecodeXt would no longer recognise it.
    return {PK_ERROR_memory_full, "not enough memory to read the part file"};
  } catch (const std::exception& e) {
    return {PK_ERROR_internal_error, std::string("reading the part file failed: ") + e.what()};
  }
  return XtStatus::Ok();
}

}  // namespace

// A plain file whose schema number has no table of its own is read with the nearest older table;
// when that does not decode and validate, the other known tables are tried, nearest number first, and
// the first one that reads the whole file soundly is taken. A wrong field list shifts every later
// field, so a table that is not the writer's fails decoding or the checks of ValidateGraph.
XtStatus DecodeXt(std::string_view bytes, XtGraph& out) {
  XtGraph graph;
  // The result goes into a local graph and is moved to `out` only on success, so a failed read
  // leaves the caller's graph as it was.
  const XtStatus first = DecodeOnce(bytes, nullptr, graph);
  if (first.ok()) {
    out = std::move(graph);
    return first;
  }
  const XtFileInfo& info = graph.info;
  // Another table is tried only when the layouts may have been the cause. That is not so when the
  // file describes its own layouts, when the prefix failed before giving a schema number, when the
  // number has a table of its own, or when the error concerns size, memory or an unsupported
  // schema.
  if (info.baseSchema != 0 || info.schemaNumber <= 0 || FindSchema(info.schemaNumber) != nullptr ||
      first.code == PK_ERROR_file_too_large || first.code == PK_ERROR_memory_full ||
      first.code == PK_ERROR_unsupported_schema)
    return first;
  const int number = info.schemaNumber;
  const int tried = NearestSchema(number).Number();
  std::vector<int> others;
  for (int n : KnownSchemaNumbers())
    if (n != tried) others.push_back(n);
  // With number 100 and the other tables 80, 90 and 110, the distances are 20, 10 and 10, so 80
  // comes last. The sort is stable, so 90 and 110 keep the order in which KnownSchemaNumbers lists
  // them.
  std::stable_sort(others.begin(), others.end(),
                   [number](int a, int b) { return std::abs(a - number) < std::abs(b - number); });
  for (int n : others) {
    // Each try starts with an empty graph, because nodes, positions and layouts left from a failed
    // one would clash with the new ones. The header and prefix are read again as well.
    XtGraph candidate;
    if (DecodeOnce(bytes, FindSchema(n), candidate).ok()) {
      out = std::move(candidate);
      return XtStatus::Ok();
    }
  }
  // The error of the first try is the one reported, since it comes from the nearest table; the
  // messages of the other tries are dropped.
  return {first.code, first.message + " (schema " + std::to_string(number) +
                          " has no table of its own, and no known table reads the file)"};
}

}  // namespace kivu::pk::xt
