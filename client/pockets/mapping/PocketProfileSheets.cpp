// The two profile sheets of a pocket record: the bottom sheet (kept from the recognizer, the floor
// face itself, a wall section at the bottom profile position or the curve where a single wall
// meets the end face), the top sheet (the bottom sheet moved along the axis, a single wall cut by
// the top end face, or a wall section at the top profile position), their shapes, and the
// section sheets both use.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/CMfgShape.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/mapping/FaceEdgeRoutines.h"
#include "pockets/model/McPocketCornerRecords.h"
#include "pockets/model/McPocketPartBox.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

QVUnitVector AxisOf(const CMfgMcPocketInfo* record) {
    return QVUnitVector(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
}

int FaceEdgeCount(const QVFace& face) {
    if (face.IsNull())
        return 0;
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    return coedges.GetCount();
}

int PocketKindOf(const CMfgMcPocketInfo* record) { return record->m_pocket ? record->m_pocket->GetKind() : 0; }

// The record's sheet goes; the body is deleted unless the record's pocket still owns it (the
// pocket's clusters release their own sheets).
void DropSheet(CMfgMcPocketInfo* record, int& sheet) {
    if (sheet == 0)
        return;
    const bool pocketOwns = record->m_pocket && record->m_pocket->GetBodyTagRef() == sheet;
    if (!pocketOwns)
        QVBody(sheet).DeleteBody();
    sheet = 0;
}

// 1 when the tag names a live edge.
int IsLiveEdge(int tag) {
    PK_CLASS_t kind = 0;
    return tag != 0 && MDLIsEntity(tag) && PK_ENTITY_ask_class(tag, &kind) == PK_ERROR_no_errors &&
           kind == PK_CLASS_edge;
}

// 1 when every entry of the side edge ring is an edge of a side ring face (the corner records
// are built from those edges): one of the edge's co-edges lies in a loop of such a face. Asking
// each edge for its few co-edges spares collecting every loop edge of every side ring face. An
// entry that is no live edge (an empty one, where a pair of walls shares no single edge) is on
// no face.
int EdgeRingOnWalls(const CMfgMcPocketInfo* record) {
    for (int i = 0; i < record->m_eighthIds.GetCount(); ++i) {
        const int edge = record->m_eighthIds[i];
        if (!IsLiveEdge(edge))
            return 0;
        QVTagList coedges;
        QVEdge(edge).GetAllCoEdges(coedges);
        bool onWall = false;
        for (int c = 0; c < coedges.GetCount() && !onWall; ++c)
            onWall = record->m_ninthFaces.Find(QVCoEdge(coedges[c]).GetFace().GetTag());
        if (!onWall)
            return 0;
    }
    return 1;
}

int SameFaceOrder(const AQVList<int>& a, const AQVList<int>& b) {
    if (a.GetCount() != b.GetCount())
        return 0;
    for (int i = 0; i < a.GetCount(); ++i)
        if (a[i] != b[i])
            return 0;
    return 1;
}

} // namespace

int CMfgMcPocketMapper::CompleteProfileSheets(CMfgMcPocketInfo* record, int axisClass, int keepSheet) {
    if (!record)
        return 0;
    int bottom = 0;
    int top = 0;
    // The bottom sheet whose shape this call made: a top sheet moved from it takes that shape.
    int shapedBottom = 0;
    sheetReviewSwitch = record->m_pocketKind != 4 ? 1 : 0;
    if (record->m_pocketIntC == 0 || sheetReviewSwitch == 1) {
        // The recognizer's bottom sheet goes unless it fits its edge-face map and may be kept.
        ReleaseUnfitBottomSheet(record, keepSheet);
        if (MakeBottomProfileSheet(record, axisClass, keepSheet) != 0) {
            if (MakeBottomShape(record, bottom))
                shapedBottom = bottom;
        } else if (record->m_endType == 3) {
            MakeThroughProfileSheets(record);
            MakeBottomShape(record, bottom);
            MakeTopShape(record, top);
        }
        if (MakeTopProfileSheet(record, axisClass) != 0) {
            if (ShiftBottomShapeToTop(record, shapedBottom))
                top = record->m_topBody;
            else
                MakeTopShape(record, top);
        }
    }
    DropLoneTopSheet(record);
    return bottom != 0 && top != 0 && record->m_topBody != 0 ? 1 : 0;
}

