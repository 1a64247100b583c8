// The conversion of small bores on the axis into holes: with the turn option "Maximum Diameter For
// Hole Feature" set, every inner bore of one straight profile segment whose diameter is below the
// limit leaves the turned result; its faces are recognized again as holes, the hole chains take
// its place at the end of the list, and each hole keeps the turned feature it replaces as its next
// feature. An inner end profile that holds such a bore keeps only its members ahead of the first
// small one.
#include <cmath>
#include <memory>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "featuremodel/CMfgFeatureUnlink.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "holes/mapping/CMfgHoleMapper.h"
#include "modelutil/TopologyAccessors.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgMappingContext.h"
#include "process/RecognitionLibrary.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/TurnSegmentEnds.h"

namespace {

using turnseg::StartOf;
using turnseg::EndOf;

// The distance of the point from the line through `point` along `axis`.
double RadiusAbout(const QVPosition& p, const double axis[3], const double point[3]) {
    const QVVector a = normalise(QVVector(axis[0], axis[1], axis[2]));
    const QVVector d = p - QVPosition(point);
    // Removing the part along the axis leaves the radial part. About z through the origin, (3, 4,
    // 10) gives 5.
    return (d - (d % a) * a).len();
}

}  // namespace

// The end of the segment that lies farther along `direction`. The start must lead by more than the
// tolerance, so on a tie, as with a segment square to the direction, the end point is returned.
QVPosition CMfgMillTurnProcess::GetSegmentFarEnd(const QVProfileSegment* segment, const QVPosition& base,
                                                 const QVVector& direction) {
    const QVPosition s = StartOf(segment), e = EndOf(segment);
    return (s - base) % direction > (e - base) % direction + QV_RESABS ? s : e;
}

// Adds the feature's faces to `faces` when its profile is one straight segment within the limit.
// The return value only says that there was a single segment to judge; callers learn whether the
// bore is small from the faces, so they pass an empty list.
int CMfgMillTurnProcess::CollectSmallBoreFaces(CMfgTurnFeature* feature, double limit, const double axis[3],
                                               const double point[3], AQVList<int>& faces) {
    if (!feature) return 0;
    TurnSegmentList segments;
    feature->CopyProfile(segments);
    if (segments.GetCount() != 1 || !segments[0]) return 0;
    const QVProfileSegment* segment = segments[0];
    // Only a straight bore (a cylinder, or a cone judged by its larger end) is a hole.
    if (GetCurveKind(QVCurve(segment->GetCurve())) != 0) return 1;
    const double r1 = RadiusAbout(StartOf(segment), axis, point), r2 = RadiusAbout(EndOf(segment), axis, point);
    // The larger end counts: with a limit of 10, a cone from 8 to 12 is measured as 12 and stays
    // turned.
    const double d = 2.0 * r1 > 2.0 * r2 + QV_RESABS ? 2.0 * r1 : 2.0 * r2;
    // The tolerance makes the limit inclusive, so a bore of exactly 10 at a limit of 10 is
    // converted.
    if (d < limit + QV_RESABS) {
        AQVList<int> all, element;
        feature->GetFaces(all);
        feature->GetElementFaces(element);
        for (int i = 0; i < all.GetCount(); ++i)
            if (!element.Find(all[i])) faces.AddUnique(all[i]);
    }
    return 1;
}

// Sends the bore one of two ways: to `kept` when no faces were collected, otherwise to
// `replacedBores` with its faces queued for hole recognition. It is not deleted here, since a hole
// may yet point to it.
int CMfgMillTurnProcess::ConvertInternalElement(CMfgTurnFeature* feature, double limit, const double axis[3],
                                                const double point[3], AQVList<int>& faces, CMfgPtrList& kept) {
    if (!feature) return 0;
    AQVList<int> own;
    CollectSmallBoreFaces(feature, limit, axis, point, own);
    if (own.GetCount() == 0) {
        kept.AddTail(feature);
        return 1;
    }
    faces.AddAllUnique(own);
    replacedBores.AddTail(feature);
    return 1;
}

