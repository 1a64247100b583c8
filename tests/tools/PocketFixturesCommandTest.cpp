// Pocket, slot and boss parts made with OCCT, each also with every face a B-surface, written to a
// part file and recognized by the recognition command: what its JSON shows of each milling feature
// (display name, feature, slot, volume and end types, direction, depth, profile shape and sizes,
// draft and faces by their index in the file's body). The options the command leaves at their
// defaults ("Extend Slot Feature Profile", a setup direction for the sheet road along z) are set on
// the automatic process, whose result goes through the command's own feature description and JSON.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "BlindFixtures.h"
#include "CommandCapture.h"
#include "GoldenJson.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "geometry/QVBox.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/mapping/PocketMapperRegistration.h"
#include "pockets/profiler/McPocketSecondGenerationRoad.h"
#include "pockets/through/McThroughPocketRecognizer.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/GroupingMapperRegistration.h"
#include "recognize/RecognizeCommand.h"

namespace pocketcommandtest {
namespace {

namespace fs = std::filesystem;
using goldentest::Json;
using Point = std::array<double, 3>;

// ---- Fixtures -------------------------------------------------------------------------------------

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

TopoDS_Shape Cut(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    return BRepAlgoAPI_Cut(a, b).Shape();
}

TopoDS_Shape Fuse(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    return BRepAlgoAPI_Fuse(a, b).Shape();
}

TopoDS_Shape Block() {
    return Box(0, 0, 0, 20, 20, 10);
}

bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-9;
}

// The tool with every edge whose two ends pass the test rounded with the radius.
TopoDS_Shape Rounded(const TopoDS_Shape& tool, double radius,
                     const std::function<bool(const gp_Pnt&, const gp_Pnt&)>& test) {
    BRepFilletAPI_MakeFillet fillet(tool);
    for (TopExp_Explorer e(tool, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        if (test(BRep_Tool::Pnt(TopExp::FirstVertex(edge)), BRep_Tool::Pnt(TopExp::LastVertex(edge))))
            fillet.Add(radius, edge);
    }
    fillet.Build();
    return fillet.Shape();
}

// The frustum over the square [5, 15]^2 at z = 5 whose sides lean out by the angle up to z = 12.
TopoDS_Shape DraftedTool(double angle) {
    const double g = 7.0 * std::tan(angle);
    BRepOffsetAPI_ThruSections loft(Standard_True, Standard_True);
    loft.AddWire(BRepBuilderAPI_MakePolygon(gp_Pnt(5, 5, 5), gp_Pnt(15, 5, 5), gp_Pnt(15, 15, 5),
                                            gp_Pnt(5, 15, 5), true)
                     .Wire());
    loft.AddWire(BRepBuilderAPI_MakePolygon(gp_Pnt(5 - g, 5 - g, 12), gp_Pnt(15 + g, 5 - g, 12),
                                            gp_Pnt(15 + g, 15 + g, 12), gp_Pnt(5 - g, 15 + g, 12), true)
                     .Wire());
    loft.Build();
    return loft.Shape();
}

// The outline of lines along x from x0 to x1 at y = 10 -+ 3 joined by half circles, at z = 5 and
// swept up to z = 11: one floor face and two half-cylinder end walls.
TopoDS_Shape ObroundTool(double x0, double x1) {
    const double r = 3.0, z = 5.0;
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x0, 10 - r, z), gp_Pnt(x1, 10 - r, z)).Edge());
    wire.Add(
        BRepBuilderAPI_MakeEdge(
            GC_MakeArcOfCircle(gp_Pnt(x1, 10 - r, z), gp_Pnt(x1 + r, 10, z), gp_Pnt(x1, 10 + r, z)).Value())
            .Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(x1, 10 + r, z), gp_Pnt(x0, 10 + r, z)).Edge());
    wire.Add(
        BRepBuilderAPI_MakeEdge(
            GC_MakeArcOfCircle(gp_Pnt(x0, 10 + r, z), gp_Pnt(x0 - r, 10, z), gp_Pnt(x0, 10 - r, z)).Value())
            .Edge());
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire.Wire(), true).Face(), gp_Vec(0, 0, 6)).Shape();
}

// The closed slot [3, 17] x [7, 13] down to z = 5 with its floor edges rounded with radius 1.
TopoDS_Shape FilletedClosedSlot() {
    return Cut(Block(), Rounded(Box(3, 7, 5, 17, 13, 11), 1.0, [](const gp_Pnt& a, const gp_Pnt& b) {
                   return Near(a.Z(), 5) && Near(b.Z(), 5);
               }));
}

// The pocket [3, 27] x [3, 17] sunk to z = 5 in the block [0, 30] x [0, 20] x [0, 10] with the
// islands [7, 11] x [7, 13] and [18, 23] x [7, 13] standing up to z = 8.
TopoDS_Shape PocketWithTwoIslands() {
    return Fuse(Fuse(Cut(Box(0, 0, 0, 30, 20, 10), Box(3, 3, 5, 27, 17, 11)), Box(7, 7, 5, 11, 13, 8)),
                Box(18, 7, 5, 23, 13, 8));
}

