// The template solid of a faceset recognizer: the template's feature faces sewn into one sheet and
// thickened a little, and the comparison of a part body with it under a transform.
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "geometry/QVTolerance.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"
#include "udf/UdfFacesetRecognizer.h"
#include "udf/UdfTemplate.h"

// Rebuilds the sheet from the template's feature faces, then the solid from the sheet. It gives 0
// only when there is no data or no sheet could be built; failing to thicken is not a failure.
int UdfFacesetRecognizer::PrepareTemplateSolid() {
    UdfFacesetTemplateData* data = Data();
    if (!data) return 0;
    // The grammar records the ids of its target graph in the data.
    GetGrammar();
    AQVList<int> faces;
    data->GetFeatureFaces(faces);
    int sheet = 0;
    if (!BuildTemplateSheet(faces, data->GetIdMap(1), sheet)) return 0;
    // The old sheet goes only once its replacement exists, so a failed build leaves the previous
    // sheet and solid in place.
    if (m_templateSheet != 0) QVBody(m_templateSheet).DeleteBody();
    m_templateSheet = sheet;
    // Thickest first. Each attempt works on its own copy, so a failed one leaves the sheet whole
    // for the next.
    for (const double thickness : {2.5e-5, 2e-5, 1.5e-5, 1e-5})
        if (ThickenTemplateSheet(thickness, 2)) return 1;
    // No thickness worked, so the solid is an unthickened copy of the sheet. It has to be a copy
    // because the two bodies are deleted separately.
    if (m_templateSolid != 0) QVBody(m_templateSolid).DeleteBody();
    m_templateSolid = QVBody(m_templateSheet).Copy().GetTag();
    return 1;
}

// Makes one sheet body per face and joins them. On success the caller owns the body; on failure
// `body` is 0.
int UdfFacesetRecognizer::BuildTemplateSheet(const AQVList<int>& faces, const UdfEntityIdMap* map, int& body) {
    body = 0;
    if (faces.GetCount() == 0 || !map || !Data()) return 0;
    const ModelQueryFaces query;
    QVTagList sheets;
    int all = 1;
    for (int i = 0; i < faces.GetCount(); ++i) {
        // Zero tags are passed over; a list of nothing but zeros makes no sheet and ends in the
        // failure path.
        if (faces[i] == 0) continue;
        const QVBody sheet = query.MakeFaceSheetBody(QVFace(faces[i]), 0);
        if (sheet.IsNull()) {
            all = 0;
            break;
        }
        sheets.push(sheet.GetTag());
    }
    if (all && sheets.GetCount() == 1) {
        body = sheets[0];
        return 1;
    }
    if (all && sheets.GetCount() > 1) {
        // Sewing consumes the sheets.
        body = query.SewBodyList(sheets, 0.0, 0).GetTag();
        return body != 0 ? 1 : 0;
    }
    // Reached when a face gave no sheet or there was none to make. The sheets made so far are held
    // only by this list, so they are deleted here.
    for (int i = 0; i < sheets.GetCount(); ++i) QVBody(sheets[i]).DeleteBody();
    return 0;
}

// Replaces the solid, and the thickness and option recorded with it, only after the copy has been
// thickened; a failure changes no member.
int UdfFacesetRecognizer::ThickenTemplateSheet(double thickness, int option) {
    if (thickness > -1e-8 && thickness < 1e-8) return 0;
    if (m_templateSheet == 0) return 0;
    QVBody copy = QVBody(m_templateSheet).Copy();
    if (copy.IsNull()) return 0;
    if (!ModelQueryFaces().ThickenSheetOneSide(copy, thickness, option)) {
        copy.DeleteBody();
        return 0;
    }
    if (m_templateSolid != 0) QVBody(m_templateSolid).DeleteBody();
    m_templateSolid = copy.GetTag();
    m_sheetThickness = thickness;
    m_thickenOption = option;
    return 1;
}

// Runs the cheap tests first: centre of mass, then bounding box, then the faces one by one. The
// first mismatch ends the comparison with 0.
int UdfFacesetRecognizer::CompareWithTemplateSolid(int body, const QVTransf& transform) {
    if (body == 0 || m_templateSolid == 0) return 0;
    QVPosition bodyCentre, solidCentre;
    const QVBody part(body), solid(m_templateSolid);
    if (!part.GetMassProperties(&bodyCentre, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr) ||
        !solid.GetMassProperties(&solidCentre, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr))
        return 0;
    // Only the centre point is moved here, so a part that fails this test costs no body copy.
    if (!(solidCentre * transform == bodyCentre)) return 0;
    QVBody copy = solid.Copy();
    if (copy.IsNull()) return 0;
    // The copy is moved, not the template solid, which must stay in its own position for the next
    // part.
    copy.MILBody::Transform(transform);
    if (!copy.GetBox().AreBoxSame(part.GetBox(), 10 * QV_RESABS)) {
        copy.DeleteBody();
        return 0;
    }
    QVTagList copyFaces, bodyFaces;
    copy.GetAllFaces(copyFaces);
    part.GetAllFaces(bodyFaces);
    const int matched = MatchFacesByBoxOrPoint(copyFaces, bodyFaces);
    // The cache is keyed by face tag and the copy's faces are about to disappear, so its boxes
    // must not outlive this comparison.
    m_faceBoxes.clear();
    copy.DeleteBody();
    return matched;
}

// Pairs the faces one to one: each face of `a` takes the first free face of `b` that fits, and a
// pairing is not undone later. Zero tags in `a` need no partner, yet they count when the lengths
// are compared.
int UdfFacesetRecognizer::MatchFacesByBoxOrPoint(const QVTagList& a, const QVTagList& b) {
    if (a.GetCount() != b.GetCount()) return 0;
    std::vector<int> taken(static_cast<std::size_t>(b.GetCount()), 0);
    for (int i = 0; i < a.GetCount(); ++i) {
        if (a[i] == 0) continue;
        QVBox box;
        GetCachedFaceBox(a[i], box);
        int found = -1;
        for (int j = 0; j < b.GetCount() && found < 0; ++j) {
            QVBox other;
            if (b[j] != 0 && !taken[static_cast<std::size_t>(j)] && GetCachedFaceBox(b[j], other) && other == box)
                found = j;
        }
        // No free face has an equal box, so a point inside the face is tried instead: a face of
        // `b` fits when its closest point to that point is the point itself, which means the point
        // lies on it.
        if (found < 0) {
            const QVPosition inside = GetFaceInteriorPoint(QVFace(a[i]));
            for (int j = 0; j < b.GetCount() && found < 0; ++j) {
                if (b[j] == 0 || taken[static_cast<std::size_t>(j)]) continue;
                const MILResult<QVPosition> closest = MILFace(b[j]).GetClosestPointOn(inside);
                if (closest.IsOk() && closest.GetValue() == inside) found = j;
            }
        }
        if (found < 0) return 0;
        taken[static_cast<std::size_t>(found)] = 1;
    }
    return 1;
}

// Computes a box on first request and reuses it. Two lists of 6 distinct faces can need 21 pair
// tests but only 12 box computations.
int UdfFacesetRecognizer::GetCachedFaceBox(int face, QVBox& box) {
    if (face == 0) return 0;
    auto it = m_faceBoxes.find(face);
    if (it == m_faceBoxes.end()) it = m_faceBoxes.emplace(face, QVFace(face).GetBox()).first;
    box = it->second;
    return 1;
}
