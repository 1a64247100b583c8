// Encoding of a node graph as a part file: text header, prefix, embedded schema descriptors and node
// data, in the text and the three binary encodings.
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "pk/api/pk_types.h"
#include "pk/xt/XtCodec.h"

namespace kivu::pk::xt {

// Builds the shortest decimal text for a value by writing it in two ways and keeping the shorter.
// std::to_chars supplies the fewest digits that read back to the same double. For 1000000 the
// digits are "1" and the exponent is 6, so "1e6" beats "1000000". For 1500 the candidates "15e2"
// and "1500" tie, and the fixed form wins.
std::string FormatReal(double value) {
  // Zero is handled apart so that its sign survives as "-0".
  if (value == 0.0) return std::signbit(value) ? "-0" : "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  bool negative = false;
  if (!sci.empty() && sci[0] == '-') {
    negative = true;
    sci.remove_prefix(1);
  }
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::string_view ex = sci.substr(e + 1);
  // std::from_chars rejects a leading plus, which std::to_chars does write, so it has to go before
  // parsing.
  if (!ex.empty() && ex[0] == '+') ex.remove_prefix(1);
  std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int nd = static_cast<int>(digits.size());

  // Fixed form without a leading zero.
  std::string fixed;
  // 0.05 arrives as digit "5" with exponent -2, which gives one padding zero and ".05".
  if (exponent < 0) {
    fixed = "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else if (exponent >= nd - 1) {
    fixed = digits + std::string(static_cast<size_t>(exponent - (nd - 1)), '0');
  } else {
    fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." + digits.substr(static_cast<size_t>(exponent + 1));
  }
  // Integer mantissa with an exponent.
  const int mexp = exponent - (nd - 1);
  std::string mantissa = mexp == 0 ? digits : digits + "e" + std::to_string(mexp);
  std::string best = mantissa.size() < fixed.size() ? mantissa : fixed;
  return negative ? "-" + best : best;
}

namespace {

struct EncodeError {
  int code;
  std::string message;
};

// Any failure below this point unwinds to EncodeXt, which turns the exception into a status, so
// the writers need no error returns.
[[noreturn]] void Fail(std::string message) { throw EncodeError{PK_ERROR_bad_value, std::move(message)}; }

bool IsNullReal(double v) { return v == kNullReal; }

// ---- Sinks ----------------------------------------------------------------------------------------

class TextSink {
 public:
  static constexpr bool kText = true;
  void SetEscapes(bool escapes, bool nine) {
    escapes_ = escapes;
    nine_ = nine;
  }
  std::string& Out() { return s_; }

  void Number(long long v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s_.append(buf, r.ptr);
    s_.push_back(' ');
  }
  void Byte(int v) { Number(v); }
  void Short(int v) {
    if (v == kNullInt)
      s_.push_back('?');
    else
      Number(v);
  }
  void Int(int v) { Short(v); }
  void Pointer(int v) { Number(v); }
  void NodeType(int v) { Number(v); }
  void Index(int v) { Number(v); }
  void VarLength(int v) { Number(v); }
  void Length(int v) { Number(v); }
  void Real(double v) {
    if (IsNullReal(v)) {
      s_.push_back('?');
      return;
    }
    s_ += FormatReal(v);
    s_.push_back(' ');
  }
  void Vector(const double* v) {
    // One null component makes the entire vector null, and a single '?' then stands for all three
    // values.
    if (IsNullReal(v[0]) || IsNullReal(v[1]) || IsNullReal(v[2])) {
      s_.push_back('?');
      return;
    }
    for (int k = 0; k < 3; ++k) Real(v[k]);
  }
  void Char(int c) { s_.push_back(static_cast<char>(c)); }
  void Logical(bool b) { s_.push_back(b ? 'T' : 'F'); }
  void Chars(const double* v, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      // Items hold characters as doubles. The cast goes through int because converting a double
      // straight to char is undefined when the value is outside the range of char.
      const char c = static_cast<char>(static_cast<int>(v[i]));
      // A run of nine spaces shrinks to "\9" when the version allows it. Twelve spaces become "\9"
      // and three plain spaces, since fewer than nine remain for a second match.
      if (escapes_ && nine_ && c == ' ' && i + 9 <= n) {
        size_t k = 0;
        while (k < 9 && static_cast<char>(static_cast<int>(v[i + k])) == ' ') ++k;
        if (k == 9) {
          s_ += "\\9";
          // Together with the loop's own increment this skips all nine spaces.
          i += 8;
          continue;
        }
      }
      if (escapes_) {
        switch (c) {
          // The continue belongs to the for loop, not the switch, so an escaped character doesn't
          // reach the plain push_back below.
          case '\0': s_ += "\\0"; continue;
          case '\\': s_ += "\\\\"; continue;
          case '\n': s_ += "\\n"; continue;
          case '\r': s_ += "\\r"; continue;
          default: break;
        }
      }
      s_.push_back(c);
    }
  }
  void RawChars(std::string_view s) { s_.append(s); }

