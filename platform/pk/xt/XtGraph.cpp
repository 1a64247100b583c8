// Node accessors and the pointer validation of the neutral node graph.
#include "pk/xt/XtGraph.h"

#include <algorithm>
#include <cstdio>

#include "pk/api/pk_types.h"

namespace kivu::pk::xt {

// Searches in stored order, so the first item wins if a key occurs twice. The result points at the
// stored value itself, not at a copy.
const std::string* XtFileInfo::HeaderValue(int partIndex, std::string_view key) const {
  if (partIndex < 0 || partIndex > 2) return nullptr;
  for (const XtHeaderItem& item : part[partIndex])
    if (item.key == key) return &item.value;
  return nullptr;
}

// A known key keeps its place in the part and only its value changes; a new one goes to the end. A
// part index outside 0 to 2 is ignored without a sign to the caller.
void XtFileInfo::SetHeaderValue(int partIndex, std::string_view key, std::string value) {
  if (partIndex < 0 || partIndex > 2) return;
  for (XtHeaderItem& item : part[partIndex]) {
    if (item.key == key) {
      item.value = std::move(value);
      return;
    }
  }
  part[partIndex].push_back({std::string(key), std::move(value)});
}

// Counts elements, not items: a caller that wants the number of doubles multiplies by
// ItemsPerElement. A variable field that is not transmitted has no items, so it counts as empty
// whatever varLength says.
int XtNode::Elements(int field) const {
  if (!layout || field < 0 || field >= static_cast<int>(layout->fields.size())) return 0;
  const FieldDef& f = layout->fields[field];
  return f.IsVariable() ? (f.transmit ? varLength : 0) : f.Elements();
}

// `k` counts items across the whole field: with three items per element, k = 7 is the second item
// of the third element. Every miss gives 0.0, which the pointer code reads as a null pointer.
double XtNode::Item(int field, int k) const {
  if (!layout || field < 0 || field >= static_cast<int>(layout->fields.size()) || k < 0) return 0.0;
  const size_t at = static_cast<size_t>(layout->offset[field]) + static_cast<size_t>(k);
  const FieldDef& f = layout->fields[field];
  // The first test keeps `k` from running on into the items of the next field; the second covers a
  // node whose items are shorter than its layout calls for.
  if (k >= Elements(field) * f.ItemsPerElement() || at >= items.size()) return 0.0;
  return items[at];
}

// The default stands in only for a field the layout does not have. A field that is there but has
// no elements gives 0, as Item does; the same holds for Real, Char and Logical.
int XtNode::Int(std::string_view name, int dflt) const {
  const int f = Field(name);
  return f < 0 ? dflt : static_cast<int>(Item(f));
}

double XtNode::Real(std::string_view name, double dflt) const {
  const int f = Field(name);
  return f < 0 ? dflt : Item(f);
}

char XtNode::Char(std::string_view name, char dflt) const {
  const int f = Field(name);
  // The step through int matters: converting a double such as 200 straight to a signed char would
  // be undefined.
  return f < 0 ? dflt : static_cast<char>(static_cast<int>(Item(f)));
}

bool XtNode::Logical(std::string_view name, bool dflt) const {
  const int f = Field(name);
  return f < 0 ? dflt : Item(f) != 0.0;
}

// A missing field gives three null reals, so a caller can tell it from a zero vector.
std::array<double, 3> XtNode::Vector(std::string_view name) const {
  const int f = Field(name);
  if (f < 0) return {kNullReal, kNullReal, kNullReal};
  return {Item(f, 0), Item(f, 1), Item(f, 2)};
}

std::vector<double> XtNode::Items(std::string_view name) const {
  const int f = Field(name);
  if (f < 0) return {};
  const int n = Elements(f) * layout->fields[f].ItemsPerElement();
  const size_t at = static_cast<size_t>(layout->offset[f]);
  // A node with too few items for the field gives an empty result, never a part of it.
  if (at + static_cast<size_t>(n) > items.size()) return {};
  return std::vector<double>(items.begin() + static_cast<std::ptrdiff_t>(at),
                             items.begin() + static_cast<std::ptrdiff_t>(at + n));
}

std::string XtNode::String(std::string_view name) const {
  const int f = Field(name);
  std::string out;
  if (f < 0) return out;
  const bool wide = layout->fields[f].type == 'w';
  for (double d : Items(name)) {
    // A byte stored as a negative number survives this: -23 becomes 0xFFE9, and the narrow branch
    // keeps its low byte 0xE9.
    const unsigned c = static_cast<unsigned>(static_cast<int>(d)) & 0xFFFFu;
    // Narrow fields pass their bytes on unchanged; wide ones are written as UTF-8, so 0xE9 becomes
    // C3 A9 and 0x20AC becomes E2 82 AC.
    if (!wide || c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Changes an item that exists and never adds one; an unknown field or an index past the end is
// ignored. SetItems is the way to change the length of a variable field.
void XtNode::Set(std::string_view name, double value, int k) {
  const int f = Field(name);
  if (f < 0) return;
  const FieldDef& fd = layout->fields[f];
  if (k < 0 || k >= Elements(f) * fd.ItemsPerElement()) return;
  const size_t at = static_cast<size_t>(layout->offset[f]) + static_cast<size_t>(k);
  if (at < items.size()) items[at] = value;
}

void XtNode::SetVector(std::string_view name, const std::array<double, 3>& v) {
  for (int k = 0; k < 3; ++k) Set(name, v[k], k);
}

void XtNode::SetItems(std::string_view name, const std::vector<double>& values) {
  const int f = Field(name);
  if (f < 0) return;
  const FieldDef& fd = layout->fields[f];
  if (fd.IsVariable()) {
    const int per = fd.ItemsPerElement();
    // Only whole elements are kept: seven values at three per element give a varLength of 2 and
    // six stored items.
    varLength = static_cast<int>(values.size()) / per;
    // The variable items lie behind all fixed ones, so cutting back to fixedItems drops the old
    // elements and leaves the other fields alone.
    items.resize(static_cast<size_t>(layout->fixedItems));
    if (fd.transmit) items.insert(items.end(), values.begin(), values.begin() + varLength * per);
    return;
  }
  // A fixed field cannot grow: surplus values are dropped, and with too few the remaining items
  // keep what they held.
  const int n = std::min<int>(static_cast<int>(values.size()), fd.Elements() * fd.ItemsPerElement());
  for (int k = 0; k < n; ++k) Set(name, values[k], k);
}

void XtNode::SetString(std::string_view name, std::string_view text) {
  std::vector<double> values;
  values.reserve(text.size());
  // Read as unsigned, so that bytes from 0x80 up are stored as 128 to 255 and not as negative
  // numbers.
  for (unsigned char c : text) values.push_back(static_cast<double>(c));
  SetItems(name, values);
}

// `layout` must not be null. The node belongs to no graph yet: Find sees it only once it is in
// `nodes` and AddPosition or Reindex has recorded it.
XtNode MakeNode(const LayoutPtr& layout, int index, int varLength) {
  XtNode node;
  node.type = layout->type;
  node.index = index;
  node.layout = layout;
  node.varLength = layout->IsVariable() ? varLength : 0;
  node.items.assign(static_cast<size_t>(layout->ItemCount(node.varLength)), 0.0);
  for (size_t i = 0; i < layout->fields.size(); ++i) {
    const FieldDef& f = layout->fields[i];
    if (f.IsVariable()) continue;
    // Types not named below stay at zero, which for a pointer means null. Variable elements are
    // skipped above and stay zero too.
    double neutral = 0.0;
    if (f.type == 'f' || f.type == 'i' || f.type == 'v' || f.type == 'b' || f.type == 'h')
      neutral = kNullReal;
    else if (f.type == 'c')
      neutral = f.name == "sense" ? '+' : '?';
    const int n = f.Elements() * f.ItemsPerElement();
    for (int k = 0; k < n; ++k) node.items[static_cast<size_t>(layout->offset[i] + k)] = neutral;
  }
  return node;
}

const XtNode* XtGraph::Find(int index) const {
  if (index <= 0) return nullptr;
  const size_t i = static_cast<size_t>(index);
  // The table holds position + 1, so that 0 can mean absent: the node at position 0 is stored as
  // 1. An index the table covers is never looked up in the map.
  if (i < dense.size()) return dense[i] ? &nodes[static_cast<size_t>(dense[i] - 1)] : nullptr;
  if (position.empty()) return nullptr;
  auto it = position.find(index);
  return it == position.end() ? nullptr : &nodes[static_cast<size_t>(it->second)];
}

bool XtGraph::AddPosition(int index, int pos) {
  const size_t i = static_cast<size_t>(index);
  if (i >= dense.size()) {
    // Files number their nodes from 1 with few gaps; a far index (hostile or sparse) goes to the map
    // so that the table stays within a few times the node count.
    const size_t limit = 4 * (static_cast<size_t>(pos) + 1) + 1024;
    // For the first node the limit is 1028, so index 1027 gets a table slot while 5000 goes to the
    // map.
    if (index > 0 && i < limit) {
      dense.resize(std::max({dense.size() * 2, i + 1, size_t{1024}}), 0);
      // Entries of the map that the table now covers move into it.
      for (auto it = position.begin(); it != position.end();) {
        // Without this move Find would meet an empty slot for an index the map still holds, and a
        // second node with that index would be accepted.
        if (it->first > 0 && static_cast<size_t>(it->first) < dense.size()) {
          dense[static_cast<size_t>(it->first)] = it->second + 1;
          it = position.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
  if (i < dense.size()) {
    if (dense[i] != 0) return false;
    dense[i] = pos + 1;
    return true;
  }
  return position.emplace(index, pos).second;
}

// Null covers a missing field, one that is not a pointer, an element past the end, a null pointer
// and an index no node has.
const XtNode* XtGraph::Follow(const XtNode& node, std::string_view field, int k) const {
  const int f = node.Field(field);
  if (f < 0 || node.layout->fields[f].type != 'p') return nullptr;
  return Find(static_cast<int>(node.Item(f, k)));
}

// Needed whenever nodes change place, since both lookups hold positions. It stops at the first
// repeated index, leaving only the nodes before it findable.
bool XtGraph::Reindex() {
  position.clear();
  dense.clear();
  for (size_t i = 0; i < nodes.size(); ++i)
    if (!AddPosition(nodes[i].index, static_cast<int>(i))) return false;
  return true;
}

std::string QuotedText(std::string_view text, size_t limit) {
  std::string out;
  for (const char c : text.substr(0, limit)) {
    const auto u = static_cast<unsigned char>(c);
    // Doubled so that a backslash in the text cannot be mistaken for the start of an escape. The
    // limit counts input bytes, so the result can be longer than it.
    if (u == '\\') {
      out += "\\\\";
    } else if (u >= 0x20 && u < 0x7f) {
      out.push_back(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

// Looks targets up through Find, so the positions must be up to date, and every node needs a
// layout.
XtStatus ValidateGraph(XtGraph& graph) {
  graph.unresolvedPointers = 0;
  for (const XtNode& node : graph.nodes) {
    const NodeLayout& layout = *node.layout;
    for (size_t fi = 0; fi < layout.fields.size(); ++fi) {
      const FieldDef& f = layout.fields[fi];
      if (f.type != 'p') continue;
      const int n = node.Elements(static_cast<int>(fi));
      for (int k = 0; k < n; ++k) {
        const int target = static_cast<int>(node.Item(static_cast<int>(fi), k));
        if (target == 0) continue;
        const XtNode* t = graph.Find(target);
        if (t == nullptr) {
          // A pointer to an absent node is counted and tolerated; one to a node of a type its
          // field does not accept ends the check.
          ++graph.unresolvedPointers;
          continue;
        }
        if (!ClassAccepts(f.ptrClass, t->type)) {
          return {PK_ERROR_corrupt_file,
                  "node " + std::to_string(node.index) + " (" + QuotedText(layout.name) + ") field '" + QuotedText(f.name) +
                      "' points to node " + std::to_string(target) + " of type " + NodeTypeName(t->type) +
                      ", which that field cannot name (schema " + graph.info.schemaKey + ")"};
        }
      }
    }
  }
  const XtNode* root = graph.Root();
  if (root == nullptr) return {PK_ERROR_corrupt_file, "the part file has no root node (index 1)"};
  switch (root->type) {
    case 10: case 12: case 74: case 176: case 101:
      break;
    default:
      return {PK_ERROR_corrupt_file,
              "the root node (index 1) is a " + NodeTypeName(root->type) + ", not a part"};
  }
  return XtStatus::Ok();
}

}  // namespace kivu::pk::xt
