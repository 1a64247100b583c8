/*
 * Hangs the recognition core's own data on kernel faces and finds it again by face tag. Each kind
 * of attribute has one file-wide definition that is made on demand; until then, lookups and
 * removals for that kind do nothing. The shared helpers turn a tag into its owning entity and
 * search or detach under a given definition. On top of them sit the cached edge lists and
 * convexity codes, the lists of hole features per face, the surface codes and the links to merged
 * faces.
 */
#include "ffeature/topology/RecognitionAttributes.h"

#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/QVHoleRecords.h"
#include "ffeature/topology/AqvKernel.h"

namespace {

// These four are shared by the whole process, so releasing a definition affects every body whose
// faces carry that kind of attribute.
MOD_ATTRIB_DEF* g_utilFaceDef = nullptr;
MOD_ATTRIB_DEF* g_holeFeatureFaceDef = nullptr;
MOD_ATTRIB_DEF* g_holeDef = nullptr;
MOD_ATTRIB_DEF* g_mergedFaceDef = nullptr;

// The face as an attribute owner; the null entity for a tag that is no face.
MILEntity FaceEntity(int face) { return face ? MILFace(face).GetEntity() : MILEntity(); }

template <class T>
T* FindOn(int face, MOD_ATTRIB_DEF* def) {
    if (!def) return nullptr;
    const MILEntity owner = FaceEntity(face);
    if (owner.IsNull()) return nullptr;
    // The cast gives null when the attribute found under the definition is of another class.
    return dynamic_cast<T*>(FindAttrib(owner, def));
}

void RemoveFrom(int face, MOD_ATTRIB_DEF* def) {
    if (!def) return;
    const MILEntity owner = FaceEntity(face);
    if (owner.IsNull()) return;
    DetachAttrib(owner, def, 1, nullptr);
}

// Bound of the walks round a loop.
constexpr int kMaxSteps = 1000000;

}  // namespace

// ---------------------------------------------------------------------------------------------

QVUtilFaceAttrib::QVUtilFaceAttrib(const MILEntity& owner, const MOD_ATTRIB_DEF* definition, int face)
    : MOD_ATTRIB(owner, definition), m_face(face) {}

void QVUtilFaceAttrib::GetEdges(AQVList<int>* outer, AQVList<int>* inner) {
    // The flag, not the lists, tells whether the walk was done, so a face without edges is not
    // walked again. The lists are not refreshed later: after a change to the face's edges, a new
    // attribute is needed.
    if (!m_computed) {
        for (int loop : aqvk::FaceLoops(m_face.GetTag())) {
            AQVList<int>& into = aqvk::LoopIsOuter(loop) ? m_outer : m_inner;
            const int first = aqvk::LoopFirstCoEdge(loop);
            int c = first;
            for (int i = 0; c && i < kMaxSteps; ++i) {
                const int edge = MILCoEdge(c).GetEdge().GetTag();
                // A loop that runs along both sides of a seam meets the same edge twice; it is
                // listed once.
                if (edge) into.AddUnique(edge);
                c = aqvk::CoEdgeNext(c);
                if (c == first) break;
            }
        }
        m_computed = 1;
    }
    if (outer) *outer = m_outer;
    if (inner) *inner = m_inner;
}

QVUtilFaceAttrib* AttachUtilFaceAttrib(int face) {
    const MILEntity owner = FaceEntity(face);
    if (owner.IsNull()) return nullptr;
    if (!g_utilFaceDef) g_utilFaceDef = CreateModAttribDef("QVUtilFaceAttrib");
    // No search for an existing attribute is made here, so a caller that wants to reuse one has to
    // call FindUtilFaceAttrib first.
    return new QVUtilFaceAttrib(owner, g_utilFaceDef, face);
}

QVUtilFaceAttrib* FindUtilFaceAttrib(int face) { return FindOn<QVUtilFaceAttrib>(face, g_utilFaceDef); }

