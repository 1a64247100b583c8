// The outline shape objects of a milling feature's profile sheets, from the planar outline
// classifier's named result.
#include <cstring>

#include "MIL/para/MDL/QVBody.h"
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

}  // namespace

void CMfgMillingFeatureParameterizer::CreateMfgShapeFromFace(QVFace face, CMfgShape*& shape) {
    if (face.IsNull()) return;
    // The classification runs on a copy of the sheet whose edges that sheet building split are
    // merged again; the given body stays as it is. The face is found again on the copy by its
    // place in the body's face order.
    const QVBody body = GetBodyOfFace(face);
    if (body.IsNull()) return;
    QVTagList faces;
    body.GetAllFaces(faces);
    int index = 0;
    while (index < faces.num_entry() && faces[index] != face.GetTag()) ++index;
    if (index >= faces.num_entry()) return;
    QVBody copy = body.Copy();
    if (copy.IsNull()) return;
    RemoveBodyRedundantTopology(copy);
    QVTagList copied;
    copy.GetAllFaces(copied);
    QVOutlineShape* outline = nullptr;
    if (index < copied.num_entry()) {
        const int tag = copied[index];
        ClassifyFaceOutline(&tag, outline);
    }
    copy.DeleteBody();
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
