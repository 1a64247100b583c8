// The failure texts of the MDL wrappers: every kernel call that fails gives its wrapper's own text
// and status 1, and a dead handle gives "Not an Entity" with status 6, once per failing call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDL.h"

namespace {

using mdltest::FailureRecorder;

// Each row pairs one wrapper call with the exact message it must report when it fails. Two
// functions build tables of such rows, one for wrappers that refuse a line and one for curve
// wrappers that refuse a face, and ExpectEachFailsWith runs a table against a chosen tag. The
// tests vary only the tag, the expected status and whether the row's own text or one common text
// is due, so a new wrapper call is covered for refused and dead tags alike by adding one row.
struct FailingCall {
    const char* text;                    // the message handed to the hook
    std::function<int(int tag)> call;    // runs the operation on the tag and returns its status
};

// A live entity of the wrong class makes the kernel refuse each of these calls.
std::vector<FailingCall> KernelRefusals() {
    // These locals only give the closures something to copy. A [=] closure copies just the names
    // its body uses, so results written by one row can't reach another, and no row refers to a
    // local that is gone once the table is returned. Rows that hand a copy to a non-const
    // reference or pointer parameter need mutable, because the copies inside a plain closure are
    // const.
    QVPosition p;
    QVVector v;
    QVUnitVector u;
    double d = 0.0;
    double record[8];
    AqvLinkList<int> list;
    QVTransf x;
    // The texts are compared whole, so their irregular spellings count: some begin with "PS\tAPI"
    // with a tab, some lack the word "in", and one reads "PK_FIN_is_poistive". Tidying a text here
    // without changing the wrapper's message makes its row fail. The GetPlaneParams row expects
    // the GetType text, since that is the one message reported when the surface type can't be had.
    return {
        {"PS API Failure: [ PK_TOPOL_find_box in MDLBody::GetBox() ]", [](int t) { return MDLBody(t).GetBox().GetStatus(); }},
        {"PS API Failure: [ PK_BODY_ask_faces in MDLBody::GetNumFaces() ]", [](int t) { return MDLBody(t).GetNumFaces().GetStatus(); }},
        {"PS API Failure: [ PK_BODY_ask_first_face in MDLBody::GetFirstFace() ]", [](int t) { return MDLBody(t).GetFirstFace().GetStatus(); }},
        {"PS API Failure: [ PK_BODY_ask_faces in MDLBody::GetAllFaces() ]", [=](int t) mutable { return MDLBody(t).GetAllFaces(list).GetStatus(); }},
        {"PS API Failure: [ PK_BODY_ask_first_edge in MDLBody::GetFirstEdge() ]", [](int t) { return MDLBody(t).GetFirstEdge().GetStatus(); }},
        {"PS API Failure: [ PK_BODY_ask_edges in MDLBody::GetAllEdges() ]", [=](int t) mutable { return MDLBody(t).GetAllEdges(list).GetStatus(); }},
        {"PS API Failure: [ PK_BODY_ask_vertices in MDLBody::GetAllVertices() ]", [=](int t) mutable { return MDLBody(t).GetAllVertices(list).GetStatus(); }},

        {"PS API Failure: [ PK_VERTEX_ask_point in MDLVertex::GetPoint() ]", [](int t) { return MDLVertex(t).GetPoint().GetStatus(); }},
        {"PS API Failure: [ PK_VERTEX_ask_oriented_edges in MDLVertex::GetAllEdges() ]", [=](int t) mutable { return MDLVertex(t).GetAllEdges(list).GetStatus(); }},

        {"PS API Failure: [ PK_INSTANCE_ask in MDLAssemblyInstance::GetOwnerAssembly ]", [](int t) { return MDLAssemblyInstance(t).GetOwnerAssembly().GetStatus(); }},
        {"PS API Failure: [ PK_INSTANCE_ask in MDLAssemblyInstance::GetPart ]", [](int t) { return MDLAssemblyInstance(t).GetPart().GetStatus(); }},
        {"PS API Failure: [ PK_INSTANCE_ask in MDLAssemblyInstance::GetTransforms ]", [=](int t) mutable { return MDLAssemblyInstance(t).GetTransforms(x).GetStatus(); }},

        {"PS API Failure: [ PK_EDGE_ask_geometry in MDLEdge::GetCurveParams() ]", [=](int t) mutable { return MDLEdge(t).GetCurveParams(record).GetStatus(); }},
        {"PS API Failure: [ PK_TOPOL_find_box in MDLEdge::GetBox() ]", [](int t) { return MDLEdge(t).GetBox().GetStatus(); }},
        {"PS API Failure: [ PK_EDGE_ask_geometry in MDLEdge::GetLength() ]", [](int t) { return MDLEdge(t).GetLength().GetStatus(); }},
        {"PS API Failure: [ PK_TOPOL_range_vector in MDLEdge::GetClosestPointOn() ]", [=](int t) mutable { return MDLEdge(t).GetClosestPointOn(p, p, d).GetStatus(); }},
        {"PS API Failure: [ PK_EDGE_contains_vector in MDLEdge::IsOnEdge() ]", [=](int t) { return MDLEdge(t).IsOnEdge(p).GetStatus(); }},
        {"PS API Failure: [ PK_EDGE_ask_fins in MDLEdge::EdgeInFaceSense() ]", [](int t) { return MDLEdge(t).EdgeInFaceSense(MDLFace()).GetStatus(); }},
        {"PS API Failure: [ PK_EDGE_ask_oriented_curve in MDLEdge::GetSense() ]", [](int t) { return MDLEdge(t).GetSense().GetStatus(); }},
        {"PS API Failure: [ PK_EDGE_ask_geometry in MDLEdge::GetCurve() ]", [](int t) { return MDLEdge(t).GetCurve().GetStatus(); }},
        {"PS API Failure: [ PK_EDGE_ask_curve in MDLEdge::GetEdgeCurve() ]", [](int t) { return MDLEdge(t).GetEdgeCurve().GetStatus(); }},
        {"PS API Failure: [ PK_EDGE_ask_first_fin in MDLEdge::GetFirstCoEdge() ]", [](int t) { return MDLEdge(t).GetFirstCoEdge().GetStatus(); }},
        {"PS API Failure: [ PK_EDGE_ask_fins in MDLEdge::GetAllCoEdges() ]", [=](int t) mutable { return MDLEdge(t).GetAllCoEdges(list).GetStatus(); }},
        {"PS API Failure: [ PK_EDGE_ask_faces MDLEdge::GetAdjFaces() ]", [](int t) { MDLFace a, b; return MDLEdge(t).GetAdjFaces(a, b).GetStatus(); }},
        {"PS API Failure: [ PK_EDGE_ask_vertices in MDLEdge::GetStartVertex() ]", [](int t) { return MDLEdge(t).GetStartVertex().GetStatus(); }},
        {"PS API Failure: [ PK_EDGE_ask_vertices in MDLEdge::GetEndVertex() ]", [](int t) { return MDLEdge(t).GetEndVertex().GetStatus(); }},

        {"PS API Failure: [ PK_FIN_ask_geometry in MDLCoEdge::GetStartEndParamsPos() ]", [](int t) { return MDLCoEdge(t).GetStartEndParamsPos(nullptr, nullptr, nullptr, nullptr).GetStatus(); }},
        {"PS API Failure: [ PK_FIN_ask_geometry in MDLCoEdge::GetParamInfo() ]", [](int t) { return MDLCoEdge(t).GetParamInfo(0.0, nullptr, nullptr).GetStatus(); }},
        {"PS API Failure: [ PK_FIN_is_poistive in MDLCoEdge::GetSense() ]", [](int t) { return MDLCoEdge(t).GetSense().GetStatus(); }},
        {"PS API Failure: [ PK_FIN_ask_next_in_loop in MDLCoEdge::GetNext() ]", [](int t) { return MDLCoEdge(t).GetNext().GetStatus(); }},
        {"PS API Failure: [ PK_FIN_ask_previous_in_loop in MDLCoEdge::GetPrevious() ]", [](int t) { return MDLCoEdge(t).GetPrevious().GetStatus(); }},
        {"PS API Failure: [ PK_FIN_ask_next_of_edge in MDLCoEdge::GetPartner() ]", [](int t) { return MDLCoEdge(t).GetPartner().GetStatus(); }},
        {"PS API Failure: [ PK_FIN_ask_loop in MDLCoEdge::GetLoop() ]", [](int t) { return MDLCoEdge(t).GetLoop().GetStatus(); }},
        {"PS API Failure: [ PK_FIN_ask_edge in MDLCoEdge::GetEdge() ]", [](int t) { return MDLCoEdge(t).GetEdge().GetStatus(); }},
        {"PS API Failure: [ PK_FIN_ask_geometry in MDLCoEdge::GetCurve() ]", [](int t) { return MDLCoEdge(t).GetCurve().GetStatus(); }},

        {"PS API Failure: [ PK_LOOP_ask_type in MDLLoop::IsExternal() ]", [](int t) { return MDLLoop(t).IsExternal().GetStatus(); }},
        {"PS API Failure: [ PK_LOOP_ask_fins in MDLLoop::GetNumEdges() ]", [](int t) { return MDLLoop(t).GetNumEdges().GetStatus(); }},
        {"PS API Failure: [ PK_LOOP_ask_face in MDLLoop::GetFace() ]", [](int t) { return MDLLoop(t).GetFace().GetStatus(); }},
        {"PS API Failure: [ PK_LOOP_ask_first_fin in MDLLoop::GetFirstCoEdge() ]", [](int t) { return MDLLoop(t).GetFirstCoEdge().GetStatus(); }},
        {"PS API Failure: [ PK_LOOP_ask_next_in_face in MDLLoop::GetNext() ]", [](int t) { return MDLLoop(t).GetNext().GetStatus(); }},
        {"PS API Failure: [ PK_TOPOL_find_box in MDLLoop::GetBox() ]", [](int t) { return MDLLoop(t).GetBox().GetStatus(); }},

        {"PS API Failure: [ PK_FACE_ask_oriented_surf in MDLFace::GetSense() ]", [](int t) { return MDLFace(t).GetSense().GetStatus(); }},
        {"PS API Failure: [ PK_TOPOL_find_box in MDLFace::GetBox() ]", [](int t) { return MDLFace(t).GetBox().GetStatus(); }},
        {"PS API Failure: [ PK_FACE_find_uvbox MDLFace::GetUVBounds() ]", [](int t) { double uv[4]; return MDLFace(t).GetUVBounds(uv).GetStatus(); }},
        {"PS API Failure: [ PK_TOPOL_range_vector in MDLFace::GetClosestPointOn() ]", [=](int t) { return MDLFace(t).GetClosestPointOn(p).GetStatus(); }},
        {"PS API Failure: [ PK_FACE_ask_surf in MDLFace::GetSurface() ]", [](int t) { return MDLFace(t).GetSurface().GetStatus(); }},
        {"PS API Failure: [ PK_FACE_ask_next_in_body in MDLFace::GetNext() ]", [](int t) { return MDLFace(t).GetNext().GetStatus(); }},
        {"PS API Failure: [ PK_FACE_ask_body in MDLFace::GetBody() ]", [](int t) { return MDLFace(t).GetBody().GetStatus(); }},
        {"PS API Failure: [ PK_FACE_ask_first_loop in MDLFace::GetFirstLoop() ]", [](int t) { return MDLFace(t).GetFirstLoop().GetStatus(); }},
        {"PS API Failure: [ PK_FACE_ask_loops in MDLFace::GetAllLoops() ]", [=](int t) mutable { return MDLFace(t).GetAllLoops(list).GetStatus(); }},
        {"PS API Failure: [ PK_FACE_ask_edges in MDLFace::GetNumEdges() ]", [](int t) { return MDLFace(t).GetNumEdges().GetStatus(); }},
        {"PS API Failure: [ PK_FACE_ask_edges in MDLFace::GetEdges() ]", [=](int t) mutable { return MDLFace(t).GetEdges(list).GetStatus(); }},
        {"PS API Failure: [ PK_FACE_find_extreme in MDLFace::GetExtremePos() ]", [=](int t) mutable { return MDLFace(t).GetExtremePos(v, v, v, p).GetStatus(); }},

        {"PS\tAPI Failure: [ OUTSUR MDLSurface::GetType() ]", [](int t) { int type = 0; return MDLSurface(t).GetType(&type).GetStatus(); }},
        {"PS\tAPI Failure: [ OUTSUR MDLSurface::GetType() ]", [=](int t) mutable { return MDLSurface(t).GetPlaneParams(p, u).GetStatus(); }},
        {"PS API Failure: [ OUTSUR in MDLSurface::GetConeParams() ]", [=](int t) mutable { return MDLSurface(t).GetConeParams(p, d, d, u).GetStatus(); }},
        {"PS\tAPI Failure: [ PK_BSURF_ask in MDLSurface::GetBSurfParams() ]", [](int t) {
             // The same int and the same pointers are passed for several arguments. That does no
             // harm here because the row looks only at the status and the message, not at what is
             // left in the arguments.
             int i = 0; double* k = nullptr; QVPosition* poles = nullptr;
             return MDLSurface(t).GetBSurfParams(i, i, i, i, i, i, i, i, k, i, k, i, poles, k).GetStatus(); }},
        {"PS API Failure: [ PK_SURF_eval_with_normal in MDLSurface::Evaluate() ]", [=](int t) mutable { return MDLSurface(t).Evaluate(0.0, 0.0, p, u).GetStatus(); }},
        {"PS API Failure: [ PK_SURF_eval_curvature in MDLSurface::EvalAtPos() ]", [=](int t) mutable { return MDLSurface(t).EvalAtPos(0.0, 0.0, v, d, v, d, u).GetStatus(); }},
        {"PS API Failure: [ PK_SURF_ask_uvbox in MDLSurface::GetUVRange() ]", [](int t) { QVParBox box; return MDLSurface(t).GetUVRange(box).GetStatus(); }},
    };
}

// A live face makes the kernel refuse each of these curve calls.
std::vector<FailingCall> CurveRefusals() {
    // Two rows copy these, the EvalAtParam and GetClosestPoint ones. Other rows that need out
    // arguments declare them inside the closure, so they get new ones on each call and need no
    // mutable.
    QVPosition p;
    QVUnitVector u;
    // GetLineParams must fail with the GetType text, and with that message alone, so it may not
    // add one of its own. The first two rows therefore carry the same text, and a failure trace
    // can't tell them apart by it.
    return {
        {"PS API Failure: [ OUTCUR in MDLCurve::GetType() ]", [](int t) { int type = 0; return MDLCurve(t).GetType(type).GetStatus(); }},
        {"PS API Failure: [ OUTCUR in MDLCurve::GetType() ]", [](int t) { QVPosition a; QVVector b; return MDLCurve(t).GetLineParams(a, b).GetStatus(); }},
        {"PS API Failure: [ PK_TRCURVE_ask in MDLCurve::GetTrimmedCurveType() ]", [](int t) { int type = 0; return MDLCurve(t).GetTrimmedCurveType(type).GetStatus(); }},
        {"PS API Failure: [ PK_CIRCLE_ask in MDLCurve::GetCircleParams() ]", [](int t) { QVPosition c; QVVector a; double r; return MDLCurve(t).GetCircleParams(c, a, r).GetStatus(); }},
        {"PS API Failure: [ PK_ELLIPSE_ask MDLCurve::GetEllipseParams() ]", [](int t) { QVPosition c; QVVector a, b; double r1, r2; return MDLCurve(t).GetEllipseParams(c, r1, a, r2, b).GetStatus(); }},
        {"PS API Failure: [ PK_CURVE_eval_with_tangent in MDLCurve::EvalAtParam() ]", [=](int t) mutable { return MDLCurve(t).EvalAtParam(0.0, p, u).GetStatus(); }},
        {"PS API Failure: [ PK_CURVE_find_length in MDLCurve::GetLength() ]", [](int t) { return MDLCurve(t).GetLength(0.0, 1.0).GetStatus(); }},
        {"PS API Failure: [ PK_GEOM_range_vector in MDLCurve::GetClosestPoint() ]", [=](int t) mutable { return MDLCurve(t).GetClosestPoint(p, p, nullptr).GetStatus(); }},
        {"PS API Failure: [ PK_CURVE_make_curve_reversed in MDLCurve::Reverse() ]", [](int t) { return MDLCurve(t).Reverse().GetStatus(); }},
    };
}

// Runs each row on the same tag. A null text means that every row must report its own message,
// while a non-null text replaces the expectation for the whole table, as for dead handles, where
// the operation no longer matters.
void ExpectEachFailsWith(const std::vector<FailingCall>& calls, int tag, int status, const char* text) {
    for (const FailingCall& c : calls) {
        // The failures below are all raised from the same few lines, so the trace is what names
        // the row at fault.
        SCOPED_TRACE(c.text);
        // The recorder is made inside the loop and before the call, so it is listening when the
        // wrapper reports and its count covers this row alone. One recorder for the whole table
        // would break the check for exactly one message from the second row on.
        FailureRecorder recorder;
        EXPECT_EQ(c.call(tag), status);
        // Exactly one message is due: none means that a failure went unreported, two that both a
        // wrapper and something it calls reported it. The assertion also guards the read of the
        // last message. On failure it leaves this function, so the remaining rows are skipped, but
        // the calling test goes on.
        ASSERT_EQ(recorder.Messages().size(), 1u);
        EXPECT_EQ(recorder.LastMessage(), text ? text : c.text);
    }
}

TEST(MDLFailureTexts, AKernelRefusalGivesTheWrappersText) {
    // A line is a live entity, but it is no body, vertex, instance, edge, fin, loop, face or
    // surface, so one tag serves every row of the first table. It can't serve the curve table,
    // because a line is a valid curve and calls such as GetLength could succeed on it.
    const int line = mdltest::MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0));
    ExpectEachFailsWith(KernelRefusals(), line, MIL_KERNEL_FAILED, nullptr);

    const int body = mdltest::ReceiveBody("xt/nut.x_t");
    // A face is live too but is not a curve, so the kernel is asked and refuses, which gives the
    // kernel-failure status and not the one for a dead handle.
    ExpectEachFailsWith(CurveRefusals(), mdltest::FacesOf(body).at(0), MIL_KERNEL_FAILED, nullptr);

    // The trimmed-curve query also fails on a curve that is not trimmed.
    FailureRecorder recorder;
    // This is the right class of entity but the wrong kind of curve, so the case is separate from
    // the table, whose rows fail on the class.
    int type = 0;
    EXPECT_EQ(MDLCurve(line).GetTrimmedCurveType(type).GetStatus(), MIL_KERNEL_FAILED);
    // The out value is set although the status reports a failure. A caller must therefore go by
    // the status and not take the type alone as proof that the query succeeded.
    EXPECT_EQ(type, MIL_CURVE_TRIMMED);
    EXPECT_EQ(recorder.LastMessage(), "PS API Failure: [ PK_TRCURVE_ask in MDLCurve::GetTrimmedCurveType() ]");
}