// Cuts the end profile's own segments back to the far end of its last member. The members are read
// from the profile, so the shortened list must be set beforehand. With no members, or a last one
// that is no turned feature or has no segments, the profile is left as it is.
void CMfgMillTurnProcess::TrimEndProfileSegments(CMfgEndProfileFeature* profile) {
    CMfgPtrList members;
    profile->GetMemberFeatures(members);
    if (members.IsEmpty()) return;
    auto* last = dynamic_cast<CMfgTurnFeature*>(static_cast<CMfgFeature*>(members.GetAt(members.GetTailPosition())));
    if (!last) return;
    TurnSegmentList lastSegments;
    last->CopyProfile(lastSegments);
    if (lastSegments.GetCount() == 0 || !lastSegments[lastSegments.GetCount() - 1]) return;
    double base[3], direction[3];
    profile->GetAxisRefPos(base);
    profile->GetDirection(direction);
    const QVPosition from(base);
    const QVVector along(direction[0], direction[1], direction[2]);
    const QVPosition target = GetSegmentFarEnd(lastSegments[lastSegments.GetCount() - 1], from, along);
    TurnSegmentList own, kept;
    profile->CopyProfile(own);
    int reached = 0;
    for (int i = 0; i < own.GetCount(); ++i) {
        QVProfileSegment* segment = own[i];
        // Everything behind the segment that reached the target goes. If segments end at 5, 12 and
        // 20 along the axis and the last member ends at the same point as the second, the first
        // two stay and the third is deleted. If none reaches the target, all stay.
        if (reached) {
            delete segment;
            continue;
        }
        if (!segment) continue;
        kept.AddUnique(segment);
        if (GetSegmentFarEnd(segment, from, along) == target) reached = 1;
    }
    profile->SetProfile(kept);
}

// Members first, then the trim, which takes its target from the last member now set.
void CMfgMillTurnProcess::ReplaceEndProfileMembers(CMfgEndProfileFeature* profile, const CMfgPtrList& members) {
    profile->SetMemberFeatures(members);
    TrimEndProfileSegments(profile);
}

// Keeps in the profile the members ahead of the first selected one and releases the other
// unselected members to `kept`. From A, B, C, D with C selected, the profile keeps A and B, and D
// is released. With B selected, A alone is too few: the profile is deleted and A, C and D are
// released. The selected members are left to the caller.
int CMfgMillTurnProcess::TrimEndProfile(CMfgEndProfileFeature* profile, const CMfgPtrList& selected,
                                        CMfgPtrList& kept) {
    if (!profile) return 0;
    CMfgPtrList members, ahead;
    profile->GetMemberFeatures(members);
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;) {
        void* member = members.GetNext(pos);
        if (selected.Find(member)) break;
        ahead.AddTail(member);
    }
    if (ahead.GetCount() < 2) {
        // Its members are not deleted with it: they live on in the list or as replaced bores.
        CMfgPtrList none;
        profile->SetMemberFeatures(none);
        // Its relatives must let go of the profile before it is deleted, or they would keep a
        // dangling pointer.
        UnlinkFeatureFromRelatives(profile);
        delete profile;
        // Emptying the list makes the loop below release these members too, as no profile holds
        // them any more.
        ahead.RemoveAll();
    } else {
        ReplaceEndProfileMembers(profile, ahead);
        kept.AddTail(profile);
    }
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;) {
        void* member = members.GetNext(pos);
        if (!ahead.Find(member) && !selected.Find(member)) kept.AddTail(member);
    }
    return 1;
}

// Looks for small bores among the members; members that are no turned features are passed over.
// Without a small bore the profile is kept whole. Otherwise it is trimmed, and the selected
// members join `replacedBores` for the linking in ConvertSmallBores.
int CMfgMillTurnProcess::ConvertEndProfileMembers(CMfgEndProfileFeature* profile, double limit,
                                                  const double axis[3], const double point[3], AQVList<int>& faces,
                                                  CMfgPtrList& kept) {
    if (!profile) return 0;
    CMfgPtrList members, selected;
    profile->GetMemberFeatures(members);
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;) {
        auto* member = dynamic_cast<CMfgTurnFeature*>(static_cast<CMfgFeature*>(members.GetNext(pos)));
        AQVList<int> own;
        if (member) CollectSmallBoreFaces(member, limit, axis, point, own);
        // An empty list covers both a member of another kind and a bore that is too large.
        if (own.GetCount() == 0) continue;
        selected.AddTail(member);
        faces.AddAllUnique(own);
    }
    if (selected.IsEmpty()) {
        kept.AddTail(profile);
        return 1;
    }
    TrimEndProfile(profile, selected, kept);
    replacedBores.AddTailList(&selected);
    return 1;
}