// The slot [6, 14] x [8, 12] with round ends of radius 2 cut through [0, 20]^2 along z up to the
// height: two planar and two half-cylinder walls. With the cylinders' seams inside the slot's box
// each end wall is one face; with them on the far side of each end the boolean splits each end wall
// in two, and only the analytic halves, lying on one surface, merge again.
TopoDS_Shape ThroughObround(double height, bool splitEnds) {
    const auto end = [&](double x, double inward) {
        const gp_Dir seam(splitEnds ? -inward : inward, 0, 0);
        return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 10, -1), gp_Dir(0, 0, 1), seam), 2, height + 2).Shape();
    };
    return Cut(Box(0, 0, 0, 20, 20, height), Fuse(Fuse(Box(6, 8, -1, 14, 12, height + 1), end(6, 1)), end(14, -1)));
}

// ---- Expectations ---------------------------------------------------------------------------------

struct Size {
    const char* key;
    double value;
};

struct Expected {
    const char* display;
    const char* featureType;
    const char* slotType; // null where the JSON shows none
    const char* volumeType;
    const char* endType;
    Point direction; // a through feature may point either way along it
    double depth;
    const char* shape; // null: not checked
    std::vector<Size> sizes;
    double draft;             // the uniform draft angle, in either sense
    std::vector<Point> faces; // a point on each face; none for every face off the stock box
    int parent = 0;           // the position (1, 2, ...) of the expected parent in this list
    std::vector<int> islands = {}; // the positions of its expected islands, each with this one as parent
};

enum class Run { Command, ExtendSlotProfile, SetupDown };

struct Case {
    const char* name;
    std::function<int(bool)> make;
    std::string families; // for the command
    Run run;
    QVBox stock;
    std::vector<Expected> features;
    bool onlyThese; // no other feature comes out
};

const QVBox kBlock(QVPosition(0, 0, 0), QVPosition(20, 20, 10));
const char* const kBlind = "BLIND TYPE";
const char* const kThrough = "THROUGH TYPE";
const char* const kDepression = "DEPRESSION TYPE";

std::vector<Size> Rectangle(double length, double width, double radius = 0.0) {
    return {{"Length", length},  {"Width", width},    {"Min. Corner Radius", radius},
            {"Radius1", radius}, {"Radius2", radius}, {"Radius3", radius},
            {"Radius4", radius}};
}

std::vector<Expected> PocketWithTwoIslandsFeatures() {
    const auto island = [](double x0, double x1) {
        const double x = 0.5 * (x0 + x1);
        return Expected{"Boss",
                        "BOSS",
                        "UNKNOWN TYPE",
                        "PROTRUSION TYPE",
                        kBlind,
                        {0, 0, 1},
                        3,
                        "RECTANGLE",
                        Rectangle(6, x1 - x0),
                        0,
                        {{x0, 10, 6}, {x1, 10, 6}, {x, 7, 6}, {x, 13, 6}, {x, 10, 8}},
                        1};
    };
    return {{"Pocket",
             "POCKET",
             nullptr,
             kDepression,
             kBlind,
             {0, 0, -1},
             5,
             "RECTANGLE",
             Rectangle(24, 14),
             0,
             {{15, 3, 7}, {27, 10, 7}, {15, 17, 7}, {3, 10, 7}, {15, 5, 5}},
             0,
             {2, 3}},
            island(7, 11),
            island(18, 23)};
}