int CMfgMcPocketMapper::MakeSheetShape(int sheet, CMfgShape*& shape) {
    if (sheet == 0)
        return 0;
    CMfgShape* made = nullptr;
    CMfgMillingFeatureParameterizer().CreateMfgShapeFromFace(QVBody(sheet).GetFirstFace(), made);
    if (!made)
        return 0;
    delete shape;
    shape = made;
    return 1;
}

int CMfgMcPocketMapper::ShiftBottomShapeToTop(CMfgMcPocketInfo* record, int shapedBottom) {
    // The outline classification of a sheet is the costly part of its shape (a copy of the sheet
    // merged and measured); a translated copy has the same outline, only an obround's centroid
    // moves with it.
    if (!record || shapedBottom == 0 || record->m_bottomBody != shapedBottom || !record->m_bottomShape ||
        translatedTop.sheet == 0 || translatedTop.sheet != record->m_topBody || translatedTop.source != shapedBottom)
        return 0;
    CMfgShape* moved = nullptr;
    if (const auto* obround = dynamic_cast<const CMfgObroundShape*>(record->m_bottomShape)) {
        double along[3], at[3];
        obround->GetLengthDirection(along);
        obround->GetCentroid(at);
        at[0] += translatedTop.shift.x();
        at[1] += translatedTop.shift.y();
        at[2] += translatedTop.shift.z();
        moved = new CMfgObroundShape(obround->GetLength(), obround->GetWidth(), obround->GetCornerRadius(), along, at);
    } else {
        moved = CopyShape(record->m_bottomShape);
    }
    if (!moved)
        return 0;
    delete record->m_topShape;
    record->m_topShape = moved;
    return 1;
}

int CMfgMcPocketMapper::CopyBottomSheet(CMfgMcPocketInfo* record) {
    if (!record || record->m_bottomBody == 0)
        return 0;
    const QVBody original(record->m_bottomBody);
    QVBody copy = original.Copy();
    if (copy.IsNull())
        return 0;
    // The copy's edges take the map entries of the original edges they lie on.
    QVTagList oldEdges, newEdges;
    original.GetAllEdges(oldEdges);
    copy.GetAllEdges(newEdges);
    AQVOrderedMap<int, int> map;
    TransferEdgeMapByMidPoint(oldEdges, newEdges, record->m_bottomEdgeFaceMap, map);
    DropSheet(record, record->m_bottomBody);
    record->m_bottomBody = copy.GetTag();
    record->m_bottomEdgeFaceMap = map;
    return 1;
}

