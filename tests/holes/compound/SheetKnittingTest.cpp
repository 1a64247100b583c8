#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CollectorParts.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "ffeature/topology/SheetRecords.h"
#include "holes/compound/SheetKnitting.h"
#include "modelutil/TopologyAccessors.h"

using comptest::CollectorPart;

namespace {

// One sheet body per face of a part, each sheet's neighbours the sheets of the faces next to its
// face; every sheet edge is indexed under its own sheet and the neighbours that hold a coincident
// edge, as the sheets' maker does.
struct FaceSheets {
    explicit FaceSheets(int body) {
        faces = comptest::BodyFaces(body);
        for (int face : faces) sheets.emplace_back(new SheetRecord(nullptr, CreateFaceSheetBody(QVFace(face)).GetTag()));
        neighbours.resize(faces.size());
        for (size_t i = 0; i < faces.size(); ++i) {
            QVTagList adjacent;
            GetAdjacentFacesByLoop(QVFace(faces[i]), adjacent, nullptr, nullptr);
            for (size_t j = 0; j < faces.size(); ++j)
                if (j != i && adjacent.find(faces[j])) neighbours[i].push(sheets[j].get());
            sheets[i]->neighbours = &neighbours[i];
            sheets[i]->index = static_cast<int>(i);
        }
        for (size_t i = 0; i < faces.size(); ++i) {
            QVTagList edges;
            QVBody(sheets[i]->body).GetAllEdges(edges);
            for (int e = 0; e < edges.num_entry(); ++e) {
                AddEdgeSheet(edges[e], sheets[i].get());
                for (int n = 0; n < neighbours[i].num_entry(); ++n) {
                    auto* other = static_cast<SheetRecord*>(neighbours[i][n]);
                    if (FindCoincidentEdge(other, edges[e])) AddEdgeSheet(edges[e], other);
                }
            }
        }
    }
    ~FaceSheets() { ClearEdgeSheets(); }
    AQV_Lin_List List(std::vector<int> which = {}) {
        AQV_Lin_List list;
        if (which.empty())
            for (auto& sheet : sheets) list.push(sheet.get());
        for (int i : which) list.push(sheets[static_cast<size_t>(i)].get());
        return list;
    }
    std::vector<int> faces;
    std::vector<std::unique_ptr<SheetRecord>> sheets;
    std::vector<AQV_Lin_List> neighbours;
};

int FaceCount(int body) { return QVBody(body).GetNumFaces(); }

}  // namespace

// The six face sheets of a block link edge to edge and knit into one closed body; every sheet
// made of one face starts with its edge states at 0.
TEST(SheetKnitting, FaceSheetsOfABlockKnitIntoAClosedBody) {
    const int block = comptest::MakeCollectorPart(CollectorPart::Block);
    ASSERT_NE(block, 0);
    FaceSheets sheets(block);
    ASSERT_EQ(sheets.sheets.size(), 6u);
    AQV_Lin_List all = sheets.List();
    ASSERT_EQ(InitSheetEdgeGraph(&all), 1);
    for (auto& sheet : sheets.sheets) {
        ASSERT_EQ(sheet->edges.num_entry(), 4);
        for (int i = 0; i < 4; ++i) {
            auto* record = static_cast<SheetEdgeRecord*>(sheet->edges[i]);
            EXPECT_EQ(record->state, 0);
            ASSERT_NE(record->partner, nullptr);
            EXPECT_EQ(record->partner->partner, record);
        }
    }
    const int first = sheets.sheets.back()->body;
    const int knitted = KnitSheets(&all);
    ASSERT_EQ(knitted, first);
    EXPECT_EQ(FaceCount(knitted), 6);
    for (size_t i = 0; i + 1 < sheets.sheets.size(); ++i) EXPECT_EQ(sheets.sheets[i]->body, 0);
}