std::vector<Case> Cases() {
    const double halfDegree = 0.5 * std::acos(-1.0) / 180.0;
    const Point down{0, 0, -1};
    const std::vector<Point> pocketFaces = {{10, 5, 7}, {15, 10, 7}, {10, 15, 7}, {5, 10, 7}, {10, 10, 5}};
    return {
        // A closed pocket without side faces is a pocket; its profile is the floor.
        {"blind pocket",
         [](bool n) { return blindtest::MakePart(blindtest::Shape::Sharp, n).body; },
         "pockets",
         Run::Command,
         kBlock,
         {{"Pocket", "POCKET", nullptr, kDepression, kBlind, down, 5, "RECTANGLE", Rectangle(10, 10), 0, {}}},
         true},
        // The bottom profile reaches the walls over the floor fillets: 10 x 10 with corners of the
        // fillet radius; every wall, corner and floor blend belongs to the pocket.
        {"floor fillets",
         [](bool n) { return blindtest::MakePart(blindtest::Shape::FloorFillets, n).body; },
         "pockets,filleted-pockets",
         Run::Command,
         kBlock,
         {{"Pocket",
           "POCKET",
           nullptr,
           kDepression,
           kBlind,
           down,
           5,
           "RECTANGLE",
           Rectangle(10, 10, 1.5),
           0,
           {}}},
         true},
        {"uniform draft",
         [=](bool n) { return pockettest::ToBody(Cut(Block(), DraftedTool(halfDegree)), n); },
         "pockets",
         Run::Command,
         kBlock,
         {{"Pocket",
           "POCKET",
           nullptr,
           kDepression,
           kBlind,
           down,
           5,
           "RECTANGLE",
           Rectangle(10, 10),
           halfDegree,
           {}}},
         true},
        // A slot through the whole height, open at one side: a through slot along z whose profile
        // is its opening in the top.
        {"slot through the height",
         [](bool n) { return blindtest::MakeOpenSlot(n).body; },
         "pockets",
         Run::Command,
         kBlock,
         {{"Slot",
           "SLOT",
           "UNKNOWN TYPE",
           kDepression,
           kThrough,
           {0, 0, 1},
           10,
           "RECTANGLE",
           Rectangle(15, 10),
           0,
           {}}},
         true},
        // A slot along the top, open at both ends: read from the side it is through along y, and
        // the through reading is the one preferred; its profile is the slot's cross-section.
        {"slot along the top",
         [](bool n) { return pockettest::ToBody(Cut(Block(), Box(5, -1, 5, 15, 21, 11)), n); },
         "pockets",
         Run::Command,
         kBlock,
         {{"Slot",
           "SLOT",
           "UNKNOWN TYPE",
           kDepression,
           kThrough,
           {0, 1, 0},
           20,
           "RECTANGLE",
           Rectangle(10, 5),
           0,
           {}}},
         true},
        // A through slot cut in two by a through hole: one merged slot over every face of both
        // pieces and the hole, a corner slot; the pieces are its children.
        {"slot crossed by a hole",
         [](bool n) { return blindtest::MakeSlotCrossedByHole(n).body; },
         "pockets",
         Run::Command,
         QVBox(QVPosition(0, 0, 0), QVPosition(40, 20, 10)),
         {{"Slot",
           "SLOT",
           "CORNER",
           kDepression,
           kThrough,
           {0, 0, 1},
           10,
           "IRREGULAR",
           {{"Bound Length", 18.46410162}, {"Bound Width", 8}},
           0,
           {}}},
         false},
        // The same slot crossed by the through pocket [16, 24] x [3, 17]: one merged corner slot
        // over every face, the pieces of the slot and of the crossing pocket its children. The
        // pieces of the pocket read from the side as blind slots too; those readings stay behind
        // the through ones and come out neither as features nor as relatives.
        {"slot crossed by a pocket",
         [](bool n) {
             return pockettest::ToBody(
                 Cut(Cut(Box(0, 0, 0, 40, 20, 10), Box(5, 8, -1, 41, 12, 11)), Box(16, 3, -1, 24, 17, 11)),
                 n);
         },
         "pockets",
         Run::Command,
         QVBox(QVPosition(0, 0, 0), QVPosition(40, 20, 10)),
         {{"Slot",
           "SLOT",
           "CORNER",
           kDepression,
           kThrough,
           {0, 0, 1},
           10,
           "TEE",
           {{"Width", 4}, {"Cross Bar Width", 14}, {"Depth", 11}, {"Cross Bar Depth", 8}, {"Offset", 5}},
           0,
           {}},
          {"Slot",
           "SLOT",
           "UNKNOWN TYPE",
           kDepression,
           kThrough,
           {0, 0, 1},
           10,
           "RECTANGLE",
           Rectangle(11, 4),
           0,
           {{10, 8, 5}, {10, 12, 5}, {5, 10, 5}},
           1},
          {"Slot",
           "SLOT",
           "UNKNOWN TYPE",
           kDepression,
           kThrough,
           {0, 0, 1},
           10,
           "RECTANGLE",
           Rectangle(8, 5),
           0,
           {{16, 5, 5}, {24, 5, 5}, {20, 3, 5}},
           1},
          {"Slot",
           "SLOT",
           "UNKNOWN TYPE",
           kDepression,
           kThrough,
           {0, 0, 1},
           10,
           "RECTANGLE",
           Rectangle(8, 5),
           0,
           {{16, 15, 5}, {24, 15, 5}, {20, 17, 5}},
           1}},
         true},
        // Two side faces that meet at an edge: a corner slot.
        {"blind corner slot",
         [](bool n) { return pockettest::ToBody(Cut(Block(), Box(15, -1, 5, 21, 5, 11)), n); },
         "pockets",
         Run::Command,
         kBlock,
         {{"Slot", "SLOT", "CORNER", kDepression, kBlind, down, 5, "RECTANGLE", Rectangle(5, 5), 0, {}}},
         true},
        // A slot-shaped closed pocket with floor fillets: its walls close into a ring over a
        // concave floor region, so it is a pocket; the profile reaches the walls.
        {"closed blind slot",
         [](bool n) { return pockettest::ToBody(FilletedClosedSlot(), n); },
         "pockets,filleted-pockets",
         Run::Command,
         kBlock,
         {{"Pocket", "POCKET", nullptr, kDepression, kBlind, down, 5, "RECTANGLE", Rectangle(14, 6), 0, {}}},
         true},
        // Two walls meeting at a rounded corner over a filleted floor: a blind corner slot holding
        // every wall, fillet and the vertex fillet.
        {"step ending in a vertex fillet",
         [](bool n) { return pockettest::MakeStepEndingInVertexFillet(n); },
         "pockets,filleted-pockets",
         Run::Command,
         kBlock,
         {{"Slot", "SLOT", "CORNER", kDepression, kBlind, down, 5, nullptr, {}, 0, {}}},
         true},
        {"closed slot with round ends",
         [](bool n) { return pockettest::ToBody(Cut(Block(), ObroundTool(6, 14)), n); },
         "pockets",
         Run::Command,
         kBlock,
         {{"Pocket",
           "POCKET",
           nullptr,
           kDepression,
           kBlind,
           down,
           5,
           "OBROUND",
           {{"Length", 14}, {"Width", 6}, {"Corner Radius", 3}},
           0,
           {}}},
         true},
        {"boss on a plate",
         [](bool n) {
             return pockettest::ToBody(Fuse(Box(0, 0, 0, 30, 20, 5), Box(10, 5, 5, 20, 15, 9)), n);
         },
         "pockets",
         Run::Command,
         QVBox(QVPosition(0, 0, 0), QVPosition(30, 20, 5)),
         {{"Boss",
           "BOSS",
           "UNKNOWN TYPE",
           "PROTRUSION TYPE",
           kBlind,
           {0, 0, 1},
           4,
           "RECTANGLE",
           Rectangle(10, 10),
           0,
           {}}},
         true},
        // The slot along y ([10, 20] x [0, 25], floor z = 10) opening into the deeper slot along x
        // ([0, 20] x [25, 32], floor z = 5) of the block [0, 40]^2 x [0, 20]: the step down to
        // z = 10 over both, a corner slot, with the rest of the deeper slot as its child.
        {"stepped from two directions",
         [](bool n) {
             return pockettest::ToBody(
                 Cut(Cut(Box(0, 0, 0, 40, 40, 20), Box(10, -1, 10, 20, 25, 21)), Box(-1, 25, 5, 20, 32, 21)),
                 n);
         },
         "pockets",
         Run::Command,
         QVBox(QVPosition(0, 0, 0), QVPosition(40, 40, 20)),
         {{"Slot",
           "SLOT",
           "CORNER",
           kDepression,
           kBlind,
           down,
           10,
           "IRREGULAR",
           {{"Bound Length", 32}, {"Bound Width", 20}},
           0,
           {{10, 10, 15}, {20, 10, 15}, {15, 10, 10}, {5, 25, 15}, {20, 28, 15}, {10, 32, 15}}},
          {"Slot",
           "SLOT",
           "UNKNOWN TYPE",
           kDepression,
           kBlind,
           down,
           5,
           "RECTANGLE",
           Rectangle(20, 7),
           0,
           {{5, 25, 7}, {20, 28, 7}, {10, 32, 7}, {10, 28, 5}},
           1}},
         true},
        // "Extend Slot Feature Profile" keeps the recognizer's floor sheet of a plain pocket: the
        // profile is the floor inside the fillets, 12 x 4.
        {"closed blind slot, extended profile",
         [](bool n) { return pockettest::ToBody(FilletedClosedSlot(), n); },
         "",
         Run::ExtendSlotProfile,
         kBlock,
         {{"Pocket", "POCKET", nullptr, kDepression, kBlind, down, 5, "RECTANGLE", Rectangle(12, 4), 0, {}}},
         true},
        // A slot with a half-cylinder end wall, open through x = 20: its side face is the planar
        // opening, not a round wall, so the extension leaves its profile as it is.
        {"slot with a round end, extended profile",
         [](bool n) { return pockettest::ToBody(Cut(Block(), ObroundTool(8, 25)), n); },
         "",
         Run::ExtendSlotProfile,
         kBlock,
         {{"Slot",
           "SLOT",
           "UNKNOWN TYPE",
           kDepression,
           kBlind,
           down,
           5,
           "IRREGULAR",
           {{"Bound Length", 15}, {"Bound Width", 6}, {"Min. Corner Radius", 3}},
           0,
           {}}},
         true},
        // Each island of a pocket is a boss standing on the pocket's floor, up from it; the pocket
        // holds both as its islands and is their parent. The sheet road along -z finds the same.
        {"pocket with two islands",
         [](bool n) { return pockettest::ToBody(PocketWithTwoIslands(), n); },
         "pockets",
         Run::Command,
         QVBox(QVPosition(0, 0, 0), QVPosition(30, 20, 10)),
         PocketWithTwoIslandsFeatures(),
         false},
        {"pocket with two islands, along z",
         [](bool n) { return pockettest::ToBody(PocketWithTwoIslands(), n); },
         "",
         Run::SetupDown,
         QVBox(QVPosition(0, 0, 0), QVPosition(30, 20, 10)),
         PocketWithTwoIslandsFeatures(),
         false},
        // A boss on the floor of a pocket, its top level with the block's top.
        {"boss on a pocket floor",
         [](bool n) {
             return pockettest::ToBody(Fuse(Cut(Box(0, 0, 0, 30, 20, 10), Box(3, 3, 5, 27, 17, 11)),
                                            Box(10, 7, 5, 20, 13, 10)),
                                       n);
         },
         "pockets",
         Run::Command,
         QVBox(QVPosition(0, 0, 0), QVPosition(30, 20, 10)),
         {{"Pocket",
           "POCKET",
           nullptr,
           kDepression,
           kBlind,
           down,
           5,
           "RECTANGLE",
           Rectangle(24, 14),
           0,
           {{15, 3, 7}, {27, 10, 7}, {15, 17, 7}, {3, 10, 7}, {15, 5, 5}},
           0,
           {2}},
          {"Boss",
           "BOSS",
           "UNKNOWN TYPE",
           "PROTRUSION TYPE",
           kBlind,
           {0, 0, 1},
           5,
           "RECTANGLE",
           Rectangle(10, 6),
           0,
           {{10, 10, 7}, {20, 10, 7}, {15, 7, 7}, {15, 13, 7}, {15, 10, 10}},
           1}},
         false},
        {"blind pocket, along z",
         [](bool n) { return blindtest::MakePart(blindtest::Shape::Sharp, n).body; },
         "",
         Run::SetupDown,
         kBlock,
         {{"Pocket", "POCKET", nullptr, kDepression, kBlind, down, 5, "RECTANGLE", Rectangle(10, 10), 0,
           pocketFaces}},
         true},
        // A slot with round ends through a plate, and through a block with each end wall split in
        // two: a through pocket along z whose profile is the obround outline, 12 long and 4 wide
        // with ends of radius 2, on both forms.
        {"through slot with round ends",
         [](bool n) { return pockettest::ToBody(ThroughObround(5, false), n); },
         "pockets",
         Run::Command,
         QVBox(QVPosition(0, 0, 0), QVPosition(20, 20, 5)),
         {{"Pocket", "POCKET", nullptr, kDepression, kThrough, {0, 0, 1}, 5, "OBROUND",
           {{"Length", 12}, {"Width", 4}, {"Corner Radius", 2}}, 0, {}}},
         true},
        {"through slot with split round ends",
         [](bool n) { return pockettest::ToBody(ThroughObround(10, true), n); },
         "pockets",
         Run::Command,
         kBlock,
         {{"Pocket", "POCKET", nullptr, kDepression, kThrough, {0, 0, 1}, 10, "OBROUND",
           {{"Length", 12}, {"Width", 4}, {"Corner Radius", 2}}, 0, {}}},
         true},
        // The fillets' projected outlines leave gaps that nothing covers; the body lies behind
        // them, so they make no through sheets and the road finds the one pocket.
        {"closed blind slot, along z",
         [](bool n) { return pockettest::ToBody(FilletedClosedSlot(), n); },
         "",
         Run::SetupDown,
         kBlock,
         {{"Pocket", "POCKET", nullptr, kDepression, kBlind, down, 5, "RECTANGLE", Rectangle(14, 6), 0, {}}},
         true},
        // Along z the road's floor sheet takes the floor fillets and, at its corner, the vertex
        // fillet as its blends: all three are bottom blends, the walls are the two planes with the
        // corner fillet between them, and the step is the same corner slot. Its bottom profile
        // reaches the walls: 15 x 8 with the one corner rounded with radius 1. On the copy every
        // edge of that profile is a B-curve and the straight sides stay split where the fillets
        // end, the short pieces traced from the fillets; it still gives that rectangle.
        {"step ending in a vertex fillet, along z",
         [](bool n) { return pockettest::MakeStepEndingInVertexFillet(n); },
         "",
         Run::SetupDown,
         kBlock,
         {{"Slot",
           "SLOT",
           "CORNER",
           kDepression,
           kBlind,
           down,
           5,
           "RECTANGLE",
           {{"Length", 15},
            {"Width", 8},
            {"Min. Corner Radius", 0},
            {"Radius1", 1},
            {"Radius2", 0},
            {"Radius3", 0},
            {"Radius4", 0}},
           0,
           {}}},
         true},
        // Along z the bottom profile follows the traced outlines of the vertex blends at the floor
        // corners, so its shape is not checked; the pocket holds every cut face.
        {"floor fillets, along z",
         [](bool n) { return blindtest::MakePart(blindtest::Shape::FloorFillets, n).body; },
         "",
         Run::SetupDown,
         kBlock,
         {{"Pocket", "POCKET", nullptr, kDepression, kBlind, down, 5, nullptr, {}, 0, {}}},
         true},
    };
}

