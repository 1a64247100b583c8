/*
 * Makes the bottom sheet of a pocket cluster, either from a plane cut to the grown box of the body
 * or from the section face of a reference body. Both ways start from the cluster's last pocket and
 * put the sheet the same distance back along the axis, and on failure the sheet model keeps the
 * body it had. The section way shares its cutting and keeping steps with the plain cut. Each
 * successful cut stores its lower part in the settings as the next reference body, so the order of
 * the cuts matters: a later one works on what the earlier ones left.
 */
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/ProfilerSupport.h"

#include <cmath>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVBox.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "pockets/model/McPocketPartBox.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"

namespace {

using mcprofiler::AsPosition;
using mcprofiler::UnitAxis;

// The first face of the body whose planar normal has a dot product with the direction within
// QV_RESABS of `target` (1 or -1); 0 when none.
int FindPlanarFaceFacing(const QVBody& body, const QVUnitVector& direction, double target) {
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const MILResult<QVUnitVector> normal = GetPlanarFaceNormal(MILFace(faces[i]));
        if (!normal.IsOk() || normal.Value() == QVNullVector)
            continue;
        // With unit vectors the dot product is the cosine of the angle: for target 1 a face along
        // the direction gives a difference of 0, a square one 1 and an opposite one 2. Near 1 the
        // cosine changes with the square of the angle, so a tilt of about sqrt(2 * QV_RESABS)
        // still passes.
        if (std::fabs(normal.Value() % direction - target) <= QV_RESABS)
            return faces[i];
    }
    return 0;
}

// A non-null result also proves that the info, its cluster and its sheet model exist, which is why
// the callers use them without further tests.
QVMcPocketFeature* LastPocket(McPocketClusterInfo* info) {
    if (!info || !info->m_cluster || !info->m_sheetModel)
        return nullptr;
    AQVList<QVMcPocketFeature*>& pockets = info->m_cluster->GetPockets();
    return pockets.GetCount() > 0 ? pockets[pockets.GetCount() - 1] : nullptr;
}

} // namespace

McPocketProfiler::McPocketProfiler(const McPocketRecognitionSettings& settings) : m_settings(settings) {
    m_context.settings = settings;
}

// Pockets taken out of a cluster and not yet deleted belong to the profiler, so the last of them
// go here.
McPocketProfiler::~McPocketProfiler() { DeleteRetiredPockets(); }

const QVBox& McPocketProfiler::GetBodyBox() {
    // Tag 0 stands for "not measured", so a null body is measured again at every call.
    if (m_bodyBoxTag == 0 || m_bodyBoxTag != m_body.GetTag()) {
        m_bodyBox = McPocketPartBox::Of(m_body);
        m_bodyBoxTag = m_body.GetTag();
    }
    return m_bodyBox;
}

QVBox McPocketProfiler::PartFaceBox(int face) {
    if (m_partFaceBoxesBody != m_body.GetTag()) {
        m_partFaceBoxes.clear();
        m_partFaceBoxesBody = m_body.GetTag();
    }
    const auto it = m_partFaceBoxes.find(face);
    if (it != m_partFaceBoxes.end())
        return it->second;
    const QVFace handle(face);
    const QVBox box = handle.GetBox();
    // Only a face of the part is kept: the sheets are edited and deleted, and their tags may be
    // handed out again after a roll-back.
    if (face != 0 && m_body.GetTag() != 0 && handle.GetBody().GetTag() == m_body.GetTag())
        m_partFaceBoxes.emplace(face, box);
    return box;
}

