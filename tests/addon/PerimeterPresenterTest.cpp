// The perimeter and open-profile presenter: rows and the feature's node with its face group.
#include <cstdint>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "AddonUiFixtures.h"
#include "MilFixtures.h"
#include "PresenterSketchHost.h"
#include "MIL/para/MDL/kvuPARAInterface.h"
#include "addon/CDisplay.h"
#include "addon/CYMHostAccess.h"
#include "addon/CYMPerimeterFeatureModule.h"
#include "afx/afxcmn.h"
#include "featuremodel/CMfgPerimeterFeature.h"
#include "featuremodel/QVSketch.h"
#include "interfaces/IKIVUEnt.h"
#include "pk/api/pk.h"

namespace {

// Rows are read by index until GetRow returns false, so the list keeps display order and its
// length is the row count. A row without a name keeps its place and comes out as "=value", which
// is how the second and third lines of a direction appear.
std::vector<std::string> PerimeterRowLines(const CDisplay& display) {
    std::vector<std::string> rows;
    CString name, value;
    for (int i = 0; display.GetRow(i, name, value); ++i) rows.push_back(std::string(name) + "=" + std::string(value));
    return rows;
}

TEST(PerimeterRows, BothKindsShowTheSameFourRows) {
    const double up[3] = {0, 0, 1};
    CMfgPerimeterFeature perimeter;
    perimeter.SetSetUpDirection(up);
    perimeter.SetDepth(12.5);
    perimeter.SetLength(80);
    // A negative radius is shown as it stands, "-1.000000", with no clamping and no special text.
    perimeter.SetMinConcaveRadius(-1.0);
    CMfgOpenProfileFeature open;
    open.SetSetUpDirection(up);
    open.SetDepth(3);
    open.SetLength(4);
    open.SetMinConcaveRadius(0.5);
    CYMPerimeterFeatureModule presenter;
    // Four parameters give six lines, because the direction takes one row per coordinate and the
    // name stands on the X row alone. Numbers are printed with six decimals, so 12.5 reads
    // "12.500000".
    EXPECT_EQ(PerimeterRowLines(presenter.GetParameters(&perimeter, CDisplay())),
              (std::vector<std::string>{"SetUp Direction=X: [0.000000]", "=Y: [0.000000]", "=Z: [1.000000]",
                                        "Feature Depth=12.500000", "Feature Length=80.000000",
                                        "Minimum Concave Radius=-1.000000"}));
    EXPECT_EQ(PerimeterRowLines(presenter.GetParameters(&open, CDisplay())),
              (std::vector<std::string>{"SetUp Direction=X: [0.000000]", "=Y: [0.000000]", "=Z: [1.000000]",
                                        "Feature Depth=3.000000", "Feature Length=4.000000",
                                        "Minimum Concave Radius=0.500000"}));
    // A null feature adds nothing: the display passed in was empty and the result is empty too.
    EXPECT_TRUE(PerimeterRowLines(presenter.GetParameters(nullptr, CDisplay())).empty());
}

// Walks depth first and indents by two spaces per level. The starting item itself is not listed,
// so with level 0 its direct children have no indent and their children have two spaces.
void PerimeterTreeLines(CTreeCtrl& tree, HTREEITEM item, int level, std::vector<std::string>& lines) {
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
        lines.push_back(std::string(static_cast<std::size_t>(2 * level), ' ') + std::string(tree.GetItemText(child)));
        PerimeterTreeLines(tree, child, level + 1, lines);
    }
}

