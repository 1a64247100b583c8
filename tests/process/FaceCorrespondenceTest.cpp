// The face correspondence between a body and a body of the same shape: a body's copy, whose faces
// come in the body's order (also as the copy's own correspondence makes it), and the same solid with
// its faces in the reverse order. Either way each
// face maps to the first face of the other body that holds a point inside it, on turned bodies
// (rings, grooved shafts, bored bushings, cross-drilled hubs) of several sizes, analytic and with
// every face on a B-surface.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>

#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "ProcessFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"
#include "process/CMfgLocalProcess.h"

namespace {

using processtest::Faces;

// A solid spun a whole turn about z from the closed (radius, height) outline; with a radial hole of
// radius `drill` through it at half its height when drill > 0.
TopoDS_Shape Turned(const std::vector<std::pair<double, double>>& outline, double drill) {
    BRepBuilderAPI_MakeWire wire;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const auto& [r0, z0] = outline[i];
        const auto& [r1, z1] = outline[(i + 1) % outline.size()];
        wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(r0, 0, z0), gp_Pnt(r1, 0, z1)).Edge());
    }
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
    TopoDS_Shape solid =
        BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0 * std::numbers::pi).Shape();
    if (drill > 0.0) {
        double top = 0.0, outer = 0.0;
        for (const auto& [r, z] : outline) top = std::max(top, z), outer = std::max(outer, r);
        const gp_Ax2 across(gp_Pnt(-2.0 * outer, 0, 0.5 * top), gp_Dir(1, 0, 0));
        solid = BRepAlgoAPI_Cut(solid, BRepPrimAPI_MakeCylinder(across, drill, 4.0 * outer).Shape()).Shape();
    }
    return solid;
}

std::vector<std::pair<double, double>> Ring(double s) { return {{4 * s, 0}, {6 * s, 0}, {6 * s, s}, {4 * s, s}}; }

std::vector<std::pair<double, double>> Bushing(double s) {
    return {{2 * s, 0}, {5 * s, 0}, {5 * s, 4 * s}, {4 * s, 4 * s}, {4 * s, 8 * s}, {2 * s, 8 * s}};
}

std::vector<std::pair<double, double>> GroovedShaft(double s, int grooves) {
    std::vector<std::pair<double, double>> outline{{0, 0}, {10 * s, 0}};
    double z = 2 * s;
    for (int i = 0; i < grooves; ++i, z += 3 * s) {
        outline.insert(outline.end(), {{10 * s, z}, {9 * s, z}, {9 * s, z + s}, {10 * s, z + s}});
    }
    outline.insert(outline.end(), {{10 * s, z}, {0, z}});
    return outline;
}

int Store(const TopoDS_Shape& shape) {
    kivu::pk::store::Tag body = 0;
    const auto status = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape,
                                                      kivu::pk::bridge::FromShapeOptions(), body);
    EXPECT_TRUE(status.ok()) << status.message;
    return status.ok() ? static_cast<int>(body) : 0;
}

// The same solid with the faces of its shell in the reverse order.
TopoDS_Shape Reversed(const TopoDS_Shape& solid) {
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer e(solid, TopAbs_FACE); e.More(); e.Next()) faces.push_back(e.Current());
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (auto f = faces.rbegin(); f != faces.rend(); ++f) builder.Add(shell, *f);
    TopoDS_Solid result;
    builder.MakeSolid(result);
    builder.Add(result, shell);
    return result;
}

// The rule itself, without shortcuts: each face of A to the first face of B on which a point inside
// it lies.
std::vector<int> FirstHolders(int a, int b) {
    std::vector<int> images;
    const std::vector<int> facesB = Faces(b);
    for (int face : Faces(a)) {
        const QVPosition inside = GetFaceInteriorPoint(QVFace(face));
        int image = 0;
        for (int j = 0; j < static_cast<int>(facesB.size()) && !image; ++j)
            if (IsPointOnFace(QVFace(facesB[j]), inside, 0)) image = facesB[j];
        images.push_back(image);
    }
    return images;
}

// The correspondence as BuildFaceCorrespondence makes it, or BuildCopyCorrespondence (b a copy of a).
std::vector<int> Correspondence(int a, int b, bool ofCopy = false) {
    CMfgLocalProcess process;
    EXPECT_EQ(ofCopy ? process.BuildCopyCorrespondence(&a, &b) : process.BuildFaceCorrespondence(&a, &b), 1);
    std::vector<int> images;
    for (int face : Faces(a)) {
        AQVList<int> in, out;
        in.Append(face);
        process.TranslateFaces(in, out);
        images.push_back(out.GetCount() == 1 ? out[0] : 0);
    }
    return images;
}

TEST(FaceCorrespondence, TurnedBodiesMapToTheFirstFaceHoldingTheirInsidePoint) {
    mdltest::StartKernel();
    struct Case {
        std::string name;
        TopoDS_Shape shape;
    };
    std::vector<Case> cases;
    for (double s : {0.5, 1.0, 20.0}) {
        const std::string size = " x" + std::to_string(s);
        cases.push_back({"ring" + size, Turned(Ring(s), 0)});
        cases.push_back({"bushing" + size, Turned(Bushing(s), 0)});
        cases.push_back({"hub" + size, Turned(Bushing(s), s)});
        cases.push_back({"shaft 1" + size, Turned(GroovedShaft(s, 1), 0)});
        cases.push_back({"shaft 4" + size, Turned(GroovedShaft(s, 4), 0)});
    }
    for (const Case& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(c.name + (nurbs ? " B-surface" : " analytic"));
            const TopoDS_Shape shape = nurbs ? BRepBuilderAPI_NurbsConvert(c.shape, Standard_True).Shape() : c.shape;
            const int body = Store(shape);
            const int reordered = Store(Reversed(shape));
            ASSERT_NE(body, 0);
            ASSERT_NE(reordered, 0);
            const int copy = QVBody(body).Copy().GetTag();
            ASSERT_NE(copy, 0);
            const std::vector<int> faces = Faces(body), copyFaces = Faces(copy);

            // The copy maps face by face.
            const std::vector<int> onCopy = Correspondence(body, copy);
            EXPECT_EQ(onCopy, copyFaces);
            EXPECT_EQ(onCopy, FirstHolders(body, copy));
            EXPECT_EQ(Correspondence(body, copy, true), onCopy);

            // In the reverse order the face in a face's place is another face, and the search finds
            // the one that holds its point; back again the same.
            const std::vector<int> onReordered = Correspondence(body, reordered);
            EXPECT_EQ(onReordered, FirstHolders(body, reordered));
            EXPECT_EQ(Correspondence(reordered, body), FirstHolders(reordered, body));
            const std::vector<int> reorderedFaces = Faces(reordered);
            int elsewhere = 0;
            for (std::size_t i = 0; i < faces.size(); ++i) {
                EXPECT_NE(onReordered[i], 0) << i;
                elsewhere += i < reorderedFaces.size() && onReordered[i] != reorderedFaces[i];
            }
            EXPECT_GT(elsewhere, 0);

            // A body of other faces than the body's is no copy of it: it is searched face by face.
            const int other = Store(Turned(GroovedShaft(1.0, 2), 0));
            ASSERT_NE(other, 0);
            ASSERT_NE(Faces(other).size(), faces.size());
            EXPECT_EQ(Correspondence(body, other, true), FirstHolders(body, other));
            QVBody(other).DeleteBody();
            for (int tag : {copy, reordered, body}) QVBody(tag).DeleteBody();
        }
    }
}

}  // namespace