void McPocketProfiler::MakeBottomSheetByPlane(McPocketClusterInfo* info) {
    QVMcPocketFeature* pocket = LastPocket(info);
    if (!pocket)
        return;
    QVVector axisVector;
    info->m_cluster->GetAxis(axisVector);
    const QVUnitVector axis = UnitAxis(axisVector);
    // A copy, because the expand below would otherwise grow the cached box that other callers
    // share.
    QVBox box = GetBodyBox();
    const double extent = (box % axis).length();
    // With an extent of 100 and the factor 1.1 the plane lies 110 behind the pocket. A position
    // within the body's range is at most 100 from its far end, so the plane clears the body.
    const QVPosition origin = AsPosition(pocket->GetPosition()) - (m_sheetOffsetFactor * extent) * axis;

    QVModelOps& ops = TheModelOps();
    QVSurface plane;
    if (!ops.CreatePlane(origin, axis, plane) || plane.IsNull())
        return;
    // The growth must exceed the plane's offset, or the box would miss the plane: for an extent of
    // 100 the box reaches 500 further out and the plane lies only 110 away.
    box.expand(5.0 * extent);
    // A plane square to the box cuts it in a rectangle of its parameters: that sheet is made
    // directly, without imprinting a block on the whole plane (the plane becomes its surface).
    QVBody direct;
    if (ops.MakeSheetOfPlaneInBox(plane, box, direct) && !direct.IsNull()) {
        info->m_sheetModel->SetBody(direct);
        return;
    }
    QVParBox range;
    QVBody full;
    if (!MDLSurface(plane.GetTag()).GetUVRange(range).IsOk() || !ops.MakeSheetFromSurface(plane, range, full) ||
        full.IsNull()) {
        // No sheet has taken the plane over on this path, so it would be left behind as a loose
        // surface. The entity test keeps the delete away from a tag that is no longer live.
        if (MDLIsEntity(plane.GetTag()))
            plane.Delete();
        return;
    }
    QVBody bounded;
    const int found = ModelQueryBox().FindFaceBoundedByBoxImprint(box, full, bounded);
    full.DeleteBody();
    if (MDLIsEntity(plane.GetTag()))
        plane.Delete();
    if (found && !bounded.IsNull())
        info->m_sheetModel->SetBody(bounded);
}

void McPocketProfiler::MakeBottomSheetBySection(McPocketClusterInfo* info) {
    QVMcPocketFeature* pocket = LastPocket(info);
    if (!pocket)
        return;
    QVVector axisVector;
    info->m_cluster->GetAxis(axisVector);
    const QVUnitVector axis = UnitAxis(axisVector);
    const double extent = (GetBodyBox() % axis).length();
    QVBody sheet;
    // This call does more than make the sheet: it replaces the reference body and may set the last
    // pocket's depth.
    if (!SectionReferenceBody(pocket, sheet) || sheet.IsNull())
        return;
    // The distance is measured on the part body, not on the reference body, which gets shorter
    // with the cuts.
    sheet.Transform(GetTranslateTransf(-(m_sheetOffsetFactor * extent) * axis));
    info->m_sheetModel->SetBody(sheet);
}

int McPocketProfiler::SectionAtPocket(QVMcPocketFeature* pocket, QVBody& reference, QVTagList& upper,
                                      QVTagList& lower) {
    if (!pocket)
        return 0;
    // The tag is read from the settings at each cut, since KeepLowerPart stores the result of the
    // previous cut there.
    reference = QVBody(m_settings.GetReferenceBodyTag());
    if (reference.IsNull() || !MDLIsEntity(reference.GetTag()))
        return 0;
    const QVUnitVector axis = UnitAxis(pocket->GetAxis());
    // The section's front side is the side the plane normal (-axis) points to: the upper part.
    return reference.Section(AsPosition(pocket->GetPosition()), -axis, upper, lower) ? 1 : 0;
}

