// The shortcuts of the projection and edge feature steps answer as the longer roads do: the bounded
// plane sheet of a plane square to the box is the box's cross-section (and stays sound once the
// projector has let go of its plane), faces the loop method cannot take are told apart before any
// loop is imprinted, and the edge features' end types, asked once per vertex, are those of each
// edge's own question at its ends, and a projection within a kept convex polygon is hidden as the
// subtraction finds it. On small solids and their B-surface copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProjectionFixtures.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "genmill/EdgeFeatures.h"
#include "genmill/QVFaceProjector.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

using genmill::QVFaceProjector;

namespace {

using gmtest::kVariants;
using gmtest::MakeVariant;
using gmtest::Variant;

void DeleteBody(int body) {
    if (body != 0) PK_ENTITY_delete(1, &body);
}

}  // namespace

TEST(ProjectionShortcuts, ABoundedPlaneSheetIsThePieceOfThePlaneInsideTheBox) {
    mdltest::StartKernel();
    QVFaceProjector projector;
    const QVBox box(QVPosition(-2, 1, 3), QVPosition(8, 5, 9));
    struct Case {
        const char* name;
        QVUnitVector normal;
        QVPosition point;
        double area;  // 0: not a cross-section of the box (the slanted plane)
    };
    const double r = std::sqrt(0.5);
    const Case cases[] = {
        {"along +z", QVUnitVector(0, 0, 1), QVPosition(0, 0, 5), 10 * 4},
        {"along -z", QVUnitVector(0, 0, -1), QVPosition(30, -3, 9), 10 * 4},
        {"along +x", QVUnitVector(1, 0, 0), QVPosition(-2, 20, 2), 4 * 6},
        {"along -y", QVUnitVector(0, -1, 0), QVPosition(1, 2, 50), 10 * 6},
        {"slanted", QVUnitVector(r, 0, r), QVPosition(3, 3, 6), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVBody sheet;
        ASSERT_EQ(projector.MakeBoundedPlaneSheet(c.point, c.normal, box, sheet), 1);
        ASSERT_FALSE(sheet.IsNull());
        ASSERT_EQ(mdltest::FacesOf(sheet.GetTag()).size(), 1u);
        const QVFace face = sheet.GetFirstFace();
        // The face keeps its plane after the call, through the point, square to the normal.
        const QVUnitVector n = face.GetPlaneNormal();
        EXPECT_NEAR(std::fabs(n[0] * c.normal[0] + n[1] * c.normal[1] + n[2] * c.normal[2]), 1.0, 1e-12);
        for (int e : mdltest::EdgesOf(sheet.GetTag())) {
            const QVPosition m = QVEdge(e).GetMidPos();
            const double offset = (m[0] - c.point[0]) * c.normal[0] + (m[1] - c.point[1]) * c.normal[1] +
                                  (m[2] - c.point[2]) * c.normal[2];
            EXPECT_NEAR(offset, 0.0, 1e-9);
        }
        if (c.area > 0.0) {
            // Square to the box: a rectangle of four edges over the box's cross-section.
            EXPECT_EQ(mdltest::EdgesOf(sheet.GetTag()).size(), 4u);
            EXPECT_NEAR(face.GetArea(), c.area, 1e-9);
            const QVBox b = sheet.GetBox();
            for (int k = 0; k < 3; ++k) {
                if (std::fabs(c.normal[k]) > 0.5) continue;
                EXPECT_NEAR(b.low()[k], box.low()[k], 1e-7);
                EXPECT_NEAR(b.high()[k], box.high()[k], 1e-7);
            }
        } else {
            // The slanted plane is cut by the box widened across it: more than the box's own
            // cross-section, and a closed outline.
            EXPECT_GT(face.GetArea(), 4.0 * 6.0 * std::sqrt(2.0));
            EXPECT_GE(mdltest::EdgesOf(sheet.GetTag()).size(), 4u);
        }
        // A copy is sound and the sheet's deletion leaves nothing of it: the plane is the sheet's.
        QVBody copy = sheet.Copy();
        ASSERT_FALSE(copy.IsNull());
        EXPECT_NEAR(copy.GetFirstFace().GetArea(), face.GetArea(), 1e-9);
        DeleteBody(copy.GetTag());
        DeleteBody(sheet.GetTag());
    }
    // The projector's own boxes lie in the plane (the body's box projected onto it).
    QVBody flat;
    ASSERT_EQ(projector.MakeBoundedPlaneSheet(QVPosition(0, 0, 7), QVUnitVector(0, 0, -1),
                                              QVBox(QVPosition(-2, 1, 7), QVPosition(8, 5, 7)), flat),
              1);
    EXPECT_NEAR(flat.GetFirstFace().GetArea(), 40.0, 1e-9);
    EXPECT_NEAR(flat.GetBox().low()[2], 7.0, 1e-7);
    DeleteBody(flat.GetTag());
}

TEST(ProjectionShortcuts, TheLoopMethodTakesFacesOfLinesAndConicsOnly) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        struct Case {
            const char* name;
            std::function<int()> make;
            double nx, ny, nz, z;
        };
        const double r = std::sqrt(0.5);
        const Case cases[] = {
            {"the chamfer's slope", gmtest::ChamferedBlock, r, 0, r, 10},
            {"the block's top", gmtest::ChamferedBlock, 0, 0, 1, 10},
            {"the plate round a hole", gmtest::BlockWithHole, 0, 0, 1, 10},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const int body = MakeVariant(c.make, v);
            ASSERT_NE(body, 0);
            const int face = gmtest::PlaneFace(body, c.nx, c.ny, c.nz, c.z);
            ASSERT_NE(face, 0);
            // The B-surface copies' edges lie on B-curves: the loop method does not take them, and
            // their sheet copies are no different.
            const int expected = v.nurbs ? 0 : 1;
            EXPECT_EQ(genmill::LoopsCanProject(face), expected);
            const QVBody sheet = CreateFaceSheetBody(QVFace(face));
            ASSERT_FALSE(sheet.IsNull());
            EXPECT_EQ(genmill::LoopsCanProject(sheet.GetFirstFace().GetTag()), expected);
            DeleteBody(sheet.GetTag());
            DeleteBody(body);
        }
    }
}

