// The cluster's sheets: every pocket outline imprinted on the cluster's bottom sheet, the face
// inside each outline becomes that pocket's sheet, the rest of the bottom sheet the top sheet.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/McPocketModuleLists.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/ProfilerFinalGeometry.h"
#include "pockets/profiler/ProfilerSheetGeometry.h"
#include "pockets/profiler/ProfilerSupport.h"

namespace {

using mcprofiler::Diagonal;
using mcprofiler::UnitAxis;

// The largest value of a signed 32-bit int, so no other sheet's level held in one can exceed it.
constexpr int kTopSheetLevel = 2147483647;

// The dot product of two unit vectors is the cosine of their angle, so both 1 and -1 pass. The
// tolerance of 1e-8 on the cosine allows a tilt of about 0.00014 radians; at a right angle the
// difference is 1 and the test fails.
int IsParallelEitherWay(const QVUnitVector& a, const QVUnitVector& b) {
    return std::fabs(std::fabs(a % b) - 1.0) <= 1e-8 ? 1 : 0;
}

// Works on a copy, because the &= operator narrows the box it is called on and the callers still
// need both of theirs.
QVBox Intersection(const QVBox& a, const QVBox& b) {
    QVBox box = a;
    box &= b;
    return box;
}

// The faces beside an edge (null handles when missing).
void FacesBeside(int edge, QVFace& first, QVFace& second) { GetEdgeFaces(QVEdge(edge), first, second); }

// Gives one tag per coedge in loop order, so an edge that the loop runs along twice is counted
// twice. PickImprintedFaceByLoops compares this count with the number of new edges.
std::vector<int> OuterLoopEdges(const QVFace& face) {
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    std::vector<int> edges;
    for (int i = 0; i < outer.num_entry(); ++i)
        edges.push_back(QVCoEdge(outer[i]).GetEdge().GetTag());
    return edges;
}

// Unlike OuterLoopEdges this takes the edges of the whole face, holes included, which is what the
// picking of faces with inner loops compares.
std::vector<int> AllEdges(const QVFace& face) {
    QVTagList edges;
    GetFaceEdges(MILFace(face.GetTag()), edges);
    std::vector<int> out;
    for (int i = 0; i < edges.num_entry(); ++i)
        out.push_back(edges[i]);
    return out;
}

int HasInnerLoops(const QVFace& face) {
    QVTagList inner;
    GetFaceLoopEdges(face, nullptr, &inner);
    return inner.num_entry() > 0 ? 1 : 0;
}

// The list is read from the body at the time of the call. An imprint splits faces, so a list taken
// before it no longer describes the body and has to be fetched again.
QVTagList FacesOf(const QVBody& body) {
    QVTagList faces;
    body.GetAllFaces(faces);
    return faces;
}

// The tests of TakesPartInSheets past its first checks; they only read.
int TestTakesPartInSheets(QVMcPocketFeature* pocket, const AQVList<QVMcPocketFeature*>& pockets) {
    // A pocket with a single face in list 6 and nothing in lists 2, 3 and 7 gets no sheet. The
    // test only counts entries, so it comes before the geometric ones.
    if (pocket->GetFaceList3().GetCount() == 0 && pocket->GetFaceList6().GetCount() == 1 &&
        pocket->GetFaceList2().GetCount() == 0 && pocket->GetFaceList7().GetCount() == 0)
        return 0;
    // A degenerate boundary, a convex floor shared with an island, a floor covered by a lower
    // pocket: the pocket gets no sheet.
    if ((pocket->UsesBoundarySection() == 1 && HasShortCornerEdge(pocket)) ||
        (pocket->GetWallLessMark() == 1 && SharesFloorWithKind4Pocket(pocket, pockets, McPocketPublishedFaces())) ||
        IsFloorCoveredByLowerPocket(pocket, pockets))
        return 0;
    return 1;
}

} // namespace