TEST(PerimeterNodes, ItemsFaceGroupAndTheParentGroupLeftAlone) {
    uitest::UiHost host;
    HTREEITEM root = host.Tree().InsertItem("Manufacturing Features");
    IKIVUEnt* rootGroup = host.Scene().CreateGroup(0, 0, nullptr, nullptr);
    // The root item carries its scene group as item data, as a host's feature folder would. The
    // group is there so that the test can show, further down, that the presenter adds nothing to
    // it.
    host.Tree().SetItemData(root, reinterpret_cast<DWORD_PTR>(rootGroup));
    host.Scene().CreateFace(61, 0, nullptr, nullptr);
    CMfgPerimeterFeature perimeter;
    AQVList<int> faces;
    faces.Append(61);
    faces.Append(62);  // no entity
    perimeter.SetFaceList(faces);
    CMfgOpenProfileFeature open;  // no faces: no face group
    CYMPerimeterFeatureModule presenter;
    EXPECT_EQ(presenter.AddFeatureNode(&perimeter, root, 4), 1);
    EXPECT_EQ(presenter.AddFeatureNode(&open, root, 5), 1);
    std::vector<std::string> lines;
    PerimeterTreeLines(host.Tree(), root, 0, lines);
    // The perimeter has no profile body here, so nothing hangs under it, and its face group gets
    // no tree item. The open profile has an "OuterProfileSketch" item although its sketch was not
    // set.
    EXPECT_EQ(lines, (std::vector<std::string>{"Perimeter Feature 4", "Open Profile Feature 5", "  OuterProfileSketch"}));
    HTREEITEM item = host.Tree().GetChildItem(root);
    auto* group = reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(item));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetId(), 9);
    // The face group is the first member of the feature's group. Tag 62 finds no entity in the
    // scene and is left out, so the face group holds face 61 and its second place is empty.
    IKIVUEnt* faceGroup = group->GetMemberAt(0);
    ASSERT_NE(faceGroup, nullptr);
    EXPECT_EQ(faceGroup->GetMemberAt(0), host.Scene().FindEntity(61));
    EXPECT_EQ(faceGroup->GetMemberAt(1), nullptr);
    auto* faceEnt = static_cast<kivu::test::TestEnt*>(faceGroup);
    EXPECT_EQ(std::vector<float>(faceEnt->m_color, faceEnt->m_color + 4), (std::vector<float>{1.0f, 0.5f, 0.5f, 1.0f}));
    auto* openGroup = reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(host.Tree().GetNextSiblingItem(item)));
    ASSERT_NE(openGroup, nullptr);
    EXPECT_EQ(openGroup->GetMemberAt(0), nullptr);
    // Both features have been added by now and the parent's group is still empty: the new groups
    // are reached through the item data of their own tree items.
    EXPECT_EQ(rootGroup->GetMemberAt(0), nullptr);
    CMfgFeature* other = nullptr;
    EXPECT_EQ(presenter.AddFeatureNode(other, root, 6), 0);
    EXPECT_EQ(presenter.RemoveFeatureDisplay(nullptr, root), 0);
    // Removal deletes the outline body under its own tag and nothing registered under the
    // feature's address.
    const long long addressId = static_cast<long long>(reinterpret_cast<std::intptr_t>(&perimeter));
    host.Scene().CreateFace(addressId, 0, nullptr, nullptr);
    host.Scene().CreateFace(71, 0, nullptr, nullptr);
    perimeter.SetProfileBody(71);
    EXPECT_EQ(presenter.RemoveFeatureDisplay(&perimeter, root), 1);
    EXPECT_EQ(host.Scene().FindEntity(71), nullptr);
    EXPECT_NE(host.Scene().FindEntity(addressId), nullptr);
    // Tag 71 names a scene face and not a kernel body. The feature owns its profile body, so the
    // tag is cleared before the feature goes out of scope.
    perimeter.SetProfileBody(0);
}

// Kernel curves in the plane z = 0, centred at the origin.
PK_AXIS2_sf_t PerimeterFrame() {
    // The reference direction is x and the axis is z, so curve parameter 0 lies on the positive x
    // axis and the angle grows towards positive y. The start and end checks in the sketch cases
    // depend on this orientation.
    PK_AXIS2_sf_t frame;
    frame.location.coord[0] = frame.location.coord[1] = frame.location.coord[2] = 0;
    frame.axis.coord[0] = frame.axis.coord[1] = 0;
    frame.axis.coord[2] = 1;
    frame.ref_direction.coord[0] = 1;
    frame.ref_direction.coord[1] = frame.ref_direction.coord[2] = 0;
    return frame;
}