TEST(ProjectionShortcuts, EdgeFeatureEndsAreThoseOfEachEdgesOwnQuestion) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        struct Case {
            const char* name;
            std::function<int()> make;
        };
        const Case cases[] = {
            {"stepped block", gmtest::SteppedBlock},
            {"tee", gmtest::TeeBlock},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const int body = MakeVariant(c.make, v);
            ASSERT_NE(body, 0);
            // Every edge in one list, so that the vertices are met from edges of both senses.
            AQVList<int> edges;
            for (int e : mdltest::EdgesOf(body)) edges.Add(e);
            CMfgPtrList features;
            ASSERT_EQ(BuildEdgeFeatures(nullptr, edges, features), 1);
            int index = 0, blind = 0, through = 0;
            for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos; ++index) {
                auto* feature = dynamic_cast<CMfgEdgeFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
                ASSERT_NE(feature, nullptr);
                ASSERT_EQ(feature->GetEdge(), edges[index]);
                const QVCoEdge coedge = GetEdgeFirstCoEdge(QVEdge(edges[index]));
                if (GetCoEdgeEndPos(coedge) == GetCoEdgeStartPos(coedge)) continue;
                const int atEnd = coedge.HasConcaveEdgeAtVertex(1), atStart = coedge.HasConcaveEdgeAtVertex(0);
                ASSERT_TRUE(atEnd == 0 || atEnd == 1);
                ASSERT_TRUE(atStart == 0 || atStart == 1);
                EXPECT_EQ(feature->GetEnd1Type(), atEnd == 1 ? 1 : 3);
                EXPECT_EQ(feature->GetEnd2Type(), atStart == 1 ? 1 : 3);
                (atEnd == 1 ? blind : through) += 1;
                (atStart == 1 ? blind : through) += 1;
            }
            EXPECT_EQ(index, edges.GetCount());
            // Each solid has ends of both kinds.
            EXPECT_GT(blind, 0);
            EXPECT_GT(through, 0);
            for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
                delete static_cast<CMfgFeature*>(features.GetNext(pos));
            DeleteBody(body);
        }
    }
}

