// The feature-volume update record before the body changes: the choice of the update mode, the
// face types that the classification writes, the choice of the far end face, the AFF description
// with its constant-angle test, and the remapping of entries to the part's faces.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Trsf.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <memory>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/topology/AqvGlobals.h"
#include "ffeature/update/WQCAffUpdate.h"
#include "geometry/QVBox.h"

namespace {

// Faces without kernel faces behind them: enough for the steps that look only at lists and types.
struct FakeFaces {
    AQV_FACE* Make(int type = 12) {
        faces.push_back(std::make_unique<AQV_FACE>(900000 + static_cast<int>(faces.size()), 0, 0));
        faces.back()->m_faceType = type;
        return faces.back().get();
    }
    AQV_Lin_List List(int n, int type = 12) {
        AQV_Lin_List out;
        for (int i = 0; i < n; ++i) out.push(Make(type));
        return out;
    }
    std::vector<std::unique_ptr<AQV_FACE>> faces;
};

SolidTypeRecord Type(int kind, int category, int sense = 0) {
    SolidTypeRecord t;
    t.kind = kind;
    t.category = category;
    t.sense = sense;
    return t;
}

TEST(AffRecord, TheModeFollowsTheKindAndTheFaceCounts) {
    struct Row {
        int kind, category, starts, ends, extras, mode;
    };
    const std::vector<Row> rows = {
        {1, 0, 1, 1, 0, 0},  // one start and one end face
        {1, 0, 1, 2, 3, 2},  // extras and ends number 5, above 3
        {1, 0, 1, 2, 1, 1},  // 3 is not above 3
        {2, 1, 2, 2, 5, 0},  // a kind-2 through feature
        {2, 0, 1, 1, 0, 1},
        {4, 0, 1, 1, 0, 2},  // kind 4 with a start and an end face
        {4, 0, 0, 1, 0, 1},  // kind 4 without a start face
        {5, 0, 0, 1, 0, 2},
        {6, 0, 0, 0, 4, 2},  // no end face, but four extras
        {3, 0, 1, 1, 2, 1},
        {3, 0, 1, 1, 3, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << " category " << r.category << " counts " << r.starts
                                        << "/" << r.ends << "/" << r.extras);
        FakeFaces f;
        AQV_Lin_List start = f.List(r.starts), end = f.List(r.ends), side = f.List(1), extra = f.List(r.extras);
        WQCAffUpdate update(start, end, side, extra, Type(r.kind, r.category), 0);
        EXPECT_EQ(update.mode, 5);
        update.choose_mode();
        EXPECT_EQ(update.mode, r.mode);
    }
}

TEST(AffRecord, ClassificationRoutesEachFaceAndWritesItsType) {
    struct Row {
        const char* name;
        int kind, category;
        int list;        // 0 start, 1 end, 2 side, 3 extra
        int typeBefore;  // set by the clue
        bool bounding;   // else it vanishes with the volume
        int typeAfter;
    };
    const std::vector<Row> rows = {
        {"start face of a blind feature", 1, 0, 0, 12, false, 1},
        {"start face of a through feature", 1, 2, 0, 12, true, 4},
        {"start face of kind 6 kept by the clue", 6, 0, 0, 9, true, 9},
        {"end face", 1, 0, 1, 12, true, 5},
        {"end face of a double-blind feature", 1, 1, 1, 12, false, 12},
        {"end face of kind 5 marked to vanish", 5, 0, 1, 11, false, 11},
        {"side face", 1, 0, 2, 12, false, 0},
        {"extra face", 1, 0, 3, 12, true, 3},
        {"extra face marked by the clue", 1, 0, 3, 10, true, 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FakeFaces f;
        AQV_Lin_List lists[4];
        AQV_FACE* face = f.Make(r.typeBefore);
        lists[r.list].push(face);
        WQCAffUpdate update(lists[0], lists[1], lists[2], lists[3], Type(r.kind, r.category), 0);
        update.mode = 1;  // no start or end face choice
        update.classify_faces();
        EXPECT_EQ(update.bounding_faces.find(face) != 0, r.bounding);
        EXPECT_EQ(update.volume_faces.find(face) != 0, !r.bounding);
        EXPECT_EQ(face->m_faceType, r.typeAfter);
    }
}

// Boxes whose top faces lie at the given heights; their tags.
std::vector<int> TopFacesAt(const std::vector<double>& heights, std::vector<int>& bodies) {
    std::vector<int> tops;
    for (size_t i = 0; i < heights.size(); ++i) {
        const double x = 3.0 * static_cast<double>(i);
        const int body =
            pockettest::ToBody(BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0), gp_Pnt(x + 2, 2, heights[i])).Shape(), false);
        bodies.push_back(body);
        QVTagList faces;
        QVBody(body).GetAllFaces(faces);
        for (int k = 0; k < faces.GetCount(); ++k)
            if (std::fabs(QVFace(faces[k]).GetBox().mid().z() - heights[i]) < 1e-9) tops.push_back(faces[k]);
    }
    return tops;
}