int CMfgMcPocketMapper::MakeBottomProfileSheet(CMfgMcPocketInfo* record, int axisClass, int keep) {
    if (!record)
        return 0;
    const int working = record->m_bottomBody;
    const int n = record->m_bottomEdgeFaceMap.GetCount();
    const int e = working != 0 ? FaceEdgeCount(QVBody(working).GetFirstFace()) : 0;
    const int kind = PocketKindOf(record);
    const int extend = GetExtendSlotProfileOption();
    if (keep != 0 && (kind == 7 || (working != 0 && (e == n || (extend == 1 && kind == 1) ||
                                                     record->m_pocketIntB != 0)))) {
        if (working == 0)
            return 1;
        return CopyBottomSheet(record);
    }
    if (record->m_pocketIntA == 1 || (record->m_builtFromFaces == 1 && working != 0))
        return CopyBottomSheet(record);

    // Rebuild.
    DropSheet(record, record->m_bottomBody);
    record->m_bottomEdgeFaceMap.RemoveAll();
    QVBody sheet;
    AQVOrderedMap<int, int> map;
    const int single = IsSingleFlatFloor(record);
    const QVUnitVector d = AxisOf(record);
    AQVList<int> walls = record->m_ninthFaces;
    DropFacesOnSurfaceOfFirst(record, walls);
    CMfgMillingFeatureParameterizer parameterizer;
    int r = 0;
    int sectionSheet = 0;
    auto section = [&](const QVPosition& at) {
        AQVOrderedMap<int, int> sectionMap;
        const int made = MakeSectionProfileSheet(record, at, d, sectionSheet, sectionMap);
        if (made) {
            sheet = QVBody(sectionSheet);
            map = sectionMap;
        }
        return made;
    };
    if (single == 1) {
        const QVFace floor(record->m_cefFaces[0]);
        const int ok = kind == 4 ? HasNoConcaveEdge(floor) : 1;
        if (ok) {
            r = parameterizer.MakeProfileSheetFromFace(walls, floor, sheet, map);
            if (r == 0)
                r = MakeBottomSheetFallback(record, walls, floor);
        } else {
            r = section(record->m_bottomCentroid);
            if (r == 0)
                r = parameterizer.MakeProfileSheetFromFace(walls, floor, sheet, map);
        }
    } else if (record->m_depthKnown != 0) {
        // A C-axis record that is not a single flat floor gets its sheet below or none.
    } else if (walls.GetCount() == 1) {
        if (record->m_faceIds5.GetCount() != 0)
            r = parameterizer.MakeProfileSheetFromIntersection(d, walls, QVFace(record->m_faceIds5[0]), sheet, map);
    } else {
        r = section(record->m_bottomCentroid);
        if (r == 0)
            r = SectionAboveBottomBlends(record, sheet, map);
        if (r == 0 && axisClass == 0 && kind == 1) {
            // The outline along the bottom fillets, moved onto the bottom reference plane.
            int projected = 0;
            AQVOrderedMap<int, int> projectedMap;
            r = record->MakeBottomSheetFromFilletBoundary(projected, projectedMap);
            if (r == 1) {
                sheet = QVBody(projected);
                map = projectedMap;
            }
        }
        if (r == 0 && !(axisClass == 0 && kind == 1)) {
            // The section is cut again only over a side face ring the walk changed: over the same
            // ring it fails as it did.
            const AQVList<int> ring = record->m_ninthFaces;
            WalkSideRingFromFirstSsf(record);
            if (SameFaceOrder(ring, record->m_ninthFaces) == 0)
                r = section(record->m_bottomCentroid);
        }
    }
    if (single == 0 && sheet.IsNull() && r == 0 && record->m_cefFaces.GetCount() != 0 && kind == 4) {
        const QVFace floor(record->m_cefFaces[0]);
        if (HasNoConcaveEdge(floor))
            r = parameterizer.MakeProfileSheetFromFace(walls, floor, sheet, map);
    }
    if (!sheet.IsNull() && r == 1) {
        record->m_bottomBody = sheet.GetTag();
        record->m_bottomEdgeFaceMap = map;
    } else if (!sheet.IsNull()) {
        sheet.DeleteBody();
    }
    return r;
}

int CMfgMcPocketMapper::SectionAboveBottomBlends(CMfgMcPocketInfo* record, QVBody& sheet,
                                                 AQVOrderedMap<int, int>& map) {
    if (!record || record->m_bffFaces.GetCount() == 0)
        return 0;
    // Walls that end where the floor fillets begin (bounded surfaces) give no section at the floor
    // level: the section is taken a little above the fillets and moved down onto the floor level.
    const QVUnitVector d = AxisOf(record);
    const QVPosition b = record->m_bottomCentroid;
    double h = 0.0;
    for (int i = 0; i < record->m_bffFaces.GetCount(); ++i) {
        const QVBox box = QVFace(record->m_bffFaces[i]).GetBox();
        const QVPosition lo = box.low(), hi = box.high();
        for (int c = 0; c < 8; ++c) {
            const QVPosition corner((c & 1) ? hi.x() : lo.x(), (c & 2) ? hi.y() : lo.y(), (c & 4) ? hi.z() : lo.z());
            const double up = -((corner - b) % d);
            if (up > h)
                h = up;
        }
    }
    if (!(h > QV_RESABS) || !(record->m_maxDepth > h))
        return 0;
    const double level = h + 0.25 * (record->m_maxDepth - h);
    const QVPosition above = b - level * d;
    int made = 0;
    AQVOrderedMap<int, int> madeMap;
    if (MakeSectionProfileSheet(record, above, d, made, madeMap) == 0)
        return 0;
    QVBody moved(made);
    if (moved.Transform(GetTranslateTransf(level * d)).GetStatus() != MIL_OK) {
        moved.DeleteBody();
        return 0;
    }
    sheet = moved;
    map = madeMap;
    return 1;
}