namespace {

// The sheet of the top face (at z = top) of the solid `make` builds, in the variant's form; the
// solid itself is deleted.
int TopSheet(const std::function<int()>& make, double top, const Variant& v) {
    const int body = MakeVariant(make, v);
    if (body == 0) return 0;
    const int face = gmtest::PlaneFace(body, 0, 0, 1, top);
    const QVBody sheet = face != 0 ? CreateFaceSheetBody(QVFace(face)) : QVBody();
    DeleteBody(body);
    return sheet.GetTag();
}

}  // namespace

// A projection lying within a kept one that is a convex polygon is hidden without the subtraction:
// the test answers 1 only for straight-edged sheets within a one-loop convex polygon of straight
// edges (flush with its edges or equal to it included), and there the subtraction leaves nothing
// indeed; it answers 0 for a sheet reaching out of the polygon by far more than its tolerance, for
// an outline that is not convex or has a hole, for circular edges on either side, and for B-curve
// edges (the B-surface copies), which go to the subtraction.
TEST(ProjectionShortcuts, ASheetWithinAConvexPolygonIsToldWithoutTheSubtraction) {
    mdltest::StartKernel();
    using gmtest::Block;
    struct Case {
        const char* name;
        std::function<int()> inner, outer;
        double top;
        int inside;  // for the analytic solids; B-surface copies always 0
    };
    const auto square = [] { return Block(0, 0, 0, 20, 20, 5); };
    const Case cases[] = {
        {"well inside", [] { return Block(5, 5, 0, 10, 10, 5); }, square, 5, 1},
        {"flush with one edge", [] { return Block(0, 5, 0, 10, 10, 5); }, square, 5, 1},
        {"in a corner", [] { return Block(0, 0, 0, 4, 4, 5); }, square, 5, 1},
        {"the polygon itself", square, square, 5, 1},
        {"an L within a square", [] { return gmtest::Unite(Block(2, 2, 0, 12, 6, 5), Block(2, 2, 0, 6, 12, 5)); },
         square, 5, 1},
        {"reaching out by a thousandth", [] { return Block(5, 5, 0, 20.001, 10, 5); }, square, 5, 0},
        {"beside it", [] { return Block(30, 0, 0, 35, 5, 5); }, square, 5, 0},
        {"within an L", [] { return Block(2, 2, 0, 8, 8, 5); },
         [] { return gmtest::Unite(Block(0, 0, 0, 20, 10, 5), Block(0, 0, 0, 10, 20, 5)); }, 5, 0},
        {"within a square with a hole", [] { return Block(27, 27, 0, 32, 32, 10); }, gmtest::BlockWithHole, 10, 0},
        {"a disc within a square", [] { return gmtest::Cylinder(10, 10, 3, 0, 5); }, square, 5, 0},
        {"a square within a disc", [] { return Block(8, 8, 0, 12, 12, 5); },
         [] { return gmtest::Cylinder(10, 10, 8, 0, 5); }, 5, 0},
    };
    const QVUnitVector z(0, 0, 1);
    for (const Variant& v : kVariants)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.name) + ", " + c.name);
            const int inner = TopSheet(c.inner, c.top, v), outer = TopSheet(c.outer, c.top, v);
            ASSERT_NE(inner, 0);
            ASSERT_NE(outer, 0);
            const int inside = genmill::InsideConvexPolygon(QVBody(inner), QVBody(outer), z, 1e-9);
            EXPECT_EQ(inside, v.nurbs ? 0 : c.inside);
            // The reversed normal frames the plane the other way round and gives the same answer.
            EXPECT_EQ(genmill::InsideConvexPolygon(QVBody(inner), QVBody(outer), QVUnitVector(0, 0, -1), 1e-9), inside);
            if (inside) {
                // The subtraction the test stands in for hands back nothing.
                QVBody piece = QVBody(inner).Copy(), cutter = QVBody(outer).Copy();
                QVTagList pieces;
                ASSERT_TRUE(piece.SubtractIntoPieces(cutter, pieces));
                EXPECT_EQ(pieces.num_entry(), 0);
                for (int i = 0; i < pieces.num_entry(); ++i) DeleteBody(pieces[i]);
                if (MDLIsEntity(cutter.GetTag())) DeleteBody(cutter.GetTag());
            }
            DeleteBody(inner);
            DeleteBody(outer);
        }
}