  void DescByte(int v) { Number(v); }
  void DescClass(int v) { Number(v); }
  void DescCount(int v) { Number(v); }
  void DescLogical(bool b) { Logical(b); }
  void ShortString(std::string_view s) {
    Number(static_cast<long long>(s.size()));
    s_.append(s);
  }
  void Letter(char c) { s_.push_back(c); }

 private:
  std::string s_;
  bool escapes_ = false;
  bool nine_ = false;
};

class BinarySink {
 public:
  static constexpr bool kText = false;
  explicit BinarySink(bool big) : big_(big) {}
  // Binary characters are written as raw bytes, so there are no escapes to switch on.
  void SetEscapes(bool, bool) {}
  std::string& Out() { return s_; }

  // Writes the low n bytes of v in the chosen order, independent of the host's own. With n = 2,
  // 0x0102 gives 01 02 for big-endian and 02 01 otherwise.
  void Put(uint64_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const size_t shift = big_ ? 8 * (n - 1 - i) : 8 * i;
      s_.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
  }
  void I16(int v) {
    // The range spans both signed and unsigned 16-bit values, so -1 and 65535 produce the same two
    // bytes.
    if (v < -32768 || v > 65535) Fail("value " + std::to_string(v) + " does not fit a 16-bit field");
    Put(static_cast<uint16_t>(v), 2);
  }
  void I32(int v) { Put(static_cast<uint32_t>(v), 4); }
  // Stores small values in one 16-bit word and larger ones in two, with the sign of the first word
  // telling which. The added 1 keeps that word away from zero, so 0 is written as 1. For 40000 the
  // quotient by 32767 is 1 and the remainder 7233, giving -7234 followed by 1.
  void PointerCode(long long k) {
    if (k < 0) Fail("negative pointer " + std::to_string(k));
    if (k < 32767) {
      I16(static_cast<int>(k + 1));
    } else {
      const long long q = k / 32767;
      if (q > 32767) Fail("node index " + std::to_string(k) + " too large for the binary pointer encoding");
      I16(static_cast<int>(-(k % 32767 + 1)));
      I16(static_cast<int>(q));
    }
  }
  void Byte(int v) { s_.push_back(static_cast<char>(v & 0xFF)); }
  void Short(int v) { I16(v); }
  void Int(int v) { I32(v); }
  void Pointer(int v) { PointerCode(v); }
  void NodeType(int v) { I16(v); }
  void Index(int v) { PointerCode(v); }
  void VarLength(int v) { I32(v); }
  void Length(int v) { I32(v); }
  void Real(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Put(bits, 8);
  }
  // Unlike the text form, a null vector still fills three reals, which keeps the field's width
  // fixed.
  void Vector(const double* v) {
    const bool null = IsNullReal(v[0]) || IsNullReal(v[1]) || IsNullReal(v[2]);
    for (int k = 0; k < 3; ++k) Real(null ? kNullReal : v[k]);
  }
  void Char(int c) { Byte(c); }
  void Logical(bool b) { Byte(b ? 1 : 0); }
  void Chars(const double* v, size_t n) {
    for (size_t i = 0; i < n; ++i) Byte(static_cast<int>(v[i]));
  }
  void RawChars(std::string_view s) { s_.append(s); }

