// Small helpers shared by the grouper's pass files: feature casts, face-list arithmetic and the
// planar-sheet geometry that the profile passes work with.
#pragma once

#include <cmath>
#include <vector>

#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/FeatureLists.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"
#include "modelutil/TopologyAccessors.h"

namespace groupingsupport {

inline CMfgMillingFeature* AsMilling(CMfgFeature* f) { return dynamic_cast<CMfgMillingFeature*>(f); }
inline int KindOf(CMfgFeature* f) { return f ? f->GetType() : 0; }
inline int IsPocketOrSlotKind(int t) { return t == 4 || t == 6; }

inline AQVList<int> Cef(CMfgMillingFeature* m) {
    AQVList<int> l;
    if (m) m->GetCEFs(l);
    return l;
}
inline AQVList<int> Csf(CMfgMillingFeature* m) {
    AQVList<int> l;
    if (m) m->GetCSFs(l);
    return l;
}
inline AQVList<int> Sef(CMfgMillingFeature* m) {
    AQVList<int> l;
    if (m) m->GetSEFs(l);
    return l;
}
inline AQVList<int> Ssf(CMfgMillingFeature* m) {
    AQVList<int> l;
    if (m) m->GetSSFs(l);
    return l;
}
inline AQVList<int> Vsf(CMfgMillingFeature* m) {
    AQVList<int> l;
    if (m) m->GetVSFs(l);
    return l;
}
inline AQVList<int> SheetFaces(CMfgMillingFeature* m) {
    AQVList<int> l;
    if (m) m->GetProfileSheetFaces(l);
    return l;
}

// a followed by the items of b it lacks; a without the items of b.
inline AQVList<int> UnionOf(const AQVList<int>& a, const AQVList<int>& b) {
    AQVList<int> out;
    out.AddAllUnique(a);
    out.AddAllUnique(b);
    return out;
}
inline AQVList<int> Without(const AQVList<int>& a, const AQVList<int>& b) {
    AQVList<int> out;
    for (int i = 0; i < a.GetCount(); ++i)
        if (!b.Find(a[i])) out.AddUnique(a[i]);
    return out;
}

inline std::vector<CMfgFeature*> Items(const CMfgPtrList& list) { return FeatureView(list).NonNullItems(); }
inline std::vector<CMfgFeature*> ParentsOf(CMfgFeature* f) {
    CMfgPtrList l;
    if (f) f->GetParentFeatures(l);
    return Items(l);
}
inline std::vector<CMfgFeature*> ChildrenOf(CMfgFeature* f) {
    CMfgPtrList l;
    if (f) f->GetChildFeatures(l);
    return Items(l);
}
inline void RemoveFromList(CMfgPtrList& list, void* item) {
    if (CMfgPtrList::POSITION pos = list.Find(item)) list.RemoveAt(pos);
}

// The first face of a body (a tag); 0 when there is none.
inline int FirstFaceOf(int body) {
    if (body == 0) return 0;
    return QVBody(body).GetFirstFace().GetTag();
}
inline int IsPlaneFace(int face) { return face != 0 && GetFaceSurfaceKind(QVFace(face)) == 0 ? 1 : 0; }
// The sense-corrected normal of a planar face; 0 when the face is not planar.
inline int PlaneNormalOf(int face, QVUnitVector& normal) {
    if (face == 0) return 0;
    const MILResult<QVUnitVector> n = GetPlanarFaceNormal(MILFace(face));
    if (n.GetStatus() != MIL_OK) return 0;
    const QVUnitVector v = n.GetValue();
    if (std::fabs(v.x()) + std::fabs(v.y()) + std::fabs(v.z()) < 0.5) return 0;
    normal = v;
    return 1;
}
inline QVPosition InnerPointOf(int face) { return GetFaceInnerPoint(QVFace(face)); }

// The projection of p on the line through base along d, and on the plane through base normal to n.
inline QVPosition OnLine(const QVPosition& p, const QVPosition& base, const QVUnitVector& d) {
    return base + QVVector(d) * ((p - base) % QVVector(d));
}
inline QVPosition OnPlane(const QVPosition& p, const QVPosition& base, const QVUnitVector& n) {
    return p - QVVector(n) * ((p - base) % QVVector(n));
}

// Unit vectors with a dot product within QV_RESABS of 1 or -1.
inline int EitherSenseParallel(const QVUnitVector& a, const QVUnitVector& b) {
    const double d = QVVector(a) % QVVector(b);
    return (d > 1.0 - QV_RESABS && d < 1.0 + QV_RESABS) || (d > -1.0 - QV_RESABS && d < QV_RESABS - 1.0) ? 1 : 0;
}

// Moves the body by the vector; 1 when moved (a vector shorter than QV_RESABS changes nothing).
inline int MoveBody(QVBody& body, const QVVector& v) {
    if (body.IsNull()) return 0;
    if (v.len() <= QV_RESABS) return 1;
    return body.Transform(GetTranslateTransf(v)).GetStatus() == MIL_OK ? 1 : 0;
}

inline void DeleteSheet(int body) {
    if (body != 0) QVBody(body).DeleteBody();
}

// The first face of the body whose sense-corrected plane normal has a dot product with n within
// QV_RESABS of sense (1 along, -1 against); 0 when none has.
inline int FaceFacing(const QVBody& body, const QVUnitVector& n, int sense) {
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        QVUnitVector m;
        if (!PlaneNormalOf(faces[i], m)) continue;
        const double d = QVVector(m) % QVVector(n);
        if (d > sense - QV_RESABS && d < sense + QV_RESABS) return faces[i];
    }
    return 0;
}

}  // namespace groupingsupport

namespace groupingsupport {

// Each sheet swept along path (no taper), the sweeps united into the first, and the first face of
// the union whose plane normal has a dot product within QV_RESABS of sense with n made into a new
// sheet (in the first sheet's partition); 0 when a sweep or the union fails or no face faces that
// way. The swept bodies are deleted.
//
// A sweep lies in its sheet's partition, and the sheets may come from different partitions: in an
// automatic run the family mappers make their features' sheets from faces of the manager's working
// copy, which stays in the saved partition, while a grouping pass that maps the reference body's
// faces afterwards makes them in the run's working partition. The kernel unites bodies of one
// partition only, so each later sweep joins the first's partition before the union.
inline int UnitedSweepFace(const std::vector<int>& sheets, const QVVector& path, const QVUnitVector& n, int sense) {
    if (sheets.empty()) return 0;
    QVBody united;
    if (!QVBody(sheets[0]).SweepWithTaper(path, 0.0, united) || united.IsNull()) return 0;
    for (size_t i = 1; i < sheets.size(); ++i) {
        QVBody tool;
        if (!QVBody(sheets[i]).SweepWithTaper(path, 0.0, tool) || tool.IsNull()) {
            united.DeleteBody();
            return 0;
        }
        const int ok = tool.MoveIntoPartitionOf(united) && united.Unite(tool);
        if (!tool.IsNull()) tool.DeleteBody();
        if (!ok || united.IsNull()) {
            if (!united.IsNull()) united.DeleteBody();
            return 0;
        }
    }
    const int face = FaceFacing(united, n, sense);
    const int sheet = face ? CreateFaceSheetBody(QVFace(face)).GetTag() : 0;
    united.DeleteBody();
    return sheet;
}

}  // namespace groupingsupport
