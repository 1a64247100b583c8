#include <gtest/gtest.h>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <functional>
#include <string>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "RegionFixtures.h"
#include "SweepFeature/SweepSectionRecord.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "SweepFixtures.h"
#include "geometry/QVPosition.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace sectionpath {

class SweepSectionPath : public ::testing::Test {
protected:
    void SetUp() override { mdltest::StartKernel(); }
};

int Near(double a, double b) { return std::fabs(a - b) < 1e-6; }

int Made(int nurbs, int (*make)()) { return nurbs ? regiontest::NurbsCopyOf(make()) : make(); }

// A solid rod of radius 2 along x from 0 to 25: one cylinder between two planar caps.
int MakeRod() {
    const TopoDS_Shape rod = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 2.0, 25.0).Shape();
    namespace bridge = kivu::pk::bridge;
    kivu::pk::store::Tag body = 0;
    const bridge::Status st = bridge::ShapeToBody(kivu::pk::store::TheSession(), rod, bridge::FromShapeOptions(), body);
    EXPECT_TRUE(st.ok()) << st.message;
    return st.ok() ? static_cast<int>(body) : 0;
}

// The same rod with its side in two cylinder faces, split at x = 12.
int MakeSplitRod() {
    const TopoDS_Shape a = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 2.0, 12.0).Shape();
    const TopoDS_Shape b = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(12, 0, 0), gp_Dir(1, 0, 0)), 2.0, 13.0).Shape();
    const TopoDS_Shape rod = BRepAlgoAPI_Fuse(a, b).Shape();
    namespace bridge = kivu::pk::bridge;
    kivu::pk::store::Tag body = 0;
    const bridge::Status st = bridge::ShapeToBody(kivu::pk::store::TheSession(), rod, bridge::FromShapeOptions(), body);
    EXPECT_TRUE(st.ok()) << st.message;
    return st.ok() ? static_cast<int>(body) : 0;
}

AQVList<int> SlotFaces(int body) {
    return sweeptest::FacesWhere(body, [](double, double y, double z) { return Near(y, 7) || Near(y, 13) || Near(z, 6); });
}

AQVList<int> ChannelFaces(int body) {
    return sweeptest::FacesWhere(body, [](double, double, double z) { return z > 5.5 && z < 9.99; });
}

AQVList<int> BarSides(int body) {
    return sweeptest::FacesWhere(body, [](double x, double, double) { return x > 1e-3 && x < 30 - 1e-3; });
}

AQVList<int> BarEnds(int body) {
    return sweeptest::FacesWhere(body, [](double x, double, double) { return Near(x, 0) || Near(x, 30); });
}

// The x coordinate of a face's centre of area.
double CentreX(int face) {
    QVPosition c;
    GetFaceMassCentre(QVFace(face), c, 0.01);
    return c.x();
}