TEST(AffRecord, TheFarEndFaceIsTheNearestParallelPlaneThatIsNotCoplanar) {
    struct Row {
        std::vector<double> ends;  // heights of the end faces, in list order
        double chosen;
    };
    // The reference (start) face lies at height 10.
    const std::vector<Row> rows = {
        {{10, 15, 12}, 10},  // the first face's distance is not tested against zero
        {{15, 10, 12}, 12},  // a coplanar face later in the list does not replace the choice
        {{15, 12}, 12},
        {{15}, 15},          // one end face is the answer whatever it is
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "first end face at " << r.ends[0]);
        std::vector<double> heights = {10};
        heights.insert(heights.end(), r.ends.begin(), r.ends.end());
        std::vector<int> bodies;
        const std::vector<int> tops = TopFacesAt(heights, bodies);
        ASSERT_EQ(tops.size(), heights.size());
        std::vector<std::unique_ptr<AQV_FACE>> faces;
        for (int t : tops) faces.push_back(std::make_unique<AQV_FACE>(t, 0, 0));
        AQV_Lin_List start, end, none;
        start.push(faces[0].get());
        for (size_t i = 1; i < faces.size(); ++i) end.push(faces[i].get());
        WQCAffUpdate update(start, end, none, none, Type(1, 0), 0);
        AQV_FACE* chosen = update.pick_far_end_face();
        ASSERT_NE(chosen, nullptr);
        EXPECT_NEAR(QVFace(chosen->m_tag).GetBox().mid().z(), r.chosen, 1e-9);
        for (int b : bodies) QVBody(b).DeleteBody();
    }
}

// The top face of a plate tilted by the angle (degrees) about the x axis.
int TiltedTop(double degrees, std::vector<int>& bodies) {
    gp_Trsf tilt;
    tilt.SetRotation(gp::OX(), degrees * 3.14159265358979 / 180.0);
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(20, 0, 0), gp_Pnt(22, 2, 1)).Shape();
    const int body = pockettest::ToBody(BRepBuilderAPI_Transform(plate, tilt).Shape(), false);
    bodies.push_back(body);
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    // The face farthest along the tilted z axis.
    int best = 0;
    double height = -1e9;
    for (int k = 0; k < faces.GetCount(); ++k) {
        const QVPosition c = QVFace(faces[k]).GetBox().mid();
        const double h = -std::sin(degrees * 3.14159265358979 / 180.0) * c.y() + std::cos(degrees * 3.14159265358979 / 180.0) * c.z();
        if (h > height) height = h, best = faces[k];
    }
    return best;
}

TEST(AffRecord, TheParallelEndFaceLiesWithinTenDegreesOfTheStartFacesDirection) {
    const int part = pockettest::ToBody(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 4)).Shape(), false);
    ASSERT_NE(part, 0);
    aqv_globals globals;
    AQV_BODY body(part);
    ASSERT_EQ(body.init_dts(), 1);
    AQV_FACE* bottom = nullptr;
    AQV_Lin_List sides;
    for (int i = 0; i < body.face_count(); ++i) {
        const double z = QVFace(body.face(i)->m_tag).GetBox().mid().z();
        if (std::fabs(z) < 1e-9) bottom = body.face(i);
        else if (std::fabs(z - 2) < 1e-9) sides.push(body.face(i));
    }
    ASSERT_TRUE(bottom);
    struct Row {
        std::vector<double> tilts;  // of the end faces, in list order
        int chosen;                 // index of the end face chosen, -1 for none
    };
    for (const Row& r : {Row{{11, 9}, 1}, Row{{9, 11}, 0}, Row{{11, 12}, -1}, Row{{9}, -1}}) {
        SCOPED_TRACE(testing::Message() << "first end face tilted " << r.tilts[0]);
        std::vector<int> bodies;
        std::vector<std::unique_ptr<AQV_FACE>> ends;
        AQV_Lin_List start, end, none;
        start.push(bottom);
        for (double t : r.tilts) {
            ends.push_back(std::make_unique<AQV_FACE>(TiltedTop(t, bodies), 0, 0));
            end.push(ends.back().get());
        }
        WQCAffUpdate update(start, end, sides, none, Type(1, 0), 0);
        update.mode = 3;
        update.classify_faces();
        // Fewer than two end faces: none is picked.
        if (r.chosen < 0) EXPECT_EQ(update.end_face, nullptr);
        else EXPECT_EQ(update.end_face, ends[r.chosen].get());
        for (int b : bodies) QVBody(b).DeleteBody();
    }
    QVBody(part).DeleteBody();
}