int PerimeterCircle(double radius) {
    // The kernel has to run before a curve can be created, and each of the curve builders starts
    // it for itself, so the cases don't depend on one another's order. If creation fails, the
    // expectation reports it and the tag returned stays 0.
    miltest::StartKernel();
    PK_CIRCLE_sf_t sf;
    sf.basis_set = PerimeterFrame();
    sf.radius = radius;
    PK_CIRCLE_t circle = 0;
    EXPECT_EQ(PK_CIRCLE_create(&sf, &circle), PK_ERROR_no_errors);
    return circle;
}

int PerimeterEllipse(double r1, double r2) {
    miltest::StartKernel();
    PK_ELLIPSE_sf_t sf;
    sf.basis_set = PerimeterFrame();
    // R1 lies along the reference direction, here x, and R2 along y. With radii 8 and 3 the curve
    // is (8 cos t, 3 sin t), so t = 0 gives (8, 0) and t = pi gives (-8, 0).
    sf.R1 = r1;
    sf.R2 = r2;
    PK_ELLIPSE_t ellipse = 0;
    EXPECT_EQ(PK_ELLIPSE_create(&sf, &ellipse), PK_ERROR_no_errors);
    return ellipse;
}

int PerimeterLine() {
    miltest::StartKernel();
    PK_LINE_sf_t sf;
    // The line runs through the origin along x with a unit direction, so its parameter is the
    // distance travelled: the points x = 0 and x = 10 are a parameter span of 10 apart.
    sf.basis_set.location.coord[0] = sf.basis_set.location.coord[1] = sf.basis_set.location.coord[2] = 0;
    sf.basis_set.axis.coord[0] = 1;
    sf.basis_set.axis.coord[1] = sf.basis_set.axis.coord[2] = 0;
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    return line;
}

// One line is six numbers, the start point's x, y, z and then the end point's. Index 3 is
// therefore the end's x and index 4 its y.
typedef std::vector<std::array<double, 6>> PerimeterLines;

// Every end of every line at the distance r from the origin (within the chordal projection).
bool PerimeterOnCircle(const PerimeterLines& lines, double r) {
    // An index of 3 * end selects the start point for 0 and the end point for 1. An empty list
    // passes, so callers check the number of lines first.
    for (const auto& l : lines)
        for (int end = 0; end < 2; ++end)
            if (std::fabs(std::hypot(l[3 * end], l[3 * end + 1]) - r) > 1e-6 || std::fabs(l[3 * end + 2]) > 1e-9)
                return false;
    return true;
}

