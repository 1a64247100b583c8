// The answers a recognition run keeps about the part's faces, coedges and vertices: inside a run
// they equal the model's own answers, asked once or again, in any order; entities of another body
// are never kept, and nothing outlives the run.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "BlindTestSupport.h"
#include "PocketFixtures.h"
#include "Chamfil/Recognise/QVEdgeClassifier.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVUtilEdgeAttrib.h"
#include "MIL/para/MDL/QVVertex.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "holes/HoleStepAttributes.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRunCache.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace blindtest {
namespace {

using RunCacheTest = BlindTest;

std::vector<int> BodyFaces(int body) {
    QVTagList tags;
    QVBody(body).GetAllFaces(tags);
    std::vector<int> faces;
    for (int i = 0; i < tags.num_entry(); ++i)
        faces.push_back(tags[i]);
    return faces;
}

std::vector<int> FaceCoEdges(int face) {
    QVTagList tags;
    GetFaceAllLoopEdges(QVFace(face), &tags);
    std::vector<int> coedges;
    for (int i = 0; i < tags.num_entry(); ++i)
        coedges.push_back(tags[i]);
    return coedges;
}

// The prism of height 2 over the four-sided section (0, 0), (10, 0), (10, 1), (9, 1): across the
// middle of its long side y = 0 lies the slanted side, not the short one the loop order reaches
// two coedges on, so the shortcut flag changes the opposite coedge there.
Part SlantedQuadPrism(bool nurbs) {
    BRepBuilderAPI_MakePolygon section(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 1, 0), gp_Pnt(9, 1, 0), true);
    const TopoDS_Shape prism =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(section.Wire()).Face(), gp_Vec(0, 0, 2)).Shape();
    Part part;
    part.body = pockettest::ToBody(prism, nurbs);
    return part;
}

std::vector<int> TagItems(const QVTagList& list) {
    std::vector<int> items;
    for (int i = 0; i < list.num_entry(); ++i)
        items.push_back(list[i]);
    return items;
}

// Every answer the run keeps, for every entity of the part, as one list of numbers per question.
struct Answers {
    std::vector<std::vector<int>> continuations; // per face
    std::vector<int> blendLinks;                 // per (face, list)
    std::vector<int> opposites;                  // per (coedge, flags): found, then the coedge
    std::vector<int> oppositesOnFace;            // per coedge: the farthest opposite candidate, or 0
    std::vector<std::vector<int>> vertexEdges;   // per vertex: count, then the edges
    std::vector<double> areas;                   // per face
    std::vector<std::vector<int>> loopEdges;     // per face: outer, 0, inner; then into filled lists
    std::vector<int> convexities;                // per coedge: its own code, then its edge's
    std::vector<double> convexityAngles;         // per coedge: its own angle, then its edge's
    std::vector<double> innerPoints;             // per face: x, y, z
    std::vector<double> planeNormals;            // per face: x, y, z (zero off a plane)
    std::vector<int> between;                    // per pair of faces: the first coedge toward the other
    std::vector<std::vector<int>> shared;        // per pair of faces: the coedges toward the other
    std::vector<int> sameSurface;                // per pair of faces
    std::vector<std::vector<int>> faceVertices;  // per face: count, then the vertices; then into a filled list
    std::vector<double> edgeLengths;             // per coedge: its edge's length
    std::vector<double> wallDirections;          // per (coedge, reference): found, then x, y, z
    std::vector<int> junctions;                  // per coedge: with the next, the previous, the next's next
    std::vector<std::vector<int>> adjacentFaces; // per face and lists asked: count, all, 0, outer, 0, inner
    std::vector<std::vector<int>> regions;       // per face list: each boundary's coedges, then 0
};

// The region boundaries of the faces as QVRegion gives them: each boundary's coedges, then 0.
std::vector<int> RegionAnswer(const AQVList<int>& faces, bool cachedForms) {
    std::vector<std::vector<int>> boundaries;
    if (cachedForms) {
        boundaries = McPocketRunCache::GetRegionBoundaryCoEdges(faces);
    } else {
        QVRegion region(faces, 1);
        for (int b = 0; b < region.GetBoundaryList().GetCount(); ++b) {
            AQVList<int> coedges;
            GetFinCoEdgeTags(*region.GetBoundaryList()[b], coedges);
            boundaries.push_back(Items(coedges));
        }
    }
    std::vector<int> answer;
    for (const std::vector<int>& boundary : boundaries) {
        answer.insert(answer.end(), boundary.begin(), boundary.end());
        answer.push_back(0);
    }
    return answer;
}

