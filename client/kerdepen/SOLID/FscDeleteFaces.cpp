// The delete-faces method: the feature's faces are deleted, with healing, from a copy of the
// working body, and the feature solid is the difference between that body and the working body.
#include "ffeature/control/AqvAff.h"
#include <vector>

#include "kerdepen/SOLID/FeatureSolid.h"
#include "kerdepen/SOLID/FscFaceMatch.h"
#include "kerdepen/SOLID/FscTrace.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Subtracts the tool from the target; the one body that results, or 0 when the kernel refuses or
// the result falls into pieces. Every body the subtraction gave is listed in `pieces`.
int SubtractIntoOnePiece(QVBody& target, QVBody& tool, QVTagList& pieces) {
    if (!target.Subtract(tool, pieces)) return 0;
    return pieces.num_entry() == 1 && pieces[0] == target.GetTag() ? target.GetTag() : 0;
}

}  // namespace

int FSC_DELFS::create_solid() {
    FSC_TRACE("FSC_DELFS::create_solid()");
    if (!m_aff || !m_aff->firstFaces || m_aff->firstCount <= 0) return 0;
    std::vector<int> featureFaces;
    int i = 0;
    for (const AQV_AFF_FACE* e = m_aff->firstFaces; e && i < m_aff->firstCount && i < kFscMaxEntries; e = e->next, ++i)
        featureFaces.push_back(e->face);
    if (!PartLinkTag(m_aff->firstFaces->face)) {
        FSC_TRACE("\tNULL part face for created face, FAILURE");
        m_solid = 0;
        return 0;
    }
    // A deletion or subtraction the kernel refuses is this method's answer, not a failure to report.
    const FscQuietRefusals quiet;
    const QVBody working = GetBodyOfFace(QVFace(m_aff->firstFaces->face));
    QVBody without = working.Copy();
    QVTagList copyFaces, doomed;
    if (!without.IsNull()) without.GetAllFaces(copyFaces);
    std::vector<int> copyLinks(copyFaces.num_entry());
    for (int j = 0; j < copyFaces.num_entry(); ++j) copyLinks[j] = PartLinkTag(copyFaces[j]);
    for (int face : featureFaces) {
        const int link = PartLinkTag(face);
        for (int j = 0; j < copyFaces.num_entry(); ++j) {
            if (copyLinks[j] != link) continue;
            doomed.PushUnique(copyFaces[j]);
            break;
        }
    }
    m_solid = 0;
    if (without.IsNull() || doomed.num_entry() == 0 || !without.DeleteFaces(doomed)) {
        FscDeleteIfAlive(without);
    } else {
        QVBody target, tool;
        if (m_aff->sense == 1) {
            target = working.Copy();
            tool = without;
        } else {
            target = without;
            tool = working.Copy();
        }
        // Both operands are this method's own copies, so the subtraction runs once on them: a
        // rehearsal on further copies (as a subtraction that must leave its body as it was on a
        // refusal would need) doubles the cost of two booleans on the whole body.
        QVTagList pieces;
        const int kept = target.IsNull() || tool.IsNull() ? 0 : SubtractIntoOnePiece(target, tool, pieces);
        for (int j = 0; j < pieces.num_entry(); ++j) {
            if (pieces[j] == kept) continue;
            QVBody piece(pieces[j]);
            FscDeleteIfAlive(piece);
        }
        if (target.GetTag() != kept) FscDeleteIfAlive(target);
        FscDeleteIfAlive(tool);
        m_solid = kept;
    }
    if (m_solid) {
        FSC_TRACE("\tSUCCESS");
        return 1;
    }
    FSC_TRACE("\tFAILURE : subtract failed");
    return 0;
}

int FSC_DELFS::map_faces() {
    FscMatchRules rules;
    rules.interiorPoint = 0;
    rules.absentLinksEqual = 1;
    rules.unmatchedByControl = 0;
    return MatchSolidFaces(m_aff, m_solid, rules);
}
