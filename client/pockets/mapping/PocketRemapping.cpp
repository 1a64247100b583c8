// The re-mapping pass: a record assembled from some of a slot's faces (a reading of the slot in
// which one of its wall surfaces is a floor) is finished as the main mapping road would have done
// it: its ends are classified, its blends sorted, a through record's side faces narrowed and its
// axis, end order and stray blends settled, its walls ordered and its open ends extended; then its
// feature is made and given the profile sheets. Every slot sub-feature builder ends here.
#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketRecognitionContext.h"

namespace {

// Surface kind 0 is the planar one, and face 0 is answered as not planar before any surface query
// is made.
int RemapIsPlanar(int face) { return face != 0 && GetFaceSurfaceKind(QVFace(face)) == 0 ? 1 : 0; }

QVVector RemapAxis(const CMfgMcPocketInfo* record) {
    return QVVector(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
}

// Gives 0 for a feature that is null, has no data or has no blend faces, so callers can compare
// the result with a face without testing the feature first.
int FirstBlendFace(CflFeature* feature) {
    if (!feature || !feature->GetData())
        return 0;
    return feature->GetData()->GetBlendFaces().FirstOrZero();
}

// A face without a loop gives a default-constructed position, with no separate signal to the
// caller.
QVPosition FirstLoopStart(int face) {
    const QVLoop loop = GetFaceFirstLoop(QVFace(face));
    if (loop.IsNull())
        return QVPosition();
    return GetCoEdgeStartPos(loop.GetFirstCoEdge());
}

} // namespace

// Returns 1 only when a feature was made and accepted. The early exits leave *newFeature
// untouched, while a failure at the making step sets it to null. The record is edited in place as
// the steps run, so after a 0 it may already be partly changed.
int CMfgMcPocketMapper::RemapPocketInfo(CMfgFeature* oldFeature, CMfgMcPocketInfo* record,
                                        CMfgFeature** newFeature, AQVList<CflFeature*>* blends,
                                        const AQVList<int>* extraFaces) {
    if (!record || !newFeature)
        return 0;
    // These are copies, so the end steps below keep working from the faces as they stood on entry.
    AQVList<int> cefs = record->m_cefFaces, sefs = record->m_sefFaces;
    if (ClassifyPocketEnds(record, &cefs, &sefs) == 0)
        return 0;
    record->m_volumeType = 1;
    AQVList<CflFeature*> none;
    AQVList<CflFeature*>& given = blends ? *blends : none;
    ClassifyPocketBlends(given, record);
    // Picking another pair replaces m_faceIds6 and m_faceIds5, so the blends are sorted again
    // against the new ends. If no opposed pair exists, the first sorting stands.
    if (record->m_endType == 3 && EndBlendsAccountedFor(record) == 0 && PickOpposedEndFaces(record, &sefs) == 1)
        ClassifyPocketBlends(given, record);
    SetRecordDepthAndPositions(record);
    // A through record with two planar walls and three or more side faces keeps only the side
    // face across the walls' concave edges along the axis, and the side blends still between
    // walls and sides.
    if (record->m_endType == 3)
        NarrowThroughWalls(oldFeature, record);
    // This has to come before OrientThroughEnds, which normalises the record's axis and measures
    // along it.
    ResolveThroughAxis(record, &sefs);
    if (record->m_endType == 3 && OrientThroughEnds(record) == 0)
        return 0;
    if (OrderPocketWalls(record) == 0)
        return 0;
    ExtendOpenEnds(oldFeature, record);
    // The extra faces change from walls to side blends only after the walls are ordered and the
    // open ends extended, but before the feature is created from the record. AddUnique keeps a
    // face already listed as a side blend from appearing twice.
    if (extraFaces) {
        for (int i = 0; i < extraFaces->GetCount(); ++i) {
            record->m_csfFaces.Remove((*extraFaces)[i]);
            record->m_sffFaces.AddUnique((*extraFaces)[i]);
        }
    }
    CMfgFeature* made = nullptr;
    CreateMillingFeature(record, &made);
    // A rejected feature is still owned here, so it is deleted and the caller receives null.
    if (made && AcceptFeatureChain(made, 0) == 0) {
        delete made;
        made = nullptr;
    }
    *newFeature = made;
    if (!made)
        return 0;
    CompleteProfileSheets(record, 1, 0);
    HandOverProfiles(made, record);
    return 1;
}

// Any closed end face makes the end type 1, provided the first one is planar. With none, the type
// is 3 and the first two side end faces become the provisional ends: faces 11 and 12 give
// m_faceIds6 = {11} and m_faceIds5 = {12}. Fewer than two fails, with the type already set to 3.
int CMfgMcPocketMapper::ClassifyPocketEnds(CMfgMcPocketInfo* record, AQVList<int>* cefs, AQVList<int>* sefs) {
    if (!record || !cefs || !sefs)
        return 0;
    if (cefs->GetCount() > 0) {
        if (!RemapIsPlanar((*cefs)[0]))
            return 0;
        record->m_endType = 1;
        record->m_faceIds6 = record->m_sefFaces;
        record->m_faceIds5 = record->m_cefFaces;
        return 1;
    }
    record->m_endType = 3;
    if (sefs->GetCount() < 2)
        return 0;
    record->m_faceIds6.RemoveAll();
    record->m_faceIds6.Add((*sefs)[0]);
    record->m_faceIds5.RemoveAll();
    record->m_faceIds5.Add((*sefs)[1]);
    return 1;
}

// A 0 asks the caller to look for a better pair of ends. That happens when there are end blends
// but fewer than two end faces, or when the first two end faces share an edge, one of them belongs
// to a feature, and neither is listed among the end blends.
int CMfgMcPocketMapper::EndBlendsAccountedFor(CMfgMcPocketInfo* record) {
    if (!record)
        return 1;
    AQVList<int> endBlends;
    endBlends.AddAllUnique(record->m_tffFaces);
    endBlends.AddAllUnique(record->m_bffFaces);
    if (endBlends.GetCount() == 0)
        return 1;
    if (record->m_sefFaces.GetCount() < 2)
        return 0;
    const int a = record->m_sefFaces[0], b = record->m_sefFaces[1];
    if (GetCoEdgeBetweenFaces(QVFace(a), QVFace(b), nullptr).IsNull())
        return 1;
    McPocketRecognitionContext context;
    init_pocket_recognition_context(&context);
    CflFeature* blend = nullptr;
    context.GetFaceCflFeature(a, blend);
    if (!blend)
        context.GetFaceCflFeature(b, blend);
    // The context is released before either return below; from here on the blend pointer is only
    // tested for null, not followed.
    free_pocket_recognition_context(&context);
    if (!blend)
        return 1;
    return endBlends.Find(a) || endBlends.Find(b) ? 1 : 0;
}

// Takes the first pair in list order whose planar faces look in opposite directions, which
// parallel reports as -1. With normals +Z, +X, -Z, the first face goes to m_faceIds6 and the third
// to m_faceIds5. Without such a pair the record is unchanged.
int CMfgMcPocketMapper::PickOpposedEndFaces(CMfgMcPocketInfo* record, AQVList<int>* sefs) {
    if (!record || !sefs || sefs->GetCount() < 2)
        return 0;
    for (int i = 0; i < sefs->GetCount(); ++i) {
        const int fi = (*sefs)[i];
        if (!RemapIsPlanar(fi))
            continue;
        for (int j = i + 1; j < sefs->GetCount(); ++j) {
            const int fj = (*sefs)[j];
            if (!RemapIsPlanar(fj))
                continue;
            if (parallel(QVVector(QVFace(fi).GetPlaneNormal()), QVVector(QVFace(fj).GetPlaneNormal())) == -1) {
                record->m_faceIds6.RemoveAll();
                record->m_faceIds6.Add(fi);
                record->m_faceIds5.RemoveAll();
                record->m_faceIds5.Add(fj);
                return 1;
            }
        }
    }
    return 0;
}

void CMfgMcPocketMapper::ResolveThroughAxis(CMfgMcPocketInfo* record, AQVList<int>* sefs) {
    if (!record || !sefs || record->m_endType != 3 || sefs->GetCount() == 0)
        return;
    // An axis the record already has is kept; only one of zero length is filled in here.
    if (RemapAxis(record).len() > 0.0)
        return;
    // A single non-planar end face stops the search, even if other faces could supply a normal.
    for (int i = 0; i < sefs->GetCount(); ++i)
        if (!RemapIsPlanar((*sefs)[i]))
            return;
    for (int i = 0; i < sefs->GetCount(); ++i) {
        const int s = (*sefs)[i];
        if (FaceNonPlanarOrParallelInList(s, record->m_csfFaces) == 0 &&
            FaceHasOpposedPlanarFace(s, *sefs) == 1) {
            const QVUnitVector n = QVFace(s).GetPlaneNormal();
            record->m_axis[0] = n.x();
            record->m_axis[1] = n.y();
            record->m_axis[2] = n.z();
            // Depth and positions were computed before this axis was known, so they are computed
            // again.
            SetRecordDepthAndPositions(record);
            return;
        }
    }
}

// Makes the axis run from the m_faceIds6 end towards the m_faceIds5 end, exchanging the ends
// rather than reversing the axis. A 0 from the wall test comes after any exchange, which is not
// undone.
int CMfgMcPocketMapper::OrientThroughEnds(CMfgMcPocketInfo* record) {
    if (!record)
        return 0;
    const AQVList<int> fifth = record->m_faceIds5, sixth = record->m_faceIds6;
    AQVList<int> walls = record->m_csfFaces;
    if (fifth.GetCount() == 0 || sixth.GetCount() == 0)
        return 0;
    const QVUnitVector axis = normalise(RemapAxis(record));
    const QVPosition p5 = FirstLoopStart(fifth[0]), p6 = FirstLoopStart(sixth[0]);
    // Projects the offset between the ends onto the axis, so sideways distance does not count.
    // With axis (0,0,1), p6 = (0,0,10) and p5 = (5,3,0), the product is -10, onLine is (0,0,0) and
    // d is (0,0,-1), so the ends are exchanged.
    const QVPosition onLine = p6 + QVVector(axis) * (QVVector(axis) % (p5 - p6));
    const QVVector d = normalise(onLine - p6);
    if (parallel(QVVector(axis), d) != 1) {
        record->m_faceIds6 = fifth;
        record->m_faceIds5 = sixth;
        // The blend faces and their fillets change over together with the ends, so each list still
        // describes the end it belongs to.
        const AQVList<int> tff = record->m_tffFaces;
        record->m_tffFaces = record->m_bffFaces;
        record->m_bffFaces = tff;
        const AQVList<CflFeature*> top = record->m_topFillets;
        record->m_topFillets = record->m_bottomFillets;
        record->m_bottomFillets = top;
    }
    if (WallsAlongAxis(&walls, axis) == 0)
        return 0;
    DropTiltedSideBlends(record);
    DropConcaveEndBlends(record);
    return 1;
}

// Planar walls pass without a direction test. Walls of kind 1 must have their axis along the
// direction, in either sense; any other kind, or an empty list, fails.
int CMfgMcPocketMapper::WallsAlongAxis(AQVList<int>* faces, QVUnitVector direction) {
    if (!faces || faces->GetCount() == 0)
        return 0;
    for (int i = 0; i < faces->GetCount(); ++i) {
        const int face = (*faces)[i];
        const int kind = GetFaceSurfaceKind(QVFace(face));
        if (kind == 0)
            continue;
        if (kind != 1)
            return 0;
        QVPosition point;
        double radius = 0.0, half = 0.0;
        QVUnitVector axis;
        if (MILFace(face).GetConeParams(point, radius, half, axis).GetStatus() != MIL_OK)
            return 0;
        if (parallel(QVVector(axis), QVVector(direction)) == 0)
            return 0;
    }
    return 1;
}

void CMfgMcPocketMapper::DropTiltedSideBlends(CMfgMcPocketInfo* record) {
    if (!record)
        return;
    const QVVector axis = RemapAxis(record);
    // Five degrees in radians, about 0.0873: a blend axis leaning 3 degrees from the record's axis
    // stays, one leaning 8 degrees goes.
    const double tolerance = 5 * 3.14159265358979 / 180;
    // The loops walk copies because the record's own lists shrink inside them.
    const AQVList<int> faces = record->m_sffFaces;
    const AQVList<CflFeature*> fillets = record->m_sideFillets;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        if (GetFaceSurfaceKind(QVFace(face)) != 1)
            continue;
        for (int k = 0; k < fillets.GetCount(); ++k) {
            CflFeature* fillet = fillets[k];
            // A fillet is matched through its first blend face only. A side blend face that no
            // fillet matches this way stays in the record.
            if (!fillet || FirstBlendFace(fillet) != face)
                continue;
            QVPosition point;
            double radius = 0.0, half = 0.0;
            QVUnitVector faceAxis;
            if (MILFace(face).GetConeParams(point, radius, half, faceAxis).GetStatus() != MIL_OK)
                continue;
            if (parallel(QVVector(faceAxis), axis, tolerance) == 0) {
                record->m_sffFaces.Remove(face);
                record->m_sideFillets.Remove(fillet);
            }
        }
    }
}