// The lists a blend link is asked against: each face alone, then all faces, then none but the
// face itself; asked in this order the walk over a face's coedges stops and goes on several times.
std::vector<AQVList<int>> LinkLists(const std::vector<int>& faces) {
    std::vector<AQVList<int>> lists;
    for (int f : faces)
        lists.push_back(Ints({f}));
    lists.push_back(Ints(faces));
    return lists;
}

Answers Ask(const std::vector<int>& faces, bool cachedForms) {
    Answers a;
    const std::vector<AQVList<int>> lists = LinkLists(faces);
    std::vector<int> vertices;
    for (int f : faces) {
        AQVList<int> continuation;
        if (cachedForms)
            CollectSmoothContinuationFaces(QVFace(f), continuation);
        else
            CollectSmoothContinuationFacesUncached(QVFace(f), continuation);
        a.continuations.push_back(Items(continuation));
        for (const AQVList<int>& list : lists)
            a.blendLinks.push_back(cachedForms ? IsFaceBlendLinkedToList(QVFace(f), list)
                                               : IsFaceBlendLinkedToListUncached(QVFace(f), list));
        for (int c : FaceCoEdges(f)) {
            for (const auto& [noShortcut, nearest] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
                QVCoEdge r;
                a.opposites.push_back(
                    McPocketRecognitionContext::FindOppositeCoEdge(QVCoEdge(c), noShortcut, nearest, r));
                a.opposites.push_back(r.IsNull() ? 0 : r.GetTag());
            }
        }
        for (int c : FaceCoEdges(f)) {
            QVCoEdge r;
            if (cachedForms) {
                McPocketRecognitionContext context;
                context.FindOppositeCoEdgeOnFace(QVCoEdge(c), r);
                free_pocket_recognition_context(&context);
            } else {
                // The farthest of the candidates the opposite search gives without the shortcut flag.
                QVTagList candidates;
                GeomUtil util;
                util.FindOppositeCoEdges(QVCoEdge(c), &candidates, 0, 0, 0);
                if (candidates.num_entry() > 0)
                    r = candidates.num_entry() > 1 ? util.FindFarthestCoEdge(QVCoEdge(c), candidates, nullptr, nullptr)
                                                   : QVCoEdge(candidates[0]);
            }
            a.oppositesOnFace.push_back(r.IsNull() ? 0 : r.GetTag());
        }
        for (int c : FaceCoEdges(f)) {
            const QVCoEdge coedge(c);
            double angle = -1.0;
            double edgeAngle = -1.0;
            // Asked without the angle first, so that a code kept without it still gives it later.
            const int bare =
                cachedForms ? McPocketRunCache::GetCoEdgeConvexity(coedge) : coedge.GetConvexity();
            const int code = cachedForms ? McPocketRunCache::GetCoEdgeConvexity(coedge, &angle)
                                         : coedge.GetConvexity(&angle);
            const int edgeCode =
                cachedForms ? McPocketRunCache::GetEdgeConvexity(coedge.GetEdge(), &edgeAngle)
                            : QVEdgeClassifier().GetEdgeConvexityCached(coedge.GetEdge(), &edgeAngle);
            a.convexities.insert(a.convexities.end(), {bare, code, edgeCode});
            a.convexityAngles.insert(a.convexityAngles.end(), {angle, edgeAngle});
        }
        const QVPosition inside =
            cachedForms ? McPocketRunCache::GetFaceInnerPoint(QVFace(f)) : GetFaceInnerPoint(QVFace(f));
        a.innerPoints.insert(a.innerPoints.end(), {inside.x(), inside.y(), inside.z()});
        // Asked twice: the second answer inside a run is the kept one.
        for (int again = 0; again < 2; ++again) {
            const QVUnitVector n =
                cachedForms ? McPocketRunCache::GetFacePlaneNormal(QVFace(f)) : QVFace(f).GetPlaneNormal();
            a.planeNormals.insert(a.planeNormals.end(), {n.x(), n.y(), n.z()});
        }
        a.areas.push_back(cachedForms ? McPocketRunCache::GetFaceArea(QVFace(f)) : QVFace(f).GetArea(0.1));
        // Every pair both ways, the face with itself and with no face included.
        for (int g : faces)
            a.between.push_back((cachedForms ? McPocketRunCache::GetCoEdgeBetweenFaces(QVFace(f), QVFace(g))
                                             : GetCoEdgeBetweenFaces(QVFace(f), QVFace(g), nullptr))
                                    .GetTag());
        a.between.push_back((cachedForms ? McPocketRunCache::GetCoEdgeBetweenFaces(QVFace(f), QVFace())
                                         : GetCoEdgeBetweenFaces(QVFace(f), QVFace(), nullptr))
                                .GetTag());
        for (int g : faces)
            a.sameSurface.push_back(cachedForms ? McPocketRunCache::AreFacesOnSameSurface(QVFace(f), QVFace(g))
                                                : AreFacesOnSameSurface(QVFace(f), QVFace(g)));
        for (int g : faces)
            a.shared.push_back(TagItems(cachedForms ? McPocketRunCache::GetSharedEdges(QVFace(f), QVFace(g))
                                                    : GetSharedEdges(QVFace(f), QVFace(g))));
        for (int fill = 0; fill < 2; ++fill) {
            // Into empty lists, and into lists that already hold the face's first coedge.
            QVTagList outer;
            QVTagList inner;
            if (fill) {
                outer.push(FaceCoEdges(f)[0]);
                inner.push(FaceCoEdges(f)[0]);
            }
            if (cachedForms)
                McPocketRunCache::GetFaceLoopEdges(QVFace(f), &outer, &inner);
            else
                GetFaceLoopEdges(QVFace(f), &outer, &inner);
            std::vector<int> entry = TagItems(outer);
            entry.push_back(0);
            for (int c : TagItems(inner))
                entry.push_back(c);
            a.loopEdges.push_back(entry);
        }
        for (int asked = 0; asked < 4; ++asked) {
            // All faces alone, with the outer and the inner ones, and into lists that hold a face already
            // (the faces are appended, not added uniquely).
            QVTagList all;
            QVTagList outer;
            QVTagList inner;
            if (asked == 3) {
                all.push(f);
                outer.push(f);
            }
            QVTagList* outerList = asked == 1 || asked == 3 ? &outer : nullptr;
            QVTagList* innerList = asked >= 2 ? &inner : nullptr;
            const int n = cachedForms ? McPocketRunCache::GetAdjacentFacesByLoop(QVFace(f), all, outerList, innerList)
                                      : GetAdjacentFacesByLoop(QVFace(f), all, outerList, innerList);
            std::vector<int> entry{n};
            for (const QVTagList* list : {&all, &outer, &inner}) {
                for (int face : TagItems(*list))
                    entry.push_back(face);
                entry.push_back(0);
            }
            a.adjacentFaces.push_back(entry);
        }
        for (int fill = 0; fill < 2; ++fill) {
            // Into an empty list, and into one that already holds a vertex of the face and a stranger.
            QVTagList listed;
            if (fill) {
                QVTagList own;
                GetFaceVertices(QVFace(f), own);
                listed.push(-1);
                listed.push(own[own.num_entry() - 1]);
            }
            const int n = cachedForms ? McPocketRunCache::GetFaceVertices(QVFace(f), listed)
                                      : GetFaceVertices(QVFace(f), listed);
            std::vector<int> entry{n};
            for (int v : TagItems(listed))
                entry.push_back(v);
            a.faceVertices.push_back(entry);
        }
        for (int c : FaceCoEdges(f)) {
            const QVEdge edge = QVCoEdge(c).GetEdge();
            a.edgeLengths.push_back(cachedForms ? McPocketRunCache::GetEdgeLength(edge) : edge.GetLength());
            // Either order of consecutive coedges, and a pair that is not consecutive (answered 0).
            const QVCoEdge coedge(c);
            const QVCoEdge next = coedge.GetNext();
            const QVCoEdge pairs[][2] = {{coedge, next}, {next, coedge}, {coedge, next.GetNext()}};
            for (const auto& pair : pairs)
                a.junctions.push_back(cachedForms
                                          ? McPocketRunCache::ClassifyTangentCoEdgeJunction(pair[0], pair[1])
                                          : ModelQueryCoEdges().ClassifyTangentCoEdgeJunction(pair[0], pair[1]));
            // Without a reference, along the prisms' axis, and across it (which turns some answers down).
            const QVUnitVector up(0.0, 0.0, 1.0);
            const QVUnitVector across(1.0, 0.0, 0.0);
            for (const QVUnitVector* reference : {static_cast<const QVUnitVector*>(nullptr), &up, &across}) {
                // The direction stays as given where there is none.
                QVUnitVector direction(0.0, 1.0, 0.0);
                const int found = GetWallDirectionAtCoEdge(QVCoEdge(c), direction, reference);
                a.wallDirections.insert(a.wallDirections.end(),
                                        {static_cast<double>(found), direction.x(), direction.y(), direction.z()});
            }
        }
        QVTagList fv;
        GetFaceVertices(QVFace(f), fv);
        for (int i = 0; i < fv.num_entry(); ++i)
            if (fv[i])
                vertices.push_back(fv[i]);
    }
    // Each face with the faces across its loops, that list backwards, and every face: regions of
    // one or several boundaries, the same faces in two orders.
    for (int f : faces) {
        QVTagList around;
        GetAdjacentFacesByLoop(QVFace(f), around, nullptr, nullptr);
        std::vector<int> list{f};
        for (int g : TagItems(around))
            if (g && std::find(list.begin(), list.end(), g) == list.end())
                list.push_back(g);
        a.regions.push_back(RegionAnswer(Ints(list), cachedForms));
        a.regions.push_back(RegionAnswer(Ints(std::vector<int>(list.rbegin(), list.rend())), cachedForms));
    }
    a.regions.push_back(RegionAnswer(Ints(faces), cachedForms));
    for (int v : vertices) {
        QVTagList edges;
        const int n =
            cachedForms ? McPocketRunCache::GetVertexEdges(v, edges) : QVVertex(v).GetAllEdges(edges);
        std::vector<int> entry{n};
        for (int e : TagItems(edges))
            entry.push_back(e);
        a.vertexEdges.push_back(entry);
    }
    return a;
}

