// Node layouts of the part-file format: which fields each node type carries, in which order and of
// which type, per schema number. All layout tables live in XtSchemaTables.cpp; this header gives the
// lookup, the node classes (the allowed targets of pointer fields) and the node-type names.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kivu::pk::xt {

// Null values of the format: ints and doubles that are "unset" (written as '?' in text).
inline constexpr int kNullInt = -32764;
inline constexpr double kNullReal = -3.14158e13;

// One field of a node layout.
struct FieldDef {
  std::string name;
  // Field type letter: u byte, c char, l logical, n short, w 16-bit code unit, d int, p pointer,
  // f double, i interval (2 doubles), v vector (3), b box (6), h intersection point (3).
  char type = 'd';
  // For pointers: a node type (< 1000), a node class (>= 1000), or 0 for "any node".
  int ptrClass = 0;
  // 0 scalar, 1 variable-length (the node's last field, length in the node header), n > 1 fixed array.
  int count = 0;
  // Descriptor flag of variable-length fields: false means the values are not in the file.
  bool transmit = true;

  // Number of stored items per element: 2 for i, 3 for v and h, 6 for b, else 1.
  int ItemsPerElement() const;
  bool IsVariable() const { return count == 1; }
  // Elements of a non-variable field (1 for a scalar).
  int Elements() const { return count > 1 ? count : 1; }
  // Same name, type, class, count and transmit flag (the descriptor's notion of an unchanged field).
  bool SameAs(const FieldDef& o) const;
};

// The layout of one node type.
struct NodeLayout {
  int type = 0;
  std::string name;
  std::string description;  // only for types described by a file's own descriptor
  std::vector<FieldDef> fields;

  // Derived by Finish(): item offset of every field (the variable field, if any, is last).
  std::vector<int> offset;
  int fixedItems = 0;
  int variableField = -1;  // index of the variable-length field, -1 when none

  // Computes the derived members; false when a variable-length field is not the last one.
  bool Finish();
  bool IsVariable() const { return variableField >= 0; }
  // Index of the field with that name, -1 when the layout has none.
  int FieldIndex(std::string_view fieldName) const;
  // Total items of a node with variable length n.
  int ItemCount(int n) const;
};

using LayoutPtr = std::shared_ptr<const NodeLayout>;

// The layouts of one schema number.
class Schema {
 public:
  int Number() const { return number_; }
  // The layout of a node type, null when the schema has no such type.
  const LayoutPtr& Find(int type) const;
  const std::map<int, LayoutPtr>& Layouts() const { return layouts_; }

 private:
  friend struct SchemaBuilder;
  int number_ = 0;
  std::map<int, LayoutPtr> layouts_;
};

// The schema with exactly this number, null when it is not known.
const Schema* FindSchema(int number);
// The schema whose layouts govern a plain file of this schema number: the exact one, else the
// newest known schema older than it (the oldest known one for numbers below every table).
const Schema& NearestSchema(int number);
// Schema numbers with a table, oldest first.
std::vector<int> KnownSchemaNumbers();
// The base schema that embedded descriptors edit (13006), and the newest layouts (35102).
inline constexpr int kBaseSchemaNumber = 13006;
inline constexpr int kCurrentSchemaNumber = 35102;
const Schema& BaseSchema();
const Schema& CurrentSchema();
// Highest node type number of the current layouts plus one, as written after a base-schema key.
int MaxNodeTypes();

// True when a pointer field of class `ptrClass` may point to a node of type `nodeType`.
bool ClassAccepts(int ptrClass, int nodeType);
// Name of a node type ("FACE"), or "type <n>" for unknown ones.
std::string NodeTypeName(int type);

// Parses one field written as "name:T", "name:pCLASS", "name:T[n]" or "name:T[]"; used by the tables.
bool ParseFieldSpec(std::string_view spec, FieldDef& out);

}  // namespace kivu::pk::xt