// The analyses that use the test drop only hidden faces: on solids where nearer convex faces hide
// farther ones (and where holes, curved outlines or non-convex faces leave it to the subtraction),
// seen from above and, in the reverse mode, from below, with analytic faces and on B-surfaces, every
// face projected and then dropped leaves nothing outside the silhouette once subtracted from it.
TEST(ProjectionShortcuts, TheFacesDroppedAsHiddenLieWithinTheSilhouette) {
    mdltest::StartKernel();
    using Solid = gmtest::NamedSolid;
    const Solid solids[] = {{"a cap over a base well inside it", gmtest::CappedStem},
                            {"a round cap over a base", gmtest::RoundCappedStem},
                            {"a drilled cap over a base", gmtest::DrilledCappedStem},
                            {"faces behind nearer faces", gmtest::TeeBlock},
                            {"a boss in a pocket's opening", gmtest::PocketWithBoss},
                            {"stepped block", gmtest::SteppedBlock}};
    using gmtest::View;
    const auto& views = gmtest::kAboveAndBelow;
    int droppedAnalytic = 0;
    for (const Variant& v : kVariants)
        for (const Solid& solid : solids)
            for (const View& view : views) {
                SCOPED_TRACE(std::string(v.name) + ", " + solid.name + ", " + view.name);
                const int body = MakeVariant(solid.make, v);
                ASSERT_NE(body, 0);
                const QVBox box = QVBody(body).GetBox();
                const QVPosition plane(box.low()[0], box.low()[1],
                                       view.side > 0 ? box.high()[2] + 10.0 : box.low()[2] - 10.0);
                const QVUnitVector direction(0, 0, view.side);
                QVFaceProjector projector;
                projector.SetMode(view.mode);
                genmill::QVProjectionSet* set = nullptr;
                ASSERT_EQ(projector.CreateProjectionSet(QVBody(body), gmtest::AllFacesOf(body), plane, direction, set), 1);
                ASSERT_EQ(projector.BuildProjections(set), 1);
                projector.MakeSilhouetteWhole(*set);
                const QVBody silhouette = set->CurrentSilhouette();
                ASSERT_FALSE(silhouette.IsNull());
                AQVList<int> kept;
                for (int i = 0; i < set->m_projections.GetCount(); ++i) kept.Add(set->m_projections[i]->m_face);
                const AQVList<int> faces = gmtest::AllFacesOf(body);
                for (int i = 0; i < faces.GetCount(); ++i) {
                    genmill::QVFaceProjection* projection = nullptr;
                    if (!projector.CreateProjection(faces[i], plane, direction, projection) || !projection) continue;
                    std::unique_ptr<genmill::QVFaceProjection> owned(projection);
                    if (kept.Find(faces[i])) continue;
                    ASSERT_EQ(projector.ProjectFace(*projection, plane, direction, set->m_templateSheet), 1);
                    if (!v.nurbs) ++droppedAnalytic;
                    QVBody piece = QVBody(projection->m_projectedBody).Copy(), cutter = silhouette.Copy();
                    QVTagList pieces;
                    ASSERT_TRUE(piece.SubtractIntoPieces(cutter, pieces)) << "face " << faces[i];
                    EXPECT_EQ(pieces.num_entry(), 0) << "face " << faces[i];
                    for (int p = 0; p < pieces.num_entry(); ++p) DeleteBody(pieces[p]);
                    if (MDLIsEntity(cutter.GetTag())) DeleteBody(cutter.GetTag());
                }
                projector.ReleaseProjectionSet(set);
                DeleteBody(body);
            }
    EXPECT_GT(droppedAnalytic, 0);
}

