/*
 * Turns lists of half-profile corners into kernel bodies, and these into the classified entity
 * chains and groove records that the tests examine. Corners become an OCCT wire, face and revolved
 * solid, which the bridge hands over as a body tag; the face in z = 0 then supplies the chain. A
 * ProfilePart holds body and chain together. Tests pick a start vertex by its coordinates and
 * follow the next links from there to print a run, try a template or fill a record. Body tag 0
 * stands for failure.
 */
#include "GrooveFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pnt.hxx>

#include "KernelFixtures.h"
#include "millturn/grooves/AaqvConstraint.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace groovetest {

namespace {

gp_Pnt At(double x, double y) { return gp_Pnt(x, y, 0.0); }

// A constraint of type 6 holds for an entity of kind 1 as soon as one of its alternatives matches,
// so an empty list holds for nothing. Every other pairing goes straight to Matches. The cast
// relies on the type test before it.
bool Satisfies(const AaqvEntity* entity, const AaqvConstraint* constraint) {
    if (constraint->GetType() != 6 || !entity->IsKind(1)) return entity->Matches(constraint) != 0;
    const auto& alternatives = static_cast<const AaqvEdgeRelaxedConstraint*>(constraint)->GetAlternatives();
    for (int i = 0; i < alternatives.GetCount(); ++i)
        if (entity->Matches(alternatives[i])) return true;
    return false;
}

}  // namespace

namespace {

TopoDS_Face ProfileFace(const std::vector<ProfileCorner>& corners) {
    BRepBuilderAPI_MakeWire wire;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ProfileCorner& a = corners[i];
        // The modulo closes the wire: the last corner is joined back to the first. A segment takes
        // its shape from its end corner, so an arc flag on corner 0 would describe that closing
        // segment.
        const ProfileCorner& b = corners[(i + 1) % n];
        if (b.arc) {
            GC_MakeArcOfCircle arc(At(a.x, a.y), At(b.midX, b.midY), At(b.x, b.y));
            wire.Add(BRepBuilderAPI_MakeEdge(arc.Value()).Edge());
        } else {
            wire.Add(BRepBuilderAPI_MakeEdge(At(a.x, a.y), At(b.x, b.y)).Edge());
        }
    }
    return BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
}

int BodyOfShape(TopoDS_Shape shape, bool bsurface) {
    if (bsurface) {
        BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
        EXPECT_TRUE(convert.IsDone());
        shape = convert.Shape();
    }
    mdltest::StartKernel();
    namespace bridge = kivu::pk::bridge;
    kivu::pk::store::Tag body = 0;
    const bridge::Status status =
        bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, bridge::FromShapeOptions(), body);
    // An EXPECT does not stop the test, so the failure is also passed on as tag 0, which
    // MakeProfilePart checks before it looks for a face.
    EXPECT_TRUE(status.ok()) << status.message;
    return status.ok() ? static_cast<int>(body) : 0;
}

}  // namespace

int MakeProfileSolid(const std::vector<ProfileCorner>& corners, bool bsurface) {
    // Toward -Z: the solid lies below the profile, whose outward normal is then +Z.
    BRepPrimAPI_MakeRevol revol(ProfileFace(corners), gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)),
                                -std::numbers::pi / 2.0);
    return BodyOfShape(revol.Shape(), bsurface);
}

int MakeTurnedSolid(const std::vector<ProfileCorner>& corners, bool bsurface) {
    BRepPrimAPI_MakeRevol revol(ProfileFace(corners), gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)));
    return BodyOfShape(revol.Shape(), bsurface);
}

QVFace ProfileFaceOf(int body) {
    for (int tag : mdltest::FacesOf(body)) {
        // The other end of the quarter turn lies in y = 0 below the axis.
        const QVFace face(tag);
        const QVBox box = face.GetBox();
        // The profile is flat in z = 0, while a turned face of radius y reaches down to z = -y in
        // the quarter turn. Testing both box ends therefore singles out the profile; testing the
        // upper end alone would not.
        if (std::fabs(box.low().z()) < 1e-6 && std::fabs(box.high().z()) < 1e-6) return face;
    }
    return QVFace();
}

ProfilePart::~ProfilePart() {
    // Members are destroyed after this destructor's body has run, so without the explicit reset
    // the chain would outlive the kernel body whose face it was built from.
    profile.reset();
    if (body) QVBody(body).DeleteBody();
}

std::unique_ptr<ProfilePart> MakeProfilePart(const std::vector<ProfileCorner>& corners, bool bsurface) {
    auto part = std::make_unique<ProfilePart>();
    part->body = MakeProfileSolid(corners, bsurface);
    if (!part->body) return part;
    const QVFace face = ProfileFaceOf(part->body);
    EXPECT_FALSE(face.IsNull()) << "no profile face";
    part->profile = std::make_unique<AaqvProfile>(face);
    part->profile->ClassifyAll();
    return part;
}

AaqvVertex* VertexAt(const AaqvProfile& profile, double x, double y) {
    AaqvEntity* e = profile.GetFirst();
    // The entity count bounds the walk, so it ends even where the next links lead round to the
    // first entity again.
    for (int i = 0; e && i < profile.GetEntityCount(); ++i, e = e->next) {
        auto* v = dynamic_cast<AaqvVertex*>(e);
        if (v && v->GetPosition().distance(QVPosition(x, y, 0.0)) < 1e-9) return v;
    }
    return nullptr;
}

