/*
 * Turns the record of a recognised pocket into a pocket feature. CollectPocketCflFeatures fills
 * the record's blends and OrientPocketWallPair sets the order of its Faces9, so both must run
 * before a builder for the feature to receive their results. BuildPocketFeature and
 * MakePocketFeatureFromRecord each copy the common members first, then choose the axis, then treat
 * the kind, and finally take an id from one shared counter. Building also changes the record,
 * because its blend list is emptied on the way.
 */
#include "featuremodel/CflRecords.h"
#include "geometry/QVPlanarIntersect.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketCflLookup.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/QVFaceUtil.h"

namespace {

// The last id given out. Both builders increment it before use, so the first feature gets id 1 and
// 0 means none was built yet.
int g_pocketFeatureCounter = 0;

QVVector Reversed(const QVUnitVector& v) {
    return QVVector(-v.x(), -v.y(), -v.z());
}

QVVector InnerPoint(int face) {
    const QVPosition p = QVFaceUtil().GetFaceInnerPointCached(face);
    return QVVector(p.x(), p.y(), p.z());
}

// The members that both builders copy; `withLast` adds AuxFlag8 and FaceList11.
void CopyCommonMembers(McPocketRecord& record, QVMcPocketFeature& feature, bool withLast) {
    feature.SetKind(record.Kind);
    feature.SetHasDepth(record.HasDepth);
    feature.SetAuxFlag3(record.AuxFlag3);
    feature.SetIsOpen(record.IsOpen);
    feature.SetAuxFlag5(record.AuxFlag5);
    feature.SetIsMillTurnFlat(record.IsMillTurnFlat);
    if (withLast) {
        feature.SetAuxFlag8(record.AuxFlag8);
        feature.SetFaceList11(record.LastFaces);
    }
    feature.SetAuxFlag4(record.AuxFlag4);
    feature.SetAuxFlag6(record.AuxFlag6);
    feature.SetFaceList1(record.WallFaces);
    feature.SetFaceList3(record.Faces3);
    feature.SetFaceList2(record.Faces2);
    feature.SetFaceList7(record.Faces7);
    feature.SetCornerEdges(record.CornerEdges);
    feature.SetHasVertexCorner(record.HasVertexCorner);
    feature.SetExcluded(record.Excluded);
    // The feature owns its clones, so those of an earlier build are deleted before new ones are
    // added. Null entries in the record are skipped.
    AQVList<CflFeature*>& clones = feature.GetCflFeatures();
    clones.DeleteAll();
    for (int i = 0; i < record.Blends.GetCount(); ++i)
        if (record.Blends[i])
            clones.Add(cfl_feature_clone(record.Blends[i]));
    // Empties the record's list once the clones exist. A second build from the same record would
    // therefore find no blends and leave the feature without any.
    record.Blends.RemoveAll();
    feature.SetFaceList9(record.Faces9);
}

// Kind 4, a boss: its top faces are the record's Faces6, the floor around it the record's floors.
void FillBoss(McPocketRecord& record, QVMcPocketFeature& feature) {
    feature.SetFaceList4(record.Faces6);
    feature.SetFaceList6(record.FloorFaces);
    if (record.Faces6.GetCount() > 0) {
        if (record.Faces6.GetCount() > 1)
            feature.SetMultiFaceList4(1);
        feature.SetReferencePoint(InnerPoint(record.Faces6[0]));
    }
    AttachPocketFeatureFaceAttribs(&feature);
}

} // namespace

int GetPocketFeatureCounter() {
    return g_pocketFeatureCounter;
}