// Runs the hole recognition for the given faces on a temporary copy of their body and appends the
// result to `found`. The body is taken from the first face, so all faces must belong to the same
// one. No faces, no body or a failed copy gives 0 before the recognition bracket is opened.
int CMfgMillTurnProcess::RecognizeHolesOnFaces(const AQVList<int>& faces, CMfgPtrList& found) {
    if (faces.GetCount() == 0) return 0;
    int part = GetBodyOfFace(QVFace(faces[0])).GetTag();
    if (part == 0) return 0;
    int copy = QVBody(part).Copy().GetTag();
    if (copy == 0) return 0;
    aqv_begin_body_recognition(part, "TRXL-AQV");
    {
        // The inner block ends the life of the local process, the mapper and the context before
        // the copy they worked with is deleted and the bracket is closed.
        CMfgLocalProcess local;
        local.SetRecognizeHoles(recognizeHoles);
        local.SetRecognizeCompoundHoles(recognizeCompoundHoles);
        local.SetRecognizePockets(0);
        local.SetIncludeFilletedPockets(0);
        local.SetSelectionMode(0);
        local.SetOptions(options);
        local.SetSelectedFaces(faces);
        CMfgHoleMapper mapper;
        mapper.SetMapCompoundHoles(recognizeCompoundHoles);
        mapper.SetMapSimpleHoles(recognizeHoles);
        mapper.SetLocalProcess(&local);
        CMfgMappingContext context(part);
        context.SetFaceMap(context.BuildFaceMap(&copy, &part));
        context.SetOptions(&options);
        AQVList<int> onCopy;
        // The mapper works on the copy, so the faces of the part are first replaced by their
        // counterparts there.
        context.TranslateFaceList(&part, &copy, faces, onCopy);
        int outBody = 0;
        mapper.MapLocal(onCopy, &copy, found, &outBody, &context);
    }
    QVBody(copy).DeleteBody();
    aqv_end_body_recognition(part);
    return found.GetCount();
}

// Finds the bore of each hole through the records on the hole's faces, so MarkFeatureFaces must
// have run and the marks must still be in place. Features that are no hole chains are skipped.
void CMfgMillTurnProcess::LinkHolesToReplacedFeatures(CMfgPtrList& found) {
    for (CMfgPtrList::POSITION pos = found.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(found.GetNext(pos));
        auto* chain = feature && feature->GetCategory() == 0 ? dynamic_cast<CMfgHoleChain*>(feature) : nullptr;
        if (!chain) continue;
        CMfgPtrList holes;
        chain->GetHoleFeatures(holes);
        for (CMfgPtrList::POSITION h = holes.GetHeadPosition(); h;) {
            auto* hole = static_cast<CMfgFeature*>(holes.GetNext(h));
            if (!hole) continue;
            AQVList<int> faces;
            hole->GetFaces(faces);
            for (int i = 0; i < faces.GetCount(); ++i) {
                CMfgFaceAttribute* mark = FindFaceFeatureAttrib(QVFace(faces[i]));
                CMfgPtrList listed;
                if (mark) mark->GetFeatures(listed);
                // The first feature recorded on a face is taken, and a later face overwrites an
                // earlier one: if faces 1 and 3 carry records, that of face 3 stands.
                if (!listed.IsEmpty()) hole->SetNextFeature(static_cast<CMfgFeature*>(listed.GetAt(listed.GetHeadPosition())));
            }
        }
    }
}

