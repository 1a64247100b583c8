// What the bridge and STEP import tests share: a running session, and the faults of a body the
// bridge made that the store's own structure check does not look for.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <algorithm>
#include <cstdio>
#include <string>

#include "pk/api/pk.h"
#include "pk/api/pk_part.h"
#include "pk/bridge/ShapeReport.h"
#include "pk/geometry/Point.h"
#include "pk/store/PartOps.h"
#include "pk/store/Store.h"

namespace kivu::pk::bridgetest {

inline store::Session& Session() {
  store::Session& s = store::TheSession();
  if (!s.started()) s.Start();
  return s;
}

// What is wrong with a body the bridge made ("" when nothing): the store's structure check, seams (an
// edge used twice by one face), edges without a curve other than apex edges, and in solids edges that
// are not used exactly once each way.
inline std::string BodyFaults(const store::Session& s, store::Tag body) {
  std::string why = store::CheckBodyStructure(s, body);
  if (!why.empty()) return why;
  const store::Body* b = s.Get<store::Body>(body);
  if (!b) return "not a body";
  for (store::Tag e : b->edges) {
    const store::Edge* edge = s.Get<store::Edge>(e);
    const store::TagList fins = store::EdgeFins(s, e);
    if (!edge->curve) {
      const bool apex = fins.size() == 1 && edge->start && edge->start == edge->end &&
                        store::LoopFins(s, s.Get<store::Fin>(fins[0])->loop).size() == 1;
      if (!apex) return "edge " + std::to_string(e) + " has no curve and is no apex";
      continue;
    }
    for (size_t i = 0; i < fins.size(); ++i)
      for (size_t j = i + 1; j < fins.size(); ++j)
        if (s.Get<store::Loop>(s.Get<store::Fin>(fins[i])->loop)->face ==
            s.Get<store::Loop>(s.Get<store::Fin>(fins[j])->loop)->face)
          return "edge " + std::to_string(e) + " is a seam";
    if (b->body_type == store::BodyType::Solid &&
        (fins.size() != 2 || s.Get<store::Fin>(fins[0])->positive == s.Get<store::Fin>(fins[1])->positive))
      return "edge " + std::to_string(e) + " is not used once each way";
  }
  return "";
}

// Takes a body through OCCT and back in place with a history in which nothing changes: every record
// must come back as it was, and no tag may be used up.
inline void ExpectIdentityRoundTrip(store::Tag body) {
  store::Session& s = Session();
  std::map<store::Tag, store::Record> before;
  for (store::Tag t : store::PartRecords(s, body)) before[t] = *s.Find(t);
  const store::Tag next = s.PeekNextTag();
  const bridge::Status st = bridge::RoundTripBody(s, body);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(s.PeekNextTag(), next);
  for (store::Tag t : store::PartRecords(s, body)) {
    if (!before.count(t)) ADD_FAILURE() << "new record " << t << " of class " << store::ClassOf(*s.Find(t));
  }
  for (const auto& [tag, rec] : before) {
    const store::Record* now = s.Find(tag);
    ASSERT_NE(now, nullptr) << "tag " << tag << " lost";
    EXPECT_TRUE(*now == rec) << "record " << tag << " of class " << store::ClassOf(rec) << " changed";
  }
}

// A scratch file of this test program.
inline std::string Scratch(const std::string& name) {
  return (std::filesystem::path(kivu::test::ProcessTempDir()) / name).string();
}

// The body written to a text part file and read back, compared with the original; false (with the
// code in *why) when the part-file functions report an error, so that callers can skip the step.
inline bool ThroughPartFile(store::Tag body, std::string* why) {
  const std::string key = Scratch("body_" + std::to_string(body));
  PK_PART_transmit_o_t to;
  PK_PART_transmit_o_m(to);
  to.transmit_format = PK_transmit_format_text_c;
  PK_ERROR_code_t rc = PK_PART_transmit(1, &body, key.c_str(), &to);
  if (rc != PK_ERROR_no_errors) {
    *why = "PK_PART_transmit gave " + std::to_string(rc);
    return false;
  }
  PK_PART_receive_o_t ro;
  PK_PART_receive_o_m(ro);
  int n = 0;
  PK_PART_t* got = nullptr;
  rc = PK_PART_receive(key.c_str(), &ro, &n, &got);
  if (rc != PK_ERROR_no_errors) {
    *why = "PK_PART_receive gave " + std::to_string(rc);
    return false;
  }
  EXPECT_EQ(n, 1);
  if (n == 1) {
    store::Session& s = Session();
    EXPECT_EQ(bridgetest::BodyFaults(s, got[0]), "");
    const bridge::ShapeReport a = bridge::ReportBodyShape(s, body), b = bridge::ReportBodyShape(s, got[0]);
    EXPECT_TRUE(b.valid) << b.fault;
    EXPECT_EQ(b.faces, a.faces);
    EXPECT_EQ(b.edges, a.edges);
    EXPECT_EQ(b.vertices, a.vertices);
    EXPECT_NEAR(b.volume, a.volume, 1e-9 * a.volume);
    EXPECT_NEAR(b.area, a.area, 1e-9 * a.area);
    store::DeletePart(s, got[0]);
  }
  PK_MEMORY_free(got);
  return true;
}

// The body's vertices (exact position and tolerance) and edges (ends, tolerance, curve class, sense,
// position and tangent at parameter 0, and the faces of its fins in ring order), in body order, each
// named by its place in the body: what two roads to the same body must agree on, digit for digit.
inline std::string BodyRecords(PK_BODY_t body) {
  const store::Session& s = Session();
  const store::Body* b = s.Get<store::Body>(body);
  auto place = [](const store::TagList& list, store::Tag t) {
    return t ? std::to_string(std::find(list.begin(), list.end(), t) - list.begin()) : std::string("-");
  };
  std::string out;
  char buf[320];
  for (store::Tag v : b->vertices) {
    const store::Vertex* vr = s.Get<store::Vertex>(v);
    const auto p = s.Get<store::PointEnt>(vr->point)->geom->Pvec();
    std::snprintf(buf, sizeof buf, "v %.17g %.17g %.17g %.17g\n", p.x, p.y, p.z, vr->tolerance);
    out += buf;
  }
  for (store::Tag e : b->edges) {
    const store::Edge* er = s.Get<store::Edge>(e);
    out += "e " + place(b->vertices, er->start) + ">" + place(b->vertices, er->end);
    std::snprintf(buf, sizeof buf, " %.17g", er->tolerance);
    out += buf;
    if (const store::CurveEnt* c = er->curve ? s.Get<store::CurveEnt>(er->curve) : nullptr) {
      geom::Vec3 d[2];
      if (c->geom && c->geom->Eval(0.0, 1, d)) {
        std::snprintf(buf, sizeof buf, " c%d%c %.17g %.17g %.17g %.17g %.17g %.17g", static_cast<int>(c->cls),
                      c->geom->Sense(), d[0].x, d[0].y, d[0].z, d[1].x, d[1].y, d[1].z);
        out += buf;
      }
    }
    for (store::Tag fin : store::EdgeFins(s, e)) {
      const store::Fin* f = s.Get<store::Fin>(fin);
      out += std::string(f->positive ? " +" : " -") + place(b->faces, s.Get<store::Loop>(f->loop)->face);
    }
    out += "\n";
  }
  return out;
}

// The face's area as the kernel measures it; false when it cannot be measured.
inline bool FaceArea(PK_FACE_t face, double& area) {
  PK_TOPOL_eval_mass_props_o_t mo;
  PK_TOPOL_eval_mass_props_o_m(mo);
  double mass = 0, periphery = 0, inertia[9];
  PK_VECTOR_t c{};
  const PK_TOPOL_t topol = face;
  area = 0;
  return PK_TOPOL_eval_mass_props(1, &topol, 0.99999, &mo, &area, &mass, &c, inertia, &periphery) == 0;
}

// The face's loops, each as its fins in ring order (sense and the edge's place in `edges`): " [+0-3+1]".
inline std::string LoopFins(const store::Session& s, store::Tag face, const store::TagList& edges) {
  std::string out;
  for (store::Tag l : s.Get<store::Face>(face)->loops) {
    out += " [";
    for (store::Tag fin : store::LoopFins(s, l)) {
      const store::Fin* fr = s.Get<store::Fin>(fin);
      out += (fr->positive ? "+" : "-") + std::to_string(std::find(edges.begin(), edges.end(), fr->edge) - edges.begin());
    }
    out += "]";
  }
  return out;
}

// The face's sense, its loops (LoopFins) and its area to nine places: "+ [+0-3+1] 12.500000000".
inline std::string FaceRecord(const store::Session& s, store::Tag face, const store::TagList& edges) {
  std::string out = s.Get<store::Face>(face)->positive ? "+" : "-";
  out += LoopFins(s, face, edges);
  double area = 0;
  if (FaceArea(face, area)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %.9f", area);
    out += buf;
  }
  return out;
}

}  // namespace kivu::pk::bridgetest


