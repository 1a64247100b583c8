// A modelling result comes back into the body it was made from: faces, edges and vertices that OCCT's
// history says survive or were modified keep their tags and attributes (a split one on one segment), the
// deleted ones take their attributes with them, and only new entities get new tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "BridgeTestSupport.h"
#include "StoreFixtures.h"
#include "pk/bridge/NameAttDef.h"
#include "pk/bridge/ShapeReport.h"
#include "pk/store/Builder.h"

namespace kivu::pk {
namespace {

using store::Tag;
using store::TagList;

// Names every face of a block "f<index>" and its first and last vertex "v0" / "v7".
Tag NameBlock(const storetest::Block& blk) {
  store::Session& s = store::TheSession();
  store::Builder b(s);
  const Tag def = bridge::NameAttDef(s);
  auto name = [&](Tag owner, const std::string& text) {
    store::AttribField f;
    f.type = store::FieldType::String;
    f.chars = text;
    b.Attribute(owner, def, {f});
  };
  for (size_t i = 0; i < blk.faces.size(); ++i) name(blk.faces[i], "f" + std::to_string(i));
  name(blk.vertices.front(), "v0");
  name(blk.vertices.back(), "v7");
  return def;
}

// The name attribute's text on an entity ("" when it has none, "<gone>" when the entity is gone).
std::string NameOf(Tag owner, Tag def) {
  const store::Session& s = store::TheSession();
  if (!s.Find(owner)) return "<gone>";
  for (Tag a : store::HeaderOf(*s.Find(owner)).attribs)
    if (const store::Attrib* at = s.Get<store::Attrib>(a); at && at->attdef == def) return at->fields[0].chars;
  return "";
}

bool Contains(const TagList& l, Tag t) { return std::find(l.begin(), l.end(), t) != l.end(); }

// Every attribute of the session sits on a live entity and is listed by it.
void ExpectAttributesOwned(const store::Session& s) {
  for (const auto& [ptag, part] : s.partitions())
    for (const auto& [tag, rec] : part.state.records)
      if (const store::Attrib* a = std::get_if<store::Attrib>(rec.get())) {
        ASSERT_NE(s.Find(a->owner), nullptr) << "attribute " << tag << " outlived its owner";
        EXPECT_TRUE(Contains(store::HeaderOf(*s.Find(a->owner)).attribs, tag));
      }
}

TEST(BridgeHistory, CuttingOffTheTopKeepsSurvivorsAndDropsTheTop) {
  storetest::FreshSession();
  store::Session& s = store::TheSession();
  const storetest::Block blk = storetest::MakeBlock(10, 20, 30);  // faces: bottom, top, front, back, left, right
  const Tag def = NameBlock(blk);
  const Tag first_new = s.PeekNextTag();

  const bridge::Status st = bridge::SubtractBox(s, blk.body, {-1, -1, 25}, {11, 21, 31});
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(bridgetest::BodyFaults(s, blk.body), "");
  const store::Body* b = s.Get<store::Body>(blk.body);
  ASSERT_EQ(b->faces.size(), 6u);
  // The top face is gone with its name; the others keep tag, place and name; the new cap face is last.
  EXPECT_EQ(s.Find(blk.faces[1]), nullptr);
  const TagList kept = {blk.faces[0], blk.faces[2], blk.faces[3], blk.faces[4], blk.faces[5]};
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(b->faces[i], kept[i]);
    EXPECT_EQ(NameOf(kept[i], def), "f" + std::to_string(i == 0 ? 0 : i + 1));
  }
  EXPECT_GE(b->faces[5], first_new);
  EXPECT_EQ(NameOf(b->faces[5], def), "");
  // Bottom corners (and their edges) are untouched, top corners are gone.
  EXPECT_TRUE(Contains(b->vertices, blk.vertices.front()));
  EXPECT_EQ(NameOf(blk.vertices.front(), def), "v0");
  EXPECT_EQ(s.Find(blk.vertices.back()), nullptr);
  for (int corner = 0; corner < 4; ++corner) EXPECT_TRUE(Contains(b->vertices, blk.vertices[corner]));
  ExpectAttributesOwned(s);