std::string ChainText(const AaqvEntity* from, int count) {
    std::string text;
    for (int i = 0; from && i < count; ++i, from = from->next) {
        if (!text.empty()) text += ' ';
        if (const auto* edge = dynamic_cast<const AaqvEdge*>(from))
            text += "E" + std::to_string(edge->convexity) + edge->directionCode;
        else
            text += "V" + std::to_string(from->convexity);
    }
    return text;
}

bool TemplateHoldsAt(const char* name, const AaqvVertex* from) {
    AQV_Lin_List templates;
    for (int code : {0, 1, 2, 3, 5}) aaqv::aqv_groove_template_library(code, &templates);
    bool holds = false;
    // Several templates may share a name, so a failed one does not end the search. The loop stops
    // through holds, not through a return, so that the closing call with code 4 is reached on
    // every path.
    for (int t = 0; t < templates.num_entry() && !holds; ++t) {
        const auto* signature = static_cast<const aaqv::AaqvSignature*>(templates[t]);
        if (std::string(signature->GetName()) != name) continue;
        const auto& constraints = signature->GetConstraints();
        const AaqvEntity* e = from;
        bool all = true;
        for (int k = 0; k < constraints.GetCount() && all && e; ++k, e = e->next) all = Satisfies(e, constraints[k]);
        // A null entity here means that the chain ran out during the match, which counts as no
        // match.
        holds = all && e;
    }
    aaqv::aqv_groove_template_library(4, &templates);
    return holds;
}

std::unique_ptr<AaqvFeature> MakeGrooveRecord(const char* name, AaqvVertex* from, int edges, int virtualSide) {
    auto record = std::make_unique<AaqvFeature>(name);
    AaqvEntity* e = from;
    // Vertices and edges alternate and the run has a vertex at both ends: 3 edges give 7 entities,
    // 4 of them vertices.
    for (int i = 0; e && i < 2 * edges + 1; ++i, e = e->next) record->AddEntity(e, 0);
    record->SetFeatureClass(0);
    record->SetVirtualSideIndex(virtualSide);
    record->AssignWallIndices();
    record->ComputeOpeningDirection();
    QVPosition closing;
    record->ComputeClosingPoint(closing);
    return record;
}

std::vector<ProfileCorner> ORingGrooveShaft() {
    return {{0, 0},          {0.04, 0},       {0.04, 0.010},   {0.0196, 0.010},
            {0.0196, 0.0085}, {0.0160, 0.0085}, {0.0160, 0.010}, {0, 0.010}};
}

std::vector<ProfileCorner> RetainingRingGrooveShaft() {
    return {{0, 0},           {0.04, 0},        {0.04, 0.008},   {0.034, 0.008}, {0.034, 0.0074},
            {0.0328, 0.0074}, {0.0328, 0.008},  {0.02, 0.008},   {0.02, 0.012},  {0, 0.012}};
}

std::vector<ProfileCorner> UndercutShaft() {
    return {{0, 0},           {0.04, 0},        {0.04, 0.012},  {0.020, 0.012},
            {0.020, 0.0092},  {0.0175, 0.0092}, {0.0175, 0.010}, {0, 0.010}};
}

std::vector<ProfileCorner> FaceGrooveShaft() {
    return {{0, 0},         {0.04, 0},      {0.04, 0.004}, {0.036, 0.004},
            {0.036, 0.006}, {0.04, 0.006},  {0.04, 0.012}, {0, 0.012}};
}

std::vector<ProfileCorner> ChamferedGrooveShaft() {
    return {{0, 0},           {0.04, 0},        {0.04, 0.010},    {0.020, 0.010},   {0.0195, 0.0095},
            {0.0195, 0.0085}, {0.0155, 0.0085}, {0.0155, 0.0095}, {0.015, 0.010},   {0, 0.010}};
}

// An O-ring groove 4 mm wide and 1.5 mm deep (z 8 to 12 on a 10 mm shaft) whose two bottom
// corners are rounded with fillets of radius r, tangent to the walls and the bottom.
std::vector<ProfileCorner> FilletedGrooveShaft(double r) {
    // The arc's centre lies r from both lines, at (0.012 - r, 0.0085 + r), and its middle r *
    // sqrt(0.5) from there along each axis towards the corner. For r = 0.0005 that leaves an inset
    // of about 0.000146. r must stay below the depth of 0.0015, or the straight walls vanish.
    const double m = r * (1.0 - std::sqrt(0.5));  // the arc's middle, inset from the corner
    return {{0, 0},
            {0.030, 0},
            {0.030, 0.010},
            {0.012, 0.010},
            {0.012, 0.0085 + r},
            {0.012 - r, 0.0085, true, 0.012 - m, 0.0085 + m},
            {0.008 + r, 0.0085},
            {0.008, 0.0085 + r, true, 0.008 + m, 0.0085 + m},
            {0.008, 0.010},
            {0, 0.010}};
}
std::vector<ProfileCorner> FilletedGrooveShaft() { return FilletedGrooveShaft(0.0005); }
std::vector<ProfileCorner> FinelyFilletedGrooveShaft() { return FilletedGrooveShaft(0.0002); }

std::vector<ProfileCorner> BoreGrooveBushing() {
    return {{0, 0.005},      {0.010, 0.005}, {0.010, 0.0065}, {0.015, 0.0065},
            {0.015, 0.005},  {0.030, 0.005}, {0.030, 0.010},  {0, 0.010}};
}

}  // namespace groovetest