// After an imprint, a new edge has the face inside the outline on one side and the rest of the
// sheet on the other. This method looks at the two faces beside one new edge and decides between
// them by outer loop edges, by box and by edge count. On 0 the caller's face is left as it was.
int McPocketProfiler::PickImprintedFaceByLoops(const QVTagList& edges, const QVBox& box, QVFace& face) {
    const int n = edges.num_entry();
    if (n == 0)
        return 0;
    QVFace p;
    QVFace q;
    FacesBeside(edges[0], p, q);
    std::vector<int> pe = OuterLoopEdges(p);
    std::vector<int> qe = OuterLoopEdges(q);
    QVFace chosen;
    // Both outer loops have as many edges as the imprint made, so the count cannot decide and the
    // edges themselves must. For a four-sided outline on a four-sided sheet, the inner face's four
    // edges are all new and the outer loop of the surrounding face has none of them, so the inner
    // face is chosen.
    if (static_cast<int>(pe.size()) == n && static_cast<int>(qe.size()) == n) {
        for (int i = 0; i < n; ++i) {
            const bool inP = edges.find(pe[static_cast<size_t>(i)]) != 0;
            const bool inQ = edges.find(qe[static_cast<size_t>(i)]) != 0;
            if (inP && !inQ)
                chosen = p;
            else if (inQ && !inP)
                chosen = q;
        }
    } else {
        // Neither face fits the count at the first new edge, so the faces beside the last new edge
        // are tried instead before the boxes are compared.
        if (static_cast<int>(pe.size()) != n && static_cast<int>(qe.size()) != n) {
            FacesBeside(edges[n - 1], p, q);
            pe = OuterLoopEdges(p);
            qe = OuterLoopEdges(q);
        }
        // The expected box is asked before the edge count, so a face of the right extent wins even
        // when its outline was split into more edges than the imprint made. In both tests p goes
        // before q.
        if (!p.IsNull() && p.GetBox().AreBoxSame(box, QV_RESABS))
            chosen = p;
        else if (!q.IsNull() && q.GetBox().AreBoxSame(box, QV_RESABS))
            chosen = q;
        else if (static_cast<int>(pe.size()) == n)
            chosen = p;
        else if (static_cast<int>(qe.size()) == n)
            chosen = q;
    }
    if (chosen.IsNull())
        return 0;
    face = chosen;
    return 1;
}

// Serves profiles with inner loops. A square with a square hole imprints 8 edges and the ring
// between them has all 8. If the first new edge lies on the hole, the face inside has only 4, so
// the ring is taken by count. If it lies on the outline of a four-sided sheet, the surrounding
// face has 8 as well, and the edges are compared pair by pair.
int McPocketProfiler::PickImprintedFaceByEdges(const QVTagList& edges, QVFace& face) {
    const int n = edges.num_entry();
    if (n == 0)
        return 0;
    QVFace p;
    QVFace q;
    FacesBeside(edges[0], p, q);
    const std::vector<int> pe = AllEdges(p);
    const std::vector<int> qe = AllEdges(q);
    if (pe.size() == qe.size()) {
        for (size_t i = 0; i < pe.size(); ++i) {
            const bool inP = edges.find(pe[i]) != 0;
            const bool inQ = edges.find(qe[i]) != 0;
            // The first pair in which just one edge is new decides for the face that owns it.
            if (inP != inQ) {
                face = inP ? p : q;
                return 1;
            }
            // Neither edge of this pair is new, so the comparison is given up here and later pairs
            // are not looked at.
            if (!inP)
                return 0;
        }
        // Every edge of both faces is new: the edges do not tell the two faces apart, and no face
        // is chosen.
        return 0;
    }
    if (static_cast<int>(pe.size()) == n && !p.IsNull()) {
        face = p;
        return 1;
    }
    if (static_cast<int>(qe.size()) == n && !q.IsNull()) {
        face = q;
        return 1;
    }
    return 0;
}

// Builds the expected box from the first face of the pocket's own profile body, projected along
// the axis to the given position, and leaves the choice to PickImprintedFaceByLoops.
int McPocketProfiler::PickImprintedFaceByProfileBox(QVMcPocketFeature* pocket, const QVUnitVector& axis,
                                                    const QVTagList& edges, const QVPosition& position,
                                                    QVFace& face) {
    if (!pocket || edges.num_entry() == 0 || pocket->GetSheetBodyTag() == 0)
        return 0;
    const QVBox box = GetProjectedBox(QVBody(pocket->GetSheetBodyTag()).GetFirstFace().GetBox(), position, axis);
    return PickImprintedFaceByLoops(edges, box, face);
}

// Zero refuses the cluster: BuildClusterSheets passes it on as its own result and does not go on
// to AddTopSheet.
int McPocketProfiler::ResolveSingleSheetCluster() { return 0; }