void ExpectSame(const Answers& expected, const Answers& got) {
    EXPECT_EQ(got.continuations, expected.continuations);
    EXPECT_EQ(got.blendLinks, expected.blendLinks);
    EXPECT_EQ(got.opposites, expected.opposites);
    EXPECT_EQ(got.oppositesOnFace, expected.oppositesOnFace);
    EXPECT_EQ(got.vertexEdges, expected.vertexEdges);
    EXPECT_EQ(got.loopEdges, expected.loopEdges);
    EXPECT_EQ(got.areas, expected.areas);
    EXPECT_EQ(got.convexities, expected.convexities);
    EXPECT_EQ(got.convexityAngles, expected.convexityAngles);
    EXPECT_EQ(got.innerPoints, expected.innerPoints);
    EXPECT_EQ(got.planeNormals, expected.planeNormals);
    EXPECT_EQ(got.between, expected.between);
    EXPECT_EQ(got.shared, expected.shared);
    EXPECT_EQ(got.sameSurface, expected.sameSurface);
    EXPECT_EQ(got.faceVertices, expected.faceVertices);
    EXPECT_EQ(got.edgeLengths, expected.edgeLengths);
    EXPECT_EQ(got.wallDirections, expected.wallDirections);
    EXPECT_EQ(got.junctions, expected.junctions);
    EXPECT_EQ(got.adjacentFaces, expected.adjacentFaces);
    EXPECT_EQ(got.regions, expected.regions);
}