int CMfgMcPocketMapper::IsSingleFlatFloor(CMfgMcPocketInfo* record) {
    if (!record || record->m_cefFaces.GetCount() == 0)
        return 0;
    const int floor = record->m_cefFaces[0];
    if (!(record->m_bffFaces.GetCount() == 0 && record->m_endType == 1))
        return 0;
    int flag = 1;
    for (int i = 0; i < record->m_extraFillets.GetCount() && flag; ++i) {
        CflFeature* fillet = record->m_extraFillets[i];
        if (!fillet || !fillet->GetData())
            continue;
        AQVList<int> sides = fillet->GetData()->GetSide1Faces();
        sides.AddAllUnique(fillet->GetData()->GetSide2Faces());
        for (int s = 0; s < sides.GetCount(); ++s)
            if (record->m_faceIds5.Find(sides[s]))
                flag = 0;
    }
    QVFaceUtil util;
    if (util.GetFaceKindCached(floor) != 0) {
        flag = 0;
    } else if (parallel(AxisOf(record), util.GetFacePlaneNormalCached(floor)) == 0) {
        flag = 0;
    }
    if (record->m_cefFaces.GetCount() != 1 || record->m_pocketIntG == 1 || record->m_closedRing == 0)
        flag = 0;
    return flag;
}

void CMfgMcPocketMapper::WalkSideRingFromFirstSsf(CMfgMcPocketInfo* record) {
    if (!record || record->m_endType != 3 || record->m_ssfFaces.GetCount() == 0)
        return;
    AQVList<int> ring;
    ring.Add(record->m_ssfFaces[0]);
    int current = record->m_ssfFaces[0];
    AQVList<int> allowed = record->m_csfFaces;
    allowed.AddAllUnique(record->m_sffFaces);
    if (record->m_ssfFaces.GetCount() > 1) {
        int closing = 0;
        if (PickClosingSideFace(record, record->m_ssfFaces, closing) && closing != 0)
            allowed.AddUnique(closing);
    }
    for (bool added = true; added;) {
        added = false;
        QVTagList outer;
        GetFaceLoopEdges(QVFace(current), &outer, nullptr);
        for (int i = 0; i < outer.GetCount(); ++i) {
            const int across = QVCoEdge(outer[i]).GetAdjacentFace().GetTag();
            if (across == 0 || !allowed.Find(across) || ring.Find(across))
                continue;
            ring.Add(across);
            current = across;
            added = true;
        }
    }
    record->m_ninthFaces = ring;
}

int CMfgMcPocketMapper::HasNoConcaveEdge(QVFace face) {
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.GetCount(); ++i) {
        const int convexity = QVCoEdge(outer[i]).GetConvexity();
        if (convexity == 1 || convexity == 3)
            return 0;
    }
    return 1;
}

int CMfgMcPocketMapper::MakeBottomSheetFallback(CMfgMcPocketInfo*, const AQVList<int>&, QVFace) { return 0; }

void CMfgMcPocketMapper::DropLoneTopSheet(CMfgMcPocketInfo* record) {
    if (!record)
        return;
    const bool applies = record->m_pocketKind == 7 ||
                         (record->m_endType == 3 && record->m_volumeType == 1 &&
                          std::fabs(record->m_maxDepth) >= QV_RESABS && record->m_ssfFaces.GetCount() != 0);
    if (!applies || record->m_bottomBody != 0 || record->m_topBody == 0)
        return;
    QVBody(record->m_topBody).DeleteBody();
    record->m_topBody = 0;
    delete record->m_topShape;
    record->m_topShape = nullptr;
}

void CMfgMcPocketMapper::ReleaseProfileSheets(CMfgMcPocketInfo* record) {
    if (!record)
        return;
    const auto release = [record](int& sheet, CMfgShape*& shape, AQVOrderedMap<int, int>& map) {
        // A tag that no longer names a body (deleted by its holder) is only forgotten.
        if (sheet != 0 && !MDLIsEntity(sheet))
            sheet = 0;
        DropSheet(record, sheet);
        delete shape;
        shape = nullptr;
        map.RemoveAll();
    };
    release(record->m_bottomBody, record->m_bottomShape, record->m_bottomEdgeFaceMap);
    release(record->m_topBody, record->m_topShape, record->m_topEdgeFaceMap);
}

