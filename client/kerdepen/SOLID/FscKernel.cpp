// The kernel method: the kernel closes copies of the feature's own faces into a solid, capping
// each opening by a plane, and the solid is kept only when it passes the body check and each of its
// faces lies on the surface of a face of the record.
#include "ffeature/control/AqvAff.h"
#include "kerdepen/SOLID/FeatureSolid.h"
#include "kerdepen/SOLID/FscFaceMatch.h"
#include "kerdepen/SOLID/FscTrace.h"
#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/QVBody.h"

int FSC_KERNL::create_solid() {
    FSC_TRACE("FSC_KERNL::create_solid()");
    if (!m_aff) return 0;
    QVTagList faces;
    int i = 0;
    for (const AQV_AFF_FACE* e = m_aff->firstFaces; e && i < m_aff->firstCount && i < kFscMaxEntries; e = e->next, ++i)
        if (e->face) faces.push(e->face);
    // Faces that do not close up into one solid are this method's answer, and the next method is
    // tried: the kernel's refusal is not reported as a failure.
    // Only planes cap the openings. Asked to heal, the kernel would close an opening that is not
    // planar by a patch of its own making (a plate surface fitted to the opening's edges, such as
    // over the rim of a groove's half cylinder, where the part's top and end faces close the groove),
    // and a solid closed by such a patch is not the record's volume: the methods after this one close
    // it by the faces around it. The patch, the check of its solid and its volume cost more than the
    // rest of the method, only to be thrown away, so the kernel is not asked for one.
    QVBody solid;
    {
        const FscQuietRefusals quiet;
        solid = QVBody::CreateBodyFromFaces(faces, 0);
    }
    m_solid = solid.GetTag();
    if (!m_solid) {
        FSC_TRACE("\tFAILURE : null feasolid");
        return 0;
    }
    // Nor is a solid closed by a plane on which no face of the record lies. The surfaces are
    // compared first: that is cheap, and such a solid needs no body check.
    if (SolidFacesOnRecordSurfaces(m_aff, m_solid) && MDLBody(m_solid).CheckValid().GetValue() == 1) {
        FSC_TRACE("\tSUCCESS");
        return 1;
    }
    solid.DeleteBody();
    m_solid = 0;
    FSC_TRACE("\tFAILURE : null feasolid");
    return 0;
}

int FSC_KERNL::map_faces() {
    FscMatchRules rules;
    rules.interiorPoint = 1;
    rules.absentLinksEqual = 0;
    rules.unmatchedByControl = 1;
    return MatchSolidFaces(m_aff, m_solid, rules);
}