// The picked faces of a slot, a channel and a bent tube each give one sweep feature: the slot and
// the channel (side faces of one boundary) through the region recognition, the tube (a band of two
// boundaries between two planar caps) through the section path, whose path runs through its three
// faces. The channel's region is split by its end faces into its layers first.
TEST_F(SweepSectionPath, RecognizeFromFacesOnSlotChannelAndTube) {
    struct Case {
        std::string name;
        int nurbs;
        int (*make)();
        std::function<AQVList<int>(int)> faces;
        int sketches;  // -1: not checked
        double length; // 0: not checked
        int startSheet;
    } cases[] = {
        {"straight slot", 0, sweeptest::MakeSlotBlock, SlotFaces, 1, 40.0, 1},
        {"straight slot on B-surfaces", 1, sweeptest::MakeSlotBlock, SlotFaces, 1, 40.0, 1},
        {"L-shaped channel", 0, sweeptest::MakeChannelBlock, ChannelFaces, -1, 0.0, 0},
        {"L-shaped channel on B-surfaces", 1, sweeptest::MakeChannelBlock, ChannelFaces, -1, 0.0, 0},
        {"bent tube", 0, sweeptest::MakeBentTube, sweeptest::CurvedFaces, 3, 40.0 + 10.0 * M_PI / 2.0, 1},
        {"bent tube on B-surfaces", 1, sweeptest::MakeBentTube, sweeptest::CurvedFaces, 3, 40.0 + 10.0 * M_PI / 2.0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = Made(c.nurbs, c.make);
        const AQVList<int> faces = c.faces(body);
        ASSERT_GT(faces.GetCount(), 0);
        WQCSweepRecognizer recognizer(nullptr);
        WQCSweepFeature* f = nullptr;
        EXPECT_NE(recognizer.RecognizeFromFaces(faces, &f), 0);
        EXPECT_NE(f, nullptr);
        if (!f) continue;
        EXPECT_EQ(f->GetFaces().GetCount(), faces.GetCount());
        if (c.sketches >= 0) {
            EXPECT_EQ(f->GetSketches().GetCount(), c.sketches);
        }
        if (c.startSheet) {
            EXPECT_NE(f->GetStartSheet(), 0);
        }
        EXPECT_NE(f->GetEndSheet(), 0);
        const AQVList<WQCSweepSketch*>& s = f->GetSketches();
        for (int i = 1; i < s.GetCount(); ++i)
            EXPECT_TRUE(QVPosition(s[i]->GetStart()) == QVPosition(s[i - 1]->GetEnd())) << "sketch " << i;
        if (c.length > 0.0) {
            double total = 0.0;
            for (int i = 0; i < s.GetCount(); ++i) {
                const QVCurve curve(s[i]->GetCurveTag());
                double t0 = 0.0, t1 = 0.0;
                ASSERT_TRUE(GetCurveParamAt(curve, QVPosition(s[i]->GetStart()), &t0));
                ASSERT_TRUE(GetCurveParamAt(curve, QVPosition(s[i]->GetEnd()), &t1));
                total += std::fabs(curve.GetLength(std::min(t0, t1), std::max(t0, t1)));
            }
            EXPECT_NEAR(total, c.length, 1e-3);
        }
        delete f;
    }
}

// The tube's section path on its own: both caps are the end faces, the path starts at the cap at
// x = 0 and crosses the cylinder, the torus and the cylinder; the profile sheets are the caps, and
// the tube is nothing but its caps and side faces.
TEST_F(SweepSectionPath, BentTubeThroughTheSectionPath) {
    for (const int nurbs : {0, 1}) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        const int tube = Made(nurbs, sweeptest::MakeBentTube);
        const AQVList<int> sides = sweeptest::CurvedFaces(tube);
        AQVList<int> ends = sweeptest::PlanarFaces(tube);
        if (CentreX(ends[0]) > CentreX(ends[1])) ends.Reverse();
        WQCSweepRecognizer recognizer(nullptr);
        WQCSweepFeature* f = nullptr;
        ASSERT_EQ(recognizer.RecognizeWithPlanarEnds(sides, ends, 2, &f), 1);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetSweepKind(), 0);
        EXPECT_EQ(f->GetRemainderKind(), 1);
        EXPECT_EQ(f->GetSketches().GetCount(), 3);
        const double* s = f->GetStartPointAddress();
        const double* e = f->GetEndPointAddress();
        // The path tests run on the reversed rings first: the path starts at the cap at y = 30.
        EXPECT_NEAR(s[1], 30.0, 1e-6);
        EXPECT_NEAR(e[0], 0.0, 1e-6);
        EXPECT_NEAR(QVBody(f->GetStartSheet()).GetFirstFace().GetArea(0.01), 4.0 * M_PI, 1e-2);
        delete f;
    }
}