int McPocketProfiler::TakesPartInSheets(QVMcPocketFeature* pocket, const AQVList<QVMcPocketFeature*>& pockets) {
    if (!pocket || pocket->GetKind() == 4 || pocket->GetSheetBodyTag() == 0)
        return 0;
    // The stored answer is keyed by the pocket alone although the tests also read the list of
    // pockets. It therefore holds only while the same list is asked about, which
    // BuildClusterSheets ensures by switching the store on for one cluster.
    if (m_takesPartOn) {
        const auto known = m_takesPart.find(pocket);
        if (known != m_takesPart.end())
            return known->second;
    }
    const int takes = TestTakesPartInSheets(pocket, pockets);
    if (m_takesPartOn)
        m_takesPart.emplace(pocket, takes);
    return takes;
}

// Judges the pocket only. That its sheet is the only one in the cluster has to be established by
// the caller.
int McPocketProfiler::IsLoneSheetDropped(const QVMcPocketFeature* pocket) const {
    return pocket && pocket->GetFaceList1().GetCount() == 0 && pocket->GetFaceList2().GetCount() == 0 &&
                   pocket->GetFaceList7().GetCount() == 0 && pocket->GetWallLessMark() == 0 &&
                   m_settings.GetReferenceBodyMode() == 0
               ? 1
               : 0;
}

// Foretells, without touching the bottom sheet, that the cluster would end with one sheet which is
// then dropped. Null means that this cannot be said beforehand and the sheets have to be built.
QVMcPocketFeature* McPocketProfiler::LoneDroppedSheetPocket(const AQVList<QVMcPocketFeature*>& pockets,
                                                           const QVUnitVector& axis) {
    // The exclusion tests ask geometric questions: they run only when some pocket could be the one.
    bool candidate = false;
    for (int i = 0; i < pockets.GetCount() && !candidate; ++i)
        candidate = pockets[i] && pockets[i]->GetKind() != 4 && pockets[i]->GetSheetBodyTag() != 0 &&
                    IsLoneSheetDropped(pockets[i]);
    if (!candidate)
        return nullptr;
    QVMcPocketFeature* only = nullptr;
    for (int i = 0; i < pockets.GetCount(); ++i) {
        if (!TakesPartInSheets(pockets[i], pockets))
            continue;
        // A second pocket that takes part settles it: the sheet would not be alone.
        if (only)
            return nullptr;
        only = pockets[i];
    }
    // The one pocket's profile is moved onto the fresh bottom sheet, a single face reaching far
    // beyond the part: the imprint cuts out the face inside the outline, the pocket's one sheet.
    // A pocket swept onto the sheet is left to the imprint.
    if (!only || !IsLoneSheetDropped(only) || !IsParallelEitherWay(UnitAxis(only->GetAxis()), axis))
        return nullptr;
    return only;
}