// Each line starts where the one before it ended.
bool PerimeterConnected(const PerimeterLines& lines) {
    // Starts at the second line, so a list of none or one counts as connected. It compares indexes
    // 0 to 2 of a line with 3 to 5 of its predecessor.
    for (std::size_t i = 1; i < lines.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (std::fabs(lines[i][k] - lines[i - 1][3 + k]) > 1e-9) return false;
    return true;
}

TEST(PerimeterSketch, EntitiesBecomeStraightSegments) {
    // About 3.5355, the x and y of the point at 45 degrees on a circle of radius 5. It is the
    // middle point that tells the quarter arc from the three-quarter arc with the same ends.
    const double h = 5 / std::sqrt(2.0);
    // The entity is built by a function, so its kernel curve is created when the case runs and not
    // while the table is being filled. The check is null for cases that draw nothing.
    struct Case {
        const char* what;
        std::function<QVSketchEntity*()> make;
        std::size_t lines;
        std::function<bool(const PerimeterLines&)> check;
    } cases[] = {
        {"line", [] { return new QVSketchLine(QVPosition(1, 2, 3), QVPosition(4, 5, 6)); }, 1,
         [](const PerimeterLines& l) { return l[0] == std::array<double, 6>{1, 2, 3, 4, 5, 6}; }},
        {"full circle",
         [] {
             // Start and end coincide at (5, 0, 0), which makes it a full circle, and the middle
             // point lies opposite at (-5, 0, 0). The curve tag set next is needed: the circle
             // without one, further down, draws no lines.
             auto* c = new QVSketchCircle(QVPosition(0, 0, 0), QVPosition(5, 0, 0), QVPosition(5, 0, 0),
                                          QVPosition(-5, 0, 0));
             c->SetCurveTag(PerimeterCircle(5));
             return c;
         },
         36, [](const PerimeterLines& l) { return PerimeterOnCircle(l, 5) && PerimeterConnected(l); }},
        {"quarter arc",
         [h] {
             auto* c = new QVSketchCircle(QVPosition(0, 0, 0), QVPosition(5, 0, 0), QVPosition(0, 5, 0),
                                          QVPosition(h, h, 0));
             c->SetCurveTag(PerimeterCircle(5));
             return c;
         },
         16,
         [](const PerimeterLines& l) {
             // The first start x and the last end y are compared exactly, so the arc must run from
             // (5, 0) to (0, 5) in that direction without rounding at its ends.
             return PerimeterOnCircle(l, 5) && PerimeterConnected(l) && l.front()[0] == 5 && l.back()[4] == 5;
         }},
        // A full ellipse runs over the whole parameter range, 0 to 2 pi: 30 + 6 segments.
        {"full ellipse",
         [] {
             auto* e = new QVSketchEllipse(QVPosition(0, 0, 0), QVPosition(8, 0, 0), QVPosition(0, 3, 0));
             e->SetCurveTag(PerimeterEllipse(8, 3));
             return e;
         },
         36,
         [](const PerimeterLines& l) {
             // The last end point must meet the first start point, which shows that the segments
             // cover the whole turn and leave no gap.
             return PerimeterConnected(l) && std::fabs(l.front()[0] - l.back()[3]) < 1e-9 &&
                    std::fabs(l.front()[1] - l.back()[4]) < 1e-9;
         }},
        // Half ellipses: 30 + pi segments on the side of the middle point, the lower half by a
        // parameter range shifted by pi.
        {"upper half ellipse",
         [] {
             auto* e = new QVSketchEllipse(QVPosition(0, 0, 0), QVPosition(8, 0, 0), QVPosition(0, 3, 0),
                                           QVPosition(8, 0, 0), QVPosition(-8, 0, 0), QVPosition(0, 3, 0));
             e->SetCurveTag(PerimeterEllipse(8, 3));
             return e;
         },
         33,
         [](const PerimeterLines& l) {
             // With even steps segment 16 of 33 starts at 16 * pi / 33, about 1.523, where y is 3
             // * sin(1.523), about 2.997. A value above 2.9 thus proves that the upper side was
             // drawn.
             return PerimeterConnected(l) && std::fabs(l.front()[0] - 8) < 1e-9 && l[16][1] > 2.9;
         }},
        {"lower half ellipse",
         [] {
             // The ends are the same as for the upper half and the middle point alone differs. The
             // shifted range runs from pi to 2 pi, so drawing begins at (-8, 0), the sketch's end
             // point, and not at its start.
             auto* e = new QVSketchEllipse(QVPosition(0, 0, 0), QVPosition(8, 0, 0), QVPosition(0, 3, 0),
                                           QVPosition(8, 0, 0), QVPosition(-8, 0, 0), QVPosition(0, -3, 0));
             e->SetCurveTag(PerimeterEllipse(8, 3));
             return e;
         },
         33,
         [](const PerimeterLines& l) {
             return PerimeterConnected(l) && std::fabs(l.front()[0] + 8) < 1e-9 && l[16][1] < -2.9;
         }},
        // Catch-all entities follow their curve: 30 + the parameter span of 10.
        {"polyline over a line",
         [] {
             const QVPosition points[2] = {QVPosition(0, 0, 0), QVPosition(10, 0, 0)};
             auto* u = new QVSketchUnknown(2, points);
             u->SetStartPos(points[0]);
             u->SetEndPos(points[1]);
             u->SetCurveTag(PerimeterLine());
             return u;
         },
         40, [](const PerimeterLines& l) { return PerimeterConnected(l) && l.back()[3] == 10; }},
        {"circle without a curve", [] { return new QVSketchCircle(); }, 0, nullptr},
        {"point", [] { return new QVSketchPoint(QVPosition(1, 1, 1)); }, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVSketch sketch;
        sketch.AddEntity(c.make());
        uitest::RecordingSketch drawing;
        CYMPerimeterFeatureModule::DrawSketch(sketch, &drawing);
        // The count must hold before the check runs, because the checks read fixed places such as
        // l[0], l[16] and front(). A mismatch ends the whole test here.
        ASSERT_EQ(drawing.m_lines.size(), c.lines);
        if (c.check) {
            EXPECT_TRUE(c.check(drawing.m_lines));
        }
        // Colour and own material are expected for the cases without lines as well, so they are
        // set whether or not an entity draws anything.
        EXPECT_EQ(std::vector<float>(drawing.m_color, drawing.m_color + 4), (std::vector<float>{0, 1, 0, 1}));
        EXPECT_EQ(drawing.m_ownMaterial, 1);
    }
    // A sketch of several entities keeps drawing past the ones that give nothing.
    QVSketch mixed;
    mixed.AddEntity(new QVSketchPoint(QVPosition(0, 0, 0)));
    mixed.AddEntity(new QVSketchLine(QVPosition(0, 0, 0), QVPosition(1, 0, 0)));
    mixed.AddEntity(new QVSketchCircle());
    mixed.AddEntity(new QVSketchLine(QVPosition(1, 0, 0), QVPosition(1, 1, 0)));
    uitest::RecordingSketch drawing;
    CYMPerimeterFeatureModule::DrawSketch(mixed, &drawing);
    EXPECT_EQ(drawing.m_lines.size(), 2u);
    // With no drawing to receive lines the call has to return quietly; there is no result to
    // compare.
    CYMPerimeterFeatureModule::DrawSketch(mixed, nullptr);
}

TEST(PerimeterSketch, OpenProfileDrawsItsOuterSketchInTheView) {
    uitest::SketchHost host;
    HTREEITEM root = host.Tree().InsertItem("Manufacturing Features");
    CMfgOpenProfileFeature open;
    QVSketch sketch;
    auto* arc = new QVSketchCircle(QVPosition(0, 0, 0), QVPosition(5, 0, 0), QVPosition(0, 5, 0),
                                   QVPosition(5 / std::sqrt(2.0), 5 / std::sqrt(2.0), 0));
    arc->SetCurveTag(PerimeterCircle(5));
    sketch.AddEntity(arc);
    sketch.AddEntity(new QVSketchLine(QVPosition(0, 5, 0), QVPosition(0, 0, 0)));
    open.SetProfileSketch(sketch);
    CYMPerimeterFeatureModule presenter;
    ASSERT_EQ(presenter.AddFeatureNode(&open, root, 2), 1);
    // The first step down reaches the feature's item and the second its sketch item.
    HTREEITEM sketchItem = host.Tree().GetChildItem(host.Tree().GetChildItem(root));
    ASSERT_NE(sketchItem, nullptr);
    EXPECT_EQ(std::string(host.Tree().GetItemText(sketchItem)), "OuterProfileSketch");
    auto* group = reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(sketchItem));
    ASSERT_EQ(host.m_sketchView.m_manager.m_sketches.size(), 1u);
    uitest::RecordingSketch* drawn = host.m_sketchView.m_manager.m_sketches[0].get();
    EXPECT_EQ(group->GetId(), 9);
    EXPECT_EQ(group->GetData(), &open);
    EXPECT_EQ(group->GetMemberAt(0), drawn);
    EXPECT_EQ(drawn->m_lines.size(), 17u);  // the arc's 16 and the line
    // Lines follow the order of the entities, so the arc's 16 come first. The closing line ends at
    // the centre, at distance 0, and would fail the radius check if it were included.
    EXPECT_TRUE(PerimeterOnCircle(PerimeterLines(drawn->m_lines.begin(), drawn->m_lines.begin() + 16), 5));
    EXPECT_EQ(host.m_sketchView.m_redraws, 1);
}

// The part access function captures nothing, so the session reaches it through this variable.
IKIVUPARAInterface* g_perimeterSession = nullptr;

TEST(PerimeterNodes, OutlineSheetDrawnByTheSession) {
    uitest::UiHost host;
    miltest::StartKernel();
    kvuPARAInterface session(&host.Scene(), &host);
    g_perimeterSession = &session;
    CYMSetActivePartAccess([](CYMActivePart& part) {
        part.session = g_perimeterSession;
        return true;
    });
    HTREEITEM root = host.Tree().InsertItem("Manufacturing Features");
    CMfgPerimeterFeature perimeter;
    const miltest::Prism outline = miltest::MakeBlockPrism();
    perimeter.SetProfileBody(outline.body);  // the feature owns it
    CYMPerimeterFeatureModule presenter;
    ASSERT_EQ(presenter.AddFeatureNode(&perimeter, root, 1), 1);
    // The access function and the pointer are both withdrawn once the node exists. The session is
    // local to this test, and a pointer kept beyond it would dangle.
    CYMSetActivePartAccess(nullptr);
    g_perimeterSession = nullptr;
    std::vector<std::string> lines;
    PerimeterTreeLines(host.Tree(), root, 0, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Perimeter Feature 1", "  Outline Profile", "    Outline Sheet"}));
    HTREEITEM item = host.Tree().GetChildItem(root);
    HTREEITEM outlineItem = host.Tree().GetChildItem(item);
    auto* group = reinterpret_cast<kivu::test::TestEnt*>(host.Tree().GetItemData(outlineItem));
    ASSERT_NE(group, nullptr);
    int image = -1, selected = -1;
    host.Tree().GetItemImage(outlineItem, image, selected);
    EXPECT_EQ(image, 9);
    EXPECT_EQ(group->GetId(), 9);
    EXPECT_EQ(group->GetData(), &perimeter);
    // The group points back to its own tree item and, through its data, to the feature, so a group
    // picked in the scene can lead to both.
    EXPECT_EQ(group->GetData2(), outlineItem);
    EXPECT_EQ(std::vector<float>(group->m_color, group->m_color + 4), (std::vector<float>{0, 1, 1, 1}));
    EXPECT_EQ(std::vector<float>(group->m_highlight, group->m_highlight + 4), (std::vector<float>{1, 0, 0, 1}));
    // The sheet drawn by the session is registered in the scene under the kernel body's tag. One
    // entity must therefore serve as the group's first member and as the item data of "Outline
    // Sheet".
    IKIVUEnt* sheet = host.Scene().FindEntity(outline.body);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(group->GetMemberAt(0), sheet);
    EXPECT_EQ(reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(host.Tree().GetChildItem(outlineItem))), sheet);
    auto* featureGroup = reinterpret_cast<IKIVUEnt*>(host.Tree().GetItemData(item));
    EXPECT_EQ(featureGroup->GetMemberAt(0), group);
    EXPECT_EQ(host.Scene().m_aux.back(), group);
}

}  // namespace
