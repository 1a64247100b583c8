// Blend-face removal: strategy choice, the driver with its mark, check and log, the fillet records,
// and removal on OCCT-built filleted solids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BlendFixtures.h"
#include "Chamfil/Recognise/CflFeatureAttribs.h"
#include "Chamfil/Recognise/CflFilletRemover.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/MDLMessage.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"
#include "pk/api/pk_part_report.h"
#include "pk/api/pk_topol.h"

namespace {

using blendfixtures::Faces;
using blendfixtures::Volume;

using blendfixtures::BlendFixture;
using blendfixtures::MakeBlendFixture;

constexpr double kPi = 3.14159265358979323846;



bool IsValid(int body) {
    return QVBody(body).CheckValid().GetValue() == 1;
}

// The faces (tags) and the volume: what a roll-back must give back.
struct BodyState {
    std::vector<int> faces;
    double volume = 0.0;
    bool operator==(const BodyState& o) const {
        return faces == o.faces && std::fabs(volume - o.volume) < 1e-6;
    }
};
BodyState StateOf(int body) {
    return {Faces(body), Volume(body)};
}

// The fillets recognized on the body; the list owns them.
struct Fillets {
    AQVList<CflFeature*> list;
    ~Fillets() { list.DeleteAll(); }
};
void Recognize(int body, Fillets& fillets) {
    aqv_cfl_recognize_body_fillets(body, fillets.list, nullptr);
}

// The fillets of a fixture, recognized on the whole body.
void FilletsOf(BlendFixture, int body, Fillets& fillets) {
    Recognize(body, fillets);
}

// Every fixture in its analytic and its NURBS copy.
std::vector<bool> CopiesOf(BlendFixture) {
    return {false, true};
}

// A fixture part and its fillets; `fillet` is the first of them, `data` its data.
struct Part {
    int body = 0;
    Fillets fillets;
    CflFeature* fillet = nullptr;
    CflFeatureData* data = nullptr;
};

// Makes the part and finds its fillets, of which there must be `count`.
void MakePart(BlendFixture fixture, bool nurbs, int count, Part& part) {
    part.body = MakeBlendFixture(fixture, {nurbs});
    ASSERT_NE(part.body, 0);
    FilletsOf(fixture, part.body, part.fillets);
    ASSERT_EQ(part.fillets.list.GetCount(), count);
    part.fillet = part.fillets.list[0];
    part.data = part.fillet->GetData();
}

// The blend loop of a recognized fillet, from the blend face's coedges.
AQVList<int> BlendLoopOf(CflFeatureData* data) {
    AQVList<int> loop;
    QVTagList coedges;
    QVFace(data->GetBlendFaces()[0]).MILFace::GetCoEdges(coedges);
    for (int i = 0; i < coedges.GetCount(); ++i)
        loop.Append(coedges[i]);
    return loop;
}

// The edges of the loop's coedges that are on neither spring side: the blend's end edges.
AQVList<int> EndEdgesOf(const AQVList<int>& loop, CflFeatureData* data) {
    AQVList<int> ends;
    for (int i = 0; i < loop.GetCount(); ++i)
        if (!data->GetSide1Edges().Find(loop[i]) && !data->GetSide2Edges().Find(loop[i]))
            ends.Append(QVCoEdge(loop[i]).GetEdge().GetTag());
    return ends;
}

bool Touch(const QVCoEdge& a, const QVCoEdge& b) {
    const QVPosition a0 = a.MILCoEdge::GetStartPos().GetValue(), a1 = a.MILCoEdge::GetEndPos().GetValue();
    const QVPosition b0 = b.MILCoEdge::GetStartPos().GetValue(), b1 = b.MILCoEdge::GetEndPos().GetValue();
    return a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1;
}

// The blend's ends as the remover sorts them, with one plain end, one farthest coedge and `near`
// nearer coedges at the stepped end; `endEdges` holds the plain end's edge.
struct BlendEnds {
    AQVList<int> ends, far, near, endEdges;
    // The nearer coedge that meets the farthest one (of two).
    QVCoEdge NearNextToFar() const {
        return QVCoEdge(Touch(QVCoEdge(far[0]), QVCoEdge(near[0])) ? near[0] : near[1]);
    }
};
void ClassifyEnds(const CflFilletRemover& remover, CflFeatureData* data, int near, BlendEnds& e) {
    remover.ClassifyBlendEnds(data->GetSide1Edges(), data->GetSide2Edges(), e.ends, e.far, e.near);
    ASSERT_EQ(e.ends.GetCount(), 1);
    ASSERT_EQ(e.far.GetCount(), 1);
    ASSERT_EQ(e.near.GetCount(), near);
    e.endEdges.Append(QVCoEdge(e.ends[0]).GetEdge().GetTag());
}

// Collects the progress lines handed to the message hook for the life of the recorder.
class ProgressRecorder {
public:
    ProgressRecorder() : m_previous(GetMessageHook()), m_previousData(GetMessageHookData()) {
        SetMessageHook(&ProgressRecorder::Record, this);
        s_current = this;
    }
    ~ProgressRecorder() {
        s_current = nullptr;
        SetMessageHook(m_previous, m_previousData);
    }
    std::vector<std::string> lines;

private:
    static int Record(int code, void* data) {
        if (code == MIL_MESSAGE_PROGRESS_TEXT && s_current)
            s_current->lines.push_back(static_cast<const char*>(data));
        return 1;
    }
    static ProgressRecorder* s_current;
    MILMessageHook m_previous;
    void* m_previousData;
};
ProgressRecorder* ProgressRecorder::s_current = nullptr;

// A fillet feature over given spring coedges, without blend faces.
CflFeature* MakeFillet(CflGeom* geom, const std::vector<int>& side1, const std::vector<int>& side2) {
    auto* data = new CflFeatureData();
    for (int t : side1)
        data->GetSide1Edges().Append(t);
    for (int t : side2)
        data->GetSide2Edges().Append(t);
    return new CflFeature(1, geom && geom->GetKind() == 3 ? 2 : 1, data, geom);
}

struct StrategyCase {
    BlendFixture fixture;
    std::vector<int> strategies; // of the fillets found, in increasing order
};

TEST(CflFilletRemover, EachFixtureFilletGetsTheStrategyOfItsSpringCurves) {
    // The wide arc's fillet ends in two small blends running from a line to a B-curve: no rule.
    const StrategyCase cases[] = {
        {BlendFixture::StraightFillet, {1}},      {BlendFixture::VertexBlend, {1, 1, 1, 2}},
        {BlendFixture::RingFillet, {3}},          {BlendFixture::CurvedFillet, {3}},
        {BlendFixture::WideArcFillet, {0, 0, 4}},
    };
    for (const StrategyCase& c : cases) {
        for (const bool nurbs : CopiesOf(c.fixture)) {
            SCOPED_TRACE(std::string(blendfixtures::BlendFixtureName(c.fixture)) + (nurbs ? " nurbs" : ""));
            const int body = MakeBlendFixture(c.fixture, {nurbs});
            ASSERT_NE(body, 0);
            Fillets fillets;
            FilletsOf(c.fixture, body, fillets);
            const CflFilletRemover remover;
            std::vector<int> strategies;
            for (int i = 0; i < fillets.list.GetCount(); ++i)
                strategies.push_back(remover.ChooseStrategy(fillets.list[i]));
            std::sort(strategies.begin(), strategies.end());
            EXPECT_EQ(strategies, c.strategies);
        }
    }
}

TEST(CflFilletRemover, ChooseStrategyRefusesChamfersAndMixedOrSplitSprings) {
    Part part;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::StraightFillet, false, 1, part));
    const int line1 = part.data->GetSide1Edges()[0], line2 = part.data->GetSide2Edges()[0];
    // The end coedges of the straight fillet are quarter circles.
    int arc = 0;
    QVCoEdge c(line1);
    for (int i = 0; i < 4; ++i) {
        c = QVCoEdge(c.MILCoEdge::GetNext().GetTag());
        if (c.GetTag() != line1 && c.GetTag() != line2)
            arc = c.GetTag();
    }
    ASSERT_NE(arc, 0);
    const CflFilletRemover remover;
    struct Case {
        const char* name;
        CflFeature* feature;
        int strategy;
    };
    const Case cases[] = {
        {"chamfer", new CflFeature(2, 1, new CflFeatureData(*part.data), new CflEdgeChamfer(0.7, 0.7, 1.0)),
         0},
        {"vertex chamfer", new CflFeature(2, 2, new CflFeatureData(*part.data), new CflVertexChamfer), 0},
        {"vertex fillet", MakeFillet(new CflVertexFillet(1.0), {}, {}), 2},
        {"lines, two per side",
         MakeFillet(new CflConstEdgeFillet(2, kPi / 2), {line1, line2}, {line2, line1}), 1},
        {"line against arc", MakeFillet(new CflConstEdgeFillet(2, kPi / 2), {line1}, {arc}), 0},
        {"quarter circles", MakeFillet(new CflConstEdgeFillet(2, kPi / 2), {arc}, {arc}), 3},
        {"two arcs on a side", MakeFillet(new CflConstEdgeFillet(2, kPi / 2), {arc, arc}, {arc}), 0},
        {"no side 2", MakeFillet(new CflConstEdgeFillet(2, kPi / 2), {line1}, {}), 0},
        {"no geometry", MakeFillet(nullptr, {line1}, {line2}), 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(remover.ChooseStrategy(k.feature), k.strategy) << k.name;
        delete k.feature;
    }
}