void RemoveUtilFaceAttrib(int face) { RemoveFrom(face, g_utilFaceDef); }

void ReleaseUtilFaceAttribDef() { DeleteModAttribDef(g_utilFaceDef); }

MOD_ATTRIB_DEF* GetUtilFaceAttribDef() { return g_utilFaceDef; }

int UtilEdgeConvexity(QVUtilEdgeAttrib* attrib, double* angle) {
    if (!attrib) return 8;
    // Code 8 means both not yet asked and not determined, so an edge the kernel cannot decide is
    // asked again on each call.
    if (attrib->GetCachedConvexity() == 8) {
        const MILCoEdge fin = MILEdge(attrib->GetEdge().GetTag()).GetFirstCoEdge();
        double a = -1.0;
        const int code = QVCoEdge(fin.GetTag()).GetConvexity(angle ? &a : nullptr);
        // When no angle was asked for, the stored angle is written back unchanged beside the new
        // code.
        attrib->SetCachedConvexity(code, angle ? a : attrib->GetCachedAngle());
    }
    if (angle) *angle = attrib->GetCachedAngle();
    return attrib->GetCachedConvexity();
}

QVUtilEdgeAttrib* FindOrCreateUtilEdgeAttrib(const QVEdge& edge) {
    QVUtilEdgeAttrib* found = FindUtilEdgeAttrib(edge);
    return found ? found : CreateUtilEdgeAttrib(edge);
}

// ---------------------------------------------------------------------------------------------

QVHoleFeatureFaceAttrib::QVHoleFeatureFaceAttrib(const MILEntity& owner, const MOD_ATTRIB_DEF* definition,
                                                 QVHoleFeature* first)
    : MOD_ATTRIB(owner, definition) {
    m_features.Add(first);
}

// Several features may share a face. If face 3 already lists feature A, attaching B with faces 3
// and 8 leaves A and B on face 3 and makes a new attribute with B alone on face 8.
QVHoleFeatureFaceAttrib* AttachHoleFeatureFaceAttrib(QVHoleFeature* feature) {
    if (!feature) return nullptr;
    QVHoleFeatureFaceAttrib* last = nullptr;
    AQVList<int>& faces = feature->GetFaces();
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILEntity owner = FaceEntity(faces[i]);
        // Faces handled before this one keep what they were given; nothing is rolled back.
        if (owner.IsNull()) return nullptr;
        if (QVHoleFeatureFaceAttrib* existing = FindHoleFeatureFaceAttrib(faces[i])) {
            existing->m_features.AddUnique(feature);
            last = existing;
            continue;
        }
        if (!g_holeFeatureFaceDef) g_holeFeatureFaceDef = CreateModAttribDef("QVHoleFeatureFaceAttrib");
        last = new QVHoleFeatureFaceAttrib(owner, g_holeFeatureFaceDef, feature);
    }
    return last;
}

QVHoleFeatureFaceAttrib* FindHoleFeatureFaceAttrib(int face) {
    return FindOn<QVHoleFeatureFaceAttrib>(face, g_holeFeatureFaceDef);
}

void RemoveHoleFeatureFaceAttrib(int face) { RemoveFrom(face, g_holeFeatureFaceDef); }

int AttachHoleFeatureFaceAttribs(const AQVList<QVHoleFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i) AttachHoleFeatureFaceAttrib(features[i]);
    // Counts the list entries, including null ones and those whose attaching stopped early, so the
    // result is no measure of success.
    return features.GetCount();
}

void RemoveHoleFeatureFaceAttribs(const AQVList<QVHoleFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i) {
        if (!features[i]) continue;
        AQVList<int>& faces = features[i]->GetFaces();
        // The face loses its whole attribute, along with entries for features that are not in this
        // list.
        for (int j = 0; j < faces.GetCount(); ++j) RemoveHoleFeatureFaceAttrib(faces[j]);
    }
}

void ReleaseHoleFeatureFaceAttribDef() { DeleteModAttribDef(g_holeFeatureFaceDef); }