TEST_F(RunCacheTest, AnswersInsideARunAreTheModelsAnswersAskedOnceOrAgain) {
    const Shape shapes[] = {Shape::Sharp, Shape::FloorFillets, Shape::CornerRadii,
                            Shape::Boss,  Shape::Round,        Shape::Stepped};
    int blendLinked = 0;
    int shortcutChanges = 0;
    int wallFound = 0;
    int referenceChanges = 0;
    // The pocket parts, then the slanted prism.
    for (size_t shape = 0; shape <= std::size(shapes); ++shape) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::to_string(shape) + (nurbs ? " B-surface copy" : " analytic"));
            const Part part = shape < std::size(shapes) ? MakePart(shapes[shape], nurbs) : SlantedQuadPrism(nurbs);
            const std::vector<int> faces = BodyFaces(part.body);
            ASSERT_FALSE(faces.empty());
            ASSERT_EQ(McPocketRunCache::Active(), nullptr);
            const Answers model = Ask(faces, false);
            {
                const McPocketRunCache::Scope run(part.body);
                ASSERT_NE(McPocketRunCache::Active(), nullptr);
                // Outside a run the cached forms ask the model; inside they fill the run's store,
                // and the second round is answered from it.
                ExpectSame(model, Ask(faces, true));
                EXPECT_FALSE(McPocketRunCache::Active()->oppositeCoEdges.empty());
                EXPECT_FALSE(McPocketRunCache::Active()->vertexEdges.empty());
                EXPECT_FALSE(McPocketRunCache::Active()->coedgeConvexities.empty());
                EXPECT_FALSE(McPocketRunCache::Active()->edgeConvexities.empty());
                EXPECT_EQ(McPocketRunCache::Active()->faceInnerPoints.size(), faces.size());
                EXPECT_EQ(McPocketRunCache::Active()->facePlaneNormals.size(), faces.size());
                EXPECT_EQ(McPocketRunCache::Active()->coedgesBetweenFaces.size(),
                          faces.size() * faces.size());
                EXPECT_EQ(McPocketRunCache::Active()->sharedEdges.size(), faces.size() * faces.size());
                EXPECT_EQ(McPocketRunCache::Active()->sameSurfaces.size(), faces.size() * faces.size());
                EXPECT_EQ(McPocketRunCache::Active()->faceVertices.size(), faces.size());
                EXPECT_FALSE(McPocketRunCache::Active()->edgeLengths.empty());
                EXPECT_FALSE(McPocketRunCache::Active()->wallDirections.empty());
                EXPECT_FALSE(McPocketRunCache::Active()->tangentJunctions.empty());
                EXPECT_EQ(McPocketRunCache::Active()->adjacentFaces.size(), faces.size());
                EXPECT_GT(McPocketRunCache::Active()->regionBoundaries.size(), faces.size());
                const std::size_t regions = McPocketRunCache::Active()->regionBoundaries.size();
                ExpectSame(model, Ask(faces, true));
                EXPECT_EQ(McPocketRunCache::Active()->regionBoundaries.size(), regions); // none found again
            }
            EXPECT_EQ(McPocketRunCache::Active(), nullptr);
            ExpectSame(model, Ask(faces, true));
            for (int linked : model.blendLinks)
                blendLinked += linked;
            // Per coedge: without a reference, along the axis, across it.
            for (size_t i = 0; i + 12 <= model.wallDirections.size(); i += 12) {
                wallFound += model.wallDirections[i] == 1.0 ? 1 : 0;
                if (model.wallDirections[i + 4] != model.wallDirections[i + 8])
                    ++referenceChanges;
            }
            // Per coedge: found and coedge without the shortcut flag, then with it, then nearest.
            for (size_t i = 0; i + 6 <= model.opposites.size(); i += 6)
                if (model.opposites[i] != model.opposites[i + 2] || model.opposites[i + 1] != model.opposites[i + 3])
                    ++shortcutChanges;
        }
    }
    // The table reaches both answers of the blend link, and coedges whose opposite the shortcut
    // flag changes (the run keeps the two answers apart there, and one answer elsewhere).
    EXPECT_GT(blendLinked, 0);
    EXPECT_GT(shortcutChanges, 0);
    // Wall directions found and not, and coedges whose answer the reference changes (kept apart).
    EXPECT_GT(wallFound, 0);
    EXPECT_GT(referenceChanges, 0);
}