TEST(CflFilletRemover, CoEdgeCornerIsWhereTheEndTangentsMeet) {
    for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "nurbs" : "analytic");
        Part part;
        ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::StraightFillet, nurbs, 1, part));
        const int line = part.data->GetSide1Edges()[0];
        const CflFilletRemover remover;
        QVPosition corner(-1, -1, -1);
        EXPECT_EQ(remover.GetCoEdgeCorner(line, corner), 0);
        EXPECT_TRUE(corner == QVPosition(-1, -1, -1));
        // Each end arc of the radius-2 fillet on the edge y = 8, z = 6 has its corner on that edge.
        QVCoEdge c(QVCoEdge(line).MILCoEdge::GetNext().GetTag());
        int arcs = 0;
        for (int i = 0; i < 4; ++i, c = QVCoEdge(c.MILCoEdge::GetNext().GetTag())) {
            if (part.data->GetSide1Edges().Find(c.GetTag()) || part.data->GetSide2Edges().Find(c.GetTag()))
                continue;
            ++arcs;
            ASSERT_EQ(remover.GetCoEdgeCorner(c.GetTag(), corner), 1);
            EXPECT_NEAR(corner.y(), 8.0, 1e-6);
            EXPECT_NEAR(corner.z(), 6.0, 1e-6);
            const QVPosition s = c.MILCoEdge::GetStartPos().GetValue();
            EXPECT_NEAR((corner - s).len(), 2.0, 1e-6);
        }
        EXPECT_EQ(arcs, 2);
    }
}

TEST(CflFilletRemover, PointAlongToPlaneTravelsTheDistanceAlongTheDirection) {
    const CflFilletRemover remover;
    const QVUnitVector up(0, 0, 1);
    const QVPosition onPlane(0, 0, 0);
    const double s = std::sqrt(0.5);
    struct Case {
        const char* name;
        QVPosition start;
        QVUnitVector direction;
        QVPosition expected;
        int reached;
    };
    const Case cases[] = {
        {"straight down", QVPosition(1, 2, 3), QVUnitVector(0, 0, -1), QVPosition(1, 2, 0), 1},
        {"slanted down", QVPosition(0, 0, 2), QVUnitVector(s, 0, -s), QVPosition(2, 0, 0), 1},
        {"away: mirrored", QVPosition(0, 0, 2), QVUnitVector(s, 0, s), QVPosition(2, 0, 4), 1},
        {"on the plane", QVPosition(5, 0, 0), QVUnitVector(1, 0, 0), QVPosition(5, 0, 0), 1},
        {"parallel to the plane", QVPosition(0, 0, 2), QVUnitVector(1, 0, 0), QVPosition(0, 0, 2), 0},
    };
    for (const Case& c : cases) {
        int reached = -1;
        const QVPosition p = remover.PointAlongToPlane(up, onPlane, c.start, c.direction, &reached);
        EXPECT_LT((p - c.expected).len(), 1e-9) << c.name;
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z())) << c.name;
        EXPECT_EQ(reached, c.reached) << c.name;
    }
}

TEST(CflFilletRemover, RecordsLinkOnceAndForgetOnlyTheFacesOfTheAttempt) {
    CflFilletInfo a, b;
    a.Link(&b);
    a.Link(&b);
    a.Link(nullptr);
    EXPECT_EQ(a.neighbours.GetCount(), 1);
    int shared = -1;
    ASSERT_TRUE(a.sharedFaceByNeighbour.Lookup(&b, shared));
    EXPECT_EQ(shared, 0);
    a.AddCrossCoEdge(0);
    a.AddCrossCoEdge(7);
    a.AddCrossCoEdge(7);
    EXPECT_EQ(a.crossCoEdges.GetCount(), 1);
    EXPECT_EQ(a.GetFirstBlendFace(), 0);

    CflFilletRemover remover;
    remover.faceStates.SetAt(10, 2);
    remover.faceStates.SetAt(11, 1);
    remover.createdFaces.Append(11);
    remover.ForgetCreatedFaces();
    EXPECT_EQ(remover.createdFaces.GetCount(), 0);
    EXPECT_TRUE(remover.faceStates.Contains(10));
    EXPECT_FALSE(remover.faceStates.Contains(11));
}

TEST(CflFilletRemover, BuildFilletInfosLinksTheFilletsMetAtAVertexBlend) {
    Part part;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::VertexBlend, false, 4, part));
    CflFilletRemover remover;
    remover.BuildFilletInfos(part.fillets.list);
    ASSERT_EQ(remover.filletInfos.GetCount(), 4);
    for (int i = 0; i < part.fillets.list.GetCount(); ++i) {
        CflFilletInfo* info = nullptr;
        ASSERT_TRUE(remover.filletInfoByFeature.Lookup(part.fillets.list[i], info));
        const bool vertex = part.fillets.list[i]->GetGeom()->GetKind() == 3;
        // The vertex blend touches all three edge fillets; each edge fillet touches the vertex
        // blend (and, across the end where two fillets meet, the other two).
        if (vertex) {
            EXPECT_EQ(info->neighbours.GetCount(), 3);
        }
        EXPECT_GE(info->neighbours.GetCount(), 1);
        EXPECT_EQ(info->crossCoEdges.GetCount(), info->neighbours.GetCount());
        for (int k = 0; k < info->neighbours.GetCount(); ++k) {
            CflFilletInfo* other = info->neighbours[k];
            EXPECT_TRUE(other->sharedFaceByNeighbour.Contains(info));
        }
    }
}

