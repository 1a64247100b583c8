// The graphical-output entries: facets gathered per face into the scene, fault words for what is
// not handled, preview line drawing, and the facet tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MIL/para/MDL/kvuGraphicalOutput.h"
#include "MIL/para/MDL/kvuPARAInterface.h"
#include "SessionRecorder.h"

namespace {

using sessiontest::RecordingApp;
using sessiontest::RecordingDevice;
using sessiontest::RecordingScene;

// Open, Output and Close call the three graphical-output entries the way a kernel does, with each
// count and array passed by pointer, and return the fault word that the entry wrote. The tests
// chain them in the order of a real rendering: open a face, output its facets, close it. The
// results then show up in the recording scene, the facet buffer or the preview device.
int Open(int type, std::vector<int> tags = {}, std::vector<double> geom = {}) {
    // The start value is neither of the results the tests expect, 0 or PK_GO_fault_unhandled_c, so
    // an entry that returns without writing its fault word is noticed.
    int fault = 99;
    const int nt = static_cast<int>(tags.size());
    const int ng = static_cast<int>(geom.size());
    const int nl = 0;
    kvuGoOpenSegment(&type, &nt, tags.data(), &ng, geom.data(), &nl, nullptr, &fault);
    return fault;
}

// The geometry count is a separate argument because it isn't always the number of doubles. A facet
// passes 6 for its 18 doubles, three positions and three normals, while a circle passes 7 for 7
// doubles. Tests can also pass a count that is too small.
int Output(int type, int ngeom, std::vector<double> geom, std::vector<int> lineTypes,
           std::vector<int> tags = {}) {
    int fault = 99;
    const int nt = static_cast<int>(tags.size());
    const int nl = static_cast<int>(lineTypes.size());
    kvuGoOutputSegment(&type, &nt, tags.data(), &ngeom, geom.data(), &nl, lineTypes.data(), &fault);
    return fault;
}

int Close(int type, std::vector<int> tags = {}) {
    int fault = 99;
    const int nt = static_cast<int>(tags.size());
    // One zero serves as both the geometry count and the line-type count, which is why the two
    // arrays can be null.
    const int zero = 0;
    kvuGoCloseSegment(&type, &nt, tags.data(), &zero, nullptr, &zero, nullptr, &fault);
    return fault;
}

// A facet whose 18 doubles are base, base + 1, ... (positions and normals interleaved by the buffer).
std::vector<double> Facet(double base) {
    // All 18 values differ, so a value found in the buffer tells which input slot it came from:
    // Facet(100.0) has 109 in slot 9, the x of the first normal.
    std::vector<double> g(18);
    for (int i = 0; i < 18; ++i)
        g[static_cast<std::size_t>(i)] = base + i;
    return g;
}

// The three words are the kind of facet data, the number of facets and the number of vertices. The
// fault table below changes them one at a time.
const std::vector<int> kOneTriangle = {PK_GO_line_type_facet_normals_c, 1, 3};

// The output entries take no object argument. They find their target through the current interface
// and the preview flag, which are shared by the whole process, so the fixture sets both before
// each test and resets both afterwards.
class GraphicalOutput : public ::testing::Test {
protected:
    void SetUp() override {
        SetPreviewFlag(0);
        SetCurrentKernelInterface(&object);
    }
    void TearDown() override {
        // TearDown runs while the members still exist, so the shared pointer is cleared before the
        // object it names is destroyed.
        SetCurrentKernelInterface(nullptr);
        SetPreviewFlag(0);
    }
    RecordingScene scene;
    RecordingApp app;
    // Declared after scene and app because it is given their addresses: members are built in this
    // order and destroyed in reverse, so both outlive it.
    kvuPARAInterface object{&scene, &app};
};

TEST_F(GraphicalOutput, FacetsOfAFaceBecomeOneSmoothFaceEntity) {
    EXPECT_EQ(Open(PK_GO_segment_body_c, {10}), 0);
    EXPECT_EQ(Open(PK_GO_segment_face_c, {11}), 0);
    EXPECT_EQ(Output(PK_GO_segment_facet_c, 6, Facet(0.0), kOneTriangle, {11}), 0);
    EXPECT_EQ(Output(PK_GO_segment_facet_c, 6, Facet(100.0), kOneTriangle, {11}), 0);
    // The count is in doubles, 18 for each of the two facets, and is read before the face is
    // closed because closing empties the buffer.
    EXPECT_EQ(GetFacetBufferUsed(), 36);
    EXPECT_EQ(Close(PK_GO_segment_face_c, {11}), 0);
    EXPECT_EQ(Close(PK_GO_segment_body_c, {10}), 0);

    ASSERT_EQ(scene.Count("SmoothFace"), 1);
    const sessiontest::RecordedEntity* face = scene.Find(11);
    ASSERT_NE(face, nullptr);
    // Per corner: position (geometry 0..8 in threes), then its normal (geometry 9..17).
    const double firstCorners[18] = {0, 1, 2, 9, 10, 11, 3, 4, 5, 12, 13, 14, 6, 7, 8, 15, 16, 17};
    ASSERT_EQ(face->values.size(), 36u);
    // Both facets must be reordered in the same way, the second one 18 places on. For i = 3 the
    // source slot is 9, so values[3] is 9 and values[21] is 109.
    for (int i = 0; i < 18; ++i) {
        EXPECT_DOUBLE_EQ(face->values[static_cast<std::size_t>(i)], firstCorners[i]) << i;
        EXPECT_DOUBLE_EQ(face->values[static_cast<std::size_t>(18 + i)], 100.0 + firstCorners[i]) << i;
    }
    // The face carries the object's current material: the scene's default colours.
    ASSERT_TRUE(face->hasMaterial);
    EXPECT_FLOAT_EQ(face->material.m_color[0], 0.25f);
    EXPECT_FLOAT_EQ(face->material.m_highlight[1], 0.75f);
    // One step for one face, although two facets were output and a body was closed as well.
    EXPECT_EQ(app.Steps(), 1);
    EXPECT_EQ(GetFacetBufferUsed(), 0);
    // Closing the face gives the storage back and doesn't just reset the fill count.
    EXPECT_EQ(GetFacetBufferCapacity(), 0);
}

TEST_F(GraphicalOutput, FaceWithoutFacetsStillGetsAnEntity) {
    Open(PK_GO_segment_face_c, {21});
    EXPECT_EQ(Close(PK_GO_segment_face_c, {21}), 0);
    ASSERT_NE(scene.Find(21), nullptr);
    EXPECT_TRUE(scene.Find(21)->values.empty());
}

TEST_F(GraphicalOutput, BufferGrowsInBlocksAndIsHandedOverInOneCall) {
    Open(PK_GO_segment_face_c, {31});
    // 55 facets of 18 doubles make 990, which still fits the first block of 1000. The next facet
    // needs 1008 and forces the second block, and the 120 facets in all need 2160, so the buffer
    // must grow once more past 2000.
    for (int i = 0; i < 55; ++i)
        Output(PK_GO_segment_facet_c, 6, Facet(i), kOneTriangle);
    EXPECT_EQ(GetFacetBufferUsed(), 990);
    EXPECT_EQ(GetFacetBufferCapacity(), 1000);
    Output(PK_GO_segment_facet_c, 6, Facet(55), kOneTriangle);
    EXPECT_EQ(GetFacetBufferCapacity(), 2000);
    for (int i = 56; i < 120; ++i)
        Output(PK_GO_segment_facet_c, 6, Facet(i), kOneTriangle);
    Close(PK_GO_segment_face_c, {31});
    ASSERT_EQ(scene.Count("SmoothFace"), 1);
    ASSERT_EQ(scene.Find(31)->values.size(), 120u * 18u);
    // The last facet starts at slot 119 x 18 and its first value equals its base, so data added
    // after several growths has landed in the right place.
    EXPECT_DOUBLE_EQ(scene.Find(31)->values[119 * 18], 119.0);
    // A new face starts with an empty buffer.
    Open(PK_GO_segment_face_c, {32});
    Output(PK_GO_segment_facet_c, 6, Facet(7), kOneTriangle);
    Close(PK_GO_segment_face_c, {32});
    // 18 and not 2178, so nothing of the previous face is carried over.
    EXPECT_EQ(scene.Find(32)->values.size(), 18u);
}

TEST_F(GraphicalOutput, FaultWordsOfUnhandledOutput) {
    const int unhandled = PK_GO_fault_unhandled_c;
    // Facets and lines are accepted as output only; opening or closing a segment of these types is
    // answered as unhandled.
    EXPECT_EQ(Open(PK_GO_segment_facet_c), unhandled);
    EXPECT_EQ(Open(PK_GO_segment_line_first_c), unhandled);
    EXPECT_EQ(Close(PK_GO_segment_facet_c), unhandled);
    EXPECT_EQ(Close(PK_GO_segment_line_first_c), unhandled);
    // A face is open during the whole table so that any facet wrongly accepted would be gathered
    // and show up in the final size check.
    Open(PK_GO_segment_face_c, {41});
    struct Case {
        const char* what;
        int type;
        std::vector<int> lineTypes;
        int ngeom;
        int fault;
    };
    const Case cases[] = {
        {"one triangle with normals", PK_GO_segment_facet_c, kOneTriangle, 6, 0},
        {"two facets in one output",
         PK_GO_segment_facet_c,
         {PK_GO_line_type_facet_normals_c, 2, 3},
         6,
         unhandled},
        {"a quadrilateral", PK_GO_segment_facet_c, {PK_GO_line_type_facet_normals_c, 1, 4}, 6, unhandled},
        {"a facet without normals", PK_GO_segment_facet_c, {3007, 1, 3}, 6, unhandled},
        {"no line-type data", PK_GO_segment_facet_c, {}, 6, unhandled},
        {"too little geometry", PK_GO_segment_facet_c, kOneTriangle, 3, unhandled},
        {"first ignored type", PK_GO_segment_ignored_1_c, {}, 0, 0},
        {"second ignored type", PK_GO_segment_ignored_2_c, {}, 0, 0},
        {"line output outside a preview",
         PK_GO_segment_line_first_c,
         {PK_GO_line_type_line_c, 0, 0, 0},
         2,
         0},
        {"another segment type", 2001, {}, 0, unhandled},
    };
    // Every case passes the same 18 doubles, whatever count it states. The "too little geometry"
    // case must therefore be refused because of its count of 3, not because the data runs out.
    for (const Case& c : cases)
        EXPECT_EQ(Output(c.type, c.ngeom, Facet(0.0), c.lineTypes), c.fault) << c.what;
    Close(PK_GO_segment_face_c, {41});
    // Only the one well-formed facet reached the face.
    EXPECT_EQ(scene.Find(41)->values.size(), 18u);
}

TEST_F(GraphicalOutput, NothingIsDrawnWithoutACurrentObject) {
    SetCurrentKernelInterface(nullptr);
    Open(PK_GO_segment_face_c, {51});
    Output(PK_GO_segment_facet_c, 6, Facet(0.0), kOneTriangle);
    // Having no current object is not a fault: the entry answers 0 and simply has nowhere to put
    // an entity.
    EXPECT_EQ(Close(PK_GO_segment_face_c, {51}), 0);
    EXPECT_EQ(scene.Count("SmoothFace"), 0);
    EXPECT_EQ(GetFacetBufferUsed(), 0);
}

TEST_F(GraphicalOutput, DestroyedObjectIsNoLongerCurrent) {
    {
        kvuPARAInterface temporary(&scene, &app);
        SetCurrentKernelInterface(&temporary);
    }
    // The destructor clears the shared pointer, which would otherwise point at a dead object. It
    // does not bring back the fixture's own object, which was current before.
    EXPECT_EQ(GetCurrentKernelInterface(), nullptr);
}

// ---- Preview ------------------------------------------------------------------------------------

class GraphicalOutputPreview : public GraphicalOutput {
protected:
    void SetUp() override {
        // The base version must run first, because it makes the object current and lowers the
        // preview flag. Run last, it would undo the flag raised below.
        GraphicalOutput::SetUp();
        ASSERT_TRUE(sessiontest::EnsureSession());
        // The rectangle is 200 wide and 100 high with its corner at (10, 20); the expected scales
        // and offsets below all follow from these numbers.
        const RECT rect = {10, 20, 210, 120};
        ASSERT_EQ(object.PreviewPart(nullptr, nullptr, &rect), 1);
        SetPreviewFlag(1);
    }
    // Fits a body of view box (0, 0) to (w, h) and points to the device.
    void Fit(double w, double h) { EXPECT_EQ(Open(PK_GO_segment_body_c, {1}, {0, 0, 0, w, h, 1}), 0); }
    void Line(std::vector<double> geom, int lineType, int ngeom, int word4 = 0) {
        // Strokes of an earlier call are dropped so that a test counts this shape alone. The fault
        // word must be 0 even for shapes that draw nothing, such as an unknown line type.
        device.strokes.clear();
        EXPECT_EQ(Output(PK_GO_segment_line_first_c, ngeom, geom, {lineType, 0, 0, word4}), 0);
    }
    RecordingDevice device;
};

TEST_F(GraphicalOutputPreview, BodyBoxFitsThePictureIntoTheRectangle) {
    Fit(100.0, 50.0);
    // scale = 200 / 100 x 0.95; x = (200 - 190) x 0.5 + 10; y = (100 - 95) x 0.5 + 20.
    EXPECT_DOUBLE_EQ(object.GetPreviewScale(), 1.9);
    EXPECT_EQ(object.GetPreviewXOffset(), 15);
    // The offset works out as 22.5 and is kept as a whole number with the fraction dropped, so 22.
    EXPECT_EQ(object.GetPreviewYOffset(), 22);
    // A body open in a preview does nothing else: faces are not buffered, no entity is made.
    EXPECT_EQ(Open(PK_GO_segment_face_c, {2}), 0);
    EXPECT_EQ(Close(PK_GO_segment_face_c, {2}), 0);
    EXPECT_EQ(scene.Count("SmoothFace"), 0);
}

// A body without extent in the view plane is not divided by.
TEST_F(GraphicalOutputPreview, FlatBodyBoxKeepsAFiniteScale) {
    Fit(0.0, 0.0);
    EXPECT_DOUBLE_EQ(object.GetPreviewScale(), 1.0);
    // With scale 1 and no extent the picture is a point in the middle of the rectangle: 200 x 0.5
    // + 10 = 110 and 100 x 0.5 + 20 = 70.
    EXPECT_EQ(object.GetPreviewXOffset(), 110);
    EXPECT_EQ(object.GetPreviewYOffset(), 70);
}

TEST_F(GraphicalOutputPreview, ShapesOfTheLineTypes) {
    struct Case {
        const char* what;
        int lineType;
        std::vector<double> geom;
        // Lines and polylines count points, so 2 goes with 6 doubles. Circles, arcs and ellipses
        // count single numbers, 7, 13 and 11 when complete.
        int ngeom;
        int word4;
        // One more than the number of segments, because the move to the start is recorded too:
        // twelve segments give 13. An arc too short for one whole step is still drawn as a single
        // segment, giving 2.
        std::size_t strokes;
    };
    const double quarter = std::acos(-1.0) / 2.0;
    const std::vector<Case> cases = {
        {"line", PK_GO_line_type_line_c, {0, 0, 0, 10, 20, 0}, 2, 0, 2},
        {"polyline of three points", PK_GO_line_type_polyline_c, {0, 0, 0, 1, 0, 0, 1, 1, 0}, 3, 0, 3},
        {"polyline of one point", PK_GO_line_type_polyline_c, {0, 0, 0}, 1, 0, 0},
        {"full circle: twelve segments", PK_GO_line_type_circle_c, {50, 50, 0, 0, 0, 1, 20}, 7, 0, 13},
        // A turn counts as 6.283185308, a little more than 2 pi, so a quarter makes two segments.
        {"quarter arc",
         PK_GO_line_type_arc_c,
         {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, std::cos(quarter), std::sin(quarter), 0},
         13,
         0,
         3},
        {"arc under a twelfth of a turn",
         PK_GO_line_type_arc_c,
         {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0.99, 0.141067, 0},
         13,
         0,
         2},
        {"full ellipse", PK_GO_line_type_ellipse_c, {50, 50, 0, 1, 0, 0, 0, 1, 0, 40, 20}, 11, 0, 13},
        {"circle of radius 0", PK_GO_line_type_circle_c, {5, 5, 0, 0, 0, 1, 0}, 7, 0, 0},
        {"circle without its radius", PK_GO_line_type_circle_c, {5, 5, 0, 0, 0, 1}, 6, 0, 0},
        {"skipped by its fourth word",
         PK_GO_line_type_line_c,
         {0, 0, 0, 10, 20, 0},
         2,
         PK_GO_line_type_skip_c,
         0},
        {"unknown line type", 3007, {0, 0, 0, 10, 20, 0}, 2, 0, 0},
    };
    object.SetPreviewDevice(&device);
    // The fit must come before any line, since the scale and offsets it sets turn body coordinates
    // into device units.
    Fit(100.0, 50.0);
    for (const Case& c : cases) {
        Line(c.geom, c.lineType, c.ngeom, c.word4);
        ASSERT_EQ(device.strokes.size(), c.strokes) << c.what;
        if (device.strokes.empty())
            continue;
        EXPECT_TRUE(device.strokes.front().move) << c.what;
        // One move followed only by draws means that each shape is a single connected path.
        for (std::size_t i = 1; i < device.strokes.size(); ++i)
            EXPECT_FALSE(device.strokes[i].move) << c.what;
    }
    // The line's end points in device units: scale 1.9, offsets 15 and 22, z ignored.
    Line({0, 0, 0, 10, 20, 7}, PK_GO_line_type_line_c, 2);
    ASSERT_EQ(device.strokes.size(), 2u);
    EXPECT_EQ(device.strokes[0].x, 15);
    EXPECT_EQ(device.strokes[0].y, 22);
    // 10 x 1.9 + 15 = 34 and 20 x 1.9 + 22 = 60. The z of 7 at this end has no effect on either.
    EXPECT_EQ(device.strokes[1].x, 34);
    EXPECT_EQ(device.strokes[1].y, 60);
    // The full circle closes on itself and keeps its radius.
    Line({50, 50, 0, 0, 0, 1, 20}, PK_GO_line_type_circle_c, 7);
    ASSERT_EQ(device.strokes.size(), 13u);
    EXPECT_EQ(device.strokes.front().x, device.strokes.back().x);
    EXPECT_EQ(device.strokes.front().y, device.strokes.back().y);
    for (const auto& s : device.strokes) {
        // This undoes the scale and offset to get back to body units. One device unit is 1 / 1.9,
        // about 0.53, so an error of up to one unit on both axes shifts a point by about 0.75,
        // within the tolerance of 1.0.
        const double dx = (s.x - 15) / 1.9 - 50.0;
        const double dy = (s.y - 22) / 1.9 - 50.0;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 20.0, 1.0);
    }
    // Outside a preview, line output draws nothing.
    SetPreviewFlag(0);
    Line({0, 0, 0, 10, 20, 0}, PK_GO_line_type_line_c, 2);
    EXPECT_TRUE(device.strokes.empty());
}

