/*
 * Classifies a face as the inside or the outside of a cone, cylinder or torus, and remembers the
 * surface classification on the face itself. The side test asks for the kind, the kind selects
 * where the axis and radii are read from, and the normal at a rim point is then compared with the
 * direction to that axis. A first kind lookup attaches an attribute that answers the later ones.
 * Both attribute classes keep their live objects in global lists, which constructors and
 * destructors maintain and the delete-all functions drain.
 */
#include "holes/compound/WhlFaceAttrib.h"

#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVTolerance.h"
#include "holes/compound/GenericHoleRims.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The two definitions stay null until the first attribute of their class is set or a define
// function is called. The find functions take a null definition to mean that there is nothing to
// find.
MOD_ATTRIB_DEF* g_whlFaceDef = nullptr;
MOD_ATTRIB_DEF* g_whlMofDef = nullptr;
WHLFACE_ATTRIB* g_whlFaceObjects = nullptr;
WHLMOF_ATTRIBUTE* g_whlMofObjects = nullptr;

// Unlinks an object from a newest-first list chained through m_next.
template <class T>
void UnlinkWhlObject(T*& head, T* object) {
    // Walking the address of each link, not the objects, lets the head and a middle object be
    // removed by the same assignment. An object that is not in the list leaves it unchanged.
    MOD_ATTRIB** link = reinterpret_cast<MOD_ATTRIB**>(&head);
    while (*link) {
        if (*link == object) {
            *link = object->m_next;
            return;
        }
        link = &(*link)->m_next;
    }
}

MILEntity WhlFaceEntity(int face) { return face ? MILFace(face).GetEntity() : MILEntity(); }

// Here * is the cross product and % the dot product, so neither vector has to be of unit length.
// The result runs from 0 to pi: (1,0,0) and (0,2,0) give atan2(2, 0), a quarter turn.
double WhlAngleBetween(const QVVector& a, const QVVector& b) { return std::atan2((a * b).len(), a % b); }

// The point of the loop's edges closest to p: the first co-edge's point unless a later one is
// closer by more than the tolerance; a first distance of 0 is replaced when asked.
QVPosition WhlClosestOnLoop(int loop, const QVPosition& p, int replaceZero) {
    QVTagList coedges;
    QVLoop(loop).GetCoEdges(coedges);
    QVPosition best;
    // A negative distance marks that no edge has answered yet. With replaceZero, distances 0, 3, 2
    // move the best from 0 to 3 and then to 2; without it the 0 stays. If no edge answers, the
    // default position is returned.
    double bestDistance = -1.0;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        QVPosition closest;
        if (!GetClosestPointOnEdge(QVCoEdge(coedges[i]).GetEdge(), p, closest, nullptr)) continue;
        const double d = closest.distance(p);
        if (bestDistance < 0.0 || d < bestDistance - QV_RESABS || (replaceZero && bestDistance == 0.0)) {
            best = closest;
            bestDistance = d;
        }
    }
    return best;
}

QVPosition WhlLoopStart(int loop) { return GetCoEdgeStartPos(QVLoop(loop).GetFirstCoEdge()); }

QVUnitVector WhlNormalAt(int face, const QVPosition& p) {
    const MILResult<QVUnitVector> n = MILFace(face).GetNormalAtPoint(p);
    return n.IsOk() ? n.GetValue() : QVUnitVector();
}

QVPosition WhlClosestOnFace(int face, const QVPosition& p) {
    const MILResult<QVPosition> c = MILFace(face).GetClosestPointOn(p);
    // A failed query hands back p itself, so callers go on with the unprojected point.
    return c.IsOk() ? c.GetValue() : p;
}

}  // namespace

WHLFACE_ATTRIB::WHLFACE_ATTRIB(const MILEntity& owner, const MDLAttribDef* definition, int holeKind, int surfaceKind)
    : MOD_ATTRIB(owner, definition), m_holeKind(holeKind), m_surfaceKind(surfaceKind) {
    m_next = g_whlFaceObjects;
    g_whlFaceObjects = this;
}