TEST(CflFilletRemover, DriverRefusalsLeaveBodyAndFeatureAlone) {
    Part part;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::StraightFillet, false, 1, part));
    const BodyState before = StateOf(part.body);
    CflFeature chamfer(2, 1, new CflFeatureData(*part.data), new CflEdgeChamfer(0.7, 0.7, 1.0));
    CflFilletRemover remover;
    {
        ProgressRecorder progress;
        EXPECT_EQ(remover.SuppressFeature(&chamfer, part.body), 0);
        EXPECT_EQ(progress.lines, (std::vector<std::string>{"Suppressing Feature...",
                                                            "Unknown fillet Suppressing canceled...\n"}));
    }
    EXPECT_EQ(StateOf(part.body), before);
    EXPECT_EQ(chamfer.IsSuppressed(), 0);
    {
        ProgressRecorder progress;
        EXPECT_EQ(remover.SuppressFeature(nullptr, part.body), 0);
        EXPECT_EQ(progress.lines, (std::vector<std::string>{"Suppressing Feature..."}));
    }
    // A body tag that names no entity gives no mark: nothing is tried.
    {
        ProgressRecorder progress;
        EXPECT_EQ(remover.SuppressFeature(part.fillet, 987654321), 0);
        ASSERT_EQ(progress.lines.size(), 3u);
        EXPECT_EQ(progress.lines[2], "Suppressing failed\n");
    }
    EXPECT_EQ(StateOf(part.body), before);
    int count = 42;
    EXPECT_EQ(remover.SuppressFeatures(AQVList<CflFeature*>(), part.body, count), 0);
    EXPECT_EQ(count, 42);
}

TEST(CflFilletRemover, AStraightFilletBecomesASharpEdgeOnceAndIsLoggedToTheFileSet) {
    const std::string log = ::testing::TempDir() + "cfl_removal_log.txt";
    std::remove(log.c_str());
    SetCflRemovalLogFile(log);
    for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "nurbs" : "analytic");
        Part part;
        ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::StraightFillet, nurbs, 1, part));
        const double filletVolume = Volume(part.body);
        ProgressRecorder progress;
        int count = -1;
        ASSERT_EQ(CflRemoveBlendFaces(part.body, part.fillets.list, &count), 1);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(progress.lines,
                  (std::vector<std::string>{"Suppressing Feature...", "Suppressing success...\n"}));
        EXPECT_TRUE(IsValid(part.body));
        EXPECT_EQ(Faces(part.body).size(), 6u);
        // The box again: the fillet took away (4 - pi) r^2 along its 10-unit edge.
        EXPECT_NEAR(Volume(part.body), 480.0, 1e-4);
        EXPECT_NEAR(Volume(part.body) - filletVolume, (4.0 - kPi) * 10.0, 1e-4);
        EXPECT_EQ(part.fillet->IsSuppressed(), 1);

        // A second attempt on the suppressed feature is refused.
        progress.lines.clear();
        EXPECT_EQ(CflRemoveBlendFace(part.body, part.fillet), 0);
        EXPECT_EQ(progress.lines,
                  (std::vector<std::string>{"Suppressing Feature...", "Already suppressed..."}));
    }
    SetCflRemovalLogFile("");
    // Both runs appended their lines; a line ending in a line feed leaves an empty line.
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const std::vector<std::string> run = {"Suppressing Feature...", "Suppressing success...", "",
                                          "Suppressing Feature...", "Already suppressed..."};
    std::vector<std::string> expected = run;
    expected.insert(expected.end(), run.begin(), run.end());
    EXPECT_EQ(lines, expected);
    std::remove(log.c_str());
}

// Whatever a removal does, the body that comes out passes the kernel check; a feature that is not
// suppressed leaves the body as it was. The straight fillet, the ring, the curved fillet with two
// ends and the wide-arc fillet go from their analytic and their NURBS copies alike, and the NURBS
// copy comes out with the analytic copy's volume; at the box corner the first edge fillet and then
// the vertex blend go.
TEST(CflFilletRemover, RemovalLeavesAValidBodyOrTheBodyUnchanged) {
    struct Case {
        BlendFixture fixture;
        int suppressed; // at least this many features are suppressed
        bool vertexBlendGoes;
        double volume; // of the body after the run when the sharp solid is known, else 0
    };
    const Case cases[] = {
        {BlendFixture::StraightFillet, 1, false, 480.0},
        {BlendFixture::VertexBlend, 2, true, 480.0},
        {BlendFixture::RingFillet, 1, false, kPi * 25.0 * 6.0},
        {BlendFixture::CurvedFillet, 1, false, 0.0},
        {BlendFixture::WideArcFillet, 1, false, 0.0},
    };
    for (const Case& c : cases) {
        double analyticVolume = -1.0;
        for (const bool nurbs : CopiesOf(c.fixture)) {
            SCOPED_TRACE(std::string(blendfixtures::BlendFixtureName(c.fixture)) + (nurbs ? " nurbs" : ""));
            const int body = MakeBlendFixture(c.fixture, {nurbs});
            ASSERT_NE(body, 0);
            ASSERT_TRUE(IsValid(body));
            Fillets fillets;
            FilletsOf(c.fixture, body, fillets);
            ASSERT_GT(fillets.list.GetCount(), 0);
            CflFilletRemover remover;
            int suppressed = 0;
            for (int i = 0; i < fillets.list.GetCount(); ++i) {
                const BodyState before = StateOf(body);
                const int done = remover.SuppressFeature(fillets.list[i], body);
                suppressed += done;
                EXPECT_TRUE(IsValid(body)) << "feature " << i;
                EXPECT_EQ(remover.createdFaces.GetCount(), 0);
                if (!done) {
                    EXPECT_EQ(StateOf(body), before) << "feature " << i;
                    EXPECT_EQ(fillets.list[i]->IsSuppressed(), 0);
                } else {
                    // A convex blend taken off gives the material of the sharp corner back.
                    EXPECT_GT(Volume(body), before.volume + 1e-6) << "feature " << i;
                }
                if (c.vertexBlendGoes && fillets.list[i]->GetGeom()->GetKind() == 3) {
                    EXPECT_EQ(done, 1);
                }
            }
            EXPECT_GE(suppressed, c.suppressed);
            const double volume = Volume(body);
            if (c.volume > 0.0) {
                EXPECT_NEAR(volume, c.volume, 1e-4);
            }
            if (nurbs) {
                EXPECT_NEAR(volume, analyticVolume, 1e-4);
            } else {
                analyticVolume = volume;
            }
        }
    }
}

// On the NURBS copy the faces around a curved blend take the plane or cylinder that their B-surface
// is, so that they run on to the sharp edge; a face away from the blend keeps its B-surface.
TEST(CflFilletRemover, FacesAroundACurvedBlendTakeTheAnalyticFormOfTheirBSurface) {
    Part part;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::RingFillet, true, 1, part));
    const auto classOf = [](int face) {
        PK_SURF_t surf = 0;
        PK_CLASS_t cls = 0;
        if (PK_FACE_ask_surf(face, &surf) != PK_ERROR_no_errors || PK_ENTITY_ask_class(surf, &cls) != PK_ERROR_no_errors)
            return 0;
        return static_cast<int>(cls);
    };
    for (int face : Faces(part.body))
        EXPECT_EQ(classOf(face), PK_CLASS_bsurf) << "face " << face;
    CflFilletRemover remover;
    ASSERT_EQ(remover.SuppressFeature(part.fillet, part.body), 1);
    ASSERT_TRUE(IsValid(part.body));
    const std::vector<int> faces = Faces(part.body);
    ASSERT_EQ(faces.size(), 3u);
    for (int face : faces) {
        const QVBox box = QVFace(face).GetBox();
        SCOPED_TRACE("face " + std::to_string(face));
        if (box.high().z() < 1e-6) {
            EXPECT_EQ(classOf(face), PK_CLASS_bsurf); // the bottom, away from the blend
        } else if (box.low().z() > 6.0 - 1e-6) {
            EXPECT_EQ(classOf(face), PK_CLASS_plane); // the top, now out to the cylinder
        } else {
            EXPECT_EQ(classOf(face), PK_CLASS_cyl); // the side, now up to the top
            EXPECT_NEAR(box.high().z(), 6.0, 1e-6);
        }
    }
    EXPECT_NEAR(Volume(part.body), kPi * 25.0 * 6.0, 1e-4);
}