TEST(AffRecord, TheDescriptionTakesTheChainValueOnlyForPlainKindOneFeatures) {
    struct Row {
        int kind, wallLoops, wallRings, chainValue;
    };
    for (const Row& r : {Row{1, 0, 0, 7}, Row{1, 1, 0, 0}, Row{1, 0, 1, 0}, Row{2, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << " walls " << r.wallLoops << r.wallRings);
        aqv_globals globals;
        globals.m_feaId = 4;
        FakeFaces f;
        AQV_Lin_List none, side = f.List(2), extra = f.List(1);
        SolidTypeRecord type = Type(r.kind, 0);
        type.wall_loops = r.wallLoops;
        type.wall_rings = r.wallRings;
        type.chain_value = 7;
        WQCAffUpdate update(none, none, side, extra, type, 0);
        update.mode = 1;
        update.classify_faces();
        AQV_AFF* aff = update.create_aff();
        ASSERT_NE(aff, nullptr);
        EXPECT_EQ(aff->chainValue, r.chainValue);
        EXPECT_EQ(aff->id, 5);  // the run's counter, incremented
        EXPECT_EQ(globals.m_feaId, 5);
        EXPECT_EQ(aff->firstCount, 2);   // the side faces vanish
        EXPECT_EQ(aff->secondCount, 1);  // the extra face bounds
        EXPECT_EQ(aff->angleFlag, 0);    // no start face: no constant angle
        aff->FreeContents();
        delete aff;
    }
    // Without the run's state there is no description.
    FakeFaces f;
    AQV_Lin_List none, side = f.List(1);
    WQCAffUpdate update(none, none, side, none, Type(1, 0), 0);
    EXPECT_EQ(update.create_aff(), nullptr);
}

TEST(AffRecord, TheConstantAngleTestAllowsAFlipByPiAlongTheStartLoop) {
    struct Row {
        double second;  // the angle of the other co-edges of the start face's loop
        int flag;
        double angle;
    };
    const double pi = 3.1415926535898;
    for (const Row& r : {Row{1.2, 1, 1.2}, Row{1.2 + pi, 1, 1.2}, Row{1.5, 0, 0.0}}) {
        SCOPED_TRACE(r.second);
        const int part = pockettest::ToBody(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 4)).Shape(), false);
        ASSERT_NE(part, 0);
        aqv_globals globals;
        AQV_BODY body(part);
        ASSERT_EQ(body.init_dts(), 1);
        AQV_FACE *bottom = nullptr, *top = nullptr;
        AQV_Lin_List sides;
        for (int i = 0; i < body.face_count(); ++i) {
            AQV_FACE* face = body.face(i);
            const double z = QVFace(face->m_tag).GetBox().mid().z();
            if (std::fabs(z) < 1e-9) bottom = face;
            else if (std::fabs(z - 4) < 1e-9) top = face;
            else sides.push(face);
        }
        ASSERT_TRUE(bottom && top);
        // The angles of the bottom's loop: the co-edge to the first side face first.
        AQV_COEDGE* towards = nullptr;
        AQV_LOOP* loop = nullptr;
        find_coedge_to(bottom, static_cast<AQV_FACE*>(sides[0]), towards, loop);
        ASSERT_TRUE(loop && loop->m_ring);
        AQV_COEDGE* c = loop->m_ring;
        for (int k = 0; k < loop->ring_size(); ++k, c = c->m_next) {
            c->m_convexity = 1;
            c->m_angle = c == loop->m_ring ? 1.2 : r.second;
        }
        AQV_Lin_List start, end, none;
        start.push(bottom);
        end.push(top);
        WQCAffUpdate update(start, end, sides, none, Type(1, 0), 0);
        update.mode = 1;
        update.classify_faces();
        AQV_AFF* aff = update.create_aff();
        ASSERT_NE(aff, nullptr);
        EXPECT_EQ(aff->angleFlag, r.flag);
        EXPECT_NEAR(aff->angle, r.angle, 1e-12);
        aff->FreeContents();
        delete aff;
        QVBody(part).DeleteBody();
    }
}

TEST(AffRecord, AnEntryFollowsTheGivenTagOrItsFacesPartLink) {
    AQV_Lin_List none;
    WQCAffUpdate update(none, none, none, none, Type(1, 0), 0);
    AQV_AFF_FACE entry(123456, 0);
    int out = -1;
    // No given tag and no link: the entry names no face.
    update.remap_aff_face(out, &entry, 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(entry.face, 0);
    update.remap_aff_face(out, &entry, 77);
    EXPECT_EQ(out, 77);
    EXPECT_EQ(entry.face, 77);
    update.remap_aff_face(out, nullptr, 77);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(update.remap_aff_faces(nullptr), 0);
}

}  // namespace