TEST_F(RunCacheTest, EntitiesOfAnotherBodyAreAnsweredButNeverKept) {
    const Part part = MakePart(Shape::FloorFillets, false);
    const Part other = MakePart(Shape::FloorFillets, true);
    const std::vector<int> otherFaces = BodyFaces(other.body);
    const Answers model = Ask(otherFaces, false);
    const McPocketRunCache::Scope run(part.body);
    ExpectSame(model, Ask(otherFaces, true));
    McPocketRunCache* cache = McPocketRunCache::Active();
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(cache->oppositeCoEdges.empty());
    EXPECT_TRUE(cache->smoothContinuations.empty());
    EXPECT_TRUE(cache->blendReaches.empty());
    EXPECT_TRUE(cache->vertexEdges.empty());
    EXPECT_TRUE(cache->faceLoopEdges.empty());
    EXPECT_TRUE(cache->faceAreas.empty());
    EXPECT_TRUE(cache->coedgeConvexities.empty());
    EXPECT_TRUE(cache->edgeConvexities.empty());
    EXPECT_TRUE(cache->faceInnerPoints.empty());
    EXPECT_TRUE(cache->facePlaneNormals.empty());
    EXPECT_TRUE(cache->coedgesBetweenFaces.empty());
    EXPECT_TRUE(cache->sharedEdges.empty());
    EXPECT_TRUE(cache->sameSurfaces.empty());
    EXPECT_TRUE(cache->faceVertices.empty());
    EXPECT_TRUE(cache->edgeLengths.empty());
    EXPECT_TRUE(cache->wallDirections.empty());
    EXPECT_TRUE(cache->tangentJunctions.empty());
    EXPECT_TRUE(cache->adjacentFaces.empty());
    EXPECT_TRUE(cache->regionBoundaries.empty());
}