// The fillet of the bulging prism meets the bulge's cylinder along an arc: the coedge on the
// cylinder gets a planar slit face, and a face made so is reused and finished.
TEST(CflFilletRemover, ACurvedFaceAlongABlendGetsOnePlanarSlitFace) {
    for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "nurbs" : "analytic");
        Part part;
        ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::CurvedFillet, nurbs, 1, part));
        CflFilletRemover remover;
        int ok = -1;
        EXPECT_EQ(remover.MakeSlitFace(0, ok), 0);
        EXPECT_EQ(ok, 1);
        // Across the side-1 and side-2 spring coedges lie the top plane and the bulge's cylinder.
        int onPlane = 0, onCylinder = 0;
        for (int spring : {part.data->GetSide1Edges()[0], part.data->GetSide2Edges()[0]}) {
            const int across = QVCoEdge(spring).GetPartner().GetTag();
            int type = 7, cached = 0;
            QVCoEdge(across).GetFace().GetSurfaceType(type, cached);
            (type == MIL_SURFACE_PLANE ? onPlane : onCylinder) = across;
        }
        ASSERT_NE(onPlane, 0);
        ASSERT_NE(onCylinder, 0);
        const size_t facesBefore = Faces(part.body).size();
        EXPECT_EQ(remover.MakeSlitFace(onPlane, ok), 0);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(Faces(part.body).size(), facesBefore);

        const QVPosition s = QVCoEdge(onCylinder).MILCoEdge::GetStartPos().GetValue();
        const int slit = remover.MakeSlitFace(onCylinder, ok);
        ASSERT_EQ(ok, 1);
        ASSERT_NE(slit, 0);
        EXPECT_EQ(Faces(part.body).size(), facesBefore + 1);
        int state = 0;
        EXPECT_TRUE(remover.faceStates.Lookup(slit, state));
        EXPECT_EQ(state, 1);
        EXPECT_EQ(remover.createdFaces.GetCount(), 1);
        // The slit face lies on the plane of the arc: horizontal, through the coedge's start.
        int type = 7, cached = 0;
        QVFace(slit).GetSurfaceType(type, cached);
        EXPECT_EQ(type, MIL_SURFACE_PLANE);
        EXPECT_NEAR(std::fabs(QVFace(slit).GetNormalAtPos(s).z()), 1.0, 1e-6);
        // The coedge moved to the new edge, on the cylinder still; across it lies the slit face,
        // which is given back for a coedge of its own rather than slit again.
        EXPECT_NE(QVCoEdge(onCylinder).GetFace().GetTag(), slit);
        const int onSlit = QVCoEdge(onCylinder).GetPartner().GetTag();
        ASSERT_EQ(QVCoEdge(onSlit).GetFace().GetTag(), slit);
        EXPECT_EQ(remover.MakeSlitFace(onSlit, ok), slit);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(Faces(part.body).size(), facesBefore + 1);

        // Two edges bound it: it is not closed as a four-sided face, its edges are repaired.
        EXPECT_EQ(remover.CloseFourSidedFace(slit), 0);
        AQVList<int> made;
        made.Append(slit);
        remover.FinishCreatedFaces(made);
        remover.faceStates.Lookup(slit, state);
        EXPECT_EQ(state, 2);
    }
}

// Finishing closes away only faces the remover made: a four-sided face of the part, even one
// that fails no check, stays where it is.
TEST(CflFilletRemover, FinishingLeavesTheFacesOfThePartAlone) {
    const int body = MakeBlendFixture(BlendFixture::StraightFillet);
    const BodyState before = StateOf(body);
    AQVList<int> faces;
    for (int face : before.faces)
        faces.Append(face);
    CflFilletRemover remover;
    remover.FinishCreatedFaces(faces);
    EXPECT_EQ(StateOf(body), before);
    EXPECT_EQ(remover.faceStates.GetCount(), 0);
    EXPECT_TRUE(IsValid(body));
}

QVVector PlaneNormalOf(int face) {
    return QVFace(face).GetPlaneNormal();
}

// The faces of the body that are not in the list.
std::vector<int> NewFaces(int body, const std::vector<int>& before) {
    std::vector<int> made;
    for (int f : Faces(body))
        if (std::find(before.begin(), before.end(), f) == before.end())
            made.push_back(f);
    return made;
}

TEST(CflFilletRemover, BlendLoopSlitsOpenEveryCoEdgeAndListTheEnds) {
    Part part;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::StraightFillet, false, 1, part));
    CflFilletRemover remover;
    AQVList<int> ends;
    remover.GetCrossCoEdges(part.fillet, ends);
    ASSERT_EQ(ends.GetCount(), 2);
    EXPECT_EQ(ends[0], QVCoEdge(part.data->GetSide1Edges()[0]).MILCoEdge::GetNext().GetTag());
    AQVList<int> none;
    remover.GetCrossCoEdges(nullptr, none);
    EXPECT_EQ(none.GetCount(), 0);

    // The given-coedge form faces its plane the other way from the loop form.
    const std::vector<int> before = Faces(part.body);
    AQVList<int> one;
    one.Append(ends[0]);
    const QVPosition m = QVCoEdge(ends[0]).MILCoEdge::GetMidPos().GetValue();
    remover.SlitCoEdges(part.fillet, one, part.body);
    const std::vector<int> given = NewFaces(part.body, before);
    ASSERT_EQ(given.size(), 1u);
    const QVVector givenNormal = PlaneNormalOf(given[0]);

    Part other;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::StraightFillet, false, 1, other));
    const std::vector<int> otherBefore = Faces(other.body);
    remover.SlitBlendLoop(other.fillet, other.body);
    const std::vector<int> loopFaces = NewFaces(other.body, otherBefore);
    EXPECT_EQ(loopFaces.size(), 4u);
    int matched = 0;
    for (int f : loopFaces) {
        if (!QVFace(f).MILFace::IsPointOnFace(m, 0).GetValue())
            continue;
        ++matched;
        EXPECT_NEAR(PlaneNormalOf(f) % givenNormal, -1.0, 1e-9);
    }
    EXPECT_EQ(matched, 1);
    remover.SlitSharedCrossEdges(nullptr, part.body);
}