// The first non-zero tag wins: for lower parts 0, 41, 57 the body 41 is kept and 57 deleted. With
// no usable part the settings still name the old reference body.
int McPocketProfiler::KeepLowerPart(const QVBody& reference, const QVTagList& lower, QVBody& kept) {
    kept = QVBody();
    for (int i = 0; i < lower.num_entry(); ++i) {
        if (lower[i] == 0)
            continue;
        if (kept.IsNull())
            kept = QVBody(lower[i]);
        else
            QVBody(lower[i]).DeleteBody();
    }
    if (kept.IsNull())
        return 0;
    m_settings.SetReferenceBodyTag(kept.GetTag());
    // Only the lower parts the profiler made itself are its own to delete: the body the caller
    // named stays, in reference-body mode and outside it.
    if (reference.GetTag() != kept.GetTag() && m_madeReferences.Find(reference.GetTag())) {
        // The tag leaves the list before its body goes, since a stale entry could later match a
        // body of the caller that was given the same tag.
        m_madeReferences.Remove(reference.GetTag());
        QVBody old = reference;
        old.DeleteBody();
    }
    // Marking the part as the profiler's own is what allows the next cut to delete it.
    m_madeReferences.AddUnique(kept.GetTag());
    return 1;
}

// Only the first non-null upper part is measured. When it has no face along the axis or the
// computation fails, the pocket keeps the depth it had.
void McPocketProfiler::MeasureUpperPartDepth(QVMcPocketFeature* pocket, const QVTagList& upper,
                                             const QVUnitVector& axis) {
    QVBody part;
    for (int i = 0; i < upper.num_entry() && part.IsNull(); ++i)
        if (upper[i] != 0)
            part = QVBody(upper[i]);
    if (part.IsNull())
        return;
    // The upper part as a pocket whose floor is its section face, every other face a wall.
    const int section = FindPlanarFaceFacing(part, axis, 1.0);
    if (section == 0)
        return;
    QVTagList faces;
    part.GetAllFaces(faces);
    AQVList<int> floors;
    AQVList<int> others;
    floors.Add(section);
    for (int i = 0; i < faces.num_entry(); ++i)
        if (faces[i] != section)
            others.Add(faces[i]);
    AQVList<int> none;
    QVUtilPocketFeature record(others, none, floors, others, none, none, pocket->GetKind());
    double depth = 0.0;
    if (QVPocketParameterizer().ComputeDepth(&record, axis, depth, nullptr, nullptr))
        pocket->SetDepth(depth);
}

int McPocketProfiler::SectionReferenceBody(QVMcPocketFeature* pocket, QVBody& sheet) {
    QVBody reference;
    QVTagList upper;
    QVTagList lower;
    if (!SectionAtPocket(pocket, reference, upper, lower))
        return 0;
    const QVUnitVector axis = UnitAxis(pocket->GetAxis());
    // The measurement reads the upper bodies, so it has to come before the loop that deletes them.
    MeasureUpperPartDepth(pocket, upper, axis);
    for (int i = 0; i < upper.num_entry(); ++i)
        if (upper[i] != 0)
            QVBody(upper[i]).DeleteBody();
    QVBody kept;
    if (!KeepLowerPart(reference, lower, kept))
        return 0;
    // The lower part lies on the other side of the cut, so its section face looks along -axis. The
    // reference body is already replaced at this point, and a return of 0 from here on does not
    // undo the cut.
    const int face = FindPlanarFaceFacing(kept, axis, -1.0);
    if (face == 0)
        return 0;
    sheet = CreateFaceSheetBody(QVFace(face));
    return sheet.IsNull() ? 0 : 1;
}

// Unlike SectionReferenceBody this leaves the pocket's depth alone. The upper parts are deleted
// even when no lower part can be kept.
int McPocketProfiler::CutReferenceBody(QVMcPocketFeature* pocket) {
    QVBody reference;
    QVTagList upper;
    QVTagList lower;
    if (!SectionAtPocket(pocket, reference, upper, lower))
        return 0;
    for (int i = 0; i < upper.num_entry(); ++i)
        if (upper[i] != 0)
            QVBody(upper[i]).DeleteBody();
    QVBody kept;
    return KeepLowerPart(reference, lower, kept);
}