TEST_F(RunCacheTest, ANestedRunKeepsItsOwnStoreAndGivesTheOuterOneBack) {
    const Part part = MakePart(Shape::Sharp, false);
    const McPocketRunCache::Scope outer(part.body);
    McPocketRunCache* outerCache = McPocketRunCache::Active();
    ASSERT_NE(outerCache, nullptr);
    const int face = BodyFaces(part.body)[0];
    AQVList<int> continuation;
    CollectSmoothContinuationFaces(QVFace(face), continuation);
    EXPECT_EQ(outerCache->smoothContinuations.count(face), 1u);
    {
        const McPocketRunCache::Scope nested(part.body);
        ASSERT_NE(McPocketRunCache::Active(), nullptr);
        EXPECT_NE(McPocketRunCache::Active(), outerCache);
        EXPECT_TRUE(McPocketRunCache::Active()->smoothContinuations.empty());
        {
            // A run without a body keeps nothing.
            const McPocketRunCache::Scope none(0);
            EXPECT_EQ(McPocketRunCache::Active(), nullptr);
        }
        EXPECT_NE(McPocketRunCache::Active(), nullptr);
    }
    EXPECT_EQ(McPocketRunCache::Active(), outerCache);
}

// Inside a share over the part, one run's answers about the part's geometry are the next run's
// from its start and still equal the model's; the answers that follow the chamfer/fillet marks are
// every run's own. A run over another body, and every run after the share, starts empty.
TEST_F(RunCacheTest, RunsInsideAShareOverThePartKeepOneStoreOfItsGeometry) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::FloorFillets, nurbs);
        const Part other = MakePart(Shape::Sharp, nurbs);
        const std::vector<int> faces = BodyFaces(part.body);
        const Answers model = Ask(faces, false);
        const Answers otherModel = Ask(BodyFaces(other.body), false);
        {
            const McPocketRunCache::Share share(part.body);
            EXPECT_EQ(McPocketRunCache::Active(), nullptr);
            size_t opposites = 0;
            size_t convexities = 0;
            {
                const McPocketRunCache::Scope first(part.body);
                ExpectSame(model, Ask(faces, true));
                opposites = McPocketRunCache::Active()->oppositeCoEdges.size();
                convexities = McPocketRunCache::Active()->coedgeConvexities.size();
                EXPECT_FALSE(McPocketRunCache::Active()->smoothContinuations.empty());
                {
                    // A run over another body inside the share keeps answers of its own.
                    const McPocketRunCache::Scope nested(other.body);
                    EXPECT_TRUE(McPocketRunCache::Active()->oppositeCoEdges.empty());
                    ExpectSame(otherModel, Ask(BodyFaces(other.body), true));
                }
                EXPECT_EQ(McPocketRunCache::Active()->oppositeCoEdges.size(), opposites);
            }
            const McPocketRunCache::Scope second(part.body);
            McPocketRunCache* cache = McPocketRunCache::Active();
            ASSERT_NE(cache, nullptr);
            EXPECT_GT(opposites, 0u);
            EXPECT_EQ(cache->oppositeCoEdges.size(), opposites);
            EXPECT_EQ(cache->coedgeConvexities.size(), convexities);
            EXPECT_EQ(cache->faceInnerPoints.size(), faces.size());
            EXPECT_EQ(cache->facePlaneNormals.size(), faces.size());
            EXPECT_EQ(cache->coedgesBetweenFaces.size(), faces.size() * faces.size());
            EXPECT_EQ(cache->sharedEdges.size(), faces.size() * faces.size());
            EXPECT_FALSE(cache->faceLoopEdges.empty());
            EXPECT_FALSE(cache->faceAreas.empty());
            EXPECT_TRUE(cache->smoothContinuations.empty());
            EXPECT_TRUE(cache->blendReaches.empty());
            ExpectSame(model, Ask(faces, true));
        }
        const McPocketRunCache::Scope after(part.body);
        EXPECT_TRUE(McPocketRunCache::Active()->oppositeCoEdges.empty());
        EXPECT_TRUE(McPocketRunCache::Active()->faceInnerPoints.empty());
        ExpectSame(model, Ask(faces, true));
    }
}