// Knitting three faces of the block leaves open edges: the result is refused and every sheet is
// given back as it was. A sheet reached by no neighbour list is left out of the knitting.
TEST(SheetKnitting, AnOpenResultIsRefusedAndRolledBack) {
    const int block = comptest::MakeCollectorPart(CollectorPart::Block);
    ASSERT_NE(block, 0);
    FaceSheets sheets(block);
    ASSERT_EQ(sheets.sheets.size(), 6u);
    // Three sheets of which each touches the other two: a corner of the block.
    std::vector<int> corner = {0};
    for (int j = 1; j < 6 && corner.size() < 3; ++j) {
        bool touchesAll = true;
        for (int k : corner) touchesAll = touchesAll && IsNeighbourSheet(sheets.sheets[k].get(), sheets.sheets[j].get());
        if (touchesAll) corner.push_back(j);
    }
    ASSERT_EQ(corner.size(), 3u);
    std::vector<int> bodies;
    for (int k : corner) bodies.push_back(sheets.sheets[k]->body);
    AQV_Lin_List three = sheets.List(corner);
    EXPECT_EQ(KnitSheets(&three), 0);
    for (size_t k = 0; k < corner.size(); ++k) {
        EXPECT_EQ(sheets.sheets[corner[k]]->body, bodies[k]);
        EXPECT_EQ(FaceCount(bodies[k]), 1);
    }

    const int other = comptest::MakeCollectorPart(CollectorPart::Block);
    ASSERT_NE(other, 0);
    SheetRecord stray(nullptr, CreateFaceSheetBody(QVFace(comptest::BodyFaces(other)[0])).GetTag());
    AQV_Lin_List list;
    list.push(&stray);
    AQV_Lin_List rest = sheets.List();
    list.push(rest);
    const int knitted = KnitSheets(&list);
    ASSERT_NE(knitted, 0);
    EXPECT_EQ(FaceCount(knitted), 6);
    EXPECT_NE(stray.body, 0);
    EXPECT_EQ(FaceCount(stray.body), 1);
}

// An open sheet edge without a coincident edge on a sharing sheet fails the graph; a circular edge
// that closes its own loop partners itself.
TEST(SheetKnitting, EdgeGraphNeedsPartnersExceptForClosedSeams) {
    const int block = comptest::MakeCollectorPart(CollectorPart::Block);
    ASSERT_NE(block, 0);
    FaceSheets sheets(block);
    AQV_Lin_List lone = sheets.List({0});
    EXPECT_EQ(InitSheetEdgeGraph(&lone), 0);
    AQV_Lin_List none;
    EXPECT_EQ(InitSheetEdgeGraph(&none), 1);

    const int boss = comptest::MakeCollectorPart(CollectorPart::Boss);
    ASSERT_NE(boss, 0);
    const std::vector<int> top = comptest::PlanesAtHeight(boss, 0.025);
    ASSERT_EQ(top.size(), 1u);
    SheetRecord disc(nullptr, CreateFaceSheetBody(QVFace(top[0])).GetTag());
    QVTagList discEdges;
    QVBody(disc.body).GetAllEdges(discEdges);
    for (int e = 0; e < discEdges.num_entry(); ++e) AddEdgeSheet(discEdges[e], &disc);
    AQV_Lin_List discs;
    discs.push(&disc);
    ASSERT_EQ(InitSheetEdgeGraph(&discs), 1);
    ASSERT_EQ(disc.edges.num_entry(), 1);
    auto* seam = static_cast<SheetEdgeRecord*>(disc.edges[0]);
    EXPECT_EQ(seam->partner, seam);
    ClearEdgeSheets();

    AQVList<int> faces;
    faces.Append(top[0]);
    std::unique_ptr<AQVList<int>> edges(GetFaceListBoundaryEdges(&faces));
    EXPECT_EQ(edges->GetCount(), 1);
    std::unique_ptr<AQVList<int>> nothing(GetFaceListBoundaryEdges(nullptr));
    EXPECT_EQ(nothing->GetCount(), 0);
}
