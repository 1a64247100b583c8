// The section-plane profile of a pocket: its side faces cut by the plane through its position
// normal to its axis, the outline of the cut made into a one-face sheet on that plane.
#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "MIL/para/MDL/QVSurface.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketCornerRecords.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/ProfilerSupport.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

using mcprofiler::AsPosition;
using mcprofiler::UnitAxis;

// The plane through the point normal to the axis as a sheet cut to the box; the null body when the
// kernel made none.
QVBody MakeSectionPlaneSheet(const QVPosition& point, const QVUnitVector& axis, const QVBox& box) {
    QVModelOps& ops = TheModelOps();
    QVSurface plane;
    if (!ops.CreatePlane(point, axis, plane) || plane.IsNull())
        return QVBody();
    // The plane's parameters are lengths along two orthogonal directions in it: the rectangle of
    // the box corners' parameters holds the plane's section of the box, and the sheet over it is
    // made at once, without cutting an unbounded sheet down to the box.
    const MDLSurface surface(plane.GetTag());
    QVPosition origin;
    QVVector du, dv;
    QVUnitVector normal;
    QVBody trimmed;
    if (surface.Evaluate(0.0, 0.0, du, dv, origin, normal).IsOk() && du.len() > 0.0 && dv.len() > 0.0) {
        const QVVector u = du / (du.len() * du.len());
        const QVVector v = dv / (dv.len() * dv.len());
        const QVPosition low = box.low();
        const QVPosition high = box.high();
        double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
        for (int corner = 0; corner < 8; ++corner) {
            const QVPosition p((corner & 1) ? high.x() : low.x(), (corner & 2) ? high.y() : low.y(),
                               (corner & 4) ? high.z() : low.z());
            const double pu = (p - origin) % u;
            const double pv = (p - origin) % v;
            u0 = corner == 0 ? pu : std::min(u0, pu);
            u1 = corner == 0 ? pu : std::max(u1, pu);
            v0 = corner == 0 ? pv : std::min(v0, pv);
            v1 = corner == 0 ? pv : std::max(v1, pv);
        }
        ops.MakeSheetFromSurface(plane, QVParBox(QVInterval(u0, u1), QVInterval(v0, v1)), trimmed);
    }
    if (MDLIsEntity(plane.GetTag()))
        plane.Delete();
    return trimmed;
}

// The builder's sheet is the face of the section plane inside the outline and faces as the plane
// does, along the axis. The builder makes it from the outline's curves and turns its normal to the
// sense in which the outline runs, which follows the directions of the section curves and so
// differs between a part and its B-surface copy: a sheet facing against the axis is turned round.
void FaceSheetAlongAxis(const QVBody& sheet, const QVUnitVector& axis) {
    if (sheet.IsNull())
        return;
    const QVUnitVector normal = sheet.GetFirstFace().GetPlaneNormal();
    if (normal.len() > 0.5 && (normal % axis) < -QV_RESABS)
        modelops::ReverseSheet(sheet.GetTag());
}

} // namespace

void McPocketProfiler::RemoveBridgingBlendFaces(AQVList<int>& faces) {
    AQVList<int> bridging;
    for (int i = 0; i < faces.GetCount(); ++i) {
        McPocketCflFaceAttribute* attribute = GetMcPocketCflFaceAttribute(faces[i]);
        CflFeature* feature = attribute ? attribute->GetFeature() : nullptr;
        CflFeatureData* data = feature ? feature->GetData() : nullptr;
        if (!data)
            continue;
        bool side1 = false;
        bool side2 = false;
        for (int k = 0; k < faces.GetCount(); ++k) {
            side1 = side1 || data->GetSide1Faces().Find(faces[k]);
            side2 = side2 || data->GetSide2Faces().Find(faces[k]);
        }
        if (side1 && side2)
            bridging.Add(faces[i]);
    }
    for (int i = 0; i < bridging.GetCount(); ++i)
        faces.Remove(bridging[i]);
}

int McPocketProfiler::MoveSheetToReferencePlane(QVMcPocketFeature* pocket, QVBody& sheet) {
    if (!pocket || sheet.IsNull())
        return 0;
    const QVUnitVector axis = UnitAxis(pocket->GetAxis());
    const QVPosition q = GetFaceInteriorPoint(sheet.GetFirstFace());
    const double d = (q - AsPosition(pocket->GetPosition())) % axis;
    // The face comes onto the plane through the position normal to the axis from either side.
    if (d != 0.0)
        sheet.Transform(GetTranslateTransf(-d * axis));
    return 1;
}