// What an edge's attribute holds before its convexity is asked.
enum class EdgeAttribute {
    None,         // no attribute
    Unmeasured,   // an attribute without a code
    CodeNoAngle,  // a code kept without its angle
};

// Per edge of the part: the code and angle of each of its coedges, then the edge's own, then what
// its attribute holds afterwards (-2 without one); asked edge first or coedges first.
struct EdgeConvexityAnswers {
    std::vector<int> codes;
    std::vector<double> angles;
};

EdgeConvexityAnswers AskEdgeConvexities(int body, EdgeAttribute attribute, bool edgeFirst, bool cachedForms) {
    QVTagList edges;
    QVBody(body).GetAllEdges(edges);
    if (attribute != EdgeAttribute::None)
        AttachUtilAttributes(body);
    if (attribute == EdgeAttribute::CodeNoAngle)
        for (int i = 0; i < edges.num_entry(); ++i)
            UtilEdgeConvexity(FindUtilEdgeAttrib(QVEdge(edges[i])), nullptr);
    EdgeConvexityAnswers a;
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        QVTagList coedges;
        edge.GetAllCoEdges(coedges);
        const auto askEdge = [&] {
            double angle = -3.0;
            a.codes.push_back(cachedForms ? McPocketRunCache::GetEdgeConvexity(edge, &angle)
                                          : QVEdgeClassifier().GetEdgeConvexityCached(edge, &angle));
            a.angles.push_back(angle);
        };
        if (edgeFirst)
            askEdge();
        for (int k = 0; k < coedges.num_entry(); ++k) {
            const QVCoEdge coedge(coedges[k]);
            double angle = -3.0;
            a.codes.push_back(cachedForms ? McPocketRunCache::GetCoEdgeConvexity(coedge, &angle)
                                          : coedge.GetConvexity(&angle));
            a.angles.push_back(angle);
        }
        if (!edgeFirst)
            askEdge();
    }
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVUtilEdgeAttrib* held = FindUtilEdgeAttrib(QVEdge(edges[i]));
        a.codes.push_back(held ? held->GetCachedConvexity() : -2);
        a.angles.push_back(held ? held->GetCachedAngle() : -2.0);
    }
    if (attribute != EdgeAttribute::None)
        RemoveUtilAttributes(body);
    return a;
}