// Rebuilds `features` in four steps: sort out the small bores, recognize holes on their faces,
// link each hole to its bore, then dispose of the bores without a hole. Unchanged features keep
// their order.
void CMfgMillTurnProcess::ConvertSmallBores(const double axis[3], const double point[3], CMfgPtrList& features) {
    CMfgRecognitionOptions copy = options;
    CMfgTurnOptions turn;
    copy.GetTurnOptions(turn);
    const double limit = turn.GetMaxHoleDiameter();
    // A limit of zero means the option is off, and the list is left untouched.
    if (std::fabs(limit) < QV_RESABS) return;
    CMfgPtrList result;
    AQVList<int> holeFaces;
    // `replacedBores` may already hold bores from earlier calls. With 3 there before and 2 added
    // now, only the indices 3 and 4 are handled below.
    const int replacedBefore = replacedBores.GetCount();
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        if (feature->GetCategory() != 5) {
            result.AddTail(feature);
            continue;
        }
        CMfgPtrList kept;
        AQVList<int> faces;
        if (feature->GetType() == 19)
            ConvertInternalElement(dynamic_cast<CMfgTurnFeature*>(feature), limit, axis, point, faces, kept);
        else if (feature->GetType() == 22)
            ConvertEndProfileMembers(dynamic_cast<CMfgEndProfileFeature*>(feature), limit, axis, point, faces, kept);
        else
            kept.AddTail(feature);
        result.AddTailList(&kept);
        holeFaces.AddAllUnique(faces);
    }
    CMfgPtrList found;
    RecognizeHolesOnFaces(holeFaces, found);
    // The bores are recorded on their faces once the hole recognition, which ends with the
    // recognition bracket that drops such records, is over; each hole then finds its bore there.
    CMfgPtrList selected;
    int selectedIndex = 0;
    for (CMfgPtrList::POSITION pos = replacedBores.GetHeadPosition(); pos; ++selectedIndex) {
        void* bore = replacedBores.GetNext(pos);
        if (selectedIndex >= replacedBefore) selected.AddTail(bore);
    }
    MarkFeatureFaces(selected);
    LinkHolesToReplacedFeatures(found);
    result.AddTailList(&found);
    features.RemoveAll();
    features.AddTailList(&result);
    // The marks serve only to link the holes and are removed once that is done.
    ClearFeatureFaceMarks();
    // A replaced bore that no hole took as its next feature has no owner left: it goes now. The
    // others stay with the process, as a hole does not delete an internal element it points to.
    CMfgPtrList unclaimed;
    int index = 0;
    for (CMfgPtrList::POSITION pos = replacedBores.GetHeadPosition(); pos; ++index) {
        // The position is saved because GetNext has already moved on; removing at the saved one
        // leaves the iteration intact. The index counts visited entries, removed ones included, so
        // it still matches the old numbering.
        CMfgPtrList::POSITION at = pos;
        auto* bore = static_cast<CMfgFeature*>(replacedBores.GetNext(pos));
        if (index < replacedBefore || IsNextFeatureOfAny(found, bore)) continue;
        replacedBores.RemoveAt(at);
        unclaimed.AddTail(bore);
    }
    for (CMfgPtrList::POSITION pos = unclaimed.GetHeadPosition(); pos;) {
        auto* bore = static_cast<CMfgFeature*>(unclaimed.GetNext(pos));
        UnlinkFeatureFromRelatives(bore);
        delete bore;
    }
}

// Compares by pointer against the next feature of each hole in the chains. `feature` must not be
// null, as a hole without a next feature would then match.
int CMfgMillTurnProcess::IsNextFeatureOfAny(CMfgPtrList& chains, CMfgFeature* feature) {
    for (CMfgPtrList::POSITION pos = chains.GetHeadPosition(); pos;) {
        auto* chain = dynamic_cast<CMfgHoleChain*>(static_cast<CMfgFeature*>(chains.GetNext(pos)));
        if (!chain) continue;
        CMfgPtrList holes;
        chain->GetHoleFeatures(holes);
        for (CMfgPtrList::POSITION h = holes.GetHeadPosition(); h;) {
            auto* hole = static_cast<CMfgFeature*>(holes.GetNext(h));
            CMfgFeature* next = nullptr;
            if (hole) hole->GetNextFeature(next);
            if (next == feature) return 1;
        }
    }
    return 0;
}