int CMfgMcPocketMapper::IsBottomSheetSignificant(const CMfgMcPocketInfo* record, double reference) {
    if (!record || record->m_endType != 1 || record->m_volumeType != 1 || record->m_cefFaces.GetCount() == 0 ||
        record->m_vsfFaces.GetCount() != 0)
        return 1;
    const double limit = reference * 1e-6 + 1e-8;
    double floorArea = 0.0;
    for (int i = 0; i < record->m_cefFaces.GetCount(); ++i)
        floorArea += QVFace(record->m_cefFaces[i]).GetArea(0.1);
    if (!(floorArea < limit))
        return 1;
    const double sheetArea =
        record->m_bottomBody != 0 ? QVBody(record->m_bottomBody).GetFirstFace().GetArea(0.1) : 0.0;
    return sheetArea > limit ? 1 : 0;
}

// ---- Top profile sheet ----

int CMfgMcPocketMapper::MakeTopProfileSheet(CMfgMcPocketInfo* record, int axisClass) {
    translatedTop = TranslatedTopSheet();
    if (!record)
        return 0;
    const QVUnitVector d = AxisOf(record);
    QVBody sheet;
    AQVOrderedMap<int, int> map;
    const QVBody bottom(record->m_bottomBody);
    const AQVOrderedMap<int, int> bottomMap = record->m_bottomEdgeFaceMap;
    AQVList<int> walls = record->m_ninthFaces;
    CMfgMillingFeatureParameterizer parameterizer;
    const int straight = record->m_bottomBody != 0 && record->m_subType == 0 && record->m_draftType == 1 &&
                         std::fabs(record->m_draftAngle) < QV_RESABS;
    const int move = straight || record->m_pocketIntA == 1 || record->m_builtFromFaces == 1 || record->m_subType == 4;
    // The bottom sheet moved to the level of the top profile position along the axis.
    auto translate = [&]() {
        if (bottom.IsNull())
            return 0;
        const QVPosition b = record->m_bottomCentroid;
        const QVPosition t = record->m_topCentroid.project(b, d);
        QVVector offset = t - b;
        // How far the bottom centroid lies off the sheet's plane decides only for a record
        // marked to move the other way or built from faces: for any other the sheet's inner
        // point is not looked for.
        if (record->m_pocketIntE != 0 || record->m_builtFromFaces == 1) {
            const QVFace first = bottom.GetFirstFace();
            const QVPosition c = QVFaceUtil().GetFaceInnerPointCached(first.GetTag());
            const MILResult<QVUnitVector> normal = first.GetNormalAtPoint(c);
            double h = 0.0;
            if (normal.GetStatus() == MIL_OK)
                h = std::fabs((b - c) % normal.GetValue());
            if (h < QV_RESABS)
                record->m_pocketIntE = 0;
            if (record->m_pocketIntE == 1 || (!(h < QV_RESABS) && record->m_builtFromFaces == 1))
                offset = b - t;
        }
        const int made = parameterizer.MakeTranslatedProfileSheet(offset, bottom, bottomMap, sheet, map);
        if (made == 1 && !sheet.IsNull()) {
            translatedTop.sheet = sheet.GetTag();
            translatedTop.source = bottom.GetTag();
            translatedTop.shift = offset;
        }
        return made;
    };
    // The bottom sheet moved up to the top profile position, for straight undrafted walls.
    auto fromBottom = [&]() {
        int moved = 0;
        const int made = record->MakeTopProfileFromBottom(moved, map);
        if (moved) sheet = QVBody(moved);
        return made;
    };
    int r = 0;
    // A single curved wall split into faces of one surface is cut as one wall.
    const int coSurface = move ? 0 : DropFacesOnSurfaceOfFirst(record, walls);
    if (move) {
        r = translate();
    } else if (walls.GetCount() == 1 && record->m_faceIds6.GetCount() != 0) {
        // The wall's surface is cut by the end face, or, when the wall came in pieces, by a plane
        // through the top reference point square to the axis (none for a planar end face).
        int cap = 0;
        QVFace end(record->m_faceIds6[0]);
        if (coSurface == 1) {
            MakeTopPlaneFace(record, end.GetTag(), cap);
            end = cap != 0 ? QVBody(cap).GetFirstFace() : QVFace();
        }
        if (!end.IsNull())
            r = parameterizer.MakeProfileSheetFromIntersection(-d, walls, end, sheet, map);
        if (cap != 0)
            QVBody(cap).DeleteBody();
    }
    if (r == 0 && record->m_vsfFaces.GetCount() != 0 && HasCrossingSideEdge(record, d) == 1) {
        MoveProtrudingWallsToVsf(record);
        if (sheet.IsNull())
            r = fromBottom();
    }
    if (r == 0) {
        r = MakeProjectedTopSheet(record, sheet, map);
        // A wall that meets the start face and faces against the floor leaves no top outline.
        if (r == 0 && CsfNeighbourOpposesCef(record) == 1) {
            if (!sheet.IsNull())
                sheet.DeleteBody();
            return 0;
        }
    }
    if (r == 0 && sheet.IsNull()) {
        int sectionSheet = 0;
        r = MakeSectionProfileSheet(record, record->m_topCentroid, -d, sectionSheet, map);
        if (r)
            sheet = QVBody(sectionSheet);
    }
    if (r == 0 && sheet.IsNull() && axisClass == 0)
        r = fromBottom();
    if (!sheet.IsNull()) {
        DropSheet(record, record->m_topBody);
        record->m_topBody = sheet.GetTag();
        record->m_topEdgeFaceMap = map;
    }
    if (translatedTop.sheet != record->m_topBody)
        translatedTop = TranslatedTopSheet();
    return r;
}