// An edge and its coedges answer inside a run as the model answers them, whichever is asked first
// and whatever the edge's attribute held: an edge measured at its first coedge serves that coedge
// and the other way round, an attribute holding a code (even without its angle) gives the edge's
// answer, and the attribute ends holding what the classifier would have put there.
TEST_F(RunCacheTest, AnEdgeAndItsCoEdgesAnswerAsTheModelInEitherOrder) {
    const EdgeAttribute attributes[] = {EdgeAttribute::None, EdgeAttribute::Unmeasured, EdgeAttribute::CodeNoAngle};
    for (Shape shape : {Shape::Sharp, Shape::FloorFillets, Shape::Round}) {
        for (bool nurbs : {false, true}) {
            for (EdgeAttribute attribute : attributes) {
                for (bool edgeFirst : {true, false}) {
                    SCOPED_TRACE(std::to_string(static_cast<int>(shape)) + (nurbs ? " B-surface copy" : " analytic") +
                                 " attribute " + std::to_string(static_cast<int>(attribute)) +
                                 (edgeFirst ? " edge first" : " coedges first"));
                    const EdgeConvexityAnswers model =
                        AskEdgeConvexities(MakePart(shape, nurbs).body, attribute, edgeFirst, false);
                    const Part part = MakePart(shape, nurbs);
                    const McPocketRunCache::Scope run(part.body);
                    const EdgeConvexityAnswers got = AskEdgeConvexities(part.body, attribute, edgeFirst, true);
                    EXPECT_EQ(got.codes, model.codes);
                    EXPECT_EQ(got.angles, model.angles);
                }
            }
        }
    }
}

// Whether a face's area lies below a limit is answered as the measured area answers it, for limits
// about every face's own area (where a bound of it that took a hole the wrong way, or fell short of
// a curved edge, would answer wrongly) and for the small limits of the pocket tests. On a B-surface
// copy a planar face well above the limit is answered without being measured, and the bounds given
// without measuring hold the measured area.
TEST_F(RunCacheTest, AFaceAreaBelowALimitIsAnsweredAsTheMeasuredAreaAnswersIt) {
    const double factors[] = {0.5, 0.99, 0.999, 0.99999, 1.00001, 1.001, 1.01, 2.0};
    const double limits[] = {1e-6 + 1e-8, 1e-8, 1e-16};
    int unmeasured = 0;
    for (Shape shape : {Shape::Sharp, Shape::CornerRadii, Shape::Boss, Shape::Round, Shape::Stepped}) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(shape)) + (nurbs ? " B-surface copy" : " analytic"));
            const Part part = MakePart(shape, nurbs);
            for (int f : BodyFaces(part.body)) {
                const double area = QVFace(f).GetArea(0.1);
                std::vector<double> asked(std::begin(limits), std::end(limits));
                for (double factor : factors)
                    asked.push_back(factor * area);
                {
                    // Bounds given without measuring hold the measured area.
                    const McPocketRunCache::Scope run(part.body);
                    double low = 0.0;
                    double high = 0.0;
                    if (McPocketRunCache::GetFaceAreaBounds(QVFace(f), low, high)) {
                        EXPECT_LE(low, area);
                        EXPECT_GE(high, area);
                        EXPECT_TRUE(McPocketRunCache::Active()->faceAreas.empty());
                    }
                }
                for (double limit : asked) {
                    SCOPED_TRACE("face " + std::to_string(f) + " limit " + std::to_string(limit));
                    EXPECT_EQ(McPocketRunCache::IsFaceAreaBelow(QVFace(f), limit), area < limit ? 1 : 0);
                    // A run asks the bound first; once measured, the measured area answers.
                    const McPocketRunCache::Scope run(part.body);
                    EXPECT_EQ(McPocketRunCache::IsFaceAreaBelow(QVFace(f), limit), area < limit ? 1 : 0);
                    if (McPocketRunCache::Active()->faceAreas.empty())
                        ++unmeasured;
                    EXPECT_EQ(McPocketRunCache::GetFaceArea(QVFace(f)), area);
                    EXPECT_EQ(McPocketRunCache::IsFaceAreaBelow(QVFace(f), limit), area < limit ? 1 : 0);
                }
            }
        }
    }
    EXPECT_GT(unmeasured, 0);
}

} // namespace
} // namespace blindtest
