// Part files into the store and back: every sample reads, writes in each encoding and reads back to the
// same store; tags follow the file's node order; identifiers, chain orders, geometry and attributes
// survive; the PK_PART_ functions check their arguments and options.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "pk/api/pk_part.h"
#include "pk/api/pk_types.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/Transform.h"
#include "pk/store/PartOps.h"
#include "pk/store/Store.h"
#include "pk/xt/XtCodec.h"
#include "pk/xt/XtStore.h"
#include "PartFixtures.h"
#include "StoreFixtures.h"

namespace {

using namespace kivu::pk;
using store::Tag;
using store::TagList;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Sample(const std::string& name) { return std::string(KIVU_DATA_DIR) + "/xt/" + name; }

const std::vector<std::string>& SampleNames() {
  static const std::vector<std::string> names = {
      "nut.x_t", "ring.x_t", "asme97-han-part1/part.xmt_txt", "asme97-han-part2/part.xmt_txt", "blockhole_M.x_t",
      "LONGBAR.x_t", "rci_std.x_t", "Ansys_logo_2D.x_t", "gingerbread.x_t",
      // Real files of other writers, next to the samples.
      "../xt-real/aris-scara-ground.xmt_txt", "../xt-real/pumi-disk_nat.x_t", "../xt-real/pumi-kova_nat.x_t",
      "../xt-real/pumi-simextrusion-geom.xmt_txt", "../xt-real/scorec-core-sphere.x_t"};
  return names;
}

store::Session& S() { return store::TheSession(); }

class XtStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!S().started()) S().Start();
  }

  std::vector<Tag> Receive(const std::string& bytes) {
    std::vector<Tag> parts;
    const xt::XtStatus st = xt::ReceiveBytes(bytes, parts);
    EXPECT_TRUE(st.ok()) << st.message;
    return parts;
  }

  std::string Transmit(const std::vector<Tag>& parts, xt::XtEncoding enc = xt::XtEncoding::Text,
                       xt::XtLayoutChoice layout = xt::XtLayoutChoice::Automatic) {
    std::string out;
    xt::XtTransmitOptions o;
    o.layout = layout;
    const xt::XtStatus st = xt::TransmitBytes(parts, enc, o, out);
    EXPECT_TRUE(st.ok()) << st.message;
    return out;
  }

  static xt::XtGraph Decode(const std::string& bytes) {
    xt::XtGraph g;
    const xt::XtStatus st = xt::DecodeXt(bytes, g);
    EXPECT_TRUE(st.ok()) << st.message;
    return g;
  }

  // Every record of every part (and of the parts assemblies instance), in tag order.
  static TagList AllRecords(const std::vector<Tag>& parts) {
    TagList out;
    std::unordered_set<Tag> seen;
    std::vector<Tag> todo(parts.begin(), parts.end());
    for (size_t i = 0; i < todo.size(); ++i) {
      for (Tag t : store::PartRecords(S(), todo[i]))
        if (seen.insert(t).second) out.push_back(t);
      if (const store::Assembly* a = S().Get<store::Assembly>(todo[i]))
        for (Tag in : a->sub_instances) todo.push_back(S().Get<store::Instance>(in)->part);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The data of a file after its header: written files are compared here (the header names the writer).
std::string Data(const std::string& file) {
  const size_t p = file.find("**END_OF_HEADER");
  return p == std::string::npos ? file : file.substr(file.find('\n', p) + 1);
}

// Receiving a sample, writing it and receiving the result gives the same store: the second write is
// byte for byte the first one, in every encoding. Bodies pass the store's structure check.
TEST_F(XtStore, EverySampleReadsWritesAndReadsBackToTheSameStore) {
  for (const std::string& name : SampleNames()) {
    SCOPED_TRACE(name);
    const std::vector<Tag> parts = Receive(Slurp(Sample(name)));
    ASSERT_FALSE(parts.empty());
    for (Tag t : AllRecords(parts))
      if (S().Get<store::Body>(t)) {
        EXPECT_EQ(store::CheckBodyStructure(S(), t), "");
      }
    const std::string first = Transmit(parts);
    for (xt::XtEncoding enc : {xt::XtEncoding::Text, xt::XtEncoding::BareBinary, xt::XtEncoding::TypedBinary,
                               xt::XtEncoding::NeutralBinary}) {
      SCOPED_TRACE(static_cast<int>(enc));
      const std::vector<Tag> again = Receive(Transmit(parts, enc));
      ASSERT_EQ(again.size(), parts.size());
      EXPECT_EQ(AllRecords(again).size(), AllRecords(parts).size());
      EXPECT_EQ(Data(Transmit(again)), Data(first));
      for (Tag p : again) store::DeletePart(S(), p);
    }
    for (Tag p : parts) store::DeletePart(S(), p);
  }
}

// Tags are allocated in the file's node order, identifiers are the file's node ids, and the store's
// lists follow the file's chains.
TEST_F(XtStore, TagsFollowNodeOrderAndIdentifiersAndChainsAreKept) {
  for (const std::string& name : {std::string("nut.x_t"), std::string("rci_std.x_t"), std::string("gingerbread.x_t")}) {
    SCOPED_TRACE(name);
    const std::string bytes = Slurp(Sample(name));
    const xt::XtGraph g = Decode(bytes);
    const std::vector<Tag> parts = Receive(bytes);
    ASSERT_EQ(parts.size(), 1u);
    const store::Body* body = S().Get<store::Body>(parts[0]);
    ASSERT_NE(body, nullptr);
    // Faces of a solid: the back-face chains of its solid region's shells, with their node ids.
    std::vector<int> fileFaces;
    for (const xt::XtNode* r = g.Follow(*g.Root(), "region"); r; r = g.Follow(*r, "next")) {
      if (r->Char("type") != 'S') continue;
      for (const xt::XtNode* sh = g.Follow(*r, "shell"); sh; sh = g.Follow(*sh, "next"))
        for (const xt::XtNode* f = g.Follow(*sh, "face"); f; f = g.Follow(*f, "next")) fileFaces.push_back(f->Int("node_id"));
    }
    std::vector<int> storeFaces;
    for (Tag f : body->faces) storeFaces.push_back(S().Get<store::Face>(f)->ident);
    EXPECT_EQ(storeFaces, fileFaces);
    // Edge chain with ids.
    std::vector<int> fileEdges, storeEdges;
    for (const xt::XtNode* e = g.Follow(*g.Root(), "edge"); e; e = g.Follow(*e, "next")) fileEdges.push_back(e->Int("node_id"));
    for (Tag e : body->edges) storeEdges.push_back(S().Get<store::Edge>(e)->ident);
    EXPECT_EQ(storeEdges, fileEdges);
    // Tag order is node order: sort the entities by tag and compare with the file order of their ids.
    const TagList all = AllRecords(parts);
    std::vector<int> faceIdsByTag;
    for (Tag t : all)
      if (const store::Face* f = S().Get<store::Face>(t)) faceIdsByTag.push_back(f->ident);
    std::vector<int> faceIdsByNode;
    for (const xt::XtNode& n : g.nodes)
      if (n.type == 14) faceIdsByNode.push_back(n.Int("node_id"));
    EXPECT_EQ(faceIdsByTag, faceIdsByNode);
    EXPECT_EQ(body->highest_ident, g.Root()->Int("highest_node_id"));
    for (Tag p : parts) store::DeletePart(S(), p);
  }
}

struct SampleFacts {
  const char* name;
  int parts;
  PK_CLASS_t rootClass;
  int bodies, faces, edges, vertices, regions, attribs;
};

// Counts that a reader gets wrong when a layout is off: per sample, the parts, bodies and topology.
TEST_F(XtStore, SamplesHaveTheirKnownTopology) {
  const SampleFacts facts[] = {
      {"nut.x_t", 1, PK_CLASS_body, 1, 4, 4, 0, 2, 0},
      {"ring.x_t", 1, PK_CLASS_body, 1, 12, 28, 16, 2, 0},
      {"asme97-han-part1/part.xmt_txt", 1, PK_CLASS_body, 1, 46, 134, 88, 2, 0},
      {"asme97-han-part2/part.xmt_txt", 1, PK_CLASS_body, 1, 52, 130, 78, 2, 60},
      {"blockhole_M.x_t", 1, PK_CLASS_assembly, 4, 28, 60, 40, 8, 32},
      {"LONGBAR.x_t", 1, PK_CLASS_assembly, 4, 24, 48, 32, 8, 28},
      {"rci_std.x_t", 1, PK_CLASS_body, 1, 24, 44, 26, 2, 95},
      {"Ansys_logo_2D.x_t", 3, PK_CLASS_body, 3, 3, 239, 239, 3, 493},
      {"gingerbread.x_t", 1, PK_CLASS_body, 1, 682, 1995, 1316, 2, 3998},
  };

  for (const SampleFacts& f : facts) {
    SCOPED_TRACE(f.name);
    const std::vector<Tag> parts = Receive(Slurp(Sample(f.name)));
    ASSERT_EQ(static_cast<int>(parts.size()), f.parts);
    EXPECT_EQ(S().ClassOfTag(parts[0]), f.rootClass);
    int bodies = 0, faces = 0, edges = 0, vertices = 0, regions = 0, attribs = 0;
    for (Tag t : AllRecords(parts)) {
      const PK_CLASS_t c = S().ClassOfTag(t);
      bodies += c == PK_CLASS_body;
      faces += c == PK_CLASS_face;
      edges += c == PK_CLASS_edge;
      vertices += c == PK_CLASS_vertex;
      regions += c == PK_CLASS_region;
      attribs += c == PK_CLASS_attrib;
    }
    EXPECT_EQ(bodies, f.bodies);
    EXPECT_EQ(faces, f.faces);
    EXPECT_EQ(edges, f.edges);
    EXPECT_EQ(vertices, f.vertices);
    EXPECT_EQ(regions, f.regions);
    EXPECT_EQ(attribs, f.attribs);
    for (Tag p : parts) store::DeletePart(S(), p);
  }
}

// Line edges run from start to end along the line's direction times the curve's sense, and every
// loop's fins join nose to tail: the edge vertices and fin senses derived from the file are right,
// V5 files (no fin senses) included.
TEST_F(XtStore, EdgeEndsAndFinSensesFitTheGeometry) {
  for (const std::string& name : {std::string("ring.x_t"), std::string("asme97-han-part1/part.xmt_txt"),
                                  std::string("blockhole_M.x_t"), std::string("Ansys_logo_2D.x_t")}) {
    SCOPED_TRACE(name);
    const std::vector<Tag> parts = Receive(Slurp(Sample(name)));
    int lines = 0;
    for (Tag t : AllRecords(parts)) {
      if (const store::Edge* e = S().Get<store::Edge>(t)) {
        const store::CurveEnt* c = S().Get<store::CurveEnt>(e->curve);
        if (c == nullptr || c->cls != PK_CLASS_line || e->start == 0) continue;
        const auto& d = static_cast<const geom::Line&>(*c->geom).Data();
        const geom::Vec3 a = S().Get<store::PointEnt>(S().Get<store::Vertex>(e->start)->point)->geom->Pvec();
        const geom::Vec3 b = S().Get<store::PointEnt>(S().Get<store::Vertex>(e->end)->point)->geom->Pvec();
        EXPECT_GT(geom::Dot(b - a, d.direction) * (c->geom->IsPositive() ? 1 : -1), 0.0) << "edge " << e->ident;
        ++lines;
      }
      if (const store::Loop* l = S().Get<store::Loop>(t)) {
        const TagList fins = store::LoopFins(S(), t);
        auto ends = [&](Tag f, bool head) {
          const store::Fin* fin = S().Get<store::Fin>(f);
          const store::Edge* e = S().Get<store::Edge>(fin->edge);
          return (fin->positive == head) ? e->end : e->start;
        };
        for (size_t i = 0; i < fins.size() && fins.size() > 1; ++i)
          EXPECT_EQ(ends(fins[i], true), ends(fins[(i + 1) % fins.size()], false)) << "loop " << l->ident;
      }
    }
    EXPECT_GT(lines, 0);
    for (Tag p : parts) store::DeletePart(S(), p);
  }
}

// An assembly brings its instances, their transforms and the bodies they instance.
TEST_F(XtStore, AssembliesKeepInstancesAndTransforms) {
  const std::vector<Tag> parts = Receive(Slurp(Sample("blockhole_M.x_t")));
  ASSERT_EQ(parts.size(), 1u);
  const store::Assembly* a = S().Get<store::Assembly>(parts[0]);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->sub_instances.size(), 4u);
  const store::Instance* first = S().Get<store::Instance>(a->sub_instances[0]);
  EXPECT_EQ(first->ident, 7);
  ASSERT_NE(S().Get<store::Body>(first->part), nullptr);
  const store::TransformEnt* tf = S().Get<store::TransformEnt>(first->transform);
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(tf->geom->translation, (geom::Vec3{1.169651926444834, -1.253213922942206, -1}));
  EXPECT_EQ(tf->geom->flag, 1);
  EXPECT_EQ(tf->owner, a->sub_instances[0]);
  EXPECT_EQ(S().Get<store::Body>(first->part)->ref_instances, TagList{a->sub_instances[0]});
  for (Tag p : parts) store::DeletePart(S(), p);
}

// Attributes keep their definition, owner, order and values; a definition the session already has is
// reused.
TEST_F(XtStore, AttributesAndDefinitionsAreKept) {
  const std::vector<Tag> parts = Receive(Slurp(Sample("rci_std.x_t")));
  const store::Body* body = S().Get<store::Body>(parts[0]);
  ASSERT_EQ(body->attribs.size(), 3u);
  const store::Attrib* layer = S().Get<store::Attrib>(body->attribs[0]);
  const store::AttDef* def = S().FindAttDef(layer->attdef);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(layer->ident, 570);
  EXPECT_EQ(def->name, "SDL/TYSA_LAYER");
  ASSERT_EQ(def->field_types.size(), 4u);
  EXPECT_EQ(layer->fields[1].uchars, u"Layer0");
  EXPECT_TRUE(layer->fields[0].uchars.empty());
  const store::Attrib* colour = nullptr;
  for (Tag t : body->attribs)
    if (S().FindAttDef(S().Get<store::Attrib>(t)->attdef)->name == "SDL/TYSA_COLOUR_2") colour = S().Get<store::Attrib>(t);
  ASSERT_NE(colour, nullptr);
  const store::AttDef* cdef = S().FindAttDef(colour->attdef);
  EXPECT_EQ(cdef->name, "SDL/TYSA_COLOUR_2");
  EXPECT_EQ(cdef->type_id, 8040);
  EXPECT_EQ(cdef->actions[4], 3);
  EXPECT_EQ(cdef->actions[5], 5);
  EXPECT_TRUE(cdef->legal_owners[0] && cdef->legal_owners[1] && cdef->legal_owners[2]);
  EXPECT_FALSE(cdef->legal_owners[3]);
  ASSERT_EQ(colour->fields.size(), 1u);
  EXPECT_EQ(colour->fields[0].reals.size(), 3u);
  int names = 0, unicode = 0;
  for (Tag t : AllRecords(parts)) {
    const store::Attrib* at = S().Get<store::Attrib>(t);
    if (at == nullptr) continue;
    const store::AttDef* d = S().FindAttDef(at->attdef);
    if (d->name == "SDL/TYSA_NAME") {
      ++names;
      EXPECT_FALSE(at->fields[0].chars.empty());
    }
    for (const store::AttribField& f : at->fields) unicode += f.type == store::FieldType::UString && !f.uchars.empty();
  }
  EXPECT_GT(names, 0);
  EXPECT_EQ(unicode, 1);
  // Receiving the file again reuses the session's definitions.
  const size_t defs = S().attdef_order().size();
  const std::vector<Tag> again = Receive(Slurp(Sample("rci_std.x_t")));
  EXPECT_EQ(S().attdef_order().size(), defs);
  for (Tag p : again) store::DeletePart(S(), p);
  for (Tag p : parts) store::DeletePart(S(), p);
}

// The first tag of a received file follows the last one handed out, and tags increase in node order.
TEST_F(XtStore, TagsAreAllocatedInNodeOrderFromTheNextFreeTag) {
  const Tag before = S().PeekNextTag();
  const std::vector<Tag> parts = Receive(Slurp(Sample("nut.x_t")));
  EXPECT_EQ(parts[0], before);
  const TagList all = AllRecords(parts);
  EXPECT_EQ(all.front(), before);
  EXPECT_LT(all.back(), S().PeekNextTag());
  store::DeletePart(S(), parts[0]);
}

// Structural faults that decode cleanly but do not fit together are rejected before anything is built.
TEST_F(XtStore, PartsThatDoNotFitTogetherAreRejectedWithoutChangingTheStore) {
  using Mutation = std::function<void(xt::XtGraph&)>;
  auto nodeOf = [](xt::XtGraph& g, int type, int nth) -> xt::XtNode& {
    for (xt::XtNode& n : g.nodes)
      if (n.type == type && nth-- == 0) return n;
    throw std::runtime_error("no such node");
  };
  auto set = [](xt::XtNode& n, const char* field, double v, int k = 0) { n.Set(field, v, k); };
  const struct {
    const char* what;
    const char* file;
    Mutation mutate;
    const char* message;
  } cases[] = {
      {"fin ring broken", "ring.x_t",
       [&](xt::XtGraph& g) {
         xt::XtNode& f = nodeOf(g, 17, 0);
         set(f, "forward", nodeOf(g, 17, 5).index);
       },
       "ring"},
      {"face chain loops", "nut.x_t",
       [&](xt::XtGraph& g) {
         const xt::XtNode* sh = g.Follow(*g.Follow(*g.Follow(*g.Root(), "region"), "next"), "shell");
         xt::XtNode* f = const_cast<xt::XtNode*>(g.Follow(*sh, "face"));
         while (g.Follow(*f, "next")) f = const_cast<xt::XtNode*>(g.Follow(*f, "next"));
         set(*f, "next", g.Follow(*sh, "face")->index);
       },
       "chain loops"},
      {"face names another shell", "nut.x_t",
       [&](xt::XtGraph& g) {
         xt::XtNode& f = nodeOf(g, 14, 0);
         set(f, "shell", g.Follow(f, "front_shell")->index);
       },
       "names another shell"},
      {"edge with one vertex", "ring.x_t",
       [&](xt::XtGraph& g) {
         xt::XtNode& e = nodeOf(g, 16, 3);
         xt::XtNode* h = const_cast<xt::XtNode*>(g.Follow(e, "halfedge"));
         if (g.Follow(*h, "vertex") == nullptr) h = const_cast<xt::XtNode*>(g.Follow(nodeOf(g, 16, 4), "halfedge"));
         set(*h, "vertex", 0);
       },
       "vertex"},
      {"knots do not fit the vertices", "rci_std.x_t",
       [&](xt::XtGraph& g) { set(nodeOf(g, 136, 0), "n_vertices", 7); },
       "knot multiplicities"},
      {"chart count", "asme97-han-part2/part.xmt_txt",
       [&](xt::XtGraph& g) { set(nodeOf(g, 40, 0), "chart_count", 3); },
       "holds"},
      // Help and chart points lie on both surfaces of their intersection; a sign lost to a misread
      // character field moves a point off them.
      {"help point with its sign lost", "asme97-han-part2/part.xmt_txt",
       [&](xt::XtGraph& g) {
         xt::XtNode& l = nodeOf(g, 41, 0);
         std::vector<double> h = l.Items("hvec");
         h[0] = -h[0];
         l.SetItems("hvec", h);
       },
       "point lies"},
      {"chart point moved", "asme97-han-part2/part.xmt_txt",
       [&](xt::XtGraph& g) {
         xt::XtNode& c = nodeOf(g, 40, 1);
         std::vector<double> h = c.Items("hvec");
         h[4] += 1e-4;
         c.SetItems("hvec", h);
       },
       "chart point 2 lies"},
      {"attribute with too many fields", "asme97-han-part2/part.xmt_txt",
       [&](xt::XtGraph& g) {
         xt::XtNode& a = nodeOf(g, 81, 0);
         std::vector<double> f = a.Items("fields");
         f.push_back(0);
         f.push_back(0);
         a.SetItems("fields", f);
       },
       "fields where its definition has"},
      {"instance of itself", "blockhole_M.x_t",
       [&](xt::XtGraph& g) { set(nodeOf(g, 11, 1), "part", 1); },
       "instances itself"},
      {"trimmed curve defined from itself", "rci_std.x_t",
       [&](xt::XtGraph& g) {
         xt::XtNode& t = nodeOf(g, 133, 0);
         set(t, "basis_curve", t.index);
       },
       "defined from itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    xt::XtGraph g = Decode(Slurp(Sample(c.file)));
    c.mutate(g);
    const size_t records = S().FindPartition(S().current_partition())->state.records.size();
    const size_t partCount = S().FindPartition(S().current_partition())->state.parts.size();
    std::vector<Tag> parts = {12345};
    const xt::XtStatus st = xt::ReceiveGraph(g, S(), S().current_partition(), parts);
    EXPECT_EQ(st.code, PK_ERROR_corrupt_file) << st.message;
    EXPECT_NE(st.message.find(c.message), std::string::npos) << st.message;
    EXPECT_EQ(parts, std::vector<Tag>{12345});
    EXPECT_EQ(S().FindPartition(S().current_partition())->state.records.size(), records);
    EXPECT_EQ(S().FindPartition(S().current_partition())->state.parts.size(), partCount);
  }
}

// Hostile nesting and fan-out are refused before they cost unbounded stack or time: a chain of trimmed
// curves each trimming the next, and an edge with thousands of fins.
TEST_F(XtStore, DeepGeometryAndHugeFinRingsAreRefused) {
  {
    xt::XtGraph g = Decode(Slurp(Sample("rci_std.x_t")));
    const xt::XtNode* first = nullptr;
    for (const xt::XtNode& n : g.nodes)
      if (n.type == 133) {
        first = &n;
        break;
      }
    ASSERT_NE(first, nullptr);
    // Ten thousand copies, each the basis of the one before; the first node then trims the chain.
    const int base = 1000000;
    const xt::XtNode templ = *first;
    for (int i = 0; i < 10000; ++i) {
      xt::XtNode c = templ;
      c.index = base + i;
      c.Set("next", 0);
      c.Set("previous", 0);
      c.Set("geometric_owner", 0);
      c.Set("basis_curve", base + i + 1);
      if (i == 9999) c.Set("basis_curve", templ.Int("basis_curve"));
      g.nodes.push_back(c);
    }
    for (xt::XtNode& n : g.nodes)
      if (n.index == templ.index) n.Set("basis_curve", base);
    ASSERT_TRUE(g.Reindex());
    std::vector<Tag> parts;
    const xt::XtStatus st = xt::ReceiveGraph(g, S(), S().current_partition(), parts);
    EXPECT_EQ(st.code, PK_ERROR_corrupt_file);
    EXPECT_NE(st.message.find("nested more than"), std::string::npos) << st.message;
  }
  {
    // One loop after another on the same edge: give a face 5000 one-fin loops, every fin on edge 1.
    xt::XtGraph g = Decode(Slurp(Sample("nut.x_t")));
    xt::XtNode* face = nullptr;
    xt::XtNode* fin = nullptr;
    for (xt::XtNode& n : g.nodes) {
      if (n.type == 14 && !face) face = &n;
      if (n.type == 17 && !fin) fin = &n;
    }
    const int faceIndex = face->index, edgeIndex = fin->Int("edge");
    const xt::XtNode loopTempl = *g.Follow(*fin, "loop");
    const xt::XtNode finTempl = *fin;
    int prevLoop = face->Int("loop");
    int firstNew = 0;
    for (int i = 0; i < 5000; ++i) {
      xt::XtNode l = loopTempl, f = finTempl;
      l.index = 2000000 + 2 * i;
      f.index = l.index + 1;
      l.Set("halfedge", f.index);
      l.Set("face", faceIndex);
      l.Set("next", prevLoop);
      prevLoop = l.index;
      f.Set("loop", l.index);
      f.Set("forward", f.index);
      f.Set("backward", f.index);
      f.Set("other", i + 1 < 5000 ? f.index + 2 : finTempl.index);
      if (i == 0) firstNew = f.index;
      g.nodes.push_back(l);
      g.nodes.push_back(f);
    }
    for (xt::XtNode& n : g.nodes) {
      if (n.index == faceIndex) n.Set("loop", prevLoop);
      if (n.type == 17 && n.Int("edge") == edgeIndex && n.index < 2000000 && g.Find(n.Int("other"))->Int("edge") == edgeIndex &&
          n.Int("other") == finTempl.index)
        n.Set("other", firstNew);
    }
    ASSERT_TRUE(g.Reindex());
    std::vector<Tag> parts;
    const xt::XtStatus st = xt::ReceiveGraph(g, S(), S().current_partition(), parts);
    EXPECT_EQ(st.code, PK_ERROR_corrupt_file);
    EXPECT_NE(st.message.find("fins"), std::string::npos) << st.message;
  }
}

// A pointer that names no node means none, as the format says, where none is a sound value: the
// body's neighbours in the writer's session read as none and are counted. The geometry of a face, fin,
// edge or vertex that names no node is refused (the part would be built without it), with the node.
TEST_F(XtStore, DanglingPointersCountAsNoneExceptForGeometry) {
  {
    xt::XtGraph g = Decode(Slurp(Sample("nut.x_t")));
    const int before = g.unresolvedPointers;
    xt::XtNode* root = const_cast<xt::XtNode*>(g.Root());
    ASSERT_EQ(root->Int("previous"), 0);
    root->Set("previous", 99999);
    ASSERT_TRUE(xt::ValidateGraph(g).ok());
    EXPECT_EQ(g.unresolvedPointers, before + 1);
    std::vector<Tag> parts;
    ASSERT_TRUE(xt::ReceiveGraph(g, S(), S().current_partition(), parts).ok());
    store::DeletePart(S(), parts[0]);
  }
  const struct {
    int type;
    const char* field;
    const char* says;
  } cases[] = {{14, "surface", "FACE node"}, {16, "curve", "EDGE node"}, {17, "curve", "HALFEDGE node"},
               {18, "point", "VERTEX node"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    xt::XtGraph g = Decode(Slurp(Sample("rci_std.x_t")));
    bool set = false;
    for (xt::XtNode& n : g.nodes)
      if (n.type == c.type && !set) {
        n.Set(c.field, 99999);
        set = true;
      }
    ASSERT_TRUE(set);
    ASSERT_TRUE(xt::ValidateGraph(g).ok());
    std::vector<Tag> parts;
    const xt::XtStatus st = xt::ReceiveGraph(g, S(), S().current_partition(), parts);
    EXPECT_EQ(st.code, PK_ERROR_corrupt_file);
    EXPECT_NE(st.message.find(c.says), std::string::npos) << st.message;
    EXPECT_NE(st.message.find(std::string("names node 99999 as its ") + c.field), std::string::npos) << st.message;
    EXPECT_TRUE(parts.empty());
  }
}

// Nodes a compared node owns outright (reached through its pointers, compared field by field).
bool IsOwnedData(int type) {
  switch (type) {
    case 40: case 41: case 45: case 79: case 80: case 82: case 83: case 84: case 85: case 86: case 87: case 88:
    case 89: case 98: case 99: case 102: case 121: case 122: case 125: case 126: case 127: case 128: case 135:
    case 136: case 163: case 184: case 185: case 204: case 229:
      return true;
    default:
      return false;
  }
}

// Field-by-field equality of the values two nodes share (names present in both layouts), following the
// pointers to owned data; pointers to other entities are not compared (their indices differ).
void ExpectSameValues(const xt::XtGraph& ga, const xt::XtNode& a, const xt::XtGraph& gb, const xt::XtNode& b,
                      int depth = 0) {
  ASSERT_EQ(a.type, b.type);
  for (size_t f = 0; f < a.layout->fields.size(); ++f) {
    const xt::FieldDef& fd = a.layout->fields[f];
    const int fb = b.Field(fd.name);
    if (fb < 0) continue;
    if (fd.type != 'p') {
      std::vector<double> va = a.Items(fd.name), vb = b.Items(fd.name);
      // Fixed arrays that grew between layouts (legal owners): the common part, then unset entries.
      if (fd.count > 1 && b.layout->fields[fb].count > fd.count) vb.resize(va.size());
      EXPECT_EQ(va, vb) << xt::NodeTypeName(a.type) << " " << a.index << " " << fd.name;
      continue;
    }
    if (depth > 6 || fd.name == "next" || fd.name == "previous") continue;
    const int n = a.Elements(static_cast<int>(f));
    for (int k = 0; k < n; ++k) {
      const xt::XtNode* ta = ga.Follow(a, fd.name, k);
      if (ta == nullptr || !(IsOwnedData(ta->type) || (ta->type == 134 && ta->Int("node_id") == 0))) continue;
      const xt::XtNode* tb = gb.Follow(b, fd.name, k);
      ASSERT_NE(tb, nullptr) << xt::NodeTypeName(a.type) << " " << a.index << " " << fd.name;
      ExpectSameValues(ga, *ta, gb, *tb, depth + 1);
    }
  }
}

// What a single-part sample says about its geometry, topology and attributes is what the written file
// says: every node with an identifier has its counterpart with the same values.
TEST_F(XtStore, WrittenFilesCarryTheValuesOfTheOriginal) {
  for (const std::string& name : {std::string("nut.x_t"), std::string("ring.x_t"),
                                  std::string("asme97-han-part1/part.xmt_txt"),
                                  std::string("asme97-han-part2/part.xmt_txt"), std::string("rci_std.x_t"),
                                  std::string("gingerbread.x_t")}) {
    SCOPED_TRACE(name);
    // A fresh session: definitions already in the session would be kept instead of the file's.
    S().Stop();
    S().Start();
    const std::string bytes = Slurp(Sample(name));
    const xt::XtGraph original = Decode(bytes);
    const std::vector<Tag> parts = Receive(bytes);
    const xt::XtGraph written = Decode(Transmit(parts));
    std::map<std::pair<int, int>, const xt::XtNode*> byId;
    for (const xt::XtNode& n : written.nodes)
      if (n.Has("node_id") && n.Int("node_id") != 0) byId[{n.type, n.Int("node_id")}] = &n;
    int compared = 0;
    for (const xt::XtNode& n : original.nodes) {
      if (!n.Has("node_id") || n.Int("node_id") == 0 || n.type == 70) continue;
      auto it = byId.find({n.type, n.Int("node_id")});
      ASSERT_NE(it, byId.end()) << xt::NodeTypeName(n.type) << " " << n.Int("node_id");
      ExpectSameValues(original, n, written, *it->second);
      ++compared;
    }
    EXPECT_GT(compared, 20);
    for (Tag p : parts) store::DeletePart(S(), p);
  }
}

// The links a kernel relies on in a file of the current layouts, checked on a node graph; empty when
// they all hold, else the first fault.
std::string FileLinkFaults(const xt::XtGraph& g) {
  auto at = [&](const xt::XtNode& n, const char* f, int k = 0) { return g.Follow(n, f, k); };
  auto name = [](const xt::XtNode& n) { return xt::NodeTypeName(n.type) + " " + std::to_string(n.index); };
  std::map<const xt::XtNode*, std::set<const xt::XtNode*>> chainFins;  // vertex -> expected chain
  for (const xt::XtNode& n : g.nodes) {
    if (n.type == 16) {
      const xt::XtNode* h = at(n, "halfedge");
      if (h == nullptr) return name(n) + " has no fins";
      if (h->Char("sense") != '+') return name(n) + " starts its ring with a '-' fin";
      bool pos = false, neg = false;
      const xt::XtNode* f = h;
      for (int guard = 0; guard < 1000; ++guard) {
        (f->Char("sense") == '+' ? pos : neg) = true;
        if (at(*f, "edge") != &n) return name(*f) + " is in the ring of another edge";
        f = at(*f, "other");
        if (f == nullptr) return name(n) + " has a broken fin ring";
        if (f == h) break;
      }
      if (!pos || !neg) return name(n) + " lacks a fin of one sense";
      for (const xt::XtNode* p : {h, at(*h, "other")})
        if (const xt::XtNode* v = at(*p, "vertex")) chainFins[v].insert(p);
    }
    if (n.type == 15) {
      const xt::XtNode* f = at(n, "halfedge");
      for (int guard = 0; f && guard < 100000; ++guard) {
        if (at(*f, "loop") != &n || at(*at(*f, "forward"), "backward") != f) return name(*f) + " breaks its loop";
        if (!at(*f, "edge")) chainFins[at(*f, "vertex")].insert(f);
        f = at(*f, "forward");
        if (f == at(n, "halfedge")) break;
      }
    }
    if (n.type == 14) {
      for (const char* which : {"shell", "front_shell"}) {
        const xt::XtNode* sh = at(n, which);
        if (sh == nullptr) continue;
        bool found = false;
        for (const xt::XtNode* f = at(*sh, std::string(which) == "shell" ? "face" : "front_face"); f && !found;
             f = at(*f, std::string(which) == "shell" ? "next" : "next_front"))
          found = f == &n;
        if (!found) return name(n) + " is not in the face chain of its " + which;
      }
      const xt::XtNode* s = at(n, "surface");
      if (s != nullptr) {
        bool found = false;
        for (const xt::XtNode* f = at(*s, "owner"); f && f->type == 14 && !found; f = at(*f, "next_on_surface"))
          found = f == &n;
        if (!found) return name(n) + " is not in the sharing chain of its surface";
      }
    }
    if (n.type == 141) {
      const xt::XtNode* r = &n;
      for (int guard = 0; guard < 1000; ++guard) {
        r = at(*r, "next");
        if (r == nullptr || at(*r, "shared_geometry") != at(n, "shared_geometry")) return name(n) + " has a broken ring";
        if (r == &n) break;
      }
    }
  }
  for (const xt::XtNode& n : g.nodes) {
    if (n.type != 18) continue;
    std::set<const xt::XtNode*> chain;
    for (const xt::XtNode* f = at(n, "halfedge"); f; f = at(*f, "next_at_vx"))
      if (!chain.insert(f).second) return name(n) + " has a looping fin chain";
    if (chain != chainFins[&n]) return name(n) + " has a fin chain that is not the set of fins ending there";
  }
  const xt::XtNode& root = *g.Root();
  std::vector<const xt::XtNode*> bodies;
  if (root.type == 12) bodies.push_back(&root);
  for (const xt::XtNode& n : g.nodes)
    if (n.type == 12 && &n != &root && (root.type == 176 || root.type == 74 || root.type == 10)) bodies.push_back(&n);
  for (const xt::XtNode* b : bodies)
    if (b->Int("body_type") == 1 && at(*b, "region") && at(*b, "region")->Char("type") != 'V')
      return name(*b) + " does not start with its void region";
  return "";
}

// Written files keep the links other programs rely on (fin rings with a fin of each sense, fin chains
// at vertices, face and sharing chains, geometric-owner rings), as the kernel's own files do.
TEST_F(XtStore, WrittenFilesKeepTheLinksOfTheFormat) {
  for (const std::string& name : SampleNames()) {
    SCOPED_TRACE(name);
    const std::string bytes = Slurp(Sample(name));
    const xt::XtGraph original = Decode(bytes);
    if (original.info.schemaNumber > 5059) {
      EXPECT_EQ(FileLinkFaults(original), "");
    }
    const std::vector<Tag> parts = Receive(bytes);
    EXPECT_EQ(FileLinkFaults(Decode(Transmit(parts))), "");
    EXPECT_EQ(FileLinkFaults(Decode(Transmit(parts, xt::XtEncoding::Text, xt::XtLayoutChoice::Described))), "");
    for (Tag p : parts) store::DeletePart(S(), p);
  }
}

// Bodies built in the store (as modelling results are) write and read back: cones with an apex loop or
// an apex edge without a curve, faces without loops, isolated loops, B-surfaces, ring edges, assemblies.
// The faces, loops, fins, edges, vertices and attributes come back as they were; a solid whose void
// region has no shell gets one in the file. From the second write on, the files are identical.
TEST_F(XtStore, BuiltBodiesWriteAndReadBack) {
  const std::vector<std::pair<const char*, std::function<Tag()>>> makers = {
      {"block", [] { return storetest::MakeBlock().body; }},
      {"holed block", [] { return storetest::MakeHoledBlock().body; }},
      {"cone with apex edge", [] { return storetest::MakeCone().body; }},
      {"sheet with point", [] { return storetest::MakeSheetWithPoint().body; }},
      {"two instances", [] { return storetest::MakeTwoInstances().assembly; }},
      {"cone with vertex loop", [] { return fixtures::MakeCone(3, 4); }},
      {"sphere", [] { return fixtures::MakeSphere({1, 2, 3}, 5); }},
      {"torus", [] { return fixtures::MakeTorus(5, 1); }},
      {"b-spline sheet", [] { return fixtures::MakeBSplineSheet(); }},
  };
  auto counts = [&](const std::vector<Tag>& parts) {
    std::map<PK_CLASS_t, int> c;
    for (Tag t : AllRecords(parts)) ++c[S().ClassOfTag(t)];
    return c;
  };
  for (const auto& [what, make] : makers) {
    SCOPED_TRACE(what);
    storetest::FreshSession();
    const std::vector<Tag> built = {make()};
    std::map<PK_CLASS_t, int> before = counts(built);
    const std::vector<Tag> once = Receive(Transmit(built));
    std::map<PK_CLASS_t, int> after = counts(once);
    EXPECT_LE(after[PK_CLASS_shell] - before[PK_CLASS_shell], 1);
    before.erase(PK_CLASS_shell);
    after.erase(PK_CLASS_shell);
    EXPECT_EQ(after, before);
    for (Tag t : AllRecords(once))
      if (S().Get<store::Body>(t)) {
        EXPECT_EQ(store::CheckBodyStructure(S(), t), "");
      }
    const std::string second = Transmit(once);
    EXPECT_EQ(FileLinkFaults(Decode(second)), "");
    const std::vector<Tag> twice = Receive(second);
    EXPECT_EQ(Data(Transmit(twice)), Data(second));
  }
  storetest::FreshSession();
}

// ---- PK_PART_receive / PK_PART_transmit --------------------------------------------------------------

class XtPartApi : public XtStore {
 protected:
  void SetUp() override {
    XtStore::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("kivu-xt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Key(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

// The key names the file without its extension; the format picks the extension, whose upper-case form
// and older form are found too.
TEST_F(XtPartApi, ReceiveFindsTheFileOfTheKey) {
  std::filesystem::copy_file(Sample("nut.x_t"), Key("NUT.X_T"));
  const struct {
    std::string key;
    int format;
    PK_CLASS_t cls;
  } cases[] = {
      {std::string(KIVU_DATA_DIR) + "/xt/nut", PK_transmit_format_text_c, PK_CLASS_body},
      {Key("NUT"), PK_transmit_format_text_c, PK_CLASS_body},
      {std::string(KIVU_DATA_DIR) + "/xt/asme97-han-part1/part", PK_transmit_format_text_c, PK_CLASS_body},
      {std::string(KIVU_DATA_DIR) + "/xt/LONGBAR", PK_transmit_format_text_c, PK_CLASS_assembly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    PK_PART_receive_o_t o;
    PK_PART_receive_o_m(o);
    o.transmit_format = c.format;
    int n = 0;
    PK_PART_t* parts = nullptr;
    ASSERT_EQ(PK_PART_receive(c.key.c_str(), &o, &n, &parts), PK_ERROR_no_errors);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(S().ClassOfTag(parts[0]), c.cls);
    store::DeletePart(S(), parts[0]);
    PK_MEMORY_free(parts);
  }
}

PK_ERROR_sf_t g_lastError;
std::string g_lastMessage;
PK_ERROR_code_t RecordError(PK_ERROR_sf_t* e) {
  g_lastError = *e;
  g_lastMessage = e->message;
  return e->code;
}

// Bad arguments, options and files give the kernel's codes, leave the outputs alone and reach the
// registered error handler with the function's name and a message.
TEST_F(XtPartApi, ReceiveRejectsBadArgumentsOptionsAndFiles) {
  {
    std::ofstream bad(Key("bad.x_t"), std::ios::binary);
    bad << Slurp(Sample("nut.x_t")).substr(0, 900);
  }
  PK_PART_receive_o_t ok;
  PK_PART_receive_o_m(ok);
  auto with = [&](auto change) {
    PK_PART_receive_o_t o = ok;
    change(o);
    return o;
  };
  const std::string nut = std::string(KIVU_DATA_DIR) + "/xt/nut";
  const struct {
    const char* what;
    std::string key;
    PK_PART_receive_o_t options;
    PK_ERROR_code_t code;
  } cases[] = {
      {"old record version", nut, with([](auto& o) { o.o_t_version = 0; }), PK_ERROR_bad_option_data},
      {"unknown format", nut, with([](auto& o) { o.transmit_format = 18299; }), PK_ERROR_bad_token},
      {"unknown receive version", nut, with([](auto& o) { o.receive_version = 5; }), PK_ERROR_bad_token},
      {"unknown definitions token", nut, with([](auto& o) { o.attdefs = 25999; }), PK_ERROR_bad_token},
      {"no such file", Key("missing"), ok, PK_ERROR_file_open_failed},
      {"binary key of a text file", nut, with([](auto& o) { o.transmit_format = PK_transmit_format_binary_c; }),
       PK_ERROR_file_open_failed},
      {"truncated file", Key("bad"), ok, PK_ERROR_corrupt_file},
  };
  PK_ERROR_frustrum_t saved;
  PK_ERROR_ask_callbacks(&saved);
  PK_ERROR_frustrum_t mine{RecordError};
  PK_ERROR_register_callbacks(mine);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int n = -7;
    PK_PART_t* parts = reinterpret_cast<PK_PART_t*>(&n);
    g_lastMessage.clear();
    EXPECT_EQ(PK_PART_receive(c.key.c_str(), &c.options, &n, &parts), c.code);
    EXPECT_EQ(n, -7);
    EXPECT_EQ(parts, reinterpret_cast<PK_PART_t*>(&n));
    EXPECT_STREQ(g_lastError.function, "PK_PART_receive");
    EXPECT_FALSE(g_lastMessage.empty());
  }
  PK_ERROR_register_callbacks(saved);
  int n = 0;
  PK_PART_t* parts = nullptr;
  EXPECT_EQ(PK_PART_receive(nullptr, &ok, &n, &parts), PK_ERROR_null_arg_address);
  EXPECT_EQ(PK_PART_receive(nut.c_str(), &ok, nullptr, &parts), PK_ERROR_null_arg_address);
}

// Transmitted parts read back in every format; several parts are listed by the root in the order given.
TEST_F(XtPartApi, TransmitWritesFilesThatReadBack) {
  std::vector<Tag> a = Receive(Slurp(Sample("nut.x_t")));
  std::vector<Tag> b = Receive(Slurp(Sample("ring.x_t")));
  const PK_PART_t both[] = {b[0], a[0]};
  for (int format : {PK_transmit_format_text_c, PK_transmit_format_binary_c, PK_transmit_format_neutral_c}) {
    SCOPED_TRACE(format);
    PK_PART_transmit_o_t to;
    PK_PART_transmit_o_m(to);
    to.transmit_format = format;
    const std::string key = Key("two" + std::to_string(format));
    ASSERT_EQ(PK_PART_transmit(2, both, key.c_str(), &to), PK_ERROR_no_errors);
    EXPECT_TRUE(std::filesystem::exists(key + (format == PK_transmit_format_text_c ? ".x_t" : ".x_b")));
    PK_PART_receive_o_t ro;
    PK_PART_receive_o_m(ro);
    ro.transmit_format = format == PK_transmit_format_text_c ? format : PK_transmit_format_binary_c;
    int n = 0;
    PK_PART_t* parts = nullptr;
    ASSERT_EQ(PK_PART_receive(key.c_str(), &ro, &n, &parts), PK_ERROR_no_errors);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(S().Get<store::Body>(parts[0])->faces.size(), 12u);
    EXPECT_EQ(S().Get<store::Body>(parts[1])->faces.size(), 4u);
    EXPECT_EQ(Data(Transmit({parts[0], parts[1]})), Data(Transmit({b[0], a[0]})));
    for (int i = 0; i < n; ++i) store::DeletePart(S(), parts[i]);
    PK_MEMORY_free(parts);
  }
  const Tag face = S().Get<store::Body>(a[0])->faces[0];
  const PK_PART_t twice[] = {a[0], a[0]};
  const PK_PART_t notPart[] = {face};
  const PK_PART_t none[] = {987654};
  PK_PART_transmit_o_t badVersion;
  PK_PART_transmit_o_m(badVersion);
  badVersion.transmit_version = 3400;
  const std::string key = Key("x");
  EXPECT_EQ(PK_PART_transmit(0, both, key.c_str(), nullptr), PK_ERROR_bad_value);
  EXPECT_EQ(PK_PART_transmit(2, twice, key.c_str(), nullptr), PK_ERROR_duplicate_tags);
  EXPECT_EQ(PK_PART_transmit(1, notPart, key.c_str(), nullptr), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_PART_transmit(1, none, key.c_str(), nullptr), PK_ERROR_not_an_entity);
  EXPECT_EQ(PK_PART_transmit(1, both, key.c_str(), &badVersion), PK_ERROR_bad_option_data);
  EXPECT_EQ(PK_PART_transmit(1, both, (dir_ / "no" / "such" / "dir").c_str(), nullptr), PK_ERROR_file_open_failed);
  EXPECT_FALSE(std::filesystem::exists(key + ".x_b"));
  store::DeletePart(S(), a[0]);
  store::DeletePart(S(), b[0]);
}

}  // namespace
