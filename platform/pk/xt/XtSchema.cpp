// Field and layout helpers of the schema tables.
#include "pk/xt/XtSchema.h"

#include <charconv>
#include <cstring>

namespace kivu::pk::xt {

int FieldDef::ItemsPerElement() const {
  switch (type) {
    case 'i': return 2;
    case 'v':
    case 'h': return 3;
    case 'b': return 6;
    default: return 1;
  }
}

// The transmit flag takes part only for a variable-length field (count 1). Scalars and fixed
// arrays compare equal whatever their flags say; ItemCount likewise reads the flag for the
// variable field alone.
bool FieldDef::SameAs(const FieldDef& o) const {
  return name == o.name && type == o.type && ptrClass == o.ptrClass && count == o.count &&
         (count != 1 || transmit == o.transmit);
}

// The fields "type:c term_use:c hvec:h[]" give offsets 0, 1 and 2, variableField 2 and fixedItems
// 2. On false the derived members are only partly set, so the layout must not be used.
bool NodeLayout::Finish() {
  offset.assign(fields.size(), 0);
  variableField = -1;
  int items = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    offset[i] = items;
    if (fields[i].IsVariable()) {
      if (i + 1 != fields.size()) return false;
      variableField = static_cast<int>(i);
    } else {
      items += fields[i].Elements() * fields[i].ItemsPerElement();
    }
  }
  fixedItems = items;
  return true;
}

int NodeLayout::FieldIndex(std::string_view fieldName) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == fieldName) return static_cast<int>(i);
  return -1;
}

// n counts elements, not items: with 2 fixed items and a transmitted h field, n = 4 gives 2 + 4 *
// 3 = 14.
int NodeLayout::ItemCount(int n) const {
  if (variableField < 0) return fixedItems;
  const FieldDef& f = fields[variableField];
  return fixedItems + (f.transmit ? n * f.ItemsPerElement() : 0);
}

const LayoutPtr& Schema::Find(int type) const {
  // A static null pointer keeps the returned reference valid when the type is missing.
  static const LayoutPtr none;
  auto it = layouts_.find(type);
  return it == layouts_.end() ? none : it->second;
}

bool ParseFieldSpec(std::string_view spec, FieldDef& out) {
  const size_t colon = spec.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= spec.size()) return false;
  out = FieldDef{};
  out.name = std::string(spec.substr(0, colon));
  std::string_view t = spec.substr(colon + 1);
  out.type = t[0];
  if (std::strchr("uclnwdpfivbh", out.type) == nullptr) return false;
  t.remove_prefix(1);
  if (out.type == 'p' && !t.empty() && t[0] >= '0' && t[0] <= '9') {
    const char* end = t.data() + t.size();
    auto [ptr, ec] = std::from_chars(t.data(), end, out.ptrClass);
    if (ec != std::errc()) return false;
    t.remove_prefix(static_cast<size_t>(ptr - t.data()));
  }
  if (t.empty()) return true;
  if (t == "[]") {
    out.count = 1;
    return true;
  }
  if (t.size() < 3 || t.front() != '[' || t.back() != ']') return false;
  int n = 0;
  auto [ptr, ec] = std::from_chars(t.data() + 1, t.data() + t.size() - 1, n);
  // A count of 1 is refused because it marks a variable-length field, and the ptr test refuses
  // leftover characters, as in [2x].
  if (ec != std::errc() || ptr != t.data() + t.size() - 1 || n < 2) return false;
  out.count = n;
  return true;
}

}  // namespace kivu::pk::xt