TEST(CflFilletRemover, JunctionFacesAreSharedKeptOrLeftAsTheyAre) {
    Part part;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::VertexBlend, false, 4, part));
    CflFilletRemover remover;
    remover.BuildFilletInfos(part.fillets.list);
    CflFilletInfo* vertex = nullptr;
    for (int i = 0; i < remover.filletInfos.GetCount(); ++i)
        if (remover.filletInfos[i]->feature->GetGeom()->GetKind() == 3)
            vertex = remover.filletInfos[i];
    ASSERT_NE(vertex, nullptr);
    ASSERT_EQ(vertex->neighbours.GetCount(), 3);
    EXPECT_EQ(vertex->FindCoEdgeToFace(987654321), 0);
    CflFilletInfo stranger;
    EXPECT_EQ(vertex->SetSharedFace(&stranger, 5), 0);

    // One junction face per neighbour, on the vertex blend's side, shared with the neighbour.
    const size_t facesBefore = Faces(part.body).size();
    ASSERT_EQ(vertex->MakeJunctionFaces(), 1);
    EXPECT_EQ(Faces(part.body).size(), facesBefore + 3);
    for (int k = 0; k < 3; ++k) {
        CflFilletInfo* n = vertex->neighbours[k];
        int mine = 0, theirs = 0, state = 0;
        ASSERT_TRUE(vertex->sharedFaceByNeighbour.Lookup(n, mine));
        ASSERT_TRUE(n->sharedFaceByNeighbour.Lookup(vertex, theirs));
        EXPECT_NE(mine, 0);
        EXPECT_EQ(mine, theirs);
        EXPECT_TRUE(vertex->junctionFaces.Lookup(mine, state));
        EXPECT_EQ(state, 1);
    }
    // Nothing more is made on a second call.
    ASSERT_EQ(vertex->MakeJunctionFaces(), 1);
    EXPECT_EQ(Faces(part.body).size(), facesBefore + 3);

    // Next to neighbours that stay the faces are marked kept; next to a suppressed one a face with
    // other than four edges is left as it is.
    vertex->neighbours[0]->feature->SetSuppressed(1);
    EXPECT_EQ(vertex->CloseJunctionFaces(), 1);
    EXPECT_EQ(Faces(part.body).size(), facesBefore + 3);
    for (int k = 0; k < 3; ++k) {
        int face = 0, state = 0;
        vertex->sharedFaceByNeighbour.Lookup(vertex->neighbours[k], face);
        vertex->junctionFaces.Lookup(face, state);
        EXPECT_EQ(state, k == 0 ? 1 : 2) << k;
    }
    vertex->neighbours[0]->feature->SetSuppressed(0);

    // A neighbour whose blend face does not border the record's: nothing is found, nothing made.
    CflFilletInfo* edgeFillet = vertex->neighbours[0];
    CflFilletInfo* farFillet = nullptr;
    for (int k = 1; k < 3; ++k)
        if (!edgeFillet->FindCoEdgeToFace(vertex->neighbours[k]->GetFirstBlendFace()))
            farFillet = vertex->neighbours[k];
    if (farFillet) {
        CflFilletInfo probe(edgeFillet->feature);
        probe.Link(farFillet);
        EXPECT_EQ(probe.MakeJunctionFaces(), 0);
    }
}

TEST(CflFilletRemover, SamplesAndLoopEdgesAroundAStraightFillet) {
    Part part;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::StraightFillet, false, 1, part));
    const QVCoEdge spring(part.data->GetSide1Edges()[0]);
    const CflFilletRemover remover;
    EXPECT_EQ(remover.SampleCoEdgeOnPlane(QVCoEdge(), QVPosition(), QVUnitVector(0, 0, 1)), nullptr);
    // On the plane z = 0: 100 evenly spaced points from the start, the end itself not among them.
    QVPosition* samples = remover.SampleCoEdgeOnPlane(spring, QVPosition(0, 0, 0), QVUnitVector(0, 0, 1));
    ASSERT_NE(samples, nullptr);
    const QVPosition s = spring.MILCoEdge::GetStartPos().GetValue();
    const QVPosition e = spring.MILCoEdge::GetEndPos().GetValue();
    const QVVector step = (e - s) / 100.0;
    for (int i = 0; i < 100; ++i) {
        const QVPosition expected(s.x() + step.x() * i, s.y() + step.y() * i, 0.0);
        EXPECT_LT((samples[i] - expected).len(), 1e-9) << i;
    }
    delete[] samples;

    // At the spring coedge's end vertex the end coedge of the blend face's loop is the loop edge.
    AQVList<int> loop;
    for (QVCoEdge c(QVCoEdge(spring).MILCoEdge::GetNext().GetTag()); c.GetTag() != spring.GetTag();
         c = QVCoEdge(c.MILCoEdge::GetNext().GetTag()))
        loop.Append(c.GetTag());
    QVEdge found;
    remover.FindLoopEdgeAtVertex(spring.MILCoEdge::GetEndVertex(), spring, loop, found);
    EXPECT_EQ(found.GetTag(), QVCoEdge(loop[0]).GetEdge().GetTag());
    QVEdge untouched(7);
    remover.FindLoopEdgeAtVertex(spring.MILCoEdge::GetEndVertex(), spring, AQVList<int>(), untouched);
    EXPECT_EQ(untouched.GetTag(), 7);
}

// The library entries report what the removal answered: success only when the (last) feature went.
TEST(CflFilletRemover, SuppressionEntriesReportWhatTheRemovalAnswered) {
    constexpr int kFailed = 100; // "QV_FAILED"
    Part part;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::StraightFillet, false, 1, part));
    const BodyState before = StateOf(part.body);

    // Nothing to try: failure, the count untouched, the body as it was.
    int count = 42;
    EXPECT_EQ(aqv_cfl_suppress_features(part.body, AQVList<CflFeature*>(), &count).code, kFailed);
    EXPECT_EQ(count, 42);
    // A chamfer has no removal: the single-feature entry says so instead of reporting success.
    CflFeature chamfer(2, 1, new CflFeatureData(*part.data), new CflEdgeChamfer(0.7, 0.7, 1.0));
    EXPECT_EQ(aqv_cfl_suppress_feature(part.body, &chamfer).code, kFailed);
    EXPECT_EQ(aqv_cfl_suppress_feature(part.body, nullptr).code, kFailed);
    EXPECT_EQ(StateOf(part.body), before);

    // The fillet goes (a null entry is passed over, a refused one counts as not suppressed).
    AQVList<CflFeature*> list;
    list.Append(&chamfer);
    list.Append(nullptr);
    list.Append(part.fillet);
    count = -1;
    EXPECT_EQ(aqv_cfl_suppress_features(part.body, list, &count).code, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(part.fillet->IsSuppressed(), 1);
    EXPECT_EQ(Faces(part.body).size(), 6u);
    EXPECT_TRUE(IsValid(part.body));

    // Once gone it is refused: by both entries, the last attempt deciding the list's status even
    // without a count to write.
    const BodyState after = StateOf(part.body);
    EXPECT_EQ(aqv_cfl_suppress_feature(part.body, part.fillet).code, kFailed);
    EXPECT_EQ(aqv_cfl_suppress_features(part.body, part.fillets.list, nullptr).code, kFailed);
    EXPECT_EQ(StateOf(part.body), after);
}

int IndexOf(const AQVList<CflFeature*>& features, const CflFeature* feature) {
    for (int i = 0; i < features.GetCount(); ++i)
        if (features[i] == feature)
            return i;
    return -1;
}

// The links of a run, as pairs of feature indexes.
std::vector<std::pair<int, int>> LinksOf(const CflFilletRemover& remover,
                                         const AQVList<CflFeature*>& features) {
    std::vector<std::pair<int, int>> links;
    for (int i = 0; i < remover.filletInfos.GetCount(); ++i) {
        const CflFilletInfo* info = remover.filletInfos[i];
        for (int k = 0; k < info->neighbours.GetCount(); ++k)
            links.emplace_back(IndexOf(features, info->feature),
                               IndexOf(features, info->neighbours[k]->feature));
    }
    return links;
}