// A projection that lies within the kept projections taken together, though within none of them
// alone, is dropped as hidden; one that shows between them is kept; with an edge limit far away (the
// hidden test against the kept projections near it) as without one (the subtraction from the whole
// silhouette). The base's top under two caps seen from above, the caps touching (at two levels, so
// that each stays a face of its own) or a gap apart; with analytic faces and on B-surfaces. Nothing
// is left behind in the session.
TEST(ProjectionShortcuts, AFaceWithinTheKeptProjectionsTogetherIsHidden) {
    mdltest::StartKernel();
    struct Case {
        const char* name;
        double gap;
        bool shows;
    };
    const Case cases[] = {{"caps touching", 0.0, false}, {"caps 1 apart", 1.0, true}, {"caps 0.01 apart", 0.01, true}};
    const QVPosition plane(-10, -10, 40);
    const QVUnitVector direction(0, 0, 1);
    // Whether the face's projection is kept, and how many of the caps' tops are.
    const auto keptWith = [&](int body, int face, int limit, int& caps) {
        QVFaceProjector projector;
        projector.SetEdgeLimit(limit);
        genmill::QVProjectionSet* set = nullptr;
        EXPECT_EQ(projector.CreateProjectionSet(QVBody(body), gmtest::AllFacesOf(body), plane, direction, set), 1);
        if (!set) return -1;
        EXPECT_EQ(projector.BuildProjections(set), 1);
        int kept = 0;
        caps = 0;
        for (int i = 0; i < set->m_projections.GetCount(); ++i) {
            const int projected = set->m_projections[i]->m_face;
            if (projected == face) kept = 1;
            const QVBox b = QVFace(projected).GetBox();
            if (b.low()[2] > 24.5 && b.high()[2] - b.low()[2] < 1e-6) ++caps;
        }
        projector.ReleaseProjectionSet(set);
        return kept;
    };
    for (const Variant& v : kVariants)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.name) + ", " + c.name);
            const int body = MakeVariant([&] { return gmtest::TwoCapsOnStem(c.gap); }, v);
            ASSERT_NE(body, 0);
            // The base's top: the face at z = 10 that spans x from 5 to 35.
            int baseTop = 0;
            const AQVList<int> faces = gmtest::AllFacesOf(body);
            for (int i = 0; i < faces.GetCount(); ++i) {
                const QVBox b = QVFace(faces[i]).GetBox();
                if (std::fabs(b.low()[2] - 10) < 1e-6 && std::fabs(b.high()[2] - 10) < 1e-6 &&
                    std::fabs(b.low()[0] - 5) < 1e-6 && std::fabs(b.high()[0] - 35) < 1e-6)
                    baseTop = faces[i];
            }
            ASSERT_NE(baseTop, 0);
            for (const int limit : {0, 100000}) {
                SCOPED_TRACE("edge limit " + std::to_string(limit));
                int partsBefore = 0, partsAfter = 0;
                ASSERT_EQ(PK_SESSION_ask_parts(&partsBefore, nullptr), PK_ERROR_no_errors);
                int caps = 0;
                EXPECT_EQ(keptWith(body, baseTop, limit, caps), c.shows ? 1 : 0);
                EXPECT_EQ(caps, 2);
                ASSERT_EQ(PK_SESSION_ask_parts(&partsAfter, nullptr), PK_ERROR_no_errors);
                EXPECT_EQ(partsAfter, partsBefore);
            }
            DeleteBody(body);
        }
}