int CMfgMcPocketMapper::HasCrossingSideEdge(CMfgMcPocketInfo* record, const QVUnitVector& direction) {
    if (!record)
        return 0;
    const double pi = std::acos(-1.0);
    const double band = 10.0 * pi / 180.0;
    for (int i = 0; i < record->m_eighthIds.GetCount(); ++i) {
        const QVEdge edge(record->m_eighthIds[i]);
        if (GetEdgeCurveKind(edge) != 0)
            continue;
        const QVVector u = normalise(edge.GetEndPos() - GetEdgeStartPos(edge));
        double angle = 0.0;
        if (QVVector(direction).angle(u, angle) == 0)
            continue;
        if (angle > pi / 2.0 - band && angle < pi / 2.0 + band)
            return 1;
    }
    return 0;
}

void CMfgMcPocketMapper::MoveProtrudingWallsToVsf(CMfgMcPocketInfo* record) {
    if (!record)
        return;
    const AQVList<int> walls = record->m_csfFaces;
    AQVList<int> moved;
    for (int i = 0; i < walls.GetCount(); ++i)
        if (FaceLeavesDepthSlab(walls[i], record) == 1) {
            record->m_csfFaces.Remove(walls[i]);
            moved.Add(walls[i]);
        }
    record->m_vsfFaces.AddAllUnique(moved);
}

// ---- Section profile sheets ----

int CMfgMcPocketMapper::MakeSectionProfileSheet(CMfgMcPocketInfo* record, const QVPosition& position,
                                                const QVUnitVector& normal, int& sheet,
                                                AQVOrderedMap<int, int>& map) {
    if (!record || record->m_ninthFaces.GetCount() == 0)
        return 0;
    const QVUnitVector d = AxisOf(record);
    ProfileBuilder builder;
    AQV_Lin_List records;
    const int hasSsf = record->m_ssfFaces.GetCount() != 0 ? 1 : 0;
    if (record->m_closedRing == 0) {
        CollectSectionRecords(record, position, normal, records);
    } else {
        const int ring = (record->m_pocketKind != 4 || record->m_cefFaces.GetCount() < 2 ||
                          record->m_eighthIds.GetCount() == record->m_ninthFaces.GetCount())
                             ? 1
                             : 0;
        if (ring) {
            if (CollectRingSectionRecords(record, position, normal, records) == 0) {
                ProfileBuilder::DeleteSectionRecords(records);
                return 0;
            }
        } else if (EdgeRingOnWalls(record)) {
            MakeEdgeLoopCornerRecords(record->m_eighthIds, record->m_ninthFaces, records);
            AQVList<int> sides = record->m_csfFaces;
            sides.AddAllUnique(record->m_sffFaces);
            builder.SetRecordDirectionsFromFaceSets(records, d, record->m_ssfFaces, sides);
        }
    }
    const int boxBody = lastBodyTag != 0 ? lastBodyTag : GetBodyOfFace(QVFace(record->m_ninthFaces[0])).GetTag();
    const QVBox box = RunBodyBox(boxBody);
    QVBody made;
    AQVOrderedMap<int, int> madeMap;
    const int through = record->m_endType == 3 ? 1 : 0;
    int r = CMfgMillingFeatureParameterizer().MakeProfileSheetFromSections(records, box, position, normal, made,
                                                                          madeMap, through, hasSsf, 0);
    ProfileBuilder::DeleteSectionRecords(records);
    if (r && !made.IsNull()) {
        sheet = made.GetTag();
        map = madeMap;
        return 1;
    }
    if (!made.IsNull())
        made.DeleteBody();
    return 0;
}