  void DescByte(int v) { Byte(v); }
  void DescClass(int v) { I16(v); }
  void DescCount(int v) { PointerCode(v); }
  void DescLogical(bool b) { Logical(b); }
  void ShortString(std::string_view s) {
    // The length goes into a single byte.
    if (s.size() > 255) Fail("descriptor name longer than 255 characters");
    Byte(static_cast<int>(s.size()));
    s_.append(s);
  }
  void Letter(char c) { Byte(c); }

 private:
  std::string s_;
  bool big_;
};

// ---- Descriptors ---------------------------------------------------------------------------------

template <class Sink>
void WriteFieldDescriptor(Sink& out, const FieldDef& f) {
  out.ShortString(f.name);
  out.DescClass(f.type == 'p' ? f.ptrClass : 0);
  out.DescCount(f.count);
  // The type letter is left out when a nonzero pointer class has been written, since that class
  // already marks the field as a pointer. A pointer of class 0 still needs its "p".
  if (f.type != 'p' || f.ptrClass == 0) out.ShortString(std::string(1, f.type));
  if (f.count == 1) out.DescLogical(f.transmit);
}

bool MatchesRemaining(const FieldDef& b, const std::vector<FieldDef>& cur, size_t from) {
  for (size_t i = from; i < cur.size(); ++i)
    if (b.SameAs(cur[i])) return true;
  return false;
}

// The descriptor of `layout` against the base schema: 255 when unchanged, an edit script when the
// base has the type, a new-type description otherwise.
template <class Sink>
void WriteDescriptor(Sink& out, const NodeLayout& layout) {
  const LayoutPtr& base = BaseSchema().Find(layout.type);
  const std::vector<FieldDef>& cur = layout.fields;
  // The field count shares a byte with the marker 255 for an unchanged layout, so 254 is the
  // largest count that can't be mistaken for it.
  if (cur.size() > 254) Fail("a layout of more than 254 fields cannot be described");
  if (base) {
    const std::vector<FieldDef>& bf = base->fields;
    bool same = bf.size() == cur.size();
    for (size_t i = 0; same && i < cur.size(); ++i) same = bf[i].SameAs(cur[i]);
    if (same) {
      out.DescByte(255);
      return;
    }
    out.DescByte(static_cast<int>(cur.size()));
    size_t bi = 0, ci = 0;
    while (ci < cur.size()) {
      if (bi < bf.size()) {
        if (bf[bi].SameAs(cur[ci])) {
          out.Letter('C');
          ++bi;
          ++ci;
        } else if (!MatchesRemaining(bf[bi], cur, ci)) {
          out.Letter('D');
          ++bi;
        } else {
          out.Letter('I');
          WriteFieldDescriptor(out, cur[ci++]);
        }
      } else {
        // With the base list used up, further fields are appended rather than inserted.
        out.Letter('A');
        WriteFieldDescriptor(out, cur[ci++]);
      }
    }
    out.Letter('Z');
    return;
  }
  out.DescByte(static_cast<int>(cur.size()));
  out.ShortString(layout.name);
  out.ShortString(layout.description);
  for (const FieldDef& f : cur) WriteFieldDescriptor(out, f);
}

// ---- Nodes ---------------------------------------------------------------------------------------

template <class Sink>
void WriteNode(Sink& out, const XtNode& node, bool embedded, std::vector<bool>& described, int userFieldSize) {
  const NodeLayout& layout = *node.layout;
  out.NodeType(node.type);
  if (embedded) {
    if (node.type < 0 || node.type >= static_cast<int>(described.size())) Fail("bad node type");
    if (!described[static_cast<size_t>(node.type)]) {
      WriteDescriptor(out, layout);
      described[static_cast<size_t>(node.type)] = true;
    }
  }
  if (layout.IsVariable()) out.VarLength(node.varLength);
  out.Index(node.index);
  // The loop below advances a bare pointer through the items without bounds checks, so the count
  // must agree with the layout before it starts.
  if (node.items.size() != static_cast<size_t>(layout.ItemCount(node.varLength)))
    Fail("node " + std::to_string(node.index) + " (" + layout.name + ") holds " + std::to_string(node.items.size()) +
         " values where its layout needs " + std::to_string(layout.ItemCount(node.varLength)));
  const double* v = node.items.data();
  for (size_t fi = 0; fi < layout.fields.size(); ++fi) {
    const FieldDef& f = layout.fields[fi];
    const int elements = node.Elements(static_cast<int>(fi));
    // Character arrays go out in one call because the nine-space escape has to see neighbouring
    // characters.
    if (f.type == 'c' && (f.IsVariable() || f.count > 1)) {
      out.Chars(v, static_cast<size_t>(elements));
      v += elements;
      continue;
    }
    for (int e = 0; e < elements; ++e) {
      switch (f.type) {
        case 'u': out.Byte(static_cast<int>(*v++)); break;
        case 'c': out.Char(static_cast<int>(*v++)); break;
        case 'l': out.Logical(*v++ != 0.0); break;
        case 'n':
        case 'w': out.Short(static_cast<int>(*v++)); break;
        case 'd': out.Int(static_cast<int>(*v++)); break;
        case 'p': out.Pointer(static_cast<int>(*v++)); break;
        case 'f': out.Real(*v++); break;
        case 'i':
          out.Real(*v++);
          out.Real(*v++);
          break;
        case 'v':
        case 'h':
          out.Vector(v);
          v += 3;
          break;
        case 'b':
          for (int k = 0; k < 6; ++k) out.Real(*v++);
          break;
        default: Fail("field '" + f.name + "' has an unknown type");
      }
    }
  }
  if (userFieldSize > 0) {
    // Exactly userFieldSize values are written: missing ones become 0 and surplus ones are
    // dropped, so nodes stay the same shape whatever they carry.
    for (int k = 0; k < userFieldSize; ++k)
      out.Int(k < static_cast<int>(node.userFields.size()) ? node.userFields[static_cast<size_t>(k)] : 0);
  }
}

template <class Sink>
void WriteData(Sink& out, const XtGraph& g) {
  const XtFileInfo& info = g.info;
  out.Length(static_cast<int>(info.modeller.size()));
  out.RawChars(info.modeller);
  // The branch must be constexpr, because TextSink has no I32 or I16 and BinarySink has no Number;
  // an ordinary if would not compile.
  if constexpr (Sink::kText)
    out.Length(static_cast<int>(info.schemaKey.size()));
  else
    out.I32(static_cast<int>(info.schemaKey.size()));
  out.RawChars(info.schemaKey);
  if (info.baseSchema != 0) {
    if constexpr (Sink::kText)
      out.Number(info.maxNodeTypes);
    else
      out.I16(info.maxNodeTypes);
  }
  if constexpr (Sink::kText)
    out.Number(info.userFieldSize);
  else
    out.I32(info.userFieldSize);
  // Escapes are set only now, from the modeller version, and affect the character fields of the
  // nodes that follow.
  out.SetEscapes(info.modellerVersion >= 1210000, info.modellerVersion >= 1400000);
  std::vector<bool> described(65536, false);
  for (const XtNode& node : g.nodes) WriteNode(out, node, info.baseSchema != 0, described, info.userFieldSize);
  // Node type 1 with index 0 closes the node list.
  out.NodeType(1);
  out.Index(0);
}

// Cuts the text stream into records of 80 characters; a separator space that would end a record starts
// the next one instead.
void AppendRecords(std::string& out, std::string_view stream) {
  size_t pos = 0;
  while (pos < stream.size()) {
    size_t len = std::min<size_t>(80, stream.size() - pos);
    // The last record keeps its trailing spaces, as no record follows to take them. Stopping at
    // length 1 guarantees progress through a stretch made up of spaces. Nothing is lost, because
    // pos advances only by what was written.
    if (pos + len < stream.size()) {
      while (len > 1 && stream[pos + len - 1] == ' ') --len;
    }
    out.append(stream.substr(pos, len));
    out.push_back('\n');
    pos += len;
  }
}

std::string EscapeHeaderValue(std::string_view v) {
  std::string out;
  for (char c : v) {
    switch (c) {
      case '\n': out += "^n"; break;
      case ' ': out += "^-"; break;
      case ';': out += "^;"; break;
      case '^': out += "^^"; break;
      default: out.push_back(c); break;
    }
  }
  return out;
}

void AppendHeaderLine(std::string& out, std::string line) {
  // Header lines are at most 80 characters; longer items continue on the next line.
  while (line.size() > 80) {
    out.append(line, 0, 80);
    out.push_back('\n');
    line.erase(0, 80);
  }
  out += line;
  out.push_back('\n');
}

std::string Header(const XtFileInfo& info, XtEncoding encoding) {
  // Works on a copy so that the caller's graph stays unchanged. Format, schema and user field size
  // are set from the actual encoding and info, whatever the stored header items say, whereas GUISE
  // is filled in only if absent.
  XtFileInfo h = info;
  h.SetHeaderValue(0, "FORMAT", encoding == XtEncoding::Text ? "text" : "binary");
  if (!h.HeaderValue(0, "GUISE")) h.SetHeaderValue(0, "GUISE", "transmit");
  // The header names the layout as the prefix does, without the base-schema part.
  std::string key = info.schemaKey;
  if (info.baseSchema != 0) {
    // Cuts from the last underscore on, so "a_b_c" becomes "a_b"; a key without one stays whole.
    const size_t last = key.rfind('_');
    if (last != std::string::npos) key.resize(last);
  }
  h.SetHeaderValue(1, "SCH", key);
  h.SetHeaderValue(1, "USFLD_SIZE", std::to_string(info.userFieldSize));
  std::string out;
  out += "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz**************************\n";
  out += "**PARASOLID !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~0123456789**************************\n";
  for (int p = 0; p < 3; ++p) {
    out += "**PART" + std::to_string(p + 1) + ";\n";
    for (const XtHeaderItem& item : h.part[p])
      AppendHeaderLine(out, EscapeHeaderValue(item.key) + "=" + EscapeHeaderValue(item.value) + ";");
  }
  out += "**END_OF_HEADER" + std::string(65, '*') + "\n";
  return out;
}

}  // namespace

