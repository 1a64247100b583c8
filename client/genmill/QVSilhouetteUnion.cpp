// The silhouette steps: each kept projection united into the silhouette, what of it lies outside
// when it may be hidden, or set aside for one union when it surely shows.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "genmill/QVProjectionSteps.h"
#include "geometry/QVTolerance.h"

namespace genmill {

using namespace projecting;

namespace {

// Unites the sheet into the silhouette, straight: a union that fails leaves the silhouette and the
// sheet as they were. A sheet that will not unite is deleted.
int UniteOneIntoSilhouette(QVBody& silhouette, QVBody& sheet) {
    if (silhouette.UniteAllowingPieces(sheet)) return 1;
    DeleteIfSet(sheet);
    return 0;
}

// What is left of the sheet once the tools are taken from it, in one subtraction (the tools are
// copied, the sheet is used up); false, with nothing left over, when it could not be made.
bool SubtractCopies(QVBody& sheet, const std::vector<int>& tools, std::vector<QVBody>& left) {
    std::vector<PK_BODY_t> copies;
    bool ok = true;
    for (const int tool : tools) {
        const QVBody copy = QVBody(tool).Copy();
        if (copy.IsNull()) ok = false;
        if (!ok) break;
        copies.push_back(copy.GetTag());
    }
    PK_boolean_r_t answer{};
    if (ok) {
        PK_BODY_boolean_o_t options;
        PK_BODY_boolean_o_m(options);
        options.function = PK_boolean_subtract_c;
        options.allow_disjoint = PK_LOGICAL_false;
        PK_TOPOL_track_r_t tracking{};
        ok = PK_BODY_boolean_2(sheet.GetTag(), static_cast<int>(copies.size()), copies.data(), &options, &tracking,
                               &answer) == PK_ERROR_no_errors;
        if (ok) PK_TOPOL_track_r_f(&tracking);
    }
    if (ok) {
        for (int i = 0; i < answer.n_bodies; ++i) left.push_back(QVBody(answer.bodies[i]));
        PK_boolean_r_f(&answer);
    } else {
        DeleteIfSet(sheet);
    }
    // A boolean that went through used its tools up; one that failed left them.
    for (const PK_BODY_t copy : copies) {
        QVBody body(copy);
        DeleteIfSet(body);
    }
    return ok;
}

// 1 when nothing of the projection lies outside the kept projections, 0 when some of it does, -1
// when a subtraction that tells could not be made. Only the kept projections whose boxes reach the
// projection's take part: the others lie apart from it and take nothing from it. The one whose box
// shares the most with the projection's is taken away first, on its own: where it holds all of the
// projection (as the disc's outline holds those of a gear's teeth), that tells; what it leaves is
// then subtracted by the others in one go.
int IsHiddenByKept(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& kept) {
    const QVBox box = projection.m_projectedBox;
    std::vector<int> near;
    int first = -1;
    double most = -1.0;
    for (int k = 0; k < kept.GetCount(); ++k) {
        const QVBox other = kept[k]->m_projectedBox;
        if (BoxesApart(other, box, QV_RESABS)) continue;
        double shared = 1.0;
        for (int c = 0; c < 3; ++c)
            shared *= std::fmax(0.0, std::fmin(box.high()[c], other.high()[c]) - std::fmax(box.low()[c], other.low()[c])) +
                      QV_RESABS;
        if (shared > most) {
            most = shared;
            first = static_cast<int>(near.size());
        }
        near.push_back(kept[k]->m_projectedBody);
    }
    if (near.empty()) return 0;
    QVBody sheet = QVBody(projection.m_projectedBody).Copy();
    if (sheet.IsNull()) return -1;
    std::vector<QVBody> left;
    if (!SubtractCopies(sheet, {near[static_cast<size_t>(first)]}, left)) return -1;
    near.erase(near.begin() + first);
    std::vector<QVBody> rest;
    bool ok = true;
    for (QVBody& piece : left) {
        if (!ok || near.empty()) {
            rest.push_back(piece);
            continue;
        }
        ok = SubtractCopies(piece, near, rest);
    }
    const int shows = rest.empty() ? 0 : 1;
    for (QVBody& piece : rest) DeleteIfSet(piece);
    if (!ok) return -1;
    return shows ? 0 : 1;
}

// Puts the projected sheet among those waiting for the next union; the sheet does not change while
// it waits, nor does its box.
void WaitForUnion(QVProjectionSet& set, const QVFaceProjection& projection) {
    if (set.m_pendingSilhouette.GetCount() == 0)
        set.m_pendingBox = projection.m_projectedBox;
    else
        set.m_pendingBox |= projection.m_projectedBox;
    set.m_pendingSilhouette.Add(projection.m_projectedBody);
}

}  // namespace

void QVFaceProjector::MakeSilhouetteWhole(QVProjectionSet& set) {
    set.m_unionOwed = 0;
    AQVList<int>& waiting = set.m_pendingSilhouette;
    if (waiting.GetCount() == 0) return;
    // The first projection alone: the silhouette is its copy, whose box is the projection's.
    const int firstAlone = set.m_silhouette.IsNull() && waiting.GetCount() == 1;
    const QVBox firstBox = set.m_pendingBox;
    set.m_silhouetteBoxKnown = 0;
    // The union uses its sheets up: it takes copies of those that belong to projections. Each
    // sheet of the union is held with the waiting sheet it stands for, so that one that will not
    // unite (or cannot be copied) is noted as left out.
    std::vector<int> pending, origin;
    for (int i = 0; i < waiting.GetCount(); ++i) {
        if (set.m_pendingOwned.Remove(waiting[i])) {
            pending.push_back(waiting[i]);
            origin.push_back(waiting[i]);
            continue;
        }
        const QVBody copy = QVBody(waiting[i]).Copy();
        if (copy.IsNull()) {
            set.m_leftOut.AddUnique(waiting[i]);
            continue;
        }
        pending.push_back(copy.GetTag());
        origin.push_back(waiting[i]);
    }
    waiting.RemoveAll();
    if (set.m_silhouette.IsNull() && !pending.empty()) {
        set.m_silhouette = QVBody(pending.front());
        pending.erase(pending.begin());
        origin.erase(origin.begin());
        if (firstAlone) {
            set.m_silhouetteBox = firstBox;
            set.m_silhouetteBoxKnown = 1;
        }
    }
    if (pending.empty()) return;
    QVTagList tools;
    for (const int sheet : pending) tools.PushUnique(sheet);
    if (set.m_silhouette.UniteAllowingPieces(tools)) return;
    // A union that fails leaves the silhouette and the sheets as they were: the sheets are united
    // one by one, and one that will not unite is left out. A single sheet would only be united
    // again as it was, and fail again: it is left out at once.
    for (size_t i = 0; i < pending.size(); ++i) {
        QVBody sheet(pending[i]);
        if (pending.size() == 1)
            DeleteIfSet(sheet);
        else if (UniteOneIntoSilhouette(set.m_silhouette, sheet))
            continue;
        set.m_leftOut.AddUnique(origin[i]);
    }
}

void QVProjectionSet::ForgetLeftOut(AQVList<QVFaceProjection*>& kept) {
    if (m_leftOut.GetCount() == 0) return;
    for (int k = kept.GetCount() - 1; k >= 0; --k)
        if (m_leftOut.Find(kept[k]->m_projectedBody)) kept.Remove(kept[k]);
    m_leftOut.RemoveAll();
}

int QVFaceProjector::SilhouetteSurelyWithinLimit(const QVProjectionSet& set) const {
    if (m_edgeLimit <= 0) return 1;
    AQVList<int> sheets;
    if (!set.m_silhouette.IsNull()) sheets.Add(set.m_silhouette.GetTag());
    for (int i = 0; i < set.m_pendingSilhouette.GetCount(); ++i) sheets.Add(set.m_pendingSilhouette[i]);
    const int most = CountMostUnitedEdges(sheets, set.m_planePoint, set.m_direction);
    return most >= 0 && most <= m_edgeLimit ? 1 : 0;
}

int QVFaceProjector::IsNearEdgeLimit(const QVProjectionSet& set, const QVFaceProjection& projection) const {
    return m_edgeLimit > 0 && 2 * (EdgesOf(set.m_projectionSheet).num_entry() +
                                   EdgesOf(QVBody(projection.m_projectedBody)).num_entry()) >
                                  m_edgeLimit;
}

QVBody CopyFacesNear(const QVBody& body, const QVBox& box) {
    const QVTagList faces = FacesOf(body);
    const double by = 1e-4 + 1e-3 * box.low().distance(box.high());
    std::vector<PK_FACE_t> near;
    for (int i = 0; i < faces.num_entry(); ++i)
        if (!BoxesApart(QVFace(faces[i]).GetBox(), box, by)) near.push_back(faces[i]);
    if (near.empty()) return QVBody();
    PK_BODY_t sheet = PK_ENTITY_null;
    if (near.size() < static_cast<size_t>(faces.num_entry()) &&
        PK_FACE_make_sheet_body(static_cast<int>(near.size()), near.data(), &sheet) == PK_ERROR_no_errors &&
        sheet != PK_ENTITY_null)
        return QVBody(sheet);
    return body.Copy();
}

int QVFaceProjector::AddToSilhouette(QVProjectionSet& set, const QVFaceProjection& projection,
                                     AQVList<QVFaceProjection*>& kept, int surelyShown) {
    // A union owed from the last step is made first, so that the silhouette is what it would
    // have been. Every union made here may leave sheets out: their projections are taken from the
    // kept ones at once, so that what is judged against those is judged against the silhouette.
    if (set.m_unionOwed) MakeSilhouetteWhole(set);
    set.ForgetLeftOut(kept);
    const QVBody projected(projection.m_projectedBody);
    if (set.m_silhouette.IsNull() && set.m_pendingSilhouette.GetCount() == 0) {
        // The first projection is the silhouette; it waits with those that follow until the
        // silhouette is asked for.
        set.m_pendingSilhouette.Add(projected.GetTag());
        set.m_pendingBox = projection.m_projectedBox;
        return 1;
    }
    // Near the edge limit the silhouette is whole, so that its edges can be counted after this step.
    const int nearLimit = IsNearEdgeLimit(set, projection);
    if (nearLimit) MakeSilhouetteWhole(set);
    set.ForgetLeftOut(kept);
    QVTagList pieces;
    // A projection whose box lies apart from the silhouette's cannot be hidden, and the subtraction
    // would hand the whole of it back (as it does when it cannot be carried out): it is not tried.
    // The sheets still to be united into the silhouette count with it.
    const QVPosition pl = projection.m_projectedBox.low(), ph = projection.m_projectedBox.high();
    QVBox silhouetteBox;
    int boxed = 0;
    if (!set.m_silhouette.IsNull()) {
        silhouetteBox = set.m_silhouetteBoxKnown ? set.m_silhouetteBox : set.m_silhouette.GetBox();
        boxed = 1;
    }
    if (set.m_pendingSilhouette.GetCount() > 0) {
        if (boxed)
            silhouetteBox |= set.m_pendingBox;
        else
            silhouetteBox = set.m_pendingBox;
        boxed = 1;
    }
    const QVPosition sl = silhouetteBox.low(), sh = silhouetteBox.high();
    int apart = 0;
    for (int c = 0; c < 3; ++c)
        if (pl[c] > sh[c] + QV_RESABS || sl[c] > ph[c] + QV_RESABS) apart = 1;
    // A projection that surely shows beside the kept ones (whose union the silhouette is) is not
    // hidden, and the silhouette united with it is the silhouette united with what of it lies
    // outside. Away from the edge limit it waits, with the others that surely show, for one union
    // once the silhouette is asked for. Near the limit it is subtracted and its pieces united as
    // any other: a union with the whole projected sheet, which overlaps a large silhouette along
    // many edges, costs more than the two steps. What the projection pass found holds for the kept
    // ones when they are all among those it tried (it also looked through holes and gaps of
    // earlier projections, which the test here does not).
    if (!nearLimit && (apart || (surelyShown && AllCanComeBefore(kept, projection)) ||
                       IsSurelyShown(projection, kept, 1e-5) || ShowsAlongEdges(projection, kept))) {
        WaitForUnion(set, projection);
        return 1;
    }
    // A projection of straight edges lying within one of the kept projections that is a convex
    // polygon lies within the silhouette: it is hidden, and the subtraction would hand back nothing.
    // The vertices are held to a distance far below the modeller's confusion distance, so that what
    // the test takes for hidden the subtraction leaves nothing of. The test reads the kept
    // projections only: the sheets waiting for the silhouette go on waiting.
    if (!apart) {
        const QVBox held = projection.m_projectedBox;
        for (int k = 0; k < kept.GetCount(); ++k) {
            const QVPosition kl = kept[k]->m_projectedBox.low(), kh = kept[k]->m_projectedBox.high();
            int within = 1;
            for (int c = 0; c < 3 && within; ++c)
                if (held.low()[c] < kl[c] - QV_RESABS || held.high()[c] > kh[c] + QV_RESABS) within = 0;
            if (within && InsideConvexPolygon(projected, QVBody(kept[k]->m_projectedBody), set.m_direction, 1e-9))
                return 0;
        }
    }
    // Away from the edge limit only whether the projection is hidden is wanted: the silhouette
    // united with what of it lies outside is the silhouette united with the whole of it, which can
    // wait with the others for one union. The silhouette is the union of the kept projections, so
    // the projection is hidden when nothing of it is left once those whose boxes reach it are taken
    // away (the others lie apart from it and take nothing): one subtraction of a few small sheets
    // instead of a union and a subtraction of the whole silhouette, which grows with every step.
    // An analysis without an edge limit keeps to the steps one by one, the road the shortcuts of
    // the limited ones are held to.
    if (m_edgeLimit > 0 && !nearLimit && !apart) {
        const int hidden = IsHiddenByKept(projection, kept);
        if (hidden == 1) return 0;
        if (hidden == 0) {
            WaitForUnion(set, projection);
            return 1;
        }
    }
    MakeSilhouetteWhole(set);
    set.ForgetLeftOut(kept);
    set.m_silhouetteBoxKnown = 0;
    int subtracted = 0;
    if (!apart) {
        // Only the silhouette's faces near the projection can take anything from it, so the cutter
        // is made of those alone. With none near, the subtraction would hand the whole projected
        // sheet back: it is not made, and the whole sheet goes into the silhouette as below.
        QVBody piece = projected.Copy();
        QVBody cutter = CopyFacesNear(set.m_silhouette, projection.m_projectedBox);
        subtracted = !piece.IsNull() && !cutter.IsNull() && piece.SubtractIntoPieces(cutter, pieces);
        DeleteIfSet(cutter);
        if (!subtracted) DeleteIfSet(piece);
    }
    if (!subtracted) {
        // A subtraction the kernel could not carry out proves nothing hidden: the whole projected
        // sheet goes into the silhouette.
        pieces = QVTagList();
        QVBody whole = projected.Copy();
        if (!whole.IsNull()) pieces.PushUnique(whole.GetTag());
    } else if (pieces.num_entry() == 0) {
        return 0;
    }
    if (pieces.num_entry() > 1) {
        // The pieces lie apart from one another: one union takes them all, and when it cannot be
        // carried out they are united one by one below.
        QVTagList tools = pieces;
        if (set.m_silhouette.UniteAllowingPieces(tools)) return 1;
    }
    // The projection shows; when what of it shows does not get into the silhouette, its sheet is
    // noted as left out.
    int leftOut = pieces.num_entry() == 0;
    for (int i = 0; i < pieces.num_entry(); ++i) {
        // A piece may lie apart from the silhouette (the projections of two separate holes), so the
        // union keeps a result in several pieces as one body.
        QVBody part(pieces[i]);
        if (UniteOneIntoSilhouette(set.m_silhouette, part)) continue;
        // The piece would not unite: the whole projected sheet is united straight into the
        // silhouette. When that fails too, the silhouette stays as it was and the copy is not left
        // behind. Where the piece was the whole projected sheet, that union was the one that failed
        // (a union that fails leaves the silhouette as it was): it is not made again.
        if (!subtracted) {
            leftOut = 1;
            continue;
        }
        QVBody whole = projected.Copy();
        if (whole.IsNull() || !set.m_silhouette.UniteAllowingPieces(whole)) {
            DeleteIfSet(whole);
            leftOut = 1;
        }
    }
    if (leftOut) set.m_leftOut.AddUnique(projection.m_projectedBody);
    return 1;
}

int QVFaceProjector::ImprintGoesFirst(const QVProjectionSet& set, const QVFaceProjection& projection,
                                      const AQVList<QVFaceProjection*>& kept, int surelyShown) const {
    if (m_edgeLimit <= 0 || projection.m_projectedBody == 0 || set.m_projectionSheet.IsNull()) return 0;
    // Only where the sheet and the projection together come near the limit: below that the
    // imprint will hardly stop the analysis, and the test is not worth its cost.
    if (2 * (EdgesOf(set.m_projectionSheet).num_entry() + EdgesOf(QVBody(projection.m_projectedBody)).num_entry()) <=
        m_edgeLimit)
        return 0;
    // Known to show beside all that can come before it, the kept ones among them; else tested as in
    // the projection pass before, far beyond the modeller's confusion distance.
    return surelyShown || IsSurelyShown(projection, kept, 1e-5);
}

}  // namespace genmill
