/*
 * Builds small solids in the Parasolid kernel and returns the integer tags of their faces sorted
 * by role, and also makes blend records from plain numbers. Most solids come from a block,
 * cylinder or extruded profile changed by one boolean. Their faces are then found again by plane
 * normal, bounding box and inner loop count, so the code does not depend on the order in which the
 * body lists them. A role that no face matches keeps its 0 or empty default, which callers have to
 * check. The builders of solids start the kernel themselves, directly or through another builder.
 */
#include "ParameterizerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "FeatureModelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVTransf.h"
#include "featuremodel/CflRecords.h"
#include <cmath>
#include "pk/api/pk.h"

namespace paramtest {

int PrismCap(const std::vector<miltest::ProfileSpan>& profile) {
    miltest::StartKernel();
    return miltest::MakePrism(profile, 2.0, true).cap0;
}

// Returns 0 when no face passes the search, so a caller can tell a failed cut from a valid tag.
int PlateWithHoleTop() {
    fmtest::StartKernel();
    const PK_AXIS2_sf_t frame = fmtest::ZFrame();
    PK_BODY_t block = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(10.0, 6.0, 2.0, &frame, &block), PK_ERROR_no_errors);
    // The pin runs from z = -1 to z = 3 and so passes both plate faces (z = 0 and z = 2) by 1.
    // With no end of the pin lying in a plate face, the cut goes right through.
    PK_AXIS2_sf_t below = frame;
    below.location.coord[2] = -1.0;
    PK_BODY_t pin = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_cyl(1.0, 4.0, &below, &pin), PK_ERROR_no_errors);
    QVBody plate(block), tool(pin);
    QVTagList pieces;
    plate.Subtract(tool, pieces);
    QVTagList faces;
    plate.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVUnitVector n = QVFace(faces[i]).GetPlaneNormal();
        // Both tests are needed: the bottom face also has the hole as an inner loop, but its
        // normal points to -z.
        if (n.z() > 0.5 && QVFace(faces[i]).GetNumInnerLoops() == 1) return faces[i];
    }
    return 0;
}

}  // namespace paramtest

namespace paramtest {

namespace {

using miltest::Arc;
using miltest::Line;

QVTagList FacesOfBody(int body) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    return faces;
}

}  // namespace

BlindPocketPart MakeBlindPocket(bool roundedCorners) {
    miltest::StartKernel();
    BlindPocketPart part;
    QVBody block(miltest::MakePrism({Line(0, 0), Line(20, 0), Line(20, 20), Line(0, 20)}, 10.0, true).body);
    // Both profiles fill x and z from 5 to 15. In the rounded one each arc gives its start point
    // and then its centre: from (13, 5) about (13, 7) to the next point (15, 7), which is radius
    // 2.
    const std::vector<miltest::ProfileSpan> sharp = {Line(5, 5), Line(15, 5), Line(15, 15), Line(5, 15)};
    const std::vector<miltest::ProfileSpan> rounded = {Line(7, 5),  Arc(13, 5, 13, 7, true),  Line(15, 7),
                                                       Arc(15, 13, 13, 13, true), Line(13, 15), Arc(7, 15, 7, 13, true),
                                                       Line(5, 13), Arc(5, 7, 7, 7, true)};
    // The tool starts at y = 0 like the block and is 4 high, so the pocket opens in the block's y
    // = 0 face and ends at y = 4 inside the material.
    QVBody tool(miltest::MakePrism(roundedCorners ? rounded : sharp, 4.0, true).body);
    QVTagList pieces;
    block.Subtract(tool, pieces);
    part.body = block.GetTag();
    const QVTagList faces = FacesOfBody(part.body);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace f(faces[i]);
        const QVBox box = f.GetBox();
        const QVPosition low = box.low(), high = box.high();
        const QVUnitVector n = f.GetPlaneNormal();
        // Pocket faces stay within 5 to 15 in x and z, while the block's own faces reach 0 or 20.
        // The 0.1 margin absorbs small box inaccuracies.
        const bool inside = low.x() > 4.9 && high.x() < 15.1 && low.z() > 4.9 && high.z() < 15.1;
        // A null plane normal marks a face that is not planar, here a rounded corner.
        if (n == QVNullVector) {
            if (inside) part.corners.push_back(faces[i]);
        } else if (std::fabs(n.y()) > 0.5) {
            // The walls end at y = 4 too, but the normal test above has already sent them to the
            // other branch.
            if (inside && std::fabs(low.y() - 4.0) < 1e-6) part.floor = faces[i];
            if (std::fabs(high.y()) < 1e-6 && f.GetNumInnerLoops() == 1) part.top = faces[i];
        } else if (inside && high.y() < 4.0 + 1e-6) {
            part.walls.push_back(faces[i]);
        }
    }
    return part;
}