namespace {

struct PieceMeasures {
    int pieces = 0;
    int edges = 0;
    std::vector<double> areas;  // sorted
};

// What is left of a copy of `sheet` once `cutter` is subtracted from it (the cutter is used up).
PieceMeasures SubtractCopy(int sheet, QVBody cutter) {
    PieceMeasures m;
    QVBody piece = QVBody(sheet).Copy();
    QVTagList pieces;
    EXPECT_TRUE(piece.SubtractIntoPieces(cutter, pieces));
    m.pieces = pieces.num_entry();
    for (int i = 0; i < pieces.num_entry(); ++i) {
        m.edges += static_cast<int>(mdltest::EdgesOf(pieces[i]).size());
        for (int f : mdltest::FacesOf(pieces[i])) m.areas.push_back(QVFace(f).GetArea());
        DeleteBody(pieces[i]);
    }
    std::sort(m.areas.begin(), m.areas.end());
    if (MDLIsEntity(cutter.GetTag())) DeleteBody(cutter.GetTag());
    return m;
}

}  // namespace

// The cutter of a silhouette's faces near a projection takes from it what the whole silhouette
// takes. The silhouette is three squares apart from one another in one sheet; the projection lies
// over one of them, along one's edge, at one's corner, hidden in one, in the gap between them near
// none (no cutter: the whole silhouette hands the projection back whole) or over all three (a copy
// of the whole silhouette). With analytic faces and on B-surfaces.
TEST(ProjectionShortcuts, TheCutterOfTheFacesNearAProjectionTakesWhatTheWholeSilhouetteTakes) {
    mdltest::StartKernel();
    using gmtest::Block;
    struct Case {
        const char* name;
        double x0, y0, x1, y1;  // the projection
        int nearFaces;
    };
    const Case cases[] = {{"over one face", 5, 2, 15, 8, 1},
                          {"along one face's edge", 30, 0, 35, 10, 1},
                          {"at one face's corner", 10, 10, 15, 15, 1},
                          {"hidden in one face", 2, 2, 8, 8, 1},
                          {"in the gap, near none", 13, 13, 17, 17, 0},
                          {"over all faces", -1, -1, 31, 31, 3}};
    for (const Variant& v : kVariants) {
        QVBody silhouette(TopSheet([] { return Block(0, 0, 0, 10, 10, 5); }, 5, v));
        for (const auto& [x0, y0, x1, y1] : {std::tuple{20, 0, 30, 10}, std::tuple{0, 20, 10, 30}}) {
            QVBody square(TopSheet([&] { return Block(x0, y0, 0, x1, y1, 5); }, 5, v));
            ASSERT_FALSE(square.IsNull());
            ASSERT_TRUE(silhouette.UniteAllowingPieces(square));
        }
        ASSERT_EQ(mdltest::FacesOf(silhouette.GetTag()).size(), 3u);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.name) + ", " + c.name);
            const int projected = TopSheet([&] { return Block(c.x0, c.y0, 0, c.x1, c.y1, 5); }, 5, v);
            ASSERT_NE(projected, 0);
            const QVBody near = genmill::CopyFacesNear(silhouette, QVBody(projected).GetBox());
            const int nearFaces = near.IsNull() ? 0 : static_cast<int>(mdltest::FacesOf(near.GetTag()).size());
            EXPECT_EQ(nearFaces, c.nearFaces);
            const PieceMeasures whole = SubtractCopy(projected, silhouette.Copy());
            if (near.IsNull()) {
                // The projection comes back whole.
                ASSERT_EQ(whole.pieces, 1);
                ASSERT_EQ(whole.areas.size(), 1u);
                EXPECT_NEAR(whole.areas[0], (c.x1 - c.x0) * (c.y1 - c.y0), 1e-9);
            } else {
                const PieceMeasures got = SubtractCopy(projected, near);
                EXPECT_EQ(got.pieces, whole.pieces);
                EXPECT_EQ(got.edges, whole.edges);
                ASSERT_EQ(got.areas.size(), whole.areas.size());
                for (size_t i = 0; i < got.areas.size(); ++i) EXPECT_NEAR(got.areas[i], whole.areas[i], 1e-9);
            }
            DeleteBody(projected);
        }
        ASSERT_EQ(mdltest::FacesOf(silhouette.GetTag()).size(), 3u);
        DeleteBody(silhouette.GetTag());
    }
}