WHLFACE_ATTRIB::~WHLFACE_ATTRIB() { UnlinkWhlObject(g_whlFaceObjects, this); }

WHLMOF_ATTRIBUTE::WHLMOF_ATTRIBUTE(const MILEntity& owner, const MDLAttribDef* definition, int value)
    : MOD_ATTRIB(owner, definition), m_value(value) {
    m_next = g_whlMofObjects;
    g_whlMofObjects = this;
}

WHLMOF_ATTRIBUTE::~WHLMOF_ATTRIBUTE() { UnlinkWhlObject(g_whlMofObjects, this); }

void DefineWhlFaceAttrib() {
    if (!g_whlFaceDef) g_whlFaceDef = CreateModAttribDef("TRX_AQV_WHLFACE_ATTRIB");
}

void UndefineWhlFaceAttrib() { DeleteModAttribDef(g_whlFaceDef); }

void DefineWhlMofAttribute() {
    if (!g_whlMofDef) g_whlMofDef = CreateModAttribDef("TRX_AQV_WHLMOF_ATTRIBUTE");
}

void UndefineWhlMofAttribute() { DeleteModAttribDef(g_whlMofDef); }

// The new object is not lost when the pointer is dropped: its constructor has linked it into the
// global list. The answer comes from a fresh search of the face, and is null for face 0.
WHLFACE_ATTRIB* SetWhlFaceAttrib(int face, int holeKind, int surfaceKind) {
    const MILEntity owner = WhlFaceEntity(face);
    if (owner.IsNull()) return nullptr;
    DefineWhlFaceAttrib();
    new WHLFACE_ATTRIB(owner, g_whlFaceDef, holeKind, surfaceKind);
    return FindWhlFaceAttrib(face);
}

WHLFACE_ATTRIB* FindWhlFaceAttrib(int face) {
    if (!g_whlFaceDef) return nullptr;
    const MILEntity owner = WhlFaceEntity(face);
    if (owner.IsNull()) return nullptr;
    return dynamic_cast<WHLFACE_ATTRIB*>(FindAttrib(owner, g_whlFaceDef));
}

int DeleteAllWhlFaceAttributes() {
    int count = 0;
    // The loop ends only because each destructor moves the list head on to the next object; a
    // destructor that did not unlink would leave the head on a deleted object.
    while (g_whlFaceObjects) {
        WHLFACE_ATTRIB* object = g_whlFaceObjects;
        delete object;  // unlinks itself
        ++count;
    }
    return count;
}

WHLMOF_ATTRIBUTE* SetWhlMofAttribute(int entity, int value) {
    const MILEntity owner(entity);
    if (!entity || owner.IsNull()) return nullptr;
    DefineWhlMofAttribute();
    return new WHLMOF_ATTRIBUTE(owner, g_whlMofDef, value);
}

WHLMOF_ATTRIBUTE* FindWhlMofAttribute(int entity) {
    if (!g_whlMofDef || !entity) return nullptr;
    return dynamic_cast<WHLMOF_ATTRIBUTE*>(FindAttrib(MILEntity(entity), g_whlMofDef));
}

int DeleteAllWhlMofAttributes() {
    int count = 0;
    while (g_whlMofObjects) {
        WHLMOF_ATTRIBUTE* object = g_whlMofObjects;
        delete object;
        ++count;
    }
    return count;
}

int GetHoleFaceKind(int face, int& kind, int* surfaceKind) {
    // An attached attribute wins without another look at the surface, so its values hold until the
    // attribute is deleted.
    if (WHLFACE_ATTRIB* cached = FindWhlFaceAttrib(face)) {
        kind = cached->GetHoleKind();
        if (surfaceKind) *surfaceKind = cached->GetSurfaceKind();
        return 0;
    }
    const MILSurface surface = MILFace(face).GetSurface();
    if (surface.GetTag() == 0) return 1;
    int s = QVSurface(surface.GetTag()).GetType();
    int approximated = 0;
    // Surface type 4 is resolved to the kind the face stands for, and approximated then shifts the
    // result by one. A surface of type 1 gives 3, while a type 4 surface resolved to 3 gives 5 + 1
    // = 6. The resolved kind is what gets cached.
    if (s == 4) {
        s = GetFaceSurfaceKind(QVFace(face));
        approximated = 1;
    }
    kind = s == 1 ? 3 + approximated : (s == 3 ? 5 + approximated : 0);
    if (surfaceKind) *surfaceKind = s;
    SetWhlFaceAttrib(face, kind, s);
    return 0;
}