BlindPocketPart MakeDraftedPocket(double degrees) {
    BlindPocketPart part = MakeBlindPocket(false);
    // One reference per wall, and each is the floor: the walls pivot where they meet its plane, so
    // the floor keeps its size and the opening grows. At 5 degrees over depth 4 each side moves
    // out by about 0.35.
    const std::vector<PK_TOPOL_t> refs(part.walls.size(), part.floor);
    PK_FACE_taper_o_t options;
    PK_FACE_taper_o_m(options);
    const PK_VECTOR1_t up{{0, -1, 0}};
    // The face tags are those collected before the draft and are not looked up again. On failure
    // they stay filled in, so body is the field to test.
    if (PK_FACE_taper(static_cast<int>(part.walls.size()), part.walls.data(), refs.data(), up,
                      degrees * 3.14159265358979 / 180.0, 1e-6, &options, nullptr, nullptr) != PK_ERROR_no_errors)
        part.body = 0;
    return part;
}

ShaftPocketPart MakeShaftSectorPocket() {
    miltest::StartKernel();
    ShaftPocketPart part;
    PK_AXIS2_sf_t frame = fmtest::ZFrame();
    // Turns the frame's axis from z to y, so the shaft runs along the direction in which MakePrism
    // extrudes.
    frame.axis.coord[1] = 1.0;
    frame.axis.coord[2] = 0.0;
    PK_BODY_t cylinder = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_cyl(10.0, 10.0, &frame, &cylinder), PK_ERROR_no_errors);
    QVBody shaft(cylinder);
    const double a0 = 15.0 * 3.14159265358979 / 180.0;
    const double a1 = 75.0 * 3.14159265358979 / 180.0;
    // Each span starts at its point and runs to the next one.
    QVBody tool(miltest::MakePrism({Line(6 * std::cos(a0), 6 * std::sin(a0)), Arc(12 * std::cos(a0), 12 * std::sin(a0), 0, 0, true),
                                    Line(12 * std::cos(a1), 12 * std::sin(a1)), Arc(6 * std::cos(a1), 6 * std::sin(a1), 0, 0, false)},
                                   4.0, true)
                    .body);
    // The tool is made from y = 0 to 4 and moved to 3 to 7, which leaves material at both ends of
    // the shaft. Its outer arc of radius 12 lies beyond the shaft's radius of 10, so the pocket is
    // open outward.
    QVTransf shift = GetTranslateTransf(QVVector(0, 3, 0));
    tool.Transform(shift);
    QVTagList pieces;
    shaft.Subtract(tool, pieces);
    part.body = shaft.GetTag();
    const QVTagList faces = FacesOfBody(part.body);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace f(faces[i]);
        const QVBox box = f.GetBox();
        const QVUnitVector n = f.GetPlaneNormal();
        if (n == QVNullVector) {
            // The y range separates the pocket's floor from the shaft's outer cylinder, which
            // spans 0 to 10.
            if (box.high().y() < 7.0 + 1e-6 && box.low().y() > 3.0 - 1e-6) part.floor = faces[i];
        } else if (std::fabs(n.y()) > 0.5) {
            // Flat faces across the axis lie at y = 0, 3, 7 and 10; the limits 1 and 9 drop the
            // two shaft ends.
            if (box.high().y() - box.low().y() < 1e-6 && box.low().y() > 1.0 && box.low().y() < 9.0)
                part.endWalls.push_back(faces[i]);
        } else {
            part.sideWalls.push_back(faces[i]);
        }
    }
    return part;
}

