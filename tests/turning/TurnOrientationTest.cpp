// Top and bottom of turned features by the axial order of the part's end faces: the side a feature
// lies on (its location, or for the outer and inner diameter that of the features enclosing it)
// decides whether its radii, reference positions, corner blends and end types are exchanged.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

class EndFaceMapper : public CMfgTurnFeatureMapper {
public:
    EndFaceMapper(double rightZ, double leftZ) {
        const double p[3] = {0, 0, 0}, d[3] = {0, 0, 1};
        SetAxis(p, d);
        rightEndPoint = QVPosition(0, 0, rightZ);
        leftEndPoint = QVPosition(0, 0, leftZ);
    }
};

// A feature of the type and location whose profile is the line from z = hi down to z = lo at
// radius r; its top radius 2, bottom radius 1, top end type 1, bottom end type 3.
std::unique_ptr<CMfgTurnFeature> MakeFeature(int type, int location, double hi, double lo, double r = 5) {
    std::unique_ptr<CMfgTurnFeature> f;
    if (type == 19) f = std::make_unique<CMfgInternalElement>();
    else if (type == 20) f = std::make_unique<CMfgExternalElement>();
    else if (type == 23) f = std::make_unique<CMfgExternalEndProfileFeature>();
    else f = std::make_unique<CMfgGrooveFeature>();
    f->SetFeatureLocation(location);
    f->SetTopRadius(2);
    f->SetBottomRadius(1);
    const double top[3] = {r, 0, hi}, bottom[3] = {r, 0, lo};
    f->SetTopRefPos(top);
    f->SetBottomRefPos(bottom);
    if (auto* e = dynamic_cast<CMfgElementaryFeature*>(f.get())) {
        e->SetTopEndType(1);
        e->SetBottomEndType(3);
    }
    QVModelOps ops;
    QVCurve line = ops.CreateLine(QVPosition(r, 0, hi), QVPosition(r, 0, lo));
    TurnSegmentList segments;
    segments.Append(new QVProfileSegment(line.GetTag(), top, bottom, 0));
    DeleteCurveEntity(line);
    f->SetProfile(segments);
    return f;
}

bool Swapped(const CMfgTurnFeature& f) { return f.GetTopRadius() == 1 && f.GetBottomRadius() == 2; }

}  // namespace

TEST(TurnOrientation, TheSideWhoseEndFaceComesFirstAlongTheAxisIsTurnedOver) {
    mdltest::StartKernel();
    struct Case {
        const char* what;
        double rightZ, leftZ;
        int location;
        bool swapped;
    } cases[] = {
        {"left face, right end above", 60, 0, 3, true},
        {"left, right end above", 60, 0, 7, true},
        {"outer left end profile side, right end above", 60, 0, 5, true},
        {"right face, right end above", 60, 0, 4, false},
        {"right, right end above", 60, 0, 8, false},
        {"left face, axis reversed", 0, 60, 3, false},
        {"right, axis reversed", 0, 60, 8, true},
        {"left, no end faces found", 0, 0, 7, true},
        {"right, no end faces found", 0, 0, 8, false},
        {"outer diameter outside every end profile", 60, 0, 1, false},
    };
    for (const Case& c : cases) {
        EndFaceMapper mapper(c.rightZ, c.leftZ);
        std::unique_ptr<CMfgTurnFeature> element = MakeFeature(20, c.location, 30, 20);
        std::unique_ptr<CMfgTurnFeature> groove = MakeFeature(24, c.location, 30, 20);
        CMfgPtrList list;
        list.AddTail(element.get());
        list.AddTail(groove.get());
        mapper.OrientTopAndBottom(list);
        for (CMfgTurnFeature* f : {element.get(), groove.get()}) {
            EXPECT_EQ(Swapped(*f), c.swapped) << c.what << " type " << f->GetType();
            double top[3], bottom[3];
            f->GetTopRefPos(top);
            f->GetBottomRefPos(bottom);
            EXPECT_EQ(top[2], c.swapped ? 20 : 30) << c.what;
            EXPECT_EQ(bottom[2], c.swapped ? 30 : 20) << c.what;
            // The stored location stays.
            EXPECT_EQ(f->GetFeatureLocation(), c.location) << c.what;
        }
        auto* e = static_cast<CMfgElementaryFeature*>(element.get());
        EXPECT_EQ(e->GetTopEndType(), c.swapped ? 3 : 1) << c.what;
    }
}

TEST(TurnOrientation, OuterAndInnerFeaturesTakeTheSideOfWhatEnclosesThem) {
    mdltest::StartKernel();
    EndFaceMapper mapper(60, 0);
    // Two nested external end profiles: the inner one (greater lower bound, on the left side)
    // decides for the element within both.
    auto outerProfile = MakeFeature(23, 6, 50, 5);
    auto innerProfile = MakeFeature(23, 5, 40, 10);
    auto enclosed = MakeFeature(20, 1, 30, 20);
    // Inner elements of the left stretch enclose one inner element; another reaches past them.
    auto left = MakeFeature(19, 7, 40, 0, 3);
    auto within = MakeFeature(19, 2, 30, 10, 3);
    auto across = MakeFeature(19, 2, 50, 10, 3);
    CMfgPtrList list;
    for (CMfgTurnFeature* f : {outerProfile.get(), innerProfile.get(), enclosed.get(), left.get(), within.get(),
                               across.get()})
        list.AddTail(f);
    EXPECT_EQ(mapper.OuterLocationFromEndProfiles(enclosed.get(), list), 5);
    EXPECT_EQ(mapper.InnerLocationFromEnclosures(within.get(), list), 7);
    EXPECT_EQ(mapper.InnerLocationFromEnclosures(across.get(), list), 2);
    mapper.OrientTopAndBottom(list);
    EXPECT_TRUE(Swapped(*enclosed));
    EXPECT_TRUE(Swapped(*within));
    EXPECT_FALSE(Swapped(*across));
    // A feature without segments has no extent: the output stays as it was.
    CMfgExternalElement bare;
    double lo = 7, hi = 9;
    EXPECT_EQ(mapper.GetAxialExtent(&bare, lo, hi), 0);
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(hi, 9);
}