// A projection whose arc runs along a polygon that traces the same circle on an earlier projection
// (an outline traced from facets, such as a bent sheet's corner cone seen along its axis, before the
// exact projection of the cone beside it) shows in the slivers between the arc and the chords, and
// only there: the test finds a point in them where they are far wider than the modeller's
// precision, and the subtraction then leaves pieces; it finds none where the polygon holds the arc
// (its chords touching the arc from outside, or an exact sector of the same circle) and the
// subtraction leaves nothing, nor where the slivers are too thin to tell. Quarter sectors of
// several sizes traced with several chords, with analytic faces and on B-surfaces.
TEST(ProjectionShortcuts, AnArcAlongATracedPolygonShowsInTheSliversBetween) {
    mdltest::StartKernel();
    constexpr double kQuarter = 1.5707963267948966;
    struct Case {
        const char* name;
        double radius;
        int chords;   // 0: the earlier projection is the exact sector
        int outside;  // the chords touch the arc from outside
        int shown;    // 1 shown by the test, 0 hidden, -1 too thin to tell (left to the subtraction)
    };
    const Case cases[] = {{"radius 6e-3, 16 chords", 6e-3, 16, 0, 1},
                          {"radius 3e-3, 16 chords", 3e-3, 16, 0, 1},
                          {"radius 9e-3, 24 chords", 9e-3, 24, 0, 1},
                          {"radius 6e-3, 8 chords", 6e-3, 8, 0, 1},
                          {"radius 6e-3, 16 chords outside", 6e-3, 16, 1, 0},
                          {"radius 3e-3, 8 chords outside", 3e-3, 8, 1, 0},
                          {"radius 6e-3, the exact sector", 6e-3, 0, 0, 0},
                          {"radius 3e-3, 128 chords", 3e-3, 128, 0, -1}};
    for (const Variant& v : kVariants)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.name) + ", " + c.name);
            const int earlierSheet =
                TopSheet([&] { return c.chords > 0 ? gmtest::PolygonSector(0.1, 0.2, c.radius, 0, kQuarter, c.chords, c.outside)
                                                   : gmtest::Sector(0.1, 0.2, c.radius, 0, kQuarter); },
                         5, v);
            const int laterSheet = TopSheet([&] { return gmtest::Sector(0.1, 0.2, c.radius, 0, kQuarter); }, 5, v);
            ASSERT_NE(earlierSheet, 0);
            ASSERT_NE(laterSheet, 0);
            genmill::QVFaceProjection earlier, later;
            earlier.m_projectedBody = earlierSheet;
            earlier.m_projectedBox = QVBody(earlierSheet).GetBox();
            later.m_projectedBody = laterSheet;
            later.m_projectedBox = QVBody(laterSheet).GetBox();
            AQVList<genmill::QVFaceProjection*> before;
            before.Add(&earlier);
            const int shown = genmill::ShowsAlongEdges(later, before);
            if (c.shown >= 0) {
                EXPECT_EQ(shown, c.shown);
            }
            if (c.shown == -1) {
                EXPECT_EQ(shown, 0);
                // Slivers this thin are the subtraction's to tell (or not to tell) apart.
                continue;
            }
            const PieceMeasures left = SubtractCopy(laterSheet, QVBody(earlierSheet).Copy());
            // What the test finds shown the subtraction leaves pieces of; what holds the arc hides it.
            if (shown) {
                EXPECT_GT(left.pieces, 0);
            }
            if (c.shown == 0) {
                EXPECT_EQ(left.pieces, 0);
            }
            // What shows is the slivers between the arc and the chords, and nothing more.
            double area = 0.0;
            for (double a : left.areas) area += a;
            const double slivers =
                c.shown == 1 ? 0.5 * c.radius * c.radius * (kQuarter - c.chords * std::sin(kQuarter / c.chords)) : 0.0;
            EXPECT_NEAR(area, slivers, 1e-3 * slivers + 1e-15);
            // The projections delete their sheets.
        }
}