// The records are linked through feature-face attributes that exist only during the run: a body
// without marks has none afterwards, and marks the caller had put on the blend faces stay as they
// were. A bare mark or one naming a feature of no record links nothing.
TEST(CflFilletRemover, FilletRecordsLeaveTheFeatureFaceMarksAsTheyWere) {
    Part part;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::VertexBlend, false, 4, part));
    std::vector<std::pair<int, int>> plain;
    {
        CflFilletRemover remover;
        remover.BuildFilletInfos(part.fillets.list);
        plain = LinksOf(remover, part.fillets.list);
    }
    EXPECT_GE(plain.size(), 6u); // at least each edge fillet and the vertex blend, both ways
    for (int i = 0; i < part.fillets.list.GetCount(); ++i) {
        const AQVList<int>& faces = part.fillets.list[i]->GetData()->GetBlendFaces();
        for (int k = 0; k < faces.GetCount(); ++k)
            EXPECT_EQ(FindFeatureFaceAttrib(QVFace(faces[k])), nullptr) << "feature " << i;
    }

    // The caller's own marks: the first feature's face carries its feature, the second a bare mark.
    ASSERT_NE(AttachFeatureFaceAttrib(part.fillet), nullptr);
    const QVFace bareFace(part.fillets.list[1]->GetData()->GetBlendFaces()[0]);
    ASSERT_NE(AttachBareFeatureFaceAttrib(bareFace), nullptr);
    CflFeatureFaceAttrib* own = FindFeatureFaceAttrib(QVFace(part.data->GetBlendFaces()[0]));
    {
        CflFilletRemover remover;
        remover.BuildFilletInfos(part.fillets.list);
        std::vector<std::pair<int, int>> expected;
        for (const auto& link : plain)
            if (link.first != 1 && link.second != 1)
                expected.push_back(link);
        // The second feature is found only from its own loop: its neighbours link to it.
        std::vector<std::pair<int, int>> links = LinksOf(remover, part.fillets.list);
        std::vector<std::pair<int, int>> withoutSecond;
        for (const auto& link : links)
            if (link.first != 1 && link.second != 1)
                withoutSecond.push_back(link);
        EXPECT_EQ(withoutSecond, expected);
    }
    EXPECT_EQ(FindFeatureFaceAttrib(QVFace(part.data->GetBlendFaces()[0])), own);
    ASSERT_NE(FindFeatureFaceAttrib(bareFace), nullptr);
    EXPECT_EQ(FindFeatureFaceAttrib(bareFace)->GetFeature(), nullptr);
    for (int i = 2; i < part.fillets.list.GetCount(); ++i)
        EXPECT_EQ(FindFeatureFaceAttrib(QVFace(part.fillets.list[i]->GetData()->GetBlendFaces()[0])),
                  nullptr);
    RemoveFeatureFaceAttrib(QVFace(part.data->GetBlendFaces()[0]));
    RemoveFeatureFaceAttrib(bareFace);
    CflReleaseFeatureAttribs();
}

// A straight fillet whose one end is a free-form edge: the blend face is split from the corner of
// the regular end to where the free-form end face leaves both support planes. With other than two
// end edges nothing is done.
TEST(CflFilletRemover, AFilletWithAFreeFormEndBecomesASharpEdge) {
    Part part;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::OddEndFillet, false, 1, part));
    ASSERT_TRUE(IsValid(part.body));
    CflFilletRemover remover;
    ASSERT_EQ(remover.ChooseStrategy(part.fillet), 1);
    const BodyState before = StateOf(part.body);
    ASSERT_EQ(before.faces.size(), 7u);

    const QVFace blendFace(part.data->GetBlendFaces()[0]);
    const AQVList<int> loop = BlendLoopOf(part.data);
    const AQVList<int> ends = EndEdgesOf(loop, part.data);
    ASSERT_EQ(ends.GetCount(), 2);
    // One end is an arc, the other of no line, circle or ellipse.
    int freeForm = 0;
    for (int i = 0; i < loop.GetCount(); ++i) {
        QVPosition centre;
        double radius = 0.0;
        const int kind = QVCoEdge(loop[i]).GetCircleParams(&centre, &radius);
        freeForm += kind != 0 && kind != 1 && kind != 2;
    }
    ASSERT_EQ(freeForm, 1);
    AQVList<int> one, three;
    one.Append(ends[0]);
    three.AddAll(ends);
    three.Append(ends[0]);
    for (const AQVList<int>* endEdges : {&one, &three}) {
        EXPECT_EQ(remover.ReplaceBlendWithOddEnd(*endEdges, loop, part.data->GetSide1Edges(),
                                                 part.data->GetSide2Edges(), blendFace),
                  0);
        EXPECT_EQ(StateOf(part.body), before);
    }

    ASSERT_EQ(remover.SuppressFeature(part.fillet, part.body), 1);
    EXPECT_TRUE(IsValid(part.body));
    EXPECT_EQ(Faces(part.body).size(), 6u);
    // The corner material comes back along the fillet's length, 10 to 10.8 units: (1 - pi/4) r^2
    // for each unit.
    const double perUnit = (1.0 - kPi / 4.0) * 4.0;
    EXPECT_GT(Volume(part.body) - before.volume, perUnit * 10.0 - 1e-4);
    EXPECT_LT(Volume(part.body) - before.volume, perUnit * 10.8);
}

// The first coedge of the blend loop that is no spring coedge.
int StepEndCoEdge(const AQVList<int>& loop, CflFeatureData* data) {
    for (int i = 0; i < loop.GetCount(); ++i)
        if (!data->GetSide1Edges().Find(loop[i]) && !data->GetSide2Edges().Find(loop[i]))
            return loop[i];
    return 0;
}

// The projected-edge replacement refuses, before touching the body, what it cannot place: missing
// coedges, no end edge, an empty spring side, and a far coedge that meets no spring coedge.
TEST(CflFilletRemover, ProjectedEdgeReplacementRefusesWithoutASpringNeighbour) {
    Part part;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::StraightFillet, false, 1, part));
    const QVFace blendFace(part.data->GetBlendFaces()[0]);
    const AQVList<int> loop = BlendLoopOf(part.data);
    const AQVList<int> ends = EndEdgesOf(loop, part.data);
    ASSERT_EQ(ends.GetCount(), 2);
    // A coedge of the bottom face (z = 0), far from the blend loop.
    int remote = 0;
    for (int face : Faces(part.body)) {
        const QVFace f(face);
        if (std::fabs(f.GetBox().high().z()) > 1e-6)
            continue;
        QVTagList bottom;
        f.MILFace::GetCoEdges(bottom);
        remote = bottom.GetCount() > 0 ? bottom[0] : 0;
    }
    ASSERT_NE(remote, 0);
    const QVCoEdge end(StepEndCoEdge(loop, part.data));
    const AQVList<int> none;
    struct Case {
        const char* name;
        QVCoEdge p, q;
        const AQVList<int>* endEdges;
        const AQVList<int>* side1;
    };
    const Case cases[] = {
        {"null far coedge", QVCoEdge(), end, &ends, &part.data->GetSide1Edges()},
        {"null near coedge", end, QVCoEdge(), &ends, &part.data->GetSide1Edges()},
        {"no end edge", end, end, &none, &part.data->GetSide1Edges()},
        {"empty side", end, end, &ends, &none},
        {"far coedge off the loop", QVCoEdge(remote), end, &ends, &part.data->GetSide1Edges()},
    };
    const BodyState before = StateOf(part.body);
    CflFilletRemover remover;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remover.ReplaceBlendWithProjectedEdge(*c.endEdges, loop, c.p, c.q, *c.side1,
                                                        part.data->GetSide2Edges(), blendFace),
                  0);
        EXPECT_EQ(StateOf(part.body), before);
    }
}