// Assembles the file in a local string and moves it to `out` at the very end, so a failure leaves
// the caller's string as it was.
XtStatus EncodeXt(const XtGraph& graph, const XtWriteOptions& options, std::string& out) {
  try {
    std::string file;
    if (options.header) file = Header(graph.info, options.encoding);
    if (options.encoding == XtEncoding::Text) {
      TextSink sink;
      // The flag letter is part of the stream and therefore counts towards the first 80-character
      // record.
      sink.Out().push_back('T');
      WriteData(sink, graph);
      AppendRecords(file, sink.Out());
    } else {
      bool big = false;
      std::string flag;
      switch (options.encoding) {
        case XtEncoding::BareBinary: flag = "B"; break;
        case XtEncoding::NeutralBinary:
          // The explicit length is needed because construction from a plain literal would stop at
          // the first zero byte.
          flag = std::string("PS\0\0", 4);
          big = true;
          break;
        default:
          // Only this encoding honours options.bigEndian, and it records the choice in the flag: 0
          // for big-endian, 1 for little-endian. The bare form is always little-endian and the
          // neutral form always big-endian.
          big = options.bigEndian;
          flag = std::string("PS\0\1", 4);
          flag.push_back(big ? '\0' : '\1');
          flag.push_back('\0');
          flag.push_back('\0');
          break;
      }
      BinarySink sink(big);
      // This assignment replaces the sink's contents, so it has to come before WriteData, which
      // appends.
      sink.Out() = flag;
      WriteData(sink, graph);
      file += sink.Out();
    }
    out = std::move(file);
  } catch (const EncodeError& e) {
    return {e.code, e.message};
  } catch (const std::bad_alloc&) {
    return {PK_ERROR_memory_full, "not enough memory to write the part file"};
  }
  return XtStatus::Ok();
}

}  // namespace kivu::pk::xt