void CMfgMcPocketMapper::DropConcaveEndBlends(CMfgMcPocketInfo* record) {
    if (!record || record->m_endType != 3)
        return;
    // Removes each fillet of angle type 1 together with its first blend face, so the two lists
    // stay in step. Fillets without geometry are kept, and the walk is over a copy because the
    // list is edited.
    auto drop = [](AQVList<CflFeature*>& fillets, AQVList<int>& faces) {
        const AQVList<CflFeature*> copy = fillets;
        for (int i = 0; i < copy.GetCount(); ++i) {
            CflFeature* f = copy[i];
            if (!f || !f->GetGeom() || f->GetGeom()->GetAngleType() != 1)
                continue;
            fillets.Remove(f);
            faces.Remove(FirstBlendFace(f));
        }
    };
    drop(record->m_bottomFillets, record->m_bffFaces);
    drop(record->m_topFillets, record->m_tffFaces);
}

// If the feature is not a milling feature, nothing is passed on and the record keeps its sheets
// and shapes.
void CMfgMcPocketMapper::HandOverProfiles(CMfgFeature* feature, CMfgMcPocketInfo* record) {
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!milling || !record)
        return;
    milling->SetTopProfileSheet(record->m_topBody);
    milling->SetTopShape(record->m_topShape);
    milling->SetTopEdgeFaceMap(record->m_topEdgeFaceMap);
    milling->SetBottomProfileSheet(record->m_bottomBody);
    milling->SetBottomShape(record->m_bottomShape);
    milling->SetBottomEdgeFaceMap(record->m_bottomEdgeFaceMap);
    // The feature now carries the sheets and shapes, so the record lets go of them and the same
    // body is not held from two places.
    record->m_topBody = 0;
    record->m_bottomBody = 0;
    record->m_topShape = nullptr;
    record->m_bottomShape = nullptr;
}