// A fillet running over a step at its end: the end at the step holds the farthest arc and two nearer
// coedges. The stepped-end and junction-corner replacements refuse bad end lists before any change; the whole
// removal gives the sharp prism back: its 8 faces and 81 square units of profile, 6 high.
TEST(CflFilletRemover, AFilletOverAStepIsReplacedByTheSharpStep) {
    Part part;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::SteppedEndFillet, false, 1, part));
    ASSERT_TRUE(IsValid(part.body));
    CflFilletRemover remover;
    ASSERT_EQ(remover.ChooseStrategy(part.fillet), 1);
    BlendEnds step;
    ASSERT_NO_FATAL_FAILURE(ClassifyEnds(remover, part.data, 2, step));
    // The far arc lies on the step's outer end at x = 11, the nearer coedges reach back to x = 10.
    EXPECT_NEAR(QVCoEdge(step.far[0]).GetMidPos().x(), 11.0, 1e-6);
    for (int i = 0; i < step.near.GetCount(); ++i)
        EXPECT_LT(QVCoEdge(step.near[i]).GetMidPos().x(), 11.0 - 1e-3);

    const QVFace blendFace(part.data->GetBlendFaces()[0]);
    const AQVList<int> loop = BlendLoopOf(part.data);
    AQVList<int> twoEnds, none;
    twoEnds.AddAll(step.endEdges);
    twoEnds.Append(QVCoEdge(step.far[0]).GetEdge().GetTag());
    const BodyState before = StateOf(part.body);
    struct Case {
        const char* name;
        const AQVList<int>* endEdges;
        const AQVList<int>* far;
        const AQVList<int>* near;
    };
    const Case refused[] = {
        {"two end edges", &twoEnds, &step.far, &step.near},
        {"no end edge", &none, &step.far, &step.near},
        {"no far coedge", &step.endEdges, &none, &step.near},
        {"no near coedge", &step.endEdges, &step.far, &none},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remover.RemoveStraightBlendWithSteppedEnd(*c.endEdges, loop, *c.far, *c.near,
                                                            part.data->GetSide1Edges(),
                                                            part.data->GetSide2Edges(), blendFace),
                  0);
        EXPECT_EQ(StateOf(part.body), before);
    }

    // The junction-corner replacement needs two near coedges and, on each side, one next to a spring
    // coedge: the step's line between x = 10 and 11 touches no spring, the arc at x = 10 only one side.
    const int line = QVCoEdge(step.near[0]).GetMidPos().x() > 10.25 ? step.near[0] : step.near[1];
    AQVList<int> oneNear, lines;
    oneNear.Append(step.near[0]);
    lines.Append(line);
    lines.Append(line);
    for (const AQVList<int>* nearList : {&oneNear, &lines, &step.near}) {
        EXPECT_EQ(remover.ReplaceBlendAtJunctionCorner(step.endEdges, loop, step.far, *nearList,
                                                       part.data->GetSide1Edges(), part.data->GetSide2Edges(),
                                                       blendFace),
                  0);
        EXPECT_EQ(StateOf(part.body), before);
    }

    ASSERT_EQ(remover.SuppressFeature(part.fillet, part.body), 1);
    EXPECT_TRUE(IsValid(part.body));
    EXPECT_EQ(Faces(part.body).size(), 8u);
    EXPECT_NEAR(Volume(part.body), 81.0 * 6.0, 1e-4);
    EXPECT_EQ(part.fillet->IsSuppressed(), 1);
}

// A fillet whose end runs over a sloped step: the farther end coedge (on the slope) meets the nearer
// one directly, and the nearer one meets a spring coedge. The blend face is split from the plain
// end's corner to the step and the sharp prism comes back: 80.5 square units of profile, 6 high,
// also from the NURBS copy, whose straight edges end with their edges and whose planes with their
// faces.
TEST(CflFilletRemover, AFilletOverASlopedStepBecomesASharpEdge) {
    for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "nurbs" : "analytic");
        Part part;
        ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::SlopedEndFillet, nurbs, 1, part));
        ASSERT_TRUE(IsValid(part.body));
        CflFilletRemover remover;
        ASSERT_EQ(remover.ChooseStrategy(part.fillet), 1);
        BlendEnds step;
        ASSERT_NO_FATAL_FAILURE(ClassifyEnds(remover, part.data, 1, step));
        const size_t faces = Faces(part.body).size();
        ASSERT_EQ(remover.SuppressFeature(part.fillet, part.body), 1);
        EXPECT_TRUE(IsValid(part.body));
        EXPECT_EQ(Faces(part.body).size(), faces - 1);
        EXPECT_NEAR(Volume(part.body), 80.5 * 6.0, 1e-4);
    }
}

struct StepCase {
    BlendFixture fixture;
    bool junction; // the far arc is next to no spring coedge: the junction-corner replacement
    size_t faces;  // of the sharp solid
    double volume; // of the sharp solid
};