TEST(MDLFailureTexts, ADeadHandleIsNotAnEntity) {
    // The kernel is started here because the first two checks use a constant tag and create no
    // entity beforehand.
    mdltest::StartKernel();
    // The same rows that gave a text each for a live line must now all give one text and another
    // status. That shows the entity check comes ahead of the kernel call's own error report in
    // each wrapper.
    ExpectEachFailsWith(KernelRefusals(), mdltest::kDeadTag, MIL_NOT_AN_ENTITY, "Not an Entity");
    ExpectEachFailsWith(CurveRefusals(), mdltest::kDeadTag, MIL_NOT_AN_ENTITY, "Not an Entity");
    // The null handle and the tag of an entity deleted since are no entities either.
    const int deleted = mdltest::MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0));
    // PK_ENTITY_delete takes a count and an array of tags, so the single tag is passed as an array
    // of length 1. The value in deleted stays usable afterwards as a tag that once named a line.
    PK_ENTITY_t doomed = deleted;
    // This has to stop the test on failure. If the line were still alive, the rows of the first
    // table would give the kernel-failure status, and some curve rows might succeed, which would
    // hide the real cause behind many misleading failures.
    ASSERT_EQ(PK_ENTITY_delete(1, &doomed), PK_ERROR_no_errors);
    for (const int tag : {0, deleted}) {
        // This trace nests with the row's trace in ExpectEachFailsWith, so a failure shows both
        // the tag and the operation.
        SCOPED_TRACE(tag);
        ExpectEachFailsWith(KernelRefusals(), tag, MIL_NOT_AN_ENTITY, "Not an Entity");
        ExpectEachFailsWith(CurveRefusals(), tag, MIL_NOT_AN_ENTITY, "Not an Entity");
    }
}

TEST(MDLFailureTexts, TheAssemblyInstanceTextsNameTheirOwnSourceSpelling) {
    // Here the full recorded text is examined, which also holds the source file of the report,
    // whereas the tables compare the message alone.
    mdltest::StartKernel();
    FailureRecorder recorder;
    // The returned status is dropped on purpose, as the tables already check it; only the text
    // recorded on the way matters.
    MDLAssemblyInstance(mdltest::kDeadTag).GetPart();
    ASSERT_EQ(recorder.Texts().size(), 1u);
    // The search is case-sensitive and wants backslashes, so "MIL/para/MDL" as written in the
    // include path would not match. The closing ">" pins the end of the file name. An empty or
    // shortened path would fail here even if the message itself were right.
    EXPECT_NE(recorder.Texts()[0].find("Mil\\Para\\Mdl\\MDLAssemblyInstance.cpp>"), std::string::npos)
        << recorder.Texts()[0];
}

}  // namespace
