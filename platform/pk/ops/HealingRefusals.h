// Sites the modeller's healing refused, remembered with the records around them, so that face deletion
// does not hand the modeller the same opening again when nothing it grows or trims has changed.
//
// The healing closes an opening from the faces next to it: it grows them across the opening, each in
// its own surface, and trims them against each other. Whether it can close the site therefore rests on
// the site's own faces with their loops, fins, edges (the rims among them), vertices and geometry, and
// on the surfaces of the faces that meet them at an edge or at a vertex; not on where those faces are
// bounded away from the site, which the closing of other openings in them or the healing of other
// sites changes. A refusal is remembered with copies of those records (the faces round the site
// without their loops); asked again for the same faces of the same body while every one of those
// records is as it was (apart from attributes and the links round an edge's fins), the answer is the
// remembered refusal, whatever was closed around the site since. A change to any of them (a face of
// the site changed, a rim moved, a neighbour on another surface, split or gone) makes the site new
// again. A record written again as it was is as it was. The refusals are forgotten when the session stops (its tags begin again from 1) or
// holds no part any more.
//
// Only refusals the healing itself gives are remembered: a run stopped by its operation budget, or
// one that raised an exception, is not.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pk/store/Store.h"

namespace kivu::pk::ops::deleting {

// The records the healing of a site reads from, as they are now, in tag order.
struct SiteSurroundings {
  store::TagList faces;  // the site's faces and the faces that meet them, in tag order
  // attributes cleared; the faces round the site without their loops
  std::vector<std::pair<store::Tag, store::Record>> records;
  std::size_t read = 0;  // how many records the healing of the site reads, its neighbours' loops with them
  double precision = 0.0;                                     // the session's, which the conversion uses

  // Whether every record is in the store as it was.
  bool Holds(const store::Session& s) const;
  // Whether one of the faces is also a face of `other`.
  bool Meets(const SiteSurroundings& other) const;
};

SiteSurroundings SurroundingsOf(const store::Session& s, const store::TagList& site);

class HealingRefusals {
 public:
  // The reason the healing gave when it refused `site` of `body` with its surroundings as they are
  // now; null when it was not refused so (or not asked).
  const std::string* Refused(const store::Session& s, store::Tag body, const store::TagList& site) const;
  // Whether a refusal of a site of `body` is remembered.
  bool Knows(store::Tag body) const;
  void Remember(store::Tag body, const store::TagList& site, SiteSurroundings around, std::string why);
  void Clear();

  // The refusals of the process's face deletion.
  static HealingRefusals& Shared();

 private:
  struct Entry {
    store::Tag body = 0;
    store::TagList site;  // sorted
    SiteSurroundings around;
    std::string why;
  };
  // The most recent refusals, oldest first; a few are enough for the retries of one deletion run.
  static constexpr std::size_t kKept = 32;
  std::vector<Entry> entries_;
};

}  // namespace kivu::pk::ops::deleting