// ---- Facet tolerances ----------------------------------------------------------------------------

TEST(GraphicalOutputTolerances, FollowTheBodysLeastExtent) {
    // This test doesn't use the fixture, so it starts the session itself; the precision query
    // below depends on it.
    ASSERT_TRUE(sessiontest::EnsureSession());
    double precision = 0.0;
    ASSERT_EQ(PK_SESSION_ask_precision(&precision), PK_ERROR_no_errors);
    struct Case {
        const char* what;
        PK_BOX_t box;
        int count;
        bool angle;
        double chord;   // 0: off
        double surface; // 0: off
    };
    // The least of the extents 2, 0.9 and 3 divided by 1.8, so h is 0.5, the chord tolerance 0.005
    // and the surface tolerance 0.025.
    const double h = 0.9 / 1.8;
    // h x 0.05 above the precision but h x 0.01 not.
    const double small = precision * 50.0 * 1.8;
    const Case cases[] = {
        {"ordinary box", {{0, 0, 0, 2, 0.9, 3}}, 0, true, h * 0.01, h * 0.05},
        {"flat box", {{0, 0, 0, 2, 0, 3}}, 0, false, 0, 0},
        {"inside-out box", {{0, 0, 0, 2, -1, 3}}, 0, false, 0, 0},
        {"many attributed entities", {{0, 0, 0, 2, 0.9, 3}}, 20000, false, 0, 0},
        {"just under the entity limit", {{0, 0, 0, 2, 0.9, 3}}, 19999, true, h * 0.01, h * 0.05},
        {"tiny box", {{0, 0, 0, small, small, small}}, 0, true, 0, small / 1.8 * 0.05},
    };
    for (const Case& c : cases) {
        PK_TOPOL_render_facet_o_t o;
        // The record is not initialised before this call, so every field checked below has to be
        // written by it, including the switches that are off.
        FillFacetTolerances(o, c.box, c.count);
        EXPECT_EQ(o.o_t_version, 12) << c.what;
        const PK_TOPOL_facet_mesh_2_o_t& m = o.control;
        EXPECT_EQ(m.is_curve_chord_ang != 0, c.angle) << c.what;
        if (c.angle) {
            EXPECT_DOUBLE_EQ(m.curve_chord_ang, 0.39269908169872375) << c.what;
        }
        // A tolerance has a switch and a value. The value is compared only where the switch should
        // be on, because it has no meaning otherwise.
        EXPECT_EQ(m.is_curve_chord_tol != 0, c.chord > 0) << c.what;
        if (c.chord > 0) {
            EXPECT_DOUBLE_EQ(m.curve_chord_tol, c.chord) << c.what;
        }
        EXPECT_EQ(m.is_surface_plane_tol != 0, c.surface > 0) << c.what;
        if (c.surface > 0) {
            EXPECT_DOUBLE_EQ(m.surface_plane_tol, c.surface) << c.what;
        }
        // These switches must be off in every case, whatever the box or the entity count.
        const PK_LOGICAL_t others[] = {m.is_min_facet_width,   m.is_max_facet_width,  m.is_curve_chord_max,
                                       m.is_surface_plane_ang, m.is_facet_plane_tol,  m.is_facet_plane_ang,
                                       m.is_local_density_tol, m.is_local_density_ang};
        for (PK_LOGICAL_t on : others)
            EXPECT_EQ(on, PK_LOGICAL_false) << c.what;
    }
    // SetFacetTolerances fills the current object's record and nothing without one.
    kvuPARAInterface object(nullptr, nullptr);
    SetCurrentKernelInterface(&object);
    SetFacetTolerances(cases[0].box, 0);
    EXPECT_EQ(object.FacetRenderOptions().control.is_curve_chord_tol, PK_LOGICAL_true);
    // The local object is taken out of use before it is destroyed, which also leaves no current
    // object for later tests.
    SetCurrentKernelInterface(nullptr);
    // No expectation follows, as there is no record to look at; the check is that the call returns
    // without a current object.
    SetFacetTolerances(cases[1].box, 0);
}

} // namespace
