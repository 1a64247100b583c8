// The bodies noted facing outward, most recent first, a few at a time: the note serves the check that
// follows the sweep or spin, and older notes are let go.
#include "pk/ops/OutwardSolids.h"

#include <cstddef>
#include <list>

#include "pk/store/PartOps.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk::ops {

namespace {

constexpr std::size_t kNotes = 16;

std::list<store::ShapeSnapshot>& Notes() {
  static std::list<store::ShapeSnapshot> notes;
  static const store::TagCacheRegistration registration([] { notes.clear(); });
  return notes;
}

}  // namespace

bool& OutwardSolidsTrusted() {
  static bool trusted = true;
  return trusted;
}

void NoteOutwardSolids(const store::Session& s, store::Tag body) {
  std::list<store::ShapeSnapshot>& notes = Notes();
  for (auto it = notes.begin(); it != notes.end(); ++it)
    if (it->part() == body) {
      notes.erase(it);
      break;
    }
  notes.emplace_front(s, body);
  if (notes.size() > kNotes) notes.pop_back();
}

bool KnownOutwardSolids(const store::Session& s, store::Tag body) {
  if (!OutwardSolidsTrusted()) return false;
  std::list<store::ShapeSnapshot>& notes = Notes();
  for (auto it = notes.begin(); it != notes.end(); ++it) {
    if (it->part() != body) continue;
    if (it->Holds(s)) return true;
    notes.erase(it);
    return false;
  }
  return false;
}

}  // namespace kivu::pk::ops