// Imprints the pockets one after another on the same bottom sheet and gives each a sheet feature
// with the face found inside its outline. A pocket that cannot be placed or leaves no new edge is
// passed over. An imprint whose face cannot be told ends the whole call with 0.
int McPocketProfiler::MakePocketSheets(AQVList<QVMcPocketFeature*>& pockets, const QVUnitVector& axis,
                                       const QVBody& bottom, AQVList<QVUtilSheetFeature*>& sheets) {
    if (bottom.IsNull())
        return 0;
    // Length of the body box along the axis, which sets how far a profile is swept. With an extent
    // of 40 and an offset factor of 0.25 the sweep runs 50 against the axis.
    const double extent = (GetBodyBox() % axis).length();
    AQVOrderedMap<QVUtilSheetFeature*, QVBox> boxes;
    AQVOrderedMap<QVMcPocketFeature*, int> placed; // 1 moved, 0 swept
    // Taken once, before any imprint divides the sheet. It serves as the position to which profile
    // boxes are projected.
    const QVPosition sheetPoint = GetFaceInteriorPoint(bottom.GetFirstFace());

    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* pocket = pockets[i];
        if (!TakesPartInSheets(pocket, pockets))
            continue;
        const QVBody profile(pocket->GetSheetBodyTag());
        QVBody tool;
        // A pocket beside one that was swept is swept too.
        const int move =
            IsParallelEitherWay(UnitAxis(pocket->GetAxis()), axis) && !TouchesSweptPocket(pocket, placed);
        if (move) {
            if (!PlacePocketSheetCopy(profile, bottom, axis, tool)) {
                // A failed placing can still have made a body, which has to be deleted before the
                // pocket is passed over.
                if (!tool.IsNull())
                    tool.DeleteBody();
                continue;
            }
        } else if (!profile.SweepWithTaper(-(extent * (1.0 + m_sheetOffsetFactor)) * axis, 0.0, tool) ||
                   tool.IsNull()) {
            continue;
        }
        // Only the bottom sheet is imprinted: the tool goes right after and nothing reads what an
        // imprint would make of it. That imprint never splits the tool, so it is the same for a tool
        // in the bottom sheet's partition and for one in another (a profile sheet left by an earlier
        // recognition run), which the kernel would refuse to split.
        QVTagList newEdges;
        QVTagList toolEdges;
        QVTagList targetFaces;
        QVTagList toolFaces;
        const int imprinted = TheModelOps().ImprintFacesOnTargets(FacesOf(bottom), FacesOf(tool), newEdges, toolEdges,
                                                                  targetFaces, toolFaces);
        // The tool is deleted before the result is tested, so the paths that leave early below do
        // not keep it alive.
        tool.DeleteBody();
        if (!imprinted || newEdges.num_entry() == 0)
            continue;

        const QVFace profileFace = profile.GetFirstFace();
        QVFace chosen;
        // With holes in the profile the new edges include those of the holes, so the outer loop
        // alone would not match their number. This branch has no second attempt: an undecided pick
        // ends the call with 0 below.
        if (HasInnerLoops(profileFace)) {
            PickImprintedFaceByEdges(newEdges, chosen);
        } else {
            const QVBox profileBox = GetProjectedBox(profileFace.GetBox(), sheetPoint, axis);
            PickImprintedFaceByLoops(newEdges, profileBox, chosen);
            QVPosition reference;
            // The floor is a face of the part: its interior point may have been found already for
            // this cluster (tying islands asks for it too).
            const int hasReference = ProjectPocketPointOnSheet(
                pocket, bottom, reference, [this](const QVFace& f) { return FloorInteriorPoint(f); });
            // The pocket's point projected on the sheet must lie on the chosen face; if it does
            // not, the pick took the wrong side of the outline. Without such a point a successful
            // pick stands as it is.
            if (chosen.IsNull() || (hasReference && IsPointOnFace(chosen, reference, 1) != 1)) {
                QVFace found;
                if (!(hasReference && FindImprintFaceAtPoint(newEdges, reference, found)))
                    PickImprintedFaceByProfileBox(pocket, axis, newEdges, sheetPoint, found);
                CheckSheetFaceSize(profileFace, found);
                // The earlier choice is replaced even when nothing was found, so a face that
                // failed the point test is not kept.
                chosen = found;
            }
        }
        if (chosen.IsNull())
            return 0;
        auto* sheet = new QVUtilSheetFeature;
        AQVList<int> faces;
        faces.Add(chosen.GetTag());
        sheet->SetFaces(faces);
        // The box is stored now because the imprints of later pockets can split this face or
        // change what its tag refers to. RepairSheetFeatureFaces compares against it afterwards.
        boxes.SetAt(sheet, chosen.GetBox());
        pocket->SetSheetFeature(sheet);
        sheets.Add(sheet);
        placed.SetAt(pocket, move);
    }
    if (m_settings.GetReferenceBodyMode() == 0 && !RepairSheetFeatureFaces(bottom, boxes))
        return 0;
    RematchSheetFeatures(bottom, pockets, sheets);
    return 1;
}

