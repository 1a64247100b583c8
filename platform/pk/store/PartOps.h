// Whole-part operations on the store: walking a part's records in store order, copying, deleting and
// moving parts, and checking that a part's records fit together.
#pragma once

#include <functional>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pk/store/Store.h"

namespace kivu::pk::store {

// Calls f on every tag-valued member of a record (lists element by element), with a reference so that
// f may rewrite it. Tag-typed attribute field values are included.
void ForEachTagRef(Record& r, const std::function<void(Tag&)>& f);

// The fins of a loop in ring order from its first fin. Stops after `limit` fins so that a broken ring
// cannot hang a walk (a complete ring never reaches it: limit defaults to the partition's size).
TagList LoopFins(const Session& s, Tag loop, std::size_t limit = 0);
// The fins of an edge in ring order from its first fin, with the same guard.
TagList EdgeFins(const Session& s, Tag edge, std::size_t limit = 0);

// Every record of a part in store order: the part, then (for a body) regions, shells, faces, loops,
// fins, edges, vertices, the geometry of the boundary and construction chains and any further
// geometry the topology or other geometry refers to, then groups, then every attribute of all of
// these; (for an assembly) instances and their transforms, construction geometry, groups, attributes.
TagList PartRecords(const Session& s, Tag part);
// The same, adding to *looked_at the tags the walk looked for and found no record of the kind it
// wanted at (missing records, a fin ring running into something else than a fin, attributes where
// topology or geometry was named): what the walk finds changes only with the records it found and
// with these.
TagList PartRecords(const Session& s, Tag part, TagList* looked_at);

// A copy of a part in the part's partition, with new tags allocated in the order of PartRecords;
// geometry records are shared. The copy references no instances. Returns the new part's tag.
Tag CopyPart(Session& s, Tag part);

// A copy of one geometry entity as orphan geometry of its partition (the record is shared).
Tag CopyGeometry(Session& s, Tag geom);

// Deletes a part and every record in it. Instances of a deleted body or assembly go with it; the
// parts instanced by a deleted assembly stay.
void DeletePart(Session& s, Tag part);

// Removes one attribute from its owner's chain and the store.
void DeleteAttrib(Session& s, Tag attrib);

// Moves a part and every record in it into another partition.
void MovePart(Session& s, Tag part, Tag partition);

// The stamps of what a part's shape is made from (its records other than attributes, and the tags the
// walk of PartRecords looked at in vain; Session::StampOf) and the session's touches. While they all
// are what they were, none of those records came, went or was handed out for writing: the part's
// topology and geometry are the very ones they were, whatever changed elsewhere in the store (another
// body made, changed or deleted). Holding is told from the stamps alone, without a walk of the part.
class ShapeStamps {
 public:
  ShapeStamps() = default;
  // The stamps of the part's shape as it is now; a part that is no part never holds.
  ShapeStamps(const Session& s, Tag part);
  // The stamps of the records `tags` and of the tags looked at in vain, as they are now.
  ShapeStamps(const Session& s, const TagList& tags, const TagList& looked_at);
  Tag part() const { return part_; }
  // Whether none of the stamps changed since they were taken.
  bool Hold(const Session& s) const;

 private:
  Tag part_ = 0;
  std::uint64_t touches_ = 0;
  std::vector<std::pair<Tag, std::uint64_t>> stamps_;  // the records and the tags looked at in vain
};

// A copy of what a part's shape is made from: its records other than attributes, in PartRecords'
// order, with their attribute chains left out (and, for a body, its highest node identifier, which
// every new attribute draws from). The copies hold the part's geometry, so a kept record compares equal
// only to the very same geometry. Holds tells whether the part's topology and geometry are still as
// they were: at once while the store's shape revision is the one last confirmed (no change but of
// attributes since), else at once while the records kept and those the walk of the part looked at
// in vain have the stamps they had when last compared (Session::StampOf: none of them came, went or
// was handed out for writing since), else by comparing the records, a match being confirmed at the
// new revision and stamps.
// Results made from a part's shape alone (its OCCT shape, a check of it) stay valid while it holds.
class ShapeSnapshot {
 public:
  ShapeSnapshot() = default;
  ShapeSnapshot(const Session& s, Tag part);
  Tag part() const { return part_; }
  bool Holds(const Session& s);

 private:
  Tag part_ = 0;
  std::uint64_t confirmed_ = 0;
  TagList tags_;
  std::vector<Record> records_;
  ShapeStamps stamps_;  // of tags_ and of the tags the walk looked at in vain
};

// Checks a body's records: every reference names a record of the right kind in the same body, the
// chains and rings are consistent and closed. Returns an empty string when the body is sound, else a
// sentence naming the first fault found.
std::string CheckBodyStructure(const Session& s, Tag body);

}  // namespace kivu::pk::store