// Stepped ends with a far arc and two nearer coedges. Where the near coedge next to the far arc
// touches no spring coedge, the projected-edge replacement takes them: the notch, whose step face is
// parallel to the far side's support, and the drop, whose lower top crosses the blend square to that
// support. Where both springs end at near coedges and the far arc meets neither, the junction-corner
// replacement takes it: the end cut by two slanted planes, whose sharp corner is the three planes'
// corner. Each becomes the sharp solid, from the analytic and the NURBS copy: called on its own (with
// the redundant topology removed after it), and through the driver. The cut end keeps 11 x 8 x 6 less
// two wedges of 4/3 and 1 that share 1/27. Where the step back cannot be placed (an edge that does not leave the near coedge's far
// end, a far coedge next to no spring of the side given, a plane that the faces across the step do
// not hold) it refuses before any change.
TEST(CflFilletRemover, SteppedEndsAreReplacedWithAProjectedEdgeOrAtTheJunctionCorner) {
    const StepCase cases[] = {
        {BlendFixture::SteppedEndFillet, false, 8, 81.0 * 6.0},
        {BlendFixture::DroppedEndFillet, false, 8, 11.0 * 8.0 * 6.0 - 8.0},
        {BlendFixture::JunctionEndFillet, true, 8, 11.0 * 8.0 * 6.0 - 4.0 / 3.0 - 1.0 + 1.0 / 27.0},
    };
    for (const StepCase& c : cases) {
        for (const int run : {0, 1, 2, 3}) {
            const bool direct = run % 2 == 0, nurbs = run >= 2;
            SCOPED_TRACE(std::string(blendfixtures::BlendFixtureName(c.fixture)) + (nurbs ? " nurbs" : "") +
                         (direct ? " direct" : " driver"));
            Part part;
            ASSERT_NO_FATAL_FAILURE(MakePart(c.fixture, nurbs, 1, part));
            ASSERT_TRUE(IsValid(part.body));
            CflFilletRemover remover;
            BlendEnds step;
            ASSERT_NO_FATAL_FAILURE(ClassifyEnds(remover, part.data, 2, step));
            const QVCoEdge p(step.far[0]);
            const QVCoEdge q = step.NearNextToFar();
            const QVCoEdge s1(part.data->GetSide1Edges()[0]), s2(part.data->GetSide2Edges()[0]);
            ASSERT_TRUE(Touch(p, q));
            ASSERT_EQ(Touch(q, s1) || Touch(q, s2), c.junction);
            ASSERT_EQ(Touch(p, s1) || Touch(p, s2), !c.junction);
            if (direct) {
                const AQVList<int> loop = BlendLoopOf(part.data);
                const QVFace blendFace(part.data->GetBlendFaces()[0]);
                const int done =
                    c.junction ? remover.ReplaceBlendAtJunctionCorner(step.endEdges, loop, step.far,
                                                                      step.near, part.data->GetSide1Edges(),
                                                                      part.data->GetSide2Edges(), blendFace)
                               : remover.ReplaceBlendWithProjectedEdge(step.endEdges, loop, p, q,
                                                                       part.data->GetSide1Edges(),
                                                                       part.data->GetSide2Edges(), blendFace);
                ASSERT_EQ(done, 1);
                RemoveBodyRedundantTopology(QVBody(part.body));
            } else {
                ASSERT_EQ(remover.SuppressFeature(part.fillet, part.body), 1);
                EXPECT_EQ(part.fillet->IsSuppressed(), 1);
            }
            EXPECT_TRUE(IsValid(part.body));
            EXPECT_EQ(Faces(part.body).size(), c.faces);
            EXPECT_NEAR(Volume(part.body), c.volume, 1e-4);
        }
    }

    Part part;
    ASSERT_NO_FATAL_FAILURE(MakePart(BlendFixture::SteppedEndFillet, false, 1, part));
    CflFilletRemover remover;
    BlendEnds step;
    ASSERT_NO_FATAL_FAILURE(ClassifyEnds(remover, part.data, 2, step));
    const QVCoEdge p(step.far[0]);
    const QVCoEdge q = step.NearNextToFar();
    const QVCoEdge other(q.GetTag() == step.near[0] ? step.near[1] : step.near[0]);
    const AQVList<int> loop = BlendLoopOf(part.data);
    // The far side: the one whose spring coedge the far arc follows or precedes in the loop.
    MILVertex o, n;
    QVPosition r;
    int code = 0;
    const bool farOnSide1 = remover.FindSpringNeighbour(p, q, part.data->GetSide1Edges(), o, n, r, code) == 1;
    ASSERT_TRUE(farOnSide1 ||
                remover.FindSpringNeighbour(p, q, part.data->GetSide2Edges(), o, n, r, code) == 1);
    const AQVList<int>& farSide = farOnSide1 ? part.data->GetSide1Edges() : part.data->GetSide2Edges();
    const AQVList<int>& otherSide = farOnSide1 ? part.data->GetSide2Edges() : part.data->GetSide1Edges();
    const QVCoEdge spring(farSide[0]), f(otherSide[0]);
    const QVPosition fStart = f.MILCoEdge::GetStartPos().GetValue();
    const QVUnitVector normal = spring.GetAdjacentFace().GetNormalAtPos(r);
    const QVUnitVector fNormal = f.GetAdjacentFace().GetNormalAtPos(fStart);
    const QVUnitVector tilted = normalise(fNormal + normal * 0.1);
    QVSurface pm, pl;
    QVModelOps ops;
    ASSERT_TRUE(ops.CreatePlane(r, normal, pm));
    ASSERT_TRUE(ops.CreatePlane(fStart, fNormal, pl));
    const QVEdge iEdge(other.GetEdge().GetTag()), endEdge(step.endEdges[0]);
    const BodyState before = StateOf(part.body);
    struct Refusal {
        const char* name;
        QVEdge i;
        const AQVList<int>* springs;
        QVUnitVector planeNormal;
    };
    const Refusal refusals[] = {
        {"edge not at the near coedge's far end", endEdge, &farSide, fNormal},
        {"far arc next to no spring of the side", iEdge, &otherSide, fNormal},
        {"a plane that the faces across the step do not hold", iEdge, &farSide, tilted},
    };
    for (const Refusal& k : refusals) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(remover.ReplaceBlendWithSteppedBackEdge(step.endEdges, loop, p, q, k.i, *k.springs, r,
                                                          normal, pm, fStart, k.planeNormal, pl,
                                                          QVFace(part.data->GetBlendFaces()[0])),
                  0);
        EXPECT_EQ(StateOf(part.body), before);
    }
    // With the edge at Q's far end, the far side and its plane it places the step.
    EXPECT_EQ(remover.ReplaceBlendWithSteppedBackEdge(step.endEdges, loop, p, q, iEdge, farSide, r, normal,
                                                      pm, fStart, fNormal, pl,
                                                      QVFace(part.data->GetBlendFaces()[0])),
              1);
    RemoveBodyRedundantTopology(QVBody(part.body));
    EXPECT_TRUE(IsValid(part.body));
    EXPECT_EQ(Faces(part.body).size(), 8u);
    EXPECT_NEAR(Volume(part.body), 81.0 * 6.0, 1e-4);
}

} // namespace

namespace {

// One removal run on a copy of a body: the faces afterwards, each as the index of the body's face it
// keeps the tag of (-1 for a new face), and the indexes of the faces that were no blend but are gone.
struct SampleRemoval {
    std::vector<int> faces;
    std::vector<int> lostSupports;
    int suppressed = 0;
    double volume = 0.0;
};

SampleRemoval RemoveOnCopy(int original) {
    SampleRemoval run;
    int body = 0;
    EXPECT_EQ(PK_ENTITY_copy(original, &body), PK_ERROR_no_errors);
    if (body == 0)
        return run;
    const std::vector<int> before = Faces(body); // in the order of the original's faces
    AQVList<CflFeature*> blends;
    aqv_cfl_recognize_body_chamfers_fillets(body, blends, nullptr, nullptr);
    std::vector<int> blendFaces;
    for (int i = 0; i < blends.GetCount(); ++i)
        for (int k = 0; k < blends[i]->GetData()->GetBlendFaces().GetCount(); ++k)
            blendFaces.push_back(blends[i]->GetData()->GetBlendFaces()[k]);
    int count = 0;
    EXPECT_EQ(aqv_cfl_suppress_features(body, blends, &count).code, 0);
    run.suppressed = count;
    const std::vector<int> after = Faces(body);
    for (int f : after) {
        const auto at = std::find(before.begin(), before.end(), f);
        run.faces.push_back(at == before.end() ? -1 : static_cast<int>(at - before.begin()));
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (std::find(blendFaces.begin(), blendFaces.end(), before[i]) == blendFaces.end() &&
            std::find(after.begin(), after.end(), before[i]) == after.end())
            run.lostSupports.push_back(static_cast<int>(i));
    run.volume = Volume(body);
    EXPECT_TRUE(IsValid(body));
    blends.DeleteAll();
    PK_ENTITY_delete(1, &body);
    return run;
}

} // namespace

// Removing the two fillets of a sample part ends in faces merged into the supports the fillets ran
// along: the faces that were no blend keep their tags through the merge, and a second run on another
// copy of the body ends in the same faces, whatever addresses the kernel's shapes got on the way.
TEST(CflFilletRemover, RemovalOnASamplePartKeepsTheFacesThatWereNoBlendOnEveryRun) {
    ASSERT_TRUE(kivu::pk::EnsureSession().ok());
    aqv_cfl_initialize();
    std::vector<PK_PART_t> parts;
    const std::string path = std::string(KIVU_DATA_DIR) + "/xt/asme97-han-part1/part.xmt_txt";
    ASSERT_TRUE(kivu::pk::ReceivePartFile(path, &parts).ok()) << path;
    const std::vector<PK_BODY_t> bodies = kivu::pk::BodiesOfParts(parts);
    ASSERT_EQ(bodies.size(), 1u);
    const SampleRemoval first = RemoveOnCopy(bodies[0]);
    EXPECT_EQ(first.suppressed, 2);
    EXPECT_EQ(first.lostSupports, std::vector<int>());
    const SampleRemoval again = RemoveOnCopy(bodies[0]);
    EXPECT_EQ(again.faces, first.faces);
    EXPECT_EQ(again.lostSupports, std::vector<int>());
    EXPECT_NEAR(again.volume, first.volume, 1e-9);
    PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
    aqv_cfl_terminate();
}