// Checks after all imprints that the sheets still hold the faces they were given, and replaces a
// face that no longer fits its stored box. The map is emptied only when all sheets could be
// settled; on 0 it keeps its entries.
int McPocketProfiler::RepairSheetFeatureFaces(const QVBody& bottom, AQVOrderedMap<QVUtilSheetFeature*, QVBox>& boxes) {
    const QVTagList faces = FacesOf(bottom);
    AQVOrderedMap<QVUtilSheetFeature*, QVBox>::POSITION pos = boxes.GetStartPosition();
    while (pos) {
        QVUtilSheetFeature* sheet = nullptr;
        QVBox stored;
        boxes.GetNextAssoc(pos, sheet, stored);
        if (!sheet)
            return 0;
        const double d = Diagonal(stored);
        // One twentieth of the stored diagonal. For a flat box of 30 by 40 the diagonal is 50 and
        // the slack 2.5.
        const double slack = d / 20.0;
        const QVBox now = sheet->GetFaces().GetCount() > 0 ? QVFace(sheet->GetFaces()[0]).GetBox() : QVBox();
        // Measures the overlap with the stored box, so a face that still covers that box within
        // the slack stays.
        if (now.AreBoxSame(stored, QV_RESABS) || std::fabs(Diagonal(Intersection(now, stored)) - d) <= slack)
            continue;
        int replacement = 0;
        for (int i = 0; i < faces.num_entry() && replacement == 0; ++i) {
            const QVBox box = QVFace(faces[i]).GetBox();
            // The second condition keeps out the large surrounding face. Against a stored box of
            // 30 by 40, a face of 300 by 400 around it overlaps with the full diagonal of 50, but
            // its own diagonal is 500.
            if (std::fabs(Diagonal(Intersection(box, stored)) - d) < slack && std::fabs(Diagonal(box) - d) < slack)
                replacement = faces[i];
        }
        if (replacement == 0)
            return 0;
        AQVList<int> only;
        only.Add(replacement);
        sheet->SetFaces(only);
    }
    boxes.RemoveAll();
    return 1;
}

void McPocketProfiler::RematchSheetFeatures(const QVBody& bottom, AQVList<QVMcPocketFeature*>& pockets,
                                            AQVList<QVUtilSheetFeature*>& sheets) {
    if (bottom.IsNull() || pockets.GetCount() == 0 || sheets.GetCount() == 0)
        return;
    // One face for each sheet and one around them is the expected outcome: with 3 sheets and 4
    // faces nothing is rematched.
    if (bottom.GetNumFaces() == sheets.GetCount() + 1)
        return;
    QVTagList pool = FacesOf(bottom);
    AQVList<QVUtilSheetFeature*> remade;
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* pocket = pockets[i];
        if (!pocket || !pocket->GetSheetFeature())
            continue;
        QVUtilSheetFeature* old = pocket->GetSheetFeature();
        const QVBox box = old->GetFaces().GetCount() > 0 ? QVFace(old->GetFaces()[0]).GetBox() : QVBox();
        auto* sheet = new QVUtilSheetFeature;
        // Faces are matched by box. If none fits, the pocket still receives the new feature, with
        // no faces set on it.
        for (int k = 0; k < pool.num_entry(); ++k) {
            if (QVFace(pool[k]).GetBox().AreBoxSame(box, QV_RESABS)) {
                AQVList<int> faces;
                faces.Add(pool[k]);
                sheet->SetFaces(faces);
                // Taking the face out of the pool keeps a second pocket with an equal box from
                // getting the same one. The loop must end here, as the removal changes the list it
                // runs over.
                pool.remove(pool[k]);
                break;
            }
        }
        pocket->SetSheetFeature(sheet);
        remade.Add(sheet);
    }
    // The caller's list is filled anew so that it names the same features as the pockets do.
    sheets.RemoveAll();
    for (int i = 0; i < remade.GetCount(); ++i)
        sheets.Add(remade[i]);
}

// Runs the steps in a fixed order: the early refusal, the imprints, the dropping of a lone sheet,
// then the top sheet, which can only be told once the pocket sheets are in the model.
int McPocketProfiler::BuildClusterSheets(McPocketClusterInfo* info) {
    if (!info || !info->m_cluster || !info->m_sheetModel)
        return 0;
    McPocketSheetModel* model = info->m_sheetModel;
    AQVList<QVMcPocketFeature*> pockets = info->m_cluster->GetPockets();
    QVVector axisVector;
    info->m_cluster->GetAxis(axisVector);
    const QVUnitVector axis = UnitAxis(axisVector);
    // The pockets' answers to TakesPartInSheets hold while this cluster's sheets are built.
    struct TakesPartScope {
        McPocketProfiler& profiler;
        explicit TakesPartScope(McPocketProfiler& p) : profiler(p) {
            profiler.m_takesPart.clear();
            profiler.m_takesPartOn = true;
        }
        // Runs on all the ways out of the method, so no answer outlives this cluster and is met
        // again after the pockets have changed.
        ~TakesPartScope() {
            profiler.m_takesPartOn = false;
            profiler.m_takesPart.clear();
        }
    } takesPartScope(*this);
    // When one pocket alone takes part and its lone sheet would be dropped below, the cluster is
    // refused before its profile is placed and imprinted on the bottom sheet for nothing.
    if (!model->GetBody().IsNull() && model->GetBody().GetNumFaces() == 1 && LoneDroppedSheetPocket(pockets, axis))
        return ResolveSingleSheetCluster();
    AQVList<QVUtilSheetFeature*> sheets;
    int result = MakePocketSheets(pockets, axis, model->GetBody(), sheets);
    // The early refusal covers just a one-face bottom sheet and a pocket parallel to the cluster
    // axis. A lone sheet can still come out here, for example when the other pockets were passed
    // over during the imprint.
    if (result != 0 && sheets.GetCount() == 1) {
        for (int i = 0; i < pockets.GetCount(); ++i) {
            QVMcPocketFeature* p = pockets[i];
            if (p && p->GetSheetFeature() == sheets[0] && IsLoneSheetDropped(p)) {
                sheets.RemoveAll();
                result = ResolveSingleSheetCluster();
                break;
            }
        }
    }
    if (result != 1)
        return result;
    model->m_sheets = sheets;
    return AddTopSheet(info);
}

