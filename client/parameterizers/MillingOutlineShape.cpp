// The outline shape objects of a milling feature's profile sheets, from the planar outline
// classifier's named result.
#include <cmath>
#include <cstring>

#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "parameterizers/QVOutlineShape.h"

namespace {

CMfgShape* MakeShapeFromOutline(const QVOutlineShape& outline) {
    const char* name = outline.GetName();
    if (!name) return nullptr;
    double v[15] = {};
    for (int i = 0; i < outline.GetParameterCount() && i < 15; ++i) v[i] = outline.GetParameter(i)->GetValue();
    if (std::strcmp(name, "RECTANGLE") == 0) return new CMfgRectangleShape(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    if (std::strcmp(name, "CIRCLE") == 0) return new CMfgCircleShape(v[0]);
    if (std::strcmp(name, "OBROUND") == 0) {
        const QVPosition location = outline.GetLocation();
        const QVPosition direction = outline.GetDirection();
        const double at[3] = {location.x(), location.y(), location.z()};
        const double along[3] = {direction.x(), direction.y(), direction.z()};
        return new CMfgObroundShape(v[0], v[1], v[2], along, at);
    }
    if (std::strcmp(name, "TEE") == 0)
        return new CMfgTeeShape(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
    if (std::strcmp(name, "U") == 0) return new CMfgUShape(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    if (std::strcmp(name, "IRREGULAR") == 0) return new CMfgIrregularShape(v[0], v[1], v[2], 0.0);
    return nullptr;
}

// The co-edge's tangent at the middle of its range; false when the evaluation fails or gives no
// direction (a zero or non-finite vector).
bool MidTangent(const QVCoEdge& coedge, QVUnitVector& tangent) {
    const MILResult<QVUnitVector> mid = coedge.MILCoEdge::GetMidTangent();
    if (mid.GetStatus() != MIL_OK) return false;
    tangent = mid.GetValue();
    const double square = tangent.x() * tangent.x() + tangent.y() * tangent.y() + tangent.z() * tangent.z();
    return std::isfinite(square) && square > 0.0;
}

// 1 when the two edges of a loop joint may become one edge when the sheet's redundant topology is
// merged. The merge joins two edges only where they lie on one line, on circles about one centre,
// or on one ellipse; it does not join free-form curves, nor curves of two kinds. Lines join only
// where they run in one direction (their tangents are the same all along); two arcs about one
// centre that meet lie on one circle. Curves of any other kind are left to the merge.
int JointMayMerge(const QVCoEdge& before, const QVCoEdge& after) {
    if (before.GetEdge().GetTag() == after.GetEdge().GetTag()) return 1;
    QVPosition c1, c2;
    double r1 = 0.0, r2 = 0.0;
    const int a = before.GetCurveCircleParams(&c1, &r1);
    const int b = after.GetCurveCircleParams(&c2, &r2);
    auto plain = [](int kind) {
        return kind == MIL_CURVE_LINE || kind == MIL_CURVE_CIRCLE || kind == MIL_CURVE_ELLIPSE || kind == MIL_CURVE_BCURVE;
    };
    if (!plain(a) || !plain(b)) return 1;
    if (a != b || a == MIL_CURVE_BCURVE) return 0;
    if (a == MIL_CURVE_CIRCLE) return c1.distance(c2) > 1e-6 ? 0 : 1;
    if (a == MIL_CURVE_ELLIPSE) return 1;
    QVUnitVector t, u;
    if (!MidTangent(before, t) || !MidTangent(after, u)) return 1;
    const double dot = t.x() * u.x() + t.y() * u.y() + t.z() * u.z();
    // The bound lies far above the merge's own angle tolerance. A tangent that cannot be taken
    // leaves the joint to the merge; lines square to each other (the sides of an axis-aligned
    // outline, whose dot is exactly zero) meet at a corner.
    return std::fabs(dot) > std::cos(1e-3) ? 1 : 0;
}

// 1 when merging the body's redundant topology may change the face: the body holds other faces,
// or a joint of the face's loops may merge.
int FaceMayHoldRedundantTopology(const QVBody& body, const QVFace& face) {
    if (body.GetNumFaces() != 1) return 1;
    int loops = 0;
    for (QVLoop loop = GetFaceFirstLoop(face); !loop.IsNull(); loop = loop.GetNext()) {
        ++loops;
        QVTagList coedges;
        loop.GetCoEdges(coedges);
        const int n = coedges.num_entry();
        if (n == 0) return 1;
        if (n == 1) continue;
        for (int i = 0; i < n; ++i)
            if (JointMayMerge(QVCoEdge(coedges[i]), QVCoEdge(coedges[(i + 1) % n]))) return 1;
    }
    return loops == 0 ? 1 : 0;
}

}  // namespace

void CMfgMillingFeatureParameterizer::CreateMfgShapeFromFace(QVFace face, CMfgShape*& shape) {
    if (face.IsNull()) return;
    // The classification runs on a copy of the sheet whose edges that sheet building split are
    // merged again; the given body stays as it is. The face is found again on the copy by its
    // place in the body's face order. A one-face sheet with nothing to merge is classified as it
    // stands: its copy would be the same.
    const QVBody body = GetBodyOfFace(face);
    if (body.IsNull()) return;
    QVTagList faces;
    body.GetAllFaces(faces);
    int index = 0;
    while (index < faces.num_entry() && faces[index] != face.GetTag()) ++index;
    if (index >= faces.num_entry()) return;
    QVOutlineShape* outline = nullptr;
    if (FaceMayHoldRedundantTopology(body, face) == 0) {
        const int tag = face.GetTag();
        ClassifyFaceOutline(&tag, outline);
    } else {
        QVBody copy = body.Copy();
        if (copy.IsNull()) return;
        RemoveBodyRedundantTopology(copy);
        QVTagList copied;
        copy.GetAllFaces(copied);
        if (index < copied.num_entry()) {
            const int tag = copied[index];
            ClassifyFaceOutline(&tag, outline);
        }
        copy.DeleteBody();
    }
    if (!outline) return;
    if (CMfgShape* made = MakeShapeFromOutline(*outline)) shape = made;
    delete outline;
}

int CMfgMillingFeatureParameterizer::Recompute(CMfgFeature* feature, int top) {
    CMfgMillingFeature* m = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!m) return 0;
    // A stored shape came from the mapper's own outline analysis and is kept.
    if ((top ? m->GetTopShape() : m->GetBottomShape()) != nullptr) return 0;
    const QVBody sheet(top ? m->GetTopProfileSheet() : m->GetBottomProfileSheet());
    if (sheet.IsNull()) return 0;
    const QVFace first = sheet.GetFirstFace();
    if (first.IsNull()) return 0;
    CMfgShape* shape = nullptr;
    CreateMfgShapeFromFace(first, shape);
    if (!shape) return 0;
    if (top)
        m->SetTopShape(shape);
    else
        m->SetBottomShape(shape);
    return 1;
}