QVBox CMfgMcPocketMapper::RunBodyBox(int body) {
    if (body != sectionBoxBody) {
        sectionBox = McPocketPartBox::Of(QVBody(body));
        sectionBoxBody = body;
    }
    return sectionBox;
}

void CMfgMcPocketMapper::CollectSectionRecords(CMfgMcPocketInfo* record, const QVPosition& position,
                                               const QVUnitVector& normal, AQV_Lin_List& records) {
    if (!record)
        return;
    ProfileBuilder builder;
    // A through record's outline passes over the faces at its open ends, which then leave the SSFs
    // that give the records their sides.
    AQVList<int> walls = record->m_ninthFaces;
    AQVList<int> ssfs = record->m_ssfFaces;
    if (record->m_endType == 3)
        BuildThroughOutline(record, walls, ssfs, records);
    else
        builder.ProcessFaceLoopCorners(walls, records, nullptr, 0);
    PlaceSideFilletMidPoints(record, records, position, normal);
    AQVList<int> sides = record->m_csfFaces;
    sides.AddAllUnique(record->m_vsfFaces);
    sides.AddAllUnique(record->m_auxVirtualFaces);
    const QVUnitVector d = AxisOf(record);
    builder.SetRecordDirectionsFromFaceSets(records, record->m_volumeType == 2 ? d : -d, ssfs, sides);
}

int CMfgMcPocketMapper::CollectRingSectionRecords(CMfgMcPocketInfo* record, const QVPosition& position,
                                                  const QVUnitVector&, AQV_Lin_List& records) {
    if (!record)
        return 0;
    const AQVList<int>& walls = record->m_ninthFaces;
    const AQVList<int>& edges = record->m_eighthIds;
    const bool anyLength =
        record->m_teeSlot == 1 || record->m_builtFromFaces != 0 || record->m_pocketKind == 7 || record->m_axisClass == 2;
    if (!anyLength && edges.GetCount() != walls.GetCount())
        return 0;
    ProfileBuilder builder;
    if (record->m_builtFromFaces != 0 || !EdgeRingOnWalls(record)) {
        builder.ProcessFaceLoopCorners(walls, records, nullptr, 0);
    } else {
        MakeEdgeLoopCornerRecords(edges, walls, records);
    }
    AQVList<int> sides = record->m_csfFaces;
    sides.AddAllUnique(record->m_vsfFaces);
    sides.AddAllUnique(record->m_auxVirtualFaces);
    const QVUnitVector d = AxisOf(record);
    if (record->m_volumeType == 2) {
        builder.SetRecordDirectionsFromFaceSets(records, d, record->m_ssfFaces, sides);
    } else if (record->m_ssfFaces.GetCount() != 0 || record->m_endType != 3) {
        builder.SetRecordDirectionsFromFaceSets(records, -d, record->m_ssfFaces, sides);
    } else {
        builder.SetRecordDirectionsFromCoEdges(records, -d);
    }
    // At the top of a pocket with one floor face and a depth of its own, the records of virtual
    // side faces that reach behind the floor's plane take their side from the floor normal.
    if (record->m_volumeType != 2 && PositionEqualsTopCentroid(position, record) == 1 && record->m_pocketIntG == 0 &&
        ProfileCentroidsCoincide(record) == 0 && record->m_cefFaces.GetCount() == 1)
        builder.SetRecordDirectionsBehindPlaneFace(records, record->m_cefFaces, record->m_vsfFaces);
    return 1;
}
