/*
 * Builds a feature volume by copying a part's body with links back to its faces, then filling the
 * record from the copy. Feature faces are found in the copy through those links and go into the
 * first list; the faces around them are gathered, given roles and go into the second. The result
 * owns the part's two bodies and the working copy, and deletes them when it ends.
 */
#include "FeatureSolidFixtures.h"

#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

namespace solidtest {
namespace {

// 1 when the face is planar and square to the axis; its point is written.
bool SquareTo(int face, const QVVector& axis, QVPosition& point) {
    QVUnitVector normal;
    if (!GetPlanarFaceParams(QVFace(face), point, normal)) return false;
    const double along = normal.x() * axis.x() + normal.y() * axis.y() + normal.z() * axis.z();
    // The outer fabs accepts a normal along or against the axis. The axis must have unit length:
    // at length 2 a parallel normal gives 2, not 1, and fails.
    return std::fabs(std::fabs(along) - 1.0) < 1e-6;
}

double Along(const QVPosition& p, const QVVector& axis) { return p.x() * axis.x() + p.y() * axis.y() + p.z() * axis.z(); }

}  // namespace

// The record is emptied before the working copy goes, since its entries name faces of that copy.
FeatureVolume::~FeatureVolume() {
    aff.FreeContents();
    QVBody w(working);
    if (working) w.DeleteBody();
    QVBody b(part.body), base(part.base);
    if (part.body) b.DeleteBody();
    if (part.base) base.DeleteBody();
}

std::unique_ptr<FeatureVolume> MakeFeatureVolume(Feature feature, bool bsurface, const VolumeDesc& desc) {
    return MakeFeatureVolumeOf(MakeFeaturePart(feature, bsurface), desc);
}

// A part without a body or feature faces comes back with working still 0, which callers can test;
// its bodies are still deleted with the volume.
std::unique_ptr<FeatureVolume> MakeFeatureVolumeOf(FeaturePart part, const VolumeDesc& desc) {
    auto volume = std::make_unique<FeatureVolume>();
    volume->part = part;
    if (!volume->part.body || volume->part.feature.empty()) return volume;
    volume->aff.Init(1);
    DefinePartLink(MILFace(volume->part.feature[0]).GetEntity());
    QVBody working;
    CopyBodyWithFaceLinks(working, QVBody(volume->part.body));
    volume->working = working.GetTag();
    // The sign is dropped because a boss adds volume where a pocket takes it away.
    volume->removed = std::fabs(VolumeOf(volume->part.base) - VolumeOf(volume->part.body));

    std::vector<int> closing;
    for (int face : volume->part.feature) {
        const int mine = FindFaceByLink(working, QVFace(face)).GetTag();
        QVPosition point;
        volume->aff.AddFirstFace(mine, SquareTo(mine, desc.axis, point) ? 1 : 0);
        QVTagList around, outer;
        GetAdjacentFacesByLoop(QVFace(mine), around, &outer, nullptr);
        for (int i = 0; i < around.num_entry(); ++i) {
            const int next = around[i];
            bool inFeature = false;
            // The neighbour is a face of the copy and the feature lists faces of the part, so they
            // are compared through the link.
            for (int f : volume->part.feature) inFeature = inFeature || GetPartLinkOfFace(QVFace(next)).GetTag() == f;
            bool listed = false;
            for (int c : closing) listed = listed || c == next;
            if (!inFeature && !listed) closing.push_back(next);
        }
    }
    int ends = 0;
    double firstLevel = 0.0;
    std::vector<std::pair<int, int>> roles;
    for (int face : closing) {
        QVPosition point;
        int role = 3;
        if (SquareTo(face, desc.axis, point)) {
            role = 5;
            if (desc.category == 2) {
                const double level = Along(point, desc.axis);
                if (ends == 0) firstLevel = level;
                // Virtual holes and slots name their far end by role 7.
                const int far = desc.kind >= 5 && desc.kind <= 7 ? 7 : 5;
                role = ends == 0 ? 4 : far;
                // The start is the lower end along the axis.
                if (ends == 1 && level < firstLevel) {
                    for (auto& r : roles)
                        if (r.second == 4) r.second = far;
                    role = 4;
                }
                ++ends;
            }
        }
        roles.emplace_back(face, role);
    }
    // Entries are added only now, because a later end can still change the role of an earlier one.
    for (const auto& r : roles) volume->aff.AddSecondFace(r.first, r.second);
    volume->aff.SetKind(desc.kind);
    volume->aff.SetCategory(desc.category);
    volume->aff.SetSense(desc.sense);
    volume->aff.SetAngle(1, desc.angle);
    volume->aff.FinishFaceInfo();
    return volume;
}

// Returns -1 when the session cannot be asked.
int PartCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_SESSION_ask_parts(&n, &parts) != PK_ERROR_no_errors) return -1;
    PK_MEMORY_free(parts);
    return n;
}

}  // namespace solidtest