int GetHoleFaceAxis(int face, int kind, QVPosition& point, QVUnitVector& direction, double& radius1, double& radius2) {
    point = QVPosition();
    direction = QVUnitVector();
    radius1 = radius2 = 0.0;
    const MILSurface surface = MILFace(face).GetSurface();
    if (surface.GetTag() == 0) return 1;
    // Odd kinds read their parameters from the surface and even ones from the face, which is why
    // the kind must be the one found for this same face.
    switch (kind) {
        case 1:
        case 3: surface.GetConeParams(point, radius1, radius2, direction); return 0;
        case 2:
        case 4: MILFace(face).GetConeParams(point, radius1, radius2, direction); return 0;
        case 5: surface.GetTorusParams(point, radius1, radius2, direction); return 0;
        case 6: MILFace(face).GetTorusParams(point, radius1, radius2, direction); return 0;
        default: return 1;
    }
}

int IsSameAxis(const QVVector& d1, const QVPosition& p1, const QVVector& d2, const QVPosition& p2) {
    // The result of parallel is tested for non-zero only, so opposite directions pass as well. The
    // line test then gets a unit direction whatever the length of d1.
    if (!parallel(d2, d1)) return 0;
    return p2.is_on_line(normalise(d1), p1) ? 1 : 0;
}

void SumLoopAngles(AQVList<int>& coedges, const QVPosition& point, double& angle) {
    angle = 0.0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        double t0 = 0, t1 = 0;
        QVPosition start, end;
        if (!CoEdgeParamRange(coedge, t0, t1, &start, &end)) continue;
        // An angle between two vectors cannot exceed pi, so each co-edge is measured in two
        // halves. An arc of 270 degrees about its centre gives 135 + 135, where start to end alone
        // would read 90; a full circle gives 180 + 180.
        const QVPosition mid = coedge.GetMidPos();
        angle += WhlAngleBetween(end - point, mid - point) + WhlAngleBetween(mid - point, start - point);
    }
    coedges.RemoveAll();
}