// End faces: the two faces across the first fin of each boundary of a band; for a one-boundary
// set the planar neighbours without the faces that share one plane (the slot's two top faces).
TEST_F(SweepSectionPath, EndFaceSearch) {
    for (const int nurbs : {0, 1}) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        WQCSweepRecognizer recognizer(nullptr);
        struct Case {
            std::string name;
            int (*make)();
            std::function<AQVList<int>(int)> sides;
            std::function<AQVList<int>(int)> expected;
        } cases[] = {
            {"bent tube", sweeptest::MakeBentTube, sweeptest::CurvedFaces, sweeptest::PlanarFaces},
            {"bar", sweeptest::MakeBar, BarSides, BarEnds},
            {"straight slot", sweeptest::MakeSlotBlock, SlotFaces,
             [](int body) {
                 return sweeptest::FacesWhere(body, [](double x, double, double) { return Near(x, 0) || Near(x, 40); });
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const int body = Made(nurbs, c.make);
            AQVList<int> ends;
            const AQVList<int> expected = c.expected(body);
            ASSERT_EQ(expected.GetCount(), 2);
            EXPECT_EQ(recognizer.FindEndFaces(c.sides(body), ends), 2);
            EXPECT_TRUE(ends.ContainsAll(expected));
        }
        // Every face of the bar: no boundary, no end face.
        const int bar = Made(nurbs, sweeptest::MakeBar);
        AQVList<int> all;
        for (const int face : sweeptest::Faces(bar)) all.Append(face);
        AQVList<int> none;
        EXPECT_EQ(recognizer.FindEndFaces(all, none), 0);
    }
}

// The kind tests over the sections: a bar and a rod (also one of two faces) are straight sweeps,
// the bent tube a path sweep, the tapered bar neither.
TEST_F(SweepSectionPath, KindTests) {
    for (const int nurbs : {0, 1}) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        struct Case {
            std::string name;
            int (*make)();
            int classified;
            int kind;
            int segments;
        } cases[] = {
            {"bar", sweeptest::MakeBar, 1, 1, 1},
            {"rod", MakeRod, 1, 1, 1},
            {"rod of two faces", MakeSplitRod, 1, 1, 2},
            {"bent tube", sweeptest::MakeBentTube, 1, 0, 3},
            {"tapered bar", sweeptest::MakeTaperedBar, 0, 3, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const int body = Made(nurbs, c.make);
            AQVList<int> sides, ends;
            for (const int face : sweeptest::Faces(body)) {
                const double x = CentreX(face);
                const int end = GetFaceSurfaceKind(QVFace(face)) == 0 && (Near(x, 0) || Near(x, 25) || Near(x, 30));
                (end ? ends : sides).Append(face);
            }
            ASSERT_EQ(ends.GetCount(), 2);
            if (CentreX(ends[0]) > CentreX(ends[1])) ends.Reverse();
            WQCSweepRecognizer recognizer(nullptr);
            SweepSectionRecord record;
            record.stage = 2;
            ASSERT_EQ(recognizer.BuildSections(sides, ends, record), 1);
            EXPECT_EQ(recognizer.ClassifySweep(record), c.classified);
            EXPECT_EQ(record.pathKind, c.kind);
            EXPECT_EQ(record.pathSegments.GetCount(), c.segments);
            // The straight tries come first: the bar and the rod start at the first end face; the
            // tube passes the path test on the reversed lists, from the second end face.
            if (c.classified) {
                EXPECT_EQ(record.startFace.GetTag(), c.kind == 1 ? ends[0] : ends[1]);
            }
        }
    }
}

// The fault behind the tube: a torus band's two end circles wind round the surface as those of a
// cylinder band do, and both go in the outer list.
TEST_F(SweepSectionPath, WindingLoopsOfATorusBandAreOuter) {
    for (const int nurbs : {0, 1}) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        const int tube = Made(nurbs, sweeptest::MakeBentTube);
        const AQVList<int> curved = sweeptest::CurvedFaces(tube);
        ASSERT_EQ(curved.GetCount(), 3);
        for (int i = 0; i < curved.GetCount(); ++i) {
            QVTagList outer, inner;
            GetFaceLoopEdges(QVFace(curved[i]), &outer, &inner);
            EXPECT_EQ(outer.num_entry(), 2) << "face " << i;
            EXPECT_EQ(inner.num_entry(), 0) << "face " << i;
        }
    }
}

// The closed section of the rod's side: a circle square to the axis, an ellipse on a slanted
// plane (on the B-surface copy both are B-curves), nothing on a plane along the axis, whose cut is
// two lines; the length is left as it was when no single closed curve is cut.
TEST_F(SweepSectionPath, ClosedSectionLengths) {
    for (const int nurbs : {0, 1}) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        const int rod = Made(nurbs, MakeRod);
        const AQVList<int> side = sweeptest::CurvedFaces(rod);
        ASSERT_EQ(side.GetCount(), 1);
        // The ellipse of semi-axes 2 / cos(a) and 2 (Ramanujan's second formula, far closer than
        // the tolerance here).
        const double angle = 0.5, major = 2.0 / std::cos(angle), minor = 2.0;
        const double h = std::pow((major - minor) / (major + minor), 2);
        const double ellipse = M_PI * (major + minor) * (1.0 + 3.0 * h / (10.0 + std::sqrt(4.0 - 3.0 * h)));
        struct Case {
            const char* label;
            QVVector normal;
            double length;
        } cases[] = {
            {"square", QVVector(1, 0, 0), 4.0 * M_PI},
            {"slanted", QVVector(std::cos(angle), std::sin(angle), 0), ellipse},
            {"along the axis", QVVector(0, 0, 1), -1.0},
        };
        WQCSweepRecognizer recognizer(nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            QVSurface plane;
            ASSERT_TRUE(QVModelOps().CreatePlane(QVPosition(12, 0, 0), c.normal, plane));
            double length = -1.0;
            EXPECT_EQ(recognizer.MeasureClosedSection(side[0], plane, length), 1);
            EXPECT_NEAR(length, c.length, nurbs ? 1e-5 * std::fabs(c.length) : 1e-9);
            plane.Delete();
        }
    }
}

}  // namespace sectionpath