// ---- Runs -----------------------------------------------------------------------------------------

std::vector<int> FacesOfBody(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors)
        return {};
    std::vector<int> out(faces, faces + n);
    PK_MEMORY_free(faces);
    return out;
}

// The file's body and its faces in the body's order, read afresh; the caller deletes the parts.
struct ReadPart {
    std::vector<PK_PART_t> parts;
    int body = 0;
    std::vector<int> faces;
};

ReadPart Read(const fs::path& file) {
    ReadPart r;
    if (!kivu::pk::ReceivePartFile(file.string(), &r.parts).ok())
        return r;
    const std::vector<PK_BODY_t> bodies = kivu::pk::BodiesOfParts(r.parts);
    if (bodies.size() != 1)
        return r;
    r.body = bodies[0];
    r.faces = FacesOfBody(r.body);
    return r;
}

// The automatic process on the file's body with pockets only and one option set, its features
// described and written as the command does.
std::string RecognizeWithOption(const fs::path& file, Run run) {
    RegisterPocketMappers();
    RegisterMcThroughPocketRecognizers();
    RegisterMcBlindPocketRecognizer();
    RegisterMcPocketSecondGenerationRoad();
    RegisterGroupingMapper();
    ReadPart part = Read(file);
    if (!part.body)
        return {};
    CMfgAutomaticProcess process;
    process.SetRecognizeHoles(0);
    process.SetRecognizeCompoundHoles(0);
    process.SetRecognizePatterns(0);
    CMfgRecognitionOptions options;
    process.GetOptions(options);
    if (run == Run::ExtendSlotProfile)
        options.SetExtendSlotProfile(1);
    if (run == Run::SetupDown) {
        options.SetSetupDirection(0, 0, -1);
        options.SetSetupDirectionSwitch(0);
    }
    process.SetOptions(options);
    kivu::recognize::Outcome outcome;
    {
        CCorvaneManager manager;
        int reference = part.body;
        if (manager.Initialize(&reference) == 1) {
            manager.Recognize(&process);
            kivu::recognize::PartRecord record;
            record.tag = part.body;
            record.faces = static_cast<int>(part.faces.size());
            if (manager.GetContainer())
                record.features = kivu::recognize::DescribeFeatures(*manager.GetContainer(), part.body);
            outcome.parts.push_back(std::move(record));
        }
        manager.Release();
    }
    PK_ENTITY_delete(static_cast<int>(part.parts.size()), part.parts.data());
    return kivu::recognize::ToJson(file.filename().string(), outcome);
}