int McPocketProfiler::MakeSectionProfile(QVMcPocketFeature* pocket, AQV_Lin_List& records, McPocketSheetModel* model) {
    ProfileBuilder builder;
    if (!pocket || m_body.IsNull() || !MDLIsEntity(m_body.GetTag())) {
        ProfileBuilder::DeleteSectionRecords(records);
        return 0;
    }
    const QVUnitVector axis = UnitAxis(pocket->GetAxis());
    AQVList<int> around = pocket->GetFaceList3();
    AQVList<int> sides = pocket->GetFaceList1();
    sides.AddAllUnique(pocket->GetFaceList2());
    sides.AddAllUnique(pocket->GetFaceList7());
    RemoveBridgingBlendFaces(sides);
    if (around.GetCount() > 0 || pocket->GetKind() != 2)
        builder.SetRecordDirectionsFromFaceSets(records, -axis, around, sides);
    else
        builder.SetRecordDirectionsFromCoEdges(records, -axis);

    QVBox box = GetBodyBox();
    box.expand(2.0 * (box % axis).length());
    QVBody plane = MakeSectionPlaneSheet(AsPosition(pocket->GetPosition()), axis, box);
    QVSegmentList* segments = nullptr;
    QVBody sheet;
    if (!plane.IsNull() && builder.BuildProfileSegments(records, plane, segments, 1, 0, 0, 0, 0) == 1) {
        builder.PeekBody().CopyOrNull(sheet);
        FaceSheetAlongAxis(sheet, axis);
    }
    // A through pocket whose walls give no outline is bounded by its open boundary loop instead.
    if (sheet.IsNull() && pocket->GetKind() == 2 && pocket->GetSubKind() == 0)
        MakeBoundaryLoopProfile(pocket, sheet);
    if (!sheet.IsNull())
        MoveSheetToReferencePlane(pocket, sheet);
    if (!plane.IsNull())
        plane.DeleteBody();

    int stored = 0;
    if (!sheet.IsNull() && sheet.GetNumFaces() >= 1) {
        pocket->SetSheetBodyTag(sheet.GetTag());
        // The registration reads the records: they are deleted only after it.
        if (model && records.num_entry() > 0)
            RegisterSectionProfileSheet(pocket, model, records);
        else if (model)
            RegisterProfileSheet(pocket, model);
        stored = 1;
    } else if (!sheet.IsNull()) {
        sheet.DeleteBody();
    }
    ProfileBuilder::FreeProfileSegmentList(segments);
    ProfileBuilder::DeleteSectionRecords(records);
    return stored;
}

int McPocketProfiler::CountWallGaps(QVMcPocketFeature* pocket) {
    if (!pocket)
        return 0;
    AQVList<int>& faces = pocket->GetFaceList9();
    const int n = faces.GetCount();
    int gaps = 0;
    for (int i = 0; i < n && n > 1; ++i) {
        const QVFace a(faces[i]);
        const QVFace b(faces[(i + 1) % n]);
        if (!GetCoEdgeBetweenFaces(a, b, nullptr).IsNull())
            continue;
        if (pocket->GetKind() == 5) {
            const MILResult<QVUnitVector> na = GetPlanarFaceNormal(MILFace(a.GetTag()));
            const MILResult<QVUnitVector> nb = GetPlanarFaceNormal(MILFace(b.GetTag()));
            if (na.IsOk() && nb.IsOk() && !(na.Value() == QVNullVector) && !(nb.Value() == QVNullVector)) {
                const double dot = na.Value() % nb.Value();
                if (std::fabs(dot - 1.0) > 1e-8 && std::fabs(dot + 1.0) > 1e-8)
                    ++gaps;
            }
        }
        if (AreFacesOnSameSurface(a, b))
            ++gaps;
    }
    return gaps;
}

int McPocketProfiler::MakeEdgeLoopProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model) {
    if (!pocket || !model)
        return 0;
    const int loop = pocket->GetEdgeList8().GetCount();
    const int walls = pocket->GetFaceList9().GetCount();
    const int gaps = CountWallGaps(pocket);
    ProfileBuilder builder;
    AQV_Lin_List records;
    if (loop != walls && loop + gaps != walls) {
        AQVList<int>& around = pocket->GetFaceList3();
        bool curved = around.GetCount() > 0;
        for (int i = 0; i < around.GetCount() && curved; ++i) {
            const int kind = GetFaceSurfaceKind(QVFace(around[i]));
            curved = kind == 1 || kind == 3;
        }
        if (curved)
            return MakeCurvedWallProfile(pocket, model);
        builder.ProcessFaceLoopCorners(pocket->GetFaceList9(), records, nullptr, 0);
        return MakeSectionProfile(pocket, records, model);
    }
    MakeEdgeLoopCornerRecords(pocket->GetEdgeList8(), pocket->GetFaceList9(), records);
    return MakeSectionProfile(pocket, records, model) != 0 ? 1 : 0;
}

int McPocketProfiler::MakeEdgeFaceSectionProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model) {
    if (!pocket || !model)
        return 0;
    const int held = pocket->GetSheetBodyTag();
    ProfileBuilder builder;
    AQV_Lin_List records;
    builder.CompleteFaceLoopRecords(pocket->GetEdgeList8(), pocket->GetFaceList9(), records);
    if (MakeSectionProfile(pocket, records, model) != 0)
        return 1;
    if (held == 0 || !MDLIsEntity(held))
        return 0;
    // The failed build's records are gone: the kept sheet is registered from the pocket's faces.
    const QVBody copy = QVBody(held).Copy();
    if (copy.IsNull())
        return 0;
    pocket->SetSheetBodyTag(copy.GetTag());
    AQV_Lin_List none;
    RegisterSectionProfileSheet(pocket, model, none);
    return 1;
}