  const bridge::ShapeReport r = bridge::ReportBodyShape(s, blk.body);
  EXPECT_TRUE(r.valid) << r.fault;
  EXPECT_NEAR(r.volume, 10.0 * 20 * 25, 1e-6);
}

TEST(BridgeHistory, ASplitFaceKeepsItsTagOnOneOfItsParts) {
  storetest::FreshSession();
  store::Session& s = store::TheSession();
  const storetest::Block blk = storetest::MakeBlock(10, 20, 30);
  const Tag def = NameBlock(blk);
  const Tag first_new = s.PeekNextTag();

  // A slab across the middle in y: the block falls into two lumps; bottom, top, left and right are
  // each split in two, front and back are untouched.
  const bridge::Status st = bridge::SubtractBox(s, blk.body, {-1, 5, -1}, {11, 7, 31});
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(bridgetest::BodyFaults(s, blk.body), "");
  const store::Body* b = s.Get<store::Body>(blk.body);
  EXPECT_EQ(b->regions.size(), 3u);  // the infinite void and two solids
  ASSERT_EQ(b->faces.size(), 12u);
  for (size_t i = 0; i < blk.faces.size(); ++i) {
    EXPECT_EQ(b->faces[i], blk.faces[i]) << "the old faces come first, in their old order";
    EXPECT_EQ(NameOf(blk.faces[i], def), "f" + std::to_string(i));
  }
  for (size_t i = blk.faces.size(); i < b->faces.size(); ++i) {
    EXPECT_GE(b->faces[i], first_new);
    EXPECT_EQ(NameOf(b->faces[i], def), "");
  }
  // Every old vertex survives; the edges along y are split, each keeping its tag on one segment.
  for (Tag v : blk.vertices) EXPECT_TRUE(Contains(b->vertices, v));
  for (Tag e : blk.edges) EXPECT_TRUE(Contains(b->edges, e));
  EXPECT_EQ(b->edges.size(), blk.edges.size() + 4 + 8);
  ExpectAttributesOwned(s);

  const bridge::ShapeReport r = bridge::ReportBodyShape(s, blk.body);
  EXPECT_TRUE(r.valid) << r.fault;
  EXPECT_EQ(r.solids, 2);
  EXPECT_NEAR(r.volume, 10.0 * 18 * 30, 1e-6);
}

// Removing a box from inside a block leaves a cavity: a void region of its own, whose shell holds the
// six new faces as front faces, behind a second shell of the solid region; the old faces are untouched.
TEST(BridgeHistory, AnInnerBoxLeavesACavity) {
  storetest::FreshSession();
  store::Session& s = store::TheSession();
  const storetest::Block blk = storetest::MakeBlock(10, 20, 30);
  const bridge::Status st = bridge::SubtractBox(s, blk.body, {2, 2, 2}, {8, 8, 8});
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(bridgetest::BodyFaults(s, blk.body), "");
  const store::Body* b = s.Get<store::Body>(blk.body);
  ASSERT_EQ(b->regions.size(), 3u);
  const store::Region* solid = s.Get<store::Region>(b->regions[1]);
  const store::Region* cavity = s.Get<store::Region>(b->regions[2]);
  ASSERT_TRUE(solid && cavity);
  EXPECT_TRUE(solid->solid);
  EXPECT_FALSE(cavity->solid);
  ASSERT_EQ(solid->shells.size(), 2u);
  ASSERT_EQ(cavity->shells.size(), 1u);
  EXPECT_EQ(s.Get<store::Shell>(cavity->shells[0])->front_faces, s.Get<store::Shell>(solid->shells[1])->back_faces);
  EXPECT_EQ(s.Get<store::Shell>(solid->shells[1])->back_faces.size(), 6u);
  for (size_t i = 0; i < blk.faces.size(); ++i) EXPECT_EQ(b->faces[i], blk.faces[i]);
  const bridge::ShapeReport r = bridge::ReportBodyShape(s, blk.body);
  EXPECT_TRUE(r.valid) << r.fault;
  EXPECT_EQ(r.shells, 2);
  EXPECT_NEAR(r.volume, 6000.0 - 216.0, 1e-6);
  bridgetest::ExpectIdentityRoundTrip(blk.body);
}

// A rewritten body's shells keep their old faces in the order they had, wherever that was (here
// against the body's order of faces), the solid's shell and the infinite void's shell alike, with the
// new faces after them; the shells of a cavity made by the same change list its faces too.
TEST(BridgeHistory, ShellsKeepTheOrderOfTheirOldFaces) {
  storetest::FreshSession();
  store::Session& s = store::TheSession();
  const storetest::Block blk = storetest::MakeBlock(10, 20, 30);
  const store::Body* b0 = s.Get<store::Body>(blk.body);
  ASSERT_EQ(b0->regions.size(), 2u);
  const Tag void_shell = s.Get<store::Region>(b0->regions[0])->shells.at(0);
  const Tag solid_shell = s.Get<store::Region>(b0->regions[1])->shells.at(0);
  // Both shells list the faces backwards, and the void's shell rotated by two as well.
  TagList back(blk.faces.rbegin(), blk.faces.rend());
  TagList front = back;
  std::rotate(front.begin(), front.begin() + 2, front.end());
  s.Mut<store::Shell>(solid_shell)->back_faces = back;
  s.Mut<store::Shell>(void_shell)->front_faces = front;
  auto old_only = [&](const TagList& l) {
    TagList out;
    for (Tag f : l)
      if (Contains(blk.faces, f)) out.push_back(f);
    return out;
  };

  // A groove across the bottom splits it in two; a box inside the block leaves a cavity.
  ASSERT_TRUE(bridge::SubtractBox(s, blk.body, {-1, 5, -1}, {11, 7, 10}).ok());
  ASSERT_TRUE(bridge::SubtractBox(s, blk.body, {2, 10, 12}, {8, 16, 18}).ok());
  EXPECT_EQ(bridgetest::BodyFaults(s, blk.body), "");
  const store::Body* b = s.Get<store::Body>(blk.body);
  const store::Shell* was_back = s.Get<store::Shell>(solid_shell);
  const store::Shell* was_front = s.Get<store::Shell>(void_shell);
  ASSERT_TRUE(was_back && was_front);
  EXPECT_EQ(old_only(was_back->back_faces), back);
  EXPECT_EQ(old_only(was_front->front_faces), front);
  // The old faces lead each list.
  for (const TagList* l : {&was_back->back_faces, &was_front->front_faces})
    for (size_t i = 0; i < l->size(); ++i) EXPECT_EQ(Contains(blk.faces, (*l)[i]), i < blk.faces.size()) << i;
  // Every face of the body is listed by the shells on both its sides.
  size_t listed = 0;
  for (Tag r : b->regions)
    for (Tag sh : s.Get<store::Region>(r)->shells) {
      const store::Shell* shell = s.Get<store::Shell>(sh);
      ASSERT_TRUE(shell);
      for (Tag f : shell->back_faces) EXPECT_EQ(s.Get<store::Face>(f)->back_shell, sh);
      for (Tag f : shell->front_faces) EXPECT_EQ(s.Get<store::Face>(f)->front_shell, sh);
      listed += shell->back_faces.size() + shell->front_faces.size();
    }
  EXPECT_EQ(listed, 2 * b->faces.size());
  const bridge::ShapeReport r = bridge::ReportBodyShape(s, blk.body);
  EXPECT_TRUE(r.valid) << r.fault;
  EXPECT_NEAR(r.volume, 6000.0 - 200.0 - 216.0, 1e-6);
}

// Faces split along a section keep their tags on one segment; with merging on, segments of one face that
// meet along the section are merged again (OCCT leaves them split where the kernel would not) and the
// body is back to its old entities.
TEST(BridgeHistory, SplitFacesStaySplitOrMergeBack) {
  for (bool merge : {false, true}) {
    SCOPED_TRACE(merge ? "merging" : "not merging");
    storetest::FreshSession();
    store::Session& s = store::TheSession();
    // Faces: top, bottom, four sides and a cylindrical hole; the plane z = 2.5 crosses the sides and the hole.
    const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
    const store::Body before = *s.Get<store::Body>(hb.body);
    const Tag first_new = s.PeekNextTag();
    const bridge::Status st = bridge::SplitFacesByPlane(s, hb.body, {0, 0, 2.5}, {0, 0, 1}, merge);
    ASSERT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(bridgetest::BodyFaults(s, hb.body), "");
    const store::Body* b = s.Get<store::Body>(hb.body);
    ASSERT_EQ(b->faces.size(), merge ? 7u : 12u);
    for (size_t i = 0; i < before.faces.size(); ++i) EXPECT_EQ(b->faces[i], before.faces[i]);
    for (size_t i = before.faces.size(); i < b->faces.size(); ++i) EXPECT_GE(b->faces[i], first_new);
    if (merge) {
      EXPECT_EQ(b->edges, before.edges);
      EXPECT_EQ(b->vertices, before.vertices);
    }
    const bridge::ShapeReport r = bridge::ReportBodyShape(s, hb.body);
    EXPECT_TRUE(r.valid) << r.fault;
    EXPECT_NEAR(r.volume, 2000 - 20 * 3.14159265358979323846, 1e-6);
  }
}

}  // namespace
}  // namespace kivu::pk