// The position of the face through the point (-1 when no face or more than one passes through it).
int FaceIndexAt(const std::vector<int>& faces, const Point& p) {
    int found = -1;
    for (size_t i = 0; i < faces.size(); ++i) {
        if (QVFace(faces[i]).GetDistanceTo(QVPosition(p[0], p[1], p[2])) > 1e-6)
            continue;
        if (found >= 0)
            return -1;
        found = static_cast<int>(i);
    }
    return found;
}

// The positions of the faces not lying in a side plane of the stock box.
std::set<int> CutFaceIndices(const std::vector<int>& faces, const QVBox& stock) {
    std::set<int> out;
    for (size_t i = 0; i < faces.size(); ++i) {
        const QVBox box = QVFace(faces[i]).GetBox();
        bool side = false;
        for (int k = 0; k < 3; ++k) {
            const bool flat = std::fabs(box.high()[k] - box.low()[k]) < 1e-6;
            side = side || (flat && (std::fabs(box.low()[k] - stock.low()[k]) < 1e-6 ||
                                     std::fabs(box.low()[k] - stock.high()[k]) < 1e-6));
        }
        if (!side)
            out.insert(static_cast<int>(i));
    }
    return out;
}

std::set<int> FaceIndicesOf(const Json& feature) {
    std::set<int> out;
    for (const Json& face : feature.Find("faces")->items)
        out.insert(static_cast<int>(face.Find("index")->number));
    return out;
}