int ClassifyHoleFaceSide(int face, int& side, int kind) {
    side = 0;
    if (MILFace(face).GetSurface().GetTag() == 0) return 1;
    // The lookup changes only the local copy of kind, but it also attaches the attribute to the
    // face. A surface of another sort comes back as kind 0 and is turned away by the range check
    // below.
    if (kind == 0 && GetHoleFaceKind(face, kind) != 0) return 1;
    QVPosition axisPoint;
    QVUnitVector axis;
    double radius1 = 0, radius2 = 0;
    if (kind < 1 || kind > 6 || GetHoleFaceAxis(face, kind, axisPoint, axis, radius1, radius2) != 0) return 1;
    const double tol = QV_RESABS;
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(QVFace(face), &outer, &inner);
    const int torus = kind == 5 || kind == 6;
    if (outer.num_entry() == 0) {
        side = 1;
        return 1;
    }
    QVPosition ref1, ref2;
    int arc = 1;
    if (outer.num_entry() != 2) {
        // Without two outer loops the rims come from the co-edges that run round the axis at the
        // face's two ends.
        AQVList<int> rim1, rim2;
        if (!SplitHoleFaceRims(face, rim1, rim2) || rim1.GetCount() == 0 || rim2.GetCount() == 0) return 1;
        ref1 = GetCoEdgeStartPos(QVCoEdge(rim1[0]));
        ref2 = GetCoEdgeStartPos(QVCoEdge(rim2[0]));
    } else if (torus) {
        ref1 = WhlClosestOnLoop(outer[0], axisPoint, 0);
        ref2 = WhlClosestOnLoop(outer[1], axisPoint, 0);
        QVTagList coedges;
        QVLoop(outer[0]).GetCoEdges(coedges);
        AQVList<int> swept;
        for (int i = 0; i < coedges.num_entry(); ++i) swept.Append(coedges[i]);
        double sweep = 0.0;
        SumLoopAngles(swept, ref1.project(axisPoint, axis), sweep);
        // A loop that circles the axis once sums to about two pi and clears arc; one that sweeps
        // half a turn or less keeps it set. Faces that took the rim split above keep arc at 1 too.
        arc = sweep > 3.1415926535898 ? 0 : 1;
    } else {
        ref1 = WhlLoopStart(outer[0]);
        ref2 = WhlLoopStart(outer[1]);
    }

    // u runs from the axis out to the reference point, so a normal toward the axis gives m < 0.
    const QVUnitVector normal = WhlNormalAt(face, ref1);
    const QVUnitVector u = normalise(ref1 - ref1.project(axisPoint, axis));
    const double m = normal % u;
    if (m < -tol) {
        // With arc set on a torus the reading is reversed. On the inner side of the tube, nearest
        // the axis, a normal toward the axis points out of the tube, which is side 2.
        side = torus && arc ? 2 : 1;
        return 0;
    }
    if (m > tol) {
        side = torus && arc ? 1 : 2;
        return 0;
    }
    if (torus) {
        if (outer.num_entry() == 1) {
            side = 1;
            return 0;
        }
        // A zero distance is replaced where another edge allows it, because x equal to ref1 would
        // leave d below without a direction.
        const QVPosition x = WhlClosestOnLoop(outer[1], ref1, 1);
        const QVPosition mid((x.x() + ref1.x()) / 2, (x.y() + ref1.y()) / 2, (x.z() + ref1.z()) / 2);
        const QVPosition onAxis = mid.project(axisPoint, axis);
        const QVUnitVector d = normalise(x - mid);
        const QVUnitVector r = normalise(onAxis - mid);
        const QVUnitVector c = normalise(d * r);
        const int far = mid.distance(onAxis) >= radius1 - tol;
        // With c = d x r, the product d x c points away from the axis and c x d toward it, both
        // square to d. The step is longer than the minor radius so that it clears the tube: with
        // radii 10 and 2 and mid 10 from the axis, the probe goes 2.4 outward to 12.4, beyond the
        // tube's outermost 12.
        const QVVector step1 = 1.2 * radius2 * QVVector(far ? normalise(d * c) : normalise(c * d));
        const QVPosition probe1(mid.x() + step1.x(), mid.y() + step1.y(), mid.z() + step1.z());
        const double n1 = WhlNormalAt(face, WhlClosestOnFace(face, probe1)) % r;
        if (n1 < -tol) {
            side = 2;
        } else if (n1 > tol) {
            side = 1;
        } else {
            // The first probe found a normal square to r, so the opposite direction is tried.
            // Whatever does not clearly point away from the axis now counts as side 1.
            const QVVector step2 = 1.2 * radius2 * QVVector(far ? normalise(c * d) : normalise(d * c));
            const QVPosition probe2(mid.x() + step2.x(), mid.y() + step2.y(), mid.z() + step2.z());
            side = WhlNormalAt(face, WhlClosestOnFace(face, probe2)) % r < -tol ? 2 : 1;
        }
        return 0;
    }
    const QVPosition p1 = ref1.project(axisPoint, axis);
    const QVPosition p2 = ref2.project(axisPoint, axis);
    const QVPosition middle((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2, (p1.z() + p2.z()) / 2);
    const QVPosition p = WhlClosestOnFace(face, middle);
    const QVPosition q = p.project(axisPoint, axis);
    // The vector q - p runs toward the axis, the reverse of u above, so here a positive product
    // means side 1. A product within the tolerance of zero falls to side 2.
    side = WhlNormalAt(face, p) % normalise(q - p) < tol ? 2 : 1;
    return 0;
}