PlateWithBoss MakePlateWithBoss(double leanDegrees) {
    fmtest::StartKernel();
    PlateWithBoss part;
    PK_AXIS2_sf_t frame = fmtest::ZFrame();
    // The block is centred on the frame in x and y and rises from it in z, giving 0 to 30 in both
    // and -2 to 0 in height.
    frame.location.coord[0] = 15.0;
    frame.location.coord[1] = 15.0;
    frame.location.coord[2] = -2.0;
    PK_BODY_t block = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(30.0, 30.0, 2.0, &frame, &block), PK_ERROR_no_errors);
    // Sideways shift of the boss's upper edge over its height of 10: 5 degrees gives about 0.87, 0
    // degrees an upright wall.
    const double lean = 10.0 * std::tan(leanDegrees * 3.14159265358979 / 180.0);
    // The prism's profile lies in (x, z), extruded along y from 10: moved there after making it.
    miltest::Prism boss = miltest::MakePrism({Line(10, 0), Line(20, 0), Line(20 + lean, 10), Line(10, 10)}, 4.0, true);
    QVBody bossBody(boss.body);
    QVTransf shift = GetTranslateTransf(QVVector(0, 10, 0));
    bossBody.Transform(shift);
    QVBody plate(block);
    plate.Unite(bossBody);
    part.body = plate.GetTag();
    const QVTagList faces = FacesOfBody(part.body);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVUnitVector n = QVFace(faces[i]).GetPlaneNormal();
        // The boss's upper face also points to +z but has no inner loop.
        if (n.z() > 0.5 && QVFace(faces[i]).GetNumInnerLoops() == 1) part.plateTop = faces[i];
        if (n.z() < -0.5) part.plateBottom = faces[i];
        const QVBox box = QVFace(faces[i]).GetBox();
        // The plate's sides start at z = -2 and drop out by the box. The leaning wall's normal has
        // a z part of -sin(lean), so the 0.5 limits here and for plateBottom sort it correctly for
        // leans below 30 degrees.
        if (std::fabs(n.z()) < 0.5 && box.low().z() > -1e-6 && box.low().x() > 9.9 && box.low().y() > 9.9)
            part.bossWalls.push_back(faces[i]);
    }
    return part;
}

}  // namespace paramtest

namespace paramtest {

CflGeom* MakeBlendGeom(int kind, int angleType, const std::vector<double>& values) {
    // Values missing at the end of the list read as 0.
    auto at = [&values](std::size_t i) { return i < values.size() ? values[i] : 0.0; };
    // The sign of the incoming number is ignored: angle type 1 gives a negative value, any other
    // type a positive one.
    auto signed_ = [angleType](double v) { return angleType == 1 ? -std::fabs(v) : std::fabs(v); };
    switch (kind) {
        case 1: return new CflConstEdgeFillet(signed_(at(0)), at(1));
        case 2: {
            // Four numbers make one sample and an incomplete last group is dropped, so 7 values
            // give one sample.
            const int count = static_cast<int>(values.size() / 4);
            std::vector<double> radii(static_cast<std::size_t>(count));
            std::vector<std::vector<double>> points(static_cast<std::size_t>(count));
            std::vector<const double*> rows(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                const std::size_t k = static_cast<std::size_t>(4 * i);
                points[static_cast<std::size_t>(i)] = {at(k), at(k + 1), at(k + 2)};
                // The row pointers stay valid while the record is built because points has its
                // full size from the start and each inner vector is filled before its address is
                // taken.
                rows[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(i)].data();
                radii[static_cast<std::size_t>(i)] = signed_(at(k + 3));
            }
            return new CflVariableEdgeFillet(radii.data(), rows.data(), count, QVVector(0, 0, 1));
        }
        case 3: return new CflVertexFillet(signed_(at(0)));
        // The list holds the width first, but the constructor takes the two angles first. The
        // width keeps its sign as given.
        case 4: return new CflEdgeChamfer(signed_(at(1)), signed_(at(2)), at(0));
        default: return new CflVertexChamfer;
    }
}

}  // namespace paramtest