std::string Text(const Json* value) {
    return value && value->kind == Json::String ? value->text : std::string("null");
}

void ExpectFeature(const Json& f, const Expected& e, const std::vector<int>& parentIds) {
    EXPECT_EQ(Text(f.Find("display")), e.display);
    const Json* milling = f.Find("milling");
    ASSERT_TRUE(milling && milling->kind == Json::Object);
    EXPECT_EQ(Text(milling->Find("feature_type")), e.featureType);
    EXPECT_EQ(Text(milling->Find("slot_type")), e.slotType ? e.slotType : "null");
    EXPECT_EQ(Text(milling->Find("volume_type")), e.volumeType);
    EXPECT_EQ(Text(milling->Find("end_type")), e.endType);
    EXPECT_NEAR(milling->Find("depth")->number, e.depth, 1e-6);
    const Json* direction = f.Find("direction");
    ASSERT_TRUE(direction && direction->items.size() == 3u);
    double dot = 0.0;
    for (int k = 0; k < 3; ++k)
        dot += direction->items[k].number * e.direction[k];
    EXPECT_NEAR(std::string(e.endType) == kThrough ? std::fabs(dot) : dot, 1.0, 1e-6) << "direction";
    if (e.shape) {
        const Json* shape = milling->Find("shape");
        ASSERT_TRUE(shape && shape->kind == Json::Object);
        EXPECT_EQ(Text(shape->Find("kind")), e.shape);
        for (const Size& s : e.sizes) {
            const Json* v = shape->Find(s.key);
            ASSERT_TRUE(v) << s.key;
            EXPECT_NEAR(v->number, s.value, 1e-6) << s.key;
        }
    }
    const Json* draft = milling->Find("draft");
    ASSERT_TRUE(draft && draft->kind == Json::Object);
    EXPECT_EQ(Text(draft->Find("kind")), "UNIFORM DRAFT");
    EXPECT_NEAR(std::fabs(draft->Find("Draft Angle")->number), e.draft, 1e-6);
    if (e.parent) {
        const Json* parent = f.Find("parent");
        ASSERT_TRUE(parent && parent->kind == Json::Number);
        EXPECT_EQ(static_cast<int>(parent->number), parentIds.at(static_cast<size_t>(e.parent - 1)));
    }
}