int McPocketProfiler::AddTopSheet(McPocketClusterInfo* info) {
    if (!info || !info->m_sheetModel)
        return 0;
    McPocketSheetModel* model = info->m_sheetModel;
    const QVBody& bottom = model->GetBody();
    AQVList<QVUtilSheetFeature*> sheets = model->m_sheets;
    const QVTagList faces = FacesOf(bottom);
    AQVList<int> top;
    // In this mode the top sheet gathers all faces that no pocket sheet holds. In the other it is
    // the first face whose box equals that of the whole bottom sheet.
    if (m_settings.GetReferenceBodyMode() != 0 && m_settings.GetSkipSheetModel() != 1) {
        for (int i = 0; i < faces.num_entry(); ++i) {
            bool held = false;
            for (int k = 0; k < sheets.GetCount() && !held; ++k)
                held = sheets[k] && sheets[k]->GetFaces().Find(faces[i]);
            if (!held)
                top.Add(faces[i]);
        }
        // Zero only when exactly one face is left over; none or several give 1.
        m_firstCutSuppression = top.GetCount() != 1 ? 1 : 0;
    } else {
        const QVBox box = bottom.GetBox();
        for (int i = 0; i < faces.num_entry() && top.GetCount() == 0; ++i)
            if (QVFace(faces[i]).GetBox().AreBoxSame(box, QV_RESABS))
                top.Add(faces[i]);
    }
    if (top.GetCount() == 0)
        return 0;
    auto* sheet = new QVUtilSheetFeature;
    sheet->SetFaces(top);
    // The group number of a sheet is its level; the top sheet stands above every level.
    sheet->SetGroup(kTopSheetLevel);
    sheets.Add(sheet);
    // The model owns its base sheet, so the former one is deleted before the pointer is replaced.
    // The new one also stands in m_sheets, where it is the same object and not a second one to
    // delete.
    delete model->m_baseSheet;
    model->m_baseSheet = sheet;
    model->m_sheets = sheets;
    CollectExtensionFaces(model, sheets, bottom);
    return 1;
}

// AddTopSheet has already added the top sheet to the list, so the faces left here belong neither
// to a pocket nor to the top. When the top sheet took all unheld faces, nothing is left.
void McPocketProfiler::CollectExtensionFaces(McPocketSheetModel* model, AQVList<QVUtilSheetFeature*>& sheets,
                                             const QVBody& bottom) {
    if (!model)
        return;
    const QVTagList faces = FacesOf(bottom);
    AQVList<int> free;
    for (int i = 0; i < faces.num_entry(); ++i) {
        bool held = false;
        for (int k = 0; k < sheets.GetCount() && !held; ++k)
            held = sheets[k] && sheets[k]->GetFaces().Find(faces[i]);
        if (!held)
            free.Add(faces[i]);
    }
    DropClosedCurvedFaces(free);
    // Each extension face also as a one-face work body, deleted when the pocket mapper ends.
    for (int i = 0; i < free.GetCount(); ++i) {
        // The tag is recorded even if no work body can be made from the face.
        model->m_faceIds.AddUnique(free[i]);
        const QVBody work = CreateFaceSheetBody(QVFace(free[i]));
        if (!work.IsNull())
            McPocketWorkBodies().push(work.GetTag());
    }
}