// Fills the caller's feature, or makes one if the pointer is null. A reused feature keeps every
// member that the record's kind does not set. The face lists must be set before the attach calls,
// which read them back from the feature.
int McPocketRecognitionContext::BuildPocketFeature(McPocketRecord& record, QVMcPocketFeature*& feature) {
    if (!feature)
        feature = new QVMcPocketFeature;
    QVMcPocketFeature& f = *feature;
    CopyCommonMembers(record, f, true);
    // A record with a depth brings its own axis. Otherwise the axis is the reversed normal of the
    // first floor face: a floor normal of (0, 0, 1) gives the axis (0, 0, -1). Kinds 2, 3, 5, 7
    // and 8 replace this result with the record's axis below, while kinds 4 and 9 keep it.
    if (record.HasDepth != 0) {
        f.SetAxis(record.Axis);
        f.SetDepth(record.Depth);
    } else if (record.FloorFaces.GetCount() > 0) {
        f.SetAxis(Reversed(GetCachedPlaneNormal(QVFace(record.FloorFaces[0]))));
    }
    switch (record.Kind) {
    case 1:
    case 6:
        f.SetFaceList4(record.FloorFaces);
        f.SetFaceList5(record.Faces5);
        f.SetFaceList6(record.Faces6);
        // With blend lists no reference point is set. If there are no floor faces either, no
        // normal could give the axis, so the record's own is taken.
        if (record.UseBlendLists == 1) {
            f.SetUseBlendLists(1);
            f.SetBottomBlends(record.BottomBlends);
            f.SetSideBlends(record.SideBlends);
            if (record.FloorFaces.GetCount() == 0)
                f.SetAxis(record.Axis);
        } else if (record.FloorFaces.GetCount() > 0) {
            // Without floor faces the reference point stays as it was.
            f.SetReferencePoint(InnerPoint(record.FloorFaces[0]));
        }
        AttachPocketFeatureFaceAttribs(&f);
        AttachPocketSupportFaceAttribs(&f);
        break;
    case 4:
        FillBoss(record, f);
        break;
    case 2:
    case 5:
        f.SetAxis(record.Axis);
        f.SetReferencePoint(
            QVVector(record.ReferencePoint.x(), record.ReferencePoint.y(), record.ReferencePoint.z()));
        f.SetFaceList5(record.Faces5);
        f.SetFaceList6(record.Faces6);
        // For kind 2 a value of exactly -1.0 means there is none, and the feature's value is left
        // as it was. Kind 5 does not pass the value on at all.
        if (record.Kind == 2 && record.AuxValue != -1.0)
            f.SetAuxValue(record.AuxValue);
        AttachPocketFeatureFaceAttribs(&f);
        break;
    case 3:
        f.SetAxis(record.Axis);
        if (record.Faces5.GetCount() > 0)
            f.SetReferencePoint(InnerPoint(record.Faces5[0]));
        f.SetFaceList5(record.Faces5);
        f.SetFaceList6(record.Faces6);
        AttachPocketFeatureFaceAttribs(&f);
        break;
    case 7:
        f.SetAxis(record.Axis);
        f.SetFaceList4(record.FloorFaces);
        f.SetFaceList5(record.Faces5);
        f.SetFaceList6(record.Faces6);
        f.SetAuxValue(record.AuxValue);
        f.SetSideBlends(record.SideBlends);
        f.SetTopBlends(record.TopBlends);
        f.SetBottomBlends(record.BottomBlends);
        f.SetAuxVector2(QVVector(record.ProfileStart.x(), record.ProfileStart.y(), record.ProfileStart.z()));
        f.SetAuxVector1(QVVector(record.ProfileEnd.x(), record.ProfileEnd.y(), record.ProfileEnd.z()));
        AttachPocketFeatureFaceAttribs(&f);
        break;
    case 8:
        f.SetAxis(record.Axis);
        f.SetFaceList5(record.Faces5);
        f.SetFaceList6(record.Faces6);
        f.SetAuxValue(record.AuxValue);
        AttachPocketFeatureFaceAttribs(&f);
        break;
    case 9:
        f.SetSecondDirection(record.SecondDirection);
        f.SetTeeBlendsB(record.TeeBlendsB);
        f.SetTeeBlendsA(record.TeeBlendsA);
        break;
    default:
        break;
    }
    // Reached for every kind, also an unknown one, which gets an id with just the common members
    // and the axis.
    f.SetId(++g_pocketFeatureCounter);
    return 1;
}

int McPocketRecognitionContext::CollectPocketCflFeatures(McPocketRecord* record, const QVTagList& coedges) {
    if (!record)
        return 0;
    // A mill-turn flat counts as done, with its blends left as they are.
    if (record->IsMillTurnFlat != 0)
        return 1;
    // The result is gathered in a copy and written back at the end, so the helpers that receive
    // the record still see its old blends. The order matters: the end blends are sought from the
    // floor edge blends, and the reference faces from both.
    AQVList<CflFeature*> all(record->Blends);
    AQVList<CflFeature*> a;
    CollectFloorEdgeBlends(record, coedges, a);
    all.AddAll(a);
    AQVList<CflFeature*> b;
    CollectEndBlends(record, a, b);
    all.AddAll(b);
    AQVList<int> reference;
    CollectBlendReferenceFaces(record, a, b, reference);
    CollectBlendsAroundFaces(record, reference, all);
    record->Blends = all;
    return 1;
}