std::vector<int> IdsAt(const Json& feature, const char* key) {
    std::vector<int> out;
    const Json* list = feature.Find(key);
    if (list && list->kind == Json::Array)
        for (const Json& item : list->items)
            out.push_back(static_cast<int>(item.number));
    return out;
}

// The links read as a tree: a feature's parent holds it as a child or an island, and no feature
// is its own descendant along child links.
void ExpectSoundRelations(const Json& features, const std::string& json) {
    std::map<int, std::vector<int>> children, islands;
    for (const Json& f : features.items) {
        const int id = static_cast<int>(f.Find("id")->number);
        children[id] = IdsAt(f, "children");
        islands[id] = IdsAt(f, "islands");
    }
    for (const Json& f : features.items) {
        const int id = static_cast<int>(f.Find("id")->number);
        const Json* parent = f.Find("parent");
        if (parent && parent->kind == Json::Number) {
            const int p = static_cast<int>(parent->number);
            const auto holds = [&](const std::vector<int>& list) {
                return std::find(list.begin(), list.end(), id) != list.end();
            };
            EXPECT_TRUE(holds(children[p]) || holds(islands[p]))
                << "#" << id << " names #" << p << " as parent, which holds it neither as child nor island\n"
                << json;
        }
        // Every feature reached from this one along child links, searched for this one.
        std::vector<int> stack = children[id];
        std::set<int> reached;
        while (!stack.empty()) {
            const int next = stack.back();
            stack.pop_back();
            if (!reached.insert(next).second)
                continue;
            EXPECT_NE(next, id) << "#" << id << " is its own descendant\n" << json;
            for (int c : children[next])
                stack.push_back(c);
        }
    }
}

std::string FormName(bool nurbs) {
    return nurbs ? "B-surfaces" : "analytic";
}

TEST(PocketFixturesCommand, EachFixtureShowsItsFeaturesOnBothForms) {
    const fs::path dir = fs::temp_directory_path() / ("kivu_pocket_fixtures_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const Case& c : Cases()) {
        // Both forms give as many features.
        std::vector<size_t> counts;
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + ", " + FormName(nurbs));
            const int body = c.make(nurbs);
            ASSERT_NE(body, 0);
            const fs::path file = dir / (std::string(nurbs ? "bsurf" : "analytic") + ".x_t");
            ASSERT_TRUE(kivu::pk::TransmitPartFile({body}, file.string()).ok());
            PK_ENTITY_delete(1, &body);

            std::string json;
            if (c.run == Run::Command) {
                const toolstest::Captured r =
                    toolstest::RunCommandLine({"--json", "--families", c.families, file.string()});
                ASSERT_EQ(r.status, 0) << r.err;
                json = r.out;
            } else {
                json = RecognizeWithOption(file, c.run);
            }
            Json doc;
            std::string error;
            ASSERT_TRUE(goldentest::ParseJson(json, doc, error)) << error << "\n" << json;
            ASSERT_EQ(doc.Find("parts")->items.size(), 1u);
            const Json& features = *doc.Find("parts")->items[0].Find("features");

            ReadPart part = Read(file);
            ASSERT_NE(part.body, 0);
            std::vector<std::set<int>> expectedFaces;
            for (const Expected& e : c.features) {
                std::set<int> faces;
                if (e.faces.empty()) {
                    faces = CutFaceIndices(part.faces, c.stock);
                } else {
                    for (const Point& p : e.faces) {
                        const int at = FaceIndexAt(part.faces, p);
                        EXPECT_GE(at, 0)
                            << "no single face through (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
                        faces.insert(at);
                    }
                }
                expectedFaces.push_back(faces);
            }
            PK_ENTITY_delete(static_cast<int>(part.parts.size()), part.parts.data());

            counts.push_back(features.items.size());
            if (c.onlyThese) {
                EXPECT_EQ(features.items.size(), c.features.size()) << json;
            }
            // Each expected feature is the one with exactly its faces.
            std::vector<int> ids;
            for (size_t i = 0; i < c.features.size(); ++i) {
                SCOPED_TRACE(std::string("feature ") + std::to_string(i + 1));
                const Json* match = nullptr;
                for (const Json& f : features.items)
                    if (FaceIndicesOf(f) == expectedFaces[i] &&
                        Text(f.Find("display")) == c.features[i].display)
                        match = &f;
                ids.push_back(match ? static_cast<int>(match->Find("id")->number) : 0);
                if (!match) {
                    ADD_FAILURE() << "no feature with the expected faces\n" << json;
                    continue;
                }
                ExpectFeature(*match, c.features[i], ids);
            }
            ExpectSoundRelations(features, json);
            // Each pocket lists its expected islands, and nothing else, as its islands.
            for (size_t i = 0; i < c.features.size(); ++i) {
                if (c.features[i].islands.empty() || !ids[i])
                    continue;
                SCOPED_TRACE(std::string("islands of feature ") + std::to_string(i + 1));
                std::set<int> expected;
                for (int k : c.features[i].islands)
                    expected.insert(ids.at(static_cast<size_t>(k - 1)));
                std::set<int> listed;
                for (const Json& f : features.items)
                    if (static_cast<int>(f.Find("id")->number) == ids[i] && f.Find("islands"))
                        for (const Json& island : f.Find("islands")->items)
                            listed.insert(static_cast<int>(island.number));
                EXPECT_EQ(listed, expected) << json;
            }
        }
        EXPECT_EQ(counts.front(), counts.back()) << c.name;
    }
    fs::remove_all(dir);
}

