// The neutral node graph of a part file: every node with its type, index and raw field values, in file
// order, plus the file-level facts (header items, modeller string, schema key, encoding). The text and
// binary codecs (XtCodec.h) turn bytes into a graph and back; the store mapping (XtStore.h) turns a
// graph into store entities and back.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pk/xt/XtSchema.h"

namespace kivu::pk::xt {

// Outcome of a codec or mapping step: a kernel error code (0 = success) and a sentence saying what
// went wrong and where.
struct XtStatus {
  int code = 0;
  std::string message;
  bool ok() const { return code == 0; }
  static XtStatus Ok() { return {}; }
};

// The four encodings of node data.
enum class XtEncoding {
  Text,           // 'T'
  BareBinary,     // 'B': the writing machine's representation (read as little-endian IEEE ASCII)
  TypedBinary,    // "PS" 0 1 + byte order, double format, character set
  NeutralBinary,  // "PS" 0 0: big-endian IEEE ASCII
};

struct XtHeaderItem {
  std::string key;
  std::string value;
};

struct XtFileInfo {
  XtEncoding encoding = XtEncoding::Text;
  bool bigEndian = false;  // byte order of typed binary data (neutral is always big-endian)
  // Header items of **PART1, **PART2 and **PART3, in file order, escapes undone.
  std::vector<XtHeaderItem> part[3];
  bool hasHeader = false;
  // Prefix: modeller string, schema key and the numbers split from it.
  std::string modeller;
  std::string schemaKey;
  int modellerVersion = 0;
  int schemaNumber = 0;
  int baseSchema = 0;    // non-zero when node layouts are described by embedded descriptors
  int maxNodeTypes = 0;  // written after a key with a base part
  int userFieldSize = 0;

  // Value of a header item of the given part (0..2), or null.
  const std::string* HeaderValue(int partIndex, std::string_view key) const;
  void SetHeaderValue(int partIndex, std::string_view key, std::string value);
};

// One node. Field values are kept as items (one double per scalar, 3 per vector, ...), all in layout
// order; pointers hold the node index read from the file (0 = none).
struct XtNode {
  int type = 0;
  int index = 0;
  LayoutPtr layout;
  int varLength = 0;  // length of the variable-length field
  std::vector<double> items;
  std::vector<int32_t> userFields;

  int Field(std::string_view name) const { return layout ? layout->FieldIndex(name) : -1; }
  bool Has(std::string_view name) const { return Field(name) >= 0; }
  // Number of elements of a field (1 for scalars, n for arrays, varLength for the variable field).
  int Elements(int field) const;
  // Item k of field `field` (k counts items, not elements).
  double Item(int field, int k = 0) const;
  // Scalars by name; a field the layout lacks gives the default.
  int Int(std::string_view name, int dflt = 0) const;
  double Real(std::string_view name, double dflt = kNullReal) const;
  char Char(std::string_view name, char dflt = '?') const;
  bool Logical(std::string_view name, bool dflt = false) const;
  std::array<double, 3> Vector(std::string_view name) const;  // all kNullReal when absent or null
  // All items of a field (empty when absent).
  std::vector<double> Items(std::string_view name) const;
  // A character field (c[] or w[]) as text; w values above 255 are kept as UTF-8.
  std::string String(std::string_view name) const;

  // Setters used by builders: a field the layout lacks is ignored, so one builder serves every schema.
  void Set(std::string_view name, double value, int k = 0);
  void SetVector(std::string_view name, const std::array<double, 3>& v);
  void SetItems(std::string_view name, const std::vector<double>& values);  // fixed or variable field
  void SetString(std::string_view name, std::string_view text);            // c[] field
};

// A node with every field set to its neutral value (0, null reals, '+' for senses, '?' for chars).
XtNode MakeNode(const LayoutPtr& layout, int index, int varLength = 0);

struct XtGraph {
  XtFileInfo info;
  std::vector<XtNode> nodes;              // file order
  std::map<int, LayoutPtr> layouts;       // the layout of every node type of this file
  // Node index -> position in `nodes`: indices up to a few times the node count sit in `dense`
  // (position + 1, 0 = no node), the rest in `position`. Fill both through AddPosition or Reindex.
  std::vector<int> dense;
  std::unordered_map<int, int> position;
  int unresolvedPointers = 0;             // pointers naming no node (treated as none)
  std::vector<std::string> warnings;

  const XtNode* Find(int index) const;
  // Records that the node of `index` sits at `pos`; false when the index is taken already.
  bool AddPosition(int index, int pos);
  const XtNode* Root() const { return Find(1); }
  // The node a pointer field of `node` names, or null (zero or unresolved pointer).
  const XtNode* Follow(const XtNode& node, std::string_view field, int k = 0) const;
  // Rebuilds `position` from `nodes`; false when two nodes share an index.
  bool Reindex();
};

// Bytes of a file as a message may quote them: printable ASCII as it is, a backslash doubled, every
// other byte (control characters, escape sequences, bytes above 127) as \xHH, and the text cut after
// `limit` bytes with "...", so that a crafted file can neither write to the user's terminal nor fill
// the screen.
std::string QuotedText(std::string_view text, size_t limit = 32);

// Checks every pointer of the graph against the node classes of its field and counts the unresolved
// ones; also checks that the root exists and is of a root type.
XtStatus ValidateGraph(XtGraph& graph);

}  // namespace kivu::pk::xt