// Puts the two Faces9 entries in a fixed turning sense around the axis. It forms a quadrilateral
// from corner edge 0, the coedge next to face 0, corner edge 1 and the coedge next to face 1, and
// swaps the faces when the sign of its area is the wrong one for the kind.
void McPocketRecognitionContext::OrientPocketWallPair(McPocketRecord& record,
                                                      const QVTagList& coedges) const {
    if (record.CornerEdges.GetCount() != 2 || record.Faces9.GetCount() != 2)
        return;
    const int f0 = record.Faces9[0];
    const int f1 = record.Faces9[1];
    QVVector v(record.Axis.x(), record.Axis.y(), record.Axis.z());
    // Without an axis in the record, the reversed normal of the first floor face serves instead.
    // If that is missing or has no length, the order stays as it is.
    if (v.len() == 0.0) {
        if (record.FloorFaces.GetCount() == 0)
            return;
        const QVUnitVector n = QVFace(record.FloorFaces[0]).GetPlaneNormal();
        v = Reversed(n);
        if (v.len() == 0.0)
            return;
    }
    const QVUnitVector normal(v.x(), v.y(), v.z());
    const QVPosition m0 = QVEdge(record.CornerEdges[0]).GetMidPos();
    const QVPosition m1 = QVEdge(record.CornerEdges[1]).GetMidPos();
    QVPosition pa;
    QVPosition pb;
    bool foundA = false;
    bool foundB = false;
    for (int i = 0; i < coedges.num_entry() && !(foundA && foundB); ++i) {
        const QVCoEdge c(coedges[i]);
        const int across = c.GetAdjacentFace().GetTag();
        if (!foundA && across == f0) {
            pa = c.GetMidPos();
            // Each face takes the first coedge that borders it. If both entries are the same face,
            // the second matching coedge falls through to the other branch and serves as its
            // point.
            foundA = true;
        } else if (!foundB && across == f1) {
            pb = c.GetMidPos();
            foundB = true;
        }
    }
    // The height of the plane does not matter, since moving all four points along the normal
    // leaves the area unchanged.
    const QVPosition origin;
    const QVPosition quad[4] = {m0.project_on_plane(origin, normal), pa.project_on_plane(origin, normal),
                                m1.project_on_plane(origin, normal), pb.project_on_plane(origin, normal)};
    // Corners at (0, 0) and (2, 2) with side points at (2, 0) and (0, 2) enclose an area of size
    // 4. Exchanging the side points gives the same size with the opposite sign, which is why
    // reversing the faces corrects the sense.
    const double area = GetSignedAreaOfPolygon(4, quad, normal);
    // A boss, kind 4, needs the opposite sense to all other kinds. An area of zero changes
    // nothing.
    if ((area > 0.0 && record.Kind != 4) || (area < 0.0 && record.Kind == 4))
        record.Faces9.Reverse();
}

int McPocketRecognitionContext::IsPocketExcluded(const McPocketRecord& record) const {
    AQVList<int> faces(record.Faces9);
    faces.AddAll(record.FloorFaces);
    CollectCflFeatureFirstFaces(record.Blends, faces);
    return 0;
}

// The lighter builder: it sets no depth, AuxFlag8 or list 11, and fills kind-specific lists and
// marks faces for kind 4 alone. It returns 1 even when an argument is null and nothing was built.
int McPocketRecognitionContext::MakePocketFeatureFromRecord(McPocketRecord* record,
                                                            QVMcPocketFeature** feature, int axisFromFaces6) {
    if (!record || !feature)
        return 1;
    if (!*feature)
        *feature = new QVMcPocketFeature;
    QVMcPocketFeature& f = **feature;
    CopyCommonMembers(*record, f, false);
    const AQVList<int>& source = axisFromFaces6 == 1 ? record->Faces6 : record->FloorFaces;
    // Here the axis is overwritten in every case. If the chosen list is empty, a default vector
    // replaces whatever the feature held.
    f.SetAxis(source.GetCount() > 0 ? Reversed(GetCachedPlaneNormal(QVFace(source[0]))) : QVVector());
    if (record->Kind == 4)
        FillBoss(*record, f);
    f.SetId(++g_pocketFeatureCounter);
    return 1;
}

int McPocketRecognitionContext::StopTest(const McPocketRecord*) const {
    return 0;
}