// Lets a caller have the definition ready before any face is attached.
MOD_ATTRIB_DEF* CreateHoleFeatureFaceAttribDef() {
    if (!g_holeFeatureFaceDef) g_holeFeatureFaceDef = CreateModAttribDef("QVHoleFeatureFaceAttrib");
    return g_holeFeatureFaceDef;
}

MOD_ATTRIB_DEF* GetHoleFeatureFaceAttribDef() { return g_holeFeatureFaceDef; }

// ---------------------------------------------------------------------------------------------

void CreateHoleAttributeDef() {
    if (!g_holeDef) g_holeDef = CreateModAttribDef("TRX_WHLFEATURE_ATTRIBUTE");
}

void ReleaseHoleAttributeDef() { DeleteModAttribDef(g_holeDef); }

MOD_ATTRIB_DEF* GetHoleAttributeDef() { return g_holeDef; }

QVHoleFaceAttribute* AttachHoleFaceAttribute(int face, int surfaceCode) {
    const MILEntity owner = FaceEntity(face);
    if (owner.IsNull()) return nullptr;
    // Does nothing when the definition is already held, so it can run before each attach.
    CreateHoleAttributeDef();
    return new QVHoleFaceAttribute(owner, g_holeDef, surfaceCode);
}

QVHoleFaceAttribute* FindHoleFaceAttribute(int face) { return FindOn<QVHoleFaceAttribute>(face, g_holeDef); }

// Takes the attribute off the face but does not delete the object itself; a caller that wants it
// gone must fetch the pointer beforehand, as RemoveHoleAttributesFromBody does.
void RemoveHoleAttributeFrom(int face) {
    if (!g_holeDef) return;
    const MILEntity owner = FaceEntity(face);
    if (!owner.IsNull()) RemoveAttrib(owner, g_holeDef);
}

void RemoveHoleAttributesFromBody(int body) {
    if (!g_holeDef) return;
    for (int face : aqvk::BodyFaces(body)) {
        // The pointer is fetched first, because once the attribute is off the face it can no
        // longer be found through the tag.
        if (QVHoleFaceAttribute* found = FindHoleFaceAttribute(face)) {
            RemoveHoleAttributeFrom(face);
            delete found;
        }
    }
}

// ---------------------------------------------------------------------------------------------

QVMergedFaceAttribute::QVMergedFaceAttribute(const MILEntity& face) : MOD_ATTRIB(face, g_mergedFaceDef) {}

// Has to run before merged-face attributes are created, since their constructor takes the
// definition as it stands at that moment.
void DefineMergedFaceAttribute(int) {
    if (!g_mergedFaceDef) g_mergedFaceDef = CreateModAttribDef("QVMERGED_FACE_ATTRIBUTE");
}

void DeleteMergedFaceAttributeDef() { DeleteModAttribDef(g_mergedFaceDef); }

QVMergedFaceAttribute* FindMergedFaceAttribute(int face) {
    return FindOn<QVMergedFaceAttribute>(face, g_mergedFaceDef);
}

QVMergedFaceAttribute* GetOrCreateMergedFaceAttribute(int face) {
    if (QVMergedFaceAttribute* found = FindMergedFaceAttribute(face)) return found;
    auto* made = new QVMergedFaceAttribute(FaceEntity(face));
    // Looking the attribute up again shows whether it really got attached. Without a definition
    // the lookup gives null, so the new object is deleted and the caller gets null instead of an
    // attribute that no face carries.
    if (FindMergedFaceAttribute(face) == made) return made;
    delete made;
    return nullptr;
}

void RemoveMergedFaceAttribute(int face) {
    if (FindMergedFaceAttribute(face)) RemoveFrom(face, g_mergedFaceDef);
}

void RemoveMergedFaceAttributes(AQVList<int>* faces) {
    if (!faces) return;
    for (int i = 0; i < faces->GetCount(); ++i) RemoveMergedFaceAttribute((*faces)[i]);
}