// A block whose hexagonal passage along z (about (10, 10), corner radius 4) is crossed at half height
// by the passage y in [10, 16], z in [3, 7] along x: the three walls of the hexagon's upper half
// are cut in two, the other three run the whole height.
TopoDS_Shape CrossedHexagonalPassage() {
    BRepBuilderAPI_MakePolygon hexagon;
    for (int k = 0; k < 6; ++k) {
        const double a = k * std::acos(-1.0) / 3.0;
        hexagon.Add(gp_Pnt(10 + 4 * std::cos(a), 10 + 4 * std::sin(a), -1));
    }
    hexagon.Close();
    const TopoDS_Shape prism =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(hexagon.Wire(), true).Face(), gp_Vec(0, 0, 12)).Shape();
    return Cut(Cut(Block(), prism), Box(-1, 10, 3, 21, 16, 7));
}

// The hexagonal passage is one through pocket with every piece of its walls, the pieces beyond the
// crossing passage included: no piece comes out as a slot of its own.
TEST(PocketFixturesCommand, AHexagonalPassageCutByAnotherIsOneThroughPocketOnBothForms) {
    const fs::path dir = fs::temp_directory_path() / ("kivu_hexagon_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<Point> walls;  // a point on each piece of the hexagon's walls
    for (int k = 0; k < 6; ++k) {
        const double a0 = k * std::acos(-1.0) / 3.0, a1 = (k + 1) * std::acos(-1.0) / 3.0;
        const double x = 10 + 2 * (std::cos(a0) + std::cos(a1)), y = 10 + 2 * (std::sin(a0) + std::sin(a1));
        if (k < 3) {
            walls.push_back({x, y, 1.5});
            walls.push_back({x, y, 8.5});
        } else {
            walls.push_back({x, y, 5});
        }
    }
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(FormName(nurbs));
        const int body = pockettest::ToBody(CrossedHexagonalPassage(), nurbs);
        ASSERT_NE(body, 0);
        const fs::path file = dir / (std::string(nurbs ? "bsurf" : "analytic") + ".x_t");
        ASSERT_TRUE(kivu::pk::TransmitPartFile({body}, file.string()).ok());
        PK_ENTITY_delete(1, &body);
        const toolstest::Captured r = toolstest::RunCommandLine({"--json", "--families", "pockets", file.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        Json doc;
        std::string error;
        ASSERT_TRUE(goldentest::ParseJson(r.out, doc, error)) << error;
        const Json& features = *doc.Find("parts")->items[0].Find("features");
        ReadPart part = Read(file);
        ASSERT_NE(part.body, 0);
        std::set<int> hexagon;
        for (const Point& p : walls) {
            const int at = FaceIndexAt(part.faces, p);
            EXPECT_GE(at, 0) << p[0] << " " << p[1] << " " << p[2];
            hexagon.insert(at);
        }
        EXPECT_EQ(hexagon.size(), walls.size());
        int holders = 0;
        for (const Json& f : features.items) {
            const std::set<int> faces = FaceIndicesOf(f);
            std::set<int> common;
            std::set_intersection(faces.begin(), faces.end(), hexagon.begin(), hexagon.end(),
                                  std::inserter(common, common.begin()));
            if (common.empty())
                continue;
            ++holders;
            EXPECT_EQ(Text(f.Find("display")), "Pocket") << r.out;
            EXPECT_EQ(Text(f.Find("milling")->Find("end_type")), kThrough);
            EXPECT_EQ(common, hexagon) << "one pocket holds every piece of the hexagon's walls\n" << r.out;
        }
        EXPECT_EQ(holders, 1) << r.out;
        PK_ENTITY_delete(static_cast<int>(part.parts.size()), part.parts.data());
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
} // namespace pocketcommandtest

