// Grooves grouped into stepped grooves at picked edges, on a block whose faces stand for the faces of
// turned grooves: which grooves the edges reach, the shared axis, the meeting of the grooves, the
// order along the axis and the face groove flag.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FeatureModelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/SteppedGrooveGrouping.h"

namespace {

// A block with its faces named by their outward normals ("+x", "-z", ...).
class SteppedGrooveGrouping : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(fmtest::StartKernel());
        const PK_AXIS2_sf_t basis = fmtest::ZFrame();
        ASSERT_EQ(PK_BODY_create_solid_block(10.0, 20.0, 30.0, &basis, &body), PK_ERROR_no_errors);
        const AQVList<int> faces = fmtest::FacesOf(body);
        for (int i = 0; i < faces.GetCount(); ++i) {
            const QVUnitVector n = QVFace(faces[i]).GetPlaneNormal();
            const double c[3] = {n.x(), n.y(), n.z()};
            for (int k = 0; k < 3; ++k)
                if (c[k] > 0.5 || c[k] < -0.5) face[std::string(c[k] > 0 ? "+" : "-") + "xyz"[k]] = faces[i];
        }
        ASSERT_EQ(face.size(), 6u);
    }
    void TearDown() override {
        if (body) PK_ENTITY_delete(1, &body);
    }
    // The edge between two named faces; 0 when they do not meet.
    int EdgeBetween(const std::string& a, const std::string& b) {
        int n = 0;
        PK_EDGE_t* edges = nullptr;
        PK_FACE_ask_edges(face.at(a), &n, &edges);
        int found = 0;
        for (int i = 0; i < n && !found; ++i) {
            int m = 0;
            PK_FACE_t* faces = nullptr;
            PK_EDGE_ask_faces(edges[i], &m, &faces);
            for (int k = 0; k < m; ++k)
                if (faces[k] == face.at(b)) found = edges[i];
            PK_MEMORY_free(faces);
        }
        PK_MEMORY_free(edges);
        return found;
    }
    // A groove on the named faces about the axis through the origin, at an axial position.
    CMfgGrooveFeature* Groove(std::vector<std::string> names, const double axis[3], double at, int kind = 1) {
        auto* g = new CMfgGrooveFeature;
        g->SetCategory(5);
        AQVList<int> faces;
        for (const std::string& name : names) faces.Add(face.at(name));
        g->SetOwnFaces(faces);
        g->SetTurningAxis(axis);
        const double origin[3] = {0, 0, 0};
        g->SetAxisRefPos(origin);
        const double top[3] = {at * axis[0], at * axis[1], at * axis[2]};
        g->SetTopRefPos(top);
        g->SetGrooveKind(kind);
        return g;
    }

    PK_BODY_t body = 0;
    std::map<std::string, int> face;
};

std::vector<CMfgFeature*> Members(CMfgFeature* stepped) {
    CMfgPtrList list;
    static_cast<CMfgGrooveProfileFeature*>(stepped)->GetMemberFeatures(list);
    std::vector<CMfgFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;) out.push_back(static_cast<CMfgFeature*>(list.GetNext(pos)));
    return out;
}

TEST_F(SteppedGrooveGrouping, GroovesTheEdgesReachOnOneAxisThatMeetBecomeOneSteppedGrooveEach) {
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, minusX[3] = {-1, 0, 0};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> picks;  // edges between named faces
        int otherAxis;                                            // groove b about y instead of x
        int groups;
        std::vector<int> order;  // the members of the first group, as indices of a, b, c, d
    } cases[] = {
        {"two grooves meeting at the picked edge", {{"+z", "+x"}}, 0, 1, {1, 0}},
        {"an edge of each, the third groove not reached", {{"+z", "+y"}, {"+x", "-y"}}, 0, 1, {1, 0}},
        {"a chain of three across two edges", {{"+z", "+x"}, {"+x", "-z"}}, 0, 1, {2, 1, 0}},
        {"grooves about different axes stay apart", {{"+z", "+x"}}, 1, 0, {}},
        {"opposite faces do not meet", {{"+z", "+y"}, {"-z", "+y"}}, 0, 0, {}},
        {"no edge", {}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgFeatureContainer container;
        // a at 5 on +z, b at 2 on +x, c at -1 on -z (reversed axis, the same line), d at 9 on -x.
        CMfgGrooveFeature* grooves[4] = {Groove({"+z"}, x, 5.0), Groove({"+x"}, c.otherAxis ? y : x, 2.0),
                                         Groove({"-z"}, minusX, 1.0), Groove({"-x"}, x, 9.0)};
        for (CMfgGrooveFeature* g : grooves) container.AddFeature(g);
        container.AddFeature(new CMfgPocketFeature);  // not a groove
        AQVList<int> edges;
        for (const auto& [a, b] : c.picks) {
            const int edge = EdgeBetween(a, b);
            ASSERT_NE(edge, 0) << a << " " << b;
            edges.Add(edge);
        }
        CMfgPtrList groups;
        EXPECT_EQ(GroupGroovesAtEdges(container, edges, groups), c.groups);
        ASSERT_EQ(groups.GetCount(), c.groups);
        if (c.groups == 0) continue;
        auto* stepped = static_cast<CMfgFeature*>(groups.GetAt(groups.GetHeadPosition()));
        EXPECT_EQ(stepped->GetType(), 25);
        EXPECT_EQ(stepped->GetCategory(), 5);
        std::vector<CMfgFeature*> expected;
        for (int i : c.order) expected.push_back(grooves[i]);
        EXPECT_EQ(Members(stepped), expected);
        AQVList<int> faces;
        stepped->GetFaces(faces);
        EXPECT_EQ(faces.GetCount(), static_cast<int>(c.order.size()));
        EXPECT_EQ(static_cast<CMfgSteppedGrooveFeature*>(stepped)->GetFaceGrooveFlag(), 0);
        while (!groups.IsEmpty()) delete static_cast<CMfgFeature*>(groups.RemoveHead());
    }
}

// Face grooves make a stepped face groove; a groove deleted after the grouping leaves the stepped
// groove's members, and the manager groups through its container (none without one).
TEST_F(SteppedGrooveGrouping, FaceGroovesMembersThatGoAndTheManagersEntry) {
    const double z[3] = {0, 0, 1};
    AQVList<int> edges;
    edges.Add(EdgeBetween("+z", "+x"));
    CCorvaneManager manager;
    CMfgPtrList groups;
    EXPECT_EQ(manager.GroupSteppedGrooves(edges, groups), 0);
    ASSERT_EQ(manager.Initialize(&body), 1);
    CMfgGrooveFeature* a = Groove({"+z"}, z, 0.0, 2);
    CMfgGrooveFeature* b = Groove({"+x"}, z, 1.0, 2);
    manager.GetContainer()->AddFeature(a);
    manager.GetContainer()->AddFeature(b);
    ASSERT_EQ(manager.GroupSteppedGrooves(edges, groups), 1);
    auto* stepped = static_cast<CMfgSteppedGrooveFeature*>(groups.RemoveHead());
    EXPECT_EQ(stepped->GetFaceGrooveFlag(), 1);
    EXPECT_EQ(Members(stepped), (std::vector<CMfgFeature*>{a, b}));
    manager.GetContainer()->RemoveFeature(a);
    EXPECT_EQ(Members(stepped), (std::vector<CMfgFeature*>{b}));
    delete stepped;
    manager.Release();
}

}  // namespace
