// The runs of the hole recognizer: over all faces of a body, the main pass over a face list, and
// a run over given faces that grows the holes found into neighbouring faces.
#include <cmath>
#include <cstdint>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVBody.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "holes/recognizer/HoleRecognizerSupport.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

namespace {

// The handler's answer is handed back unchanged. Callers treat 0 as the application's request to
// stop.
int HrNotify(int index, void* data) {
    return aqv_notify_application(make_category_error_code(WHL_EVENT_CATEGORY, index), data);
}

// The tag itself travels as the pointer's value, so a handler must convert it back and never
// follow it. Other events here pass the address of a real int.
void* HrTagAsData(int tag) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(tag)); }

}  // namespace

// RecognizeFaces leaves the attributes on the body, so they are removed here once the pass is
// over. The result is 1 even if the application stopped the pass midway.
int QVHoleRecognizer::RecognizeBody(int body, AQVList<QVHoleFeature*>& features) {
    QVTagList tags;
    QVBody(body).GetAllFaces(tags);
    AQVList<int> faces;
    for (int i = 0; i < tags.GetCount(); ++i) faces.Add(tags[i]);
    const int result = RecognizeFaces(faces, features);
    RemoveHoleAttributesFromBody(body);
    return result;
}

// The caller's list is used up as a work list and is empty on return, however the run ends. Only a
// refusal at the first event gives 0; a later stop keeps the features found so far, and they are
// still merged.
int QVHoleRecognizer::RecognizeFaces(AQVList<int>& faces, AQVList<QVHoleFeature*>& features) {
    const int initial = faces.GetCount();
    int count = initial;
    if (HrNotify(HOLE_EVENT_CHAINS_TO_PROCESS, &count) == 0) {
        faces.RemoveAll();
        return 0;
    }
    while (faces.GetCount() > 0) {
        const int face = faces[0];
        if (HrNotify(HOLE_EVENT_FACE_PROCESSED, HrTagAsData(face)) == 0) break;
        // Counts the faces gone from the list, including those taken along by earlier seeds: 10 at
        // the start and 7 left reports 3.
        int taken = initial - faces.GetCount();
        if (HrNotify(HOLE_EVENT_POST_SUPPRESS, &taken) == 0) break;
        // The seed must leave the list before it is examined, because many exits of
        // ExamineSeedFace take nothing from pending and the loop would then never end.
        faces.remove(0);
        if (ExamineSeedFace(face, faces, features) < 0) break;
    }
    if (options.GetMergeDisconnectedHoles()) MergeDisconnectedHoles(features);
    faces.RemoveAll();
    return 1;
}

// Turns one seed face into a candidate by finding its two ends, then leaves all further decisions
// to CommonTail. Spheres go their own way, two outer loops make a closed tube, and with one outer
// loop the number of full boundaries decides between tube, tip and partial hole. Returns 0 for no
// feature, 1 for a feature and -1 when the application asks to stop.
int QVHoleRecognizer::ExamineSeedFace(int tag, AQVList<int>& pending, AQVList<QVHoleFeature*>& features) {
    const QVFace face(tag);
    QVHoleCandidate candidate;
    int faceClass = HFC_NONE;
    ClassifyHoleFace(face, faceClass);
    if (faceClass == HFC_NONE) {
        if (options.GetDiagnoseFaces()) {
            int type = 7, approximated = 0;
            face.GetSurfaceType(type, approximated);
            if (type == MIL_SURFACE_PLANE) RecordDiagnosis(tag, WHL_DIAG_PLANE_FACE);
            else if (type == MIL_SURFACE_OTHER || type == MIL_SURFACE_EXTRUSION)
                RecordDiagnosis(tag, WHL_DIAG_SPLINE_FACE);
        }
        return 0;
    }
    if (faceClass == HFC_REVOLVED_APPROX) return 0;
    candidate.faceClass = faceClass;
    candidate.isPartialCandidate = 0;

    if (faceClass == HFC_SPHERICAL || faceClass == HFC_SPHERICAL_APPROX) {
        if (!options.GetRecognizeSphericalHole()) {
            RecordDiagnosis(tag, WHL_DIAG_SPHERICAL_HOLE);
            return 0;
        }
        if (!RecognizeSphericalHole(face, pending, candidate)) return 0;
        return CommonTail(tag, candidate, features);
    }
    // The range test relies on the enumerators from HFC_CYLINDRICAL to HFC_TOROIDAL_APPROX
    // standing together in order.
    if (faceClass < HFC_CYLINDRICAL || faceClass > HFC_TOROIDAL_APPROX) return 0;
    const int torus = faceClass == HFC_TOROIDAL || faceClass == HFC_TOROIDAL_APPROX;

    QVTagList outer, inner;
    GetFaceOuterInnerLoops(face, &outer, &inner);
    // Two outer loops mean that the face closes around the axis, with one loop at each end.
    if (outer.GetCount() == 2) {
        AQVList<int> segment;
        int loop1 = 0, loop2 = 0;
        // Without propagation the seed is the whole segment and its own loops are the ends.
        // Otherwise the segment grows first, the ends are sought on the grown set, and its faces
        // leave pending so that they do not start the same hole again.
        if (!options.GetVertexPropagation()) {
            loop1 = outer[0];
            loop2 = outer[1];
            segment.Add(tag);
        } else {
            GrowSplitFaces(face, segment);
            FindEndLoopsOfFaces(segment, loop1, loop2);
            pending.RemoveList(segment);
        }
        QVRegion region(segment, 1);
        candidate.faces.AddAll(segment);
        if (torus) {
            AQVList<QVBoundary*> full;
            SelectFullBoundaries(region.GetBoundaryList(), full, candidate);
            if (full.GetCount() == 0) return 0;
        }
        QVTagList c1, c2;
        // A loop tag of 0 means that no loop was found for that end, which then simply has no
        // co-edges.
        if (loop1) QVLoop(loop1).GetCoEdges(c1);
        if (loop2) QVLoop(loop2).GetCoEdges(c2);
        for (int i = 0; i < c1.GetCount(); ++i) candidate.end1CoEdges.Add(c1[i]);
        for (int i = 0; i < c2.GetCount(); ++i) candidate.end2CoEdges.Add(c2[i]);
        candidate.wrapAngle = HOLE_FULL_TURN;
        return CommonTail(tag, candidate, features);
    }
    if (outer.GetCount() != 1) return 0;

    AQVList<int> segment;
    segment.Add(tag);
    if (options.GetMergeSplitFaces() == 1) {
        AQVList<int> excluded;
        CollectSplitFaces(face, segment, excluded);
    }
    candidate.faces.AddAll(segment);
    QVRegion region(segment, 1);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    if (boundaries.GetCount() == 0) return 0;
    AQVList<QVBoundary*> full;
    SelectFullBoundaries(boundaries, full, candidate);
    // From here on the merged faces are used up even if the candidate is dropped below; otherwise
    // each piece would start the same attempt again.
    pending.RemoveList(segment);
    if (torus && boundaries.GetCount() == 2 && full.GetCount() == 0) return 0;
    if (full.GetCount() > 2) {
        ChooseFarthestBoundaries(full, candidate);
        return CommonTail(tag, candidate, features);
    }
    // Two full boundaries are the same case as two outer loops, except that the tube is pieced
    // together from faces that each go only part of the way round.
    if (full.GetCount() == 2) {
        if (!full[0] || !full[1]) return 0;
        GetFinCoEdgeTags(*full[0], candidate.end1CoEdges);
        GetFinCoEdgeTags(*full[1], candidate.end2CoEdges);
        candidate.wrapAngle = HOLE_FULL_TURN;
        return CommonTail(tag, candidate, features);
    }
    int apexEnd = 0;
    if (full.GetCount() == 1) {
        // A torus may close on itself at its other end without further proof; anything else has to
        // pass the cone test.
        apexEnd = torus;
        if (!apexEnd) {
            apexEnd = 1;
            // Every outer loop must lie on a true cone (the other end is its apex).
            for (int i = 0; i < outer.GetCount() && apexEnd; ++i) {
                double radius = 0.0, halfAngle = 0.0;
                QVUnitVector axis;
                QVPosition point;
                const QVFace loopFace = QVLoop(outer[i]).GetFace();
                // A cylinder has a half angle of 0 and no apex, so it fails here and goes on to be
                // tried as a partial hole.
                if (!loopFace.GetConeParams(point, radius, halfAngle, axis).IsOk() ||
                    std::fabs(halfAngle) < QV_RESABS)
                    apexEnd = 0;
            }
        }
    }
    if (apexEnd && full[0]) {
        // The full boundary becomes end 2, and end 1 stays without co-edges because the tip has
        // none.
        GetFinCoEdgeTags(*full[0], candidate.end2CoEdges);
        candidate.wrapAngle = GetBoundaryWrapAngle(full[0], candidate);
        return CommonTail(tag, candidate, features);
    }

    // What remains goes only part of the way round the axis. One boundary then holds both end arcs
    // and the side edges, and the steps below have to tell them apart.
    ChoosePartialBoundary(boundaries, candidate);
    if (!candidate.partialBoundary) return 0;
    {
        // The axis is needed now, since the fins are sorted by their position along it.
        double radius = 0.0, halfAngle = 0.0;
        QVPosition point;
        GetHoleFaceGeometry(face, faceClass, radius, halfAngle, candidate.axis, point);
        candidate.axisPoint = point;
    }
    const AQVList<QVFin*>& fins = *candidate.partialBoundary;
    if (fins.GetCount() < 2) return 0;
    AQVList<int> e1, e2;
    if (options.GetRecognizeMixedTypeHole() && HasMixedTorusSides(candidate)) SplitTorusBoundaryEnds(candidate, e1, e2);
    // If the torus split leaves either end empty, its partial result is thrown away and both ends
    // are found from the axial positions instead.
    if (e1.GetCount() == 0 || e2.GetCount() == 0) {
        e1.RemoveAll();
        e2.RemoveAll();
        std::vector<QVPosition> axial;
        std::vector<int> tags;
        for (int i = 0; i < fins.GetCount(); ++i) {
            if (!fins[i]) continue;
            const QVCoEdge& c = fins[i]->GetCoEdge();
            const QVPosition s = GetCoEdgeStartPos(c).project(candidate.axisPoint, candidate.axis);
            const QVPosition e = GetCoEdgeEndPos(c).project(candidate.axisPoint, candidate.axis);
            const QVPosition m = c.GetMidPos().project(candidate.axisPoint, candidate.axis);
            // Each fin is reduced to one point on the axis, the mean of its projected start, end
            // and midpoint. On a hole from 0 to 10, an arc at the top gives 10, while a straight
            // side edge gives (0 + 10 + 5) / 3 = 5 and so cannot pass for an end.
            axial.push_back(QVPosition((s.x() + e.x() + m.x()) / 3.0, (s.y() + e.y() + m.y()) / 3.0,
                                       (s.z() + e.z() + m.z()) / 3.0));
            tags.push_back(c.GetTag());
        }
        size_t bi = 0, bj = 0;
        double best = 0.0;
        for (size_t i = 0; i < axial.size(); ++i)
            for (size_t j = i + 1; j < axial.size(); ++j) {
                const double d = axial[i].distance(axial[j]);
                // The two fins farthest apart along the axis mark the ends. The margin keeps the
                // first pair found when others are equally far apart, so rounding does not change
                // the choice.
                if (d > best + 1e-8) best = d, bi = i, bj = j;
            }
        if (axial.empty()) return 0;
        e1.Add(tags[bi]);
        e2.Add(tags[bj]);
        const QVPosition p1 = axial[bi], p2 = axial[bj];
        // With coinciding ends each matching fin would fall to the first one, so nothing is
        // gathered.
        if (!POSEQ(p1, p2, 1e-8)) {
            for (size_t i = 0; i < axial.size(); ++i) {
                // An end arc may be split into several edges. With fins at 0, 0, 5 and 10, end 1
                // gets both at 0, end 2 the one at 10, and the side edge at 5 goes to neither.
                if (POSEQ(axial[i], p1, 1e-8)) e1.AddUnique(tags[i]);
                else if (POSEQ(axial[i], p2, 1e-8)) e2.AddUnique(tags[i]);
            }
        }
        // Where the boundary touches the axis the hole has narrowed to a point, so the end nearer
        // to that point loses its co-edges. At equal distances it is end 1.
        if (candidate.axisTouched) {
            if (candidate.axisTouchPoint.distance(p1) > candidate.axisTouchPoint.distance(p2) + 1e-8)
                e2.RemoveAll();
            else
                e1.RemoveAll();
        }
    }
    candidate.end1CoEdges = e1;
    candidate.end2CoEdges = e2;
    // isPartialCandidate switches on the open-side checks and the interaction marks, while
    // isPartial selects the partial boss option in CommonTail. Both have to be set before that
    // call.
    candidate.isPartialCandidate = 1;
    candidate.isPartial = 1;
    candidate.wrapAngle = GetBoundaryWrapAngle(candidate.partialBoundary, candidate);
    return CommonTail(tag, candidate, features);
}

// All routes meet here, and the order of the steps matters. The volume type comes first because
// the gates after it depend on it, the end and bottom lists are filled before the protrusion tests
// read them, and the extents are computed before the diameter is judged. A feature is created only
// once every gate has passed.
int QVHoleRecognizer::CommonTail(int tag, QVHoleCandidate& candidate, AQVList<QVHoleFeature*>& features) {
    ComputeVolumeType(candidate);
    if (!MatchesRequiredDirection(candidate)) return 0;
    if (candidate.volumeType == HVT_UNKNOWN) {
        RecordDiagnosis(tag, WHL_DIAG_VOLUME_TYPE_UNKOWN);
        return 0;
    }
    if (!CheckPartialBossWrap(candidate, candidate.wrapAngle)) return 0;
    if (candidate.volumeType == HVT_MIXED && !options.GetRecognizeMixedTypeHole()) {
        RecordDiagnosis(tag, WHL_DIAG_MIXED_VOLUME_HOLE);
        return 0;
    }
    if (candidate.volumeType == HVT_PROTRUSION) {
        if (candidate.isPartial && !options.GetRecognizePartialBoss()) {
            RecordDiagnosis(tag, WHL_DIAG_PARTIAL_HOLE);
            return 0;
        }
        // An unwanted full boss is dropped without a diagnosis, unlike a partial one.
        if (!candidate.isPartial && !options.GetRecognizeBoss()) return 0;
    }
    CollectEndFaces(candidate);
    FindBottomFacesBeyondRim(candidate);
    if (candidate.volumeType == HVT_DEPRESSION) {
        if (candidate.isPartialCandidate && !CheckPartialHole(candidate)) return 0;
        // This has to run even when protrusions are allowed, because it also sets the
        // interactsWithOther flag tested below.
        const int h = HasProtrusionInHole(candidate);
        if (h && !options.GetRecognizeHoleWithProtrusion()) {
            RecordDiagnosis(tag, WHL_DIAG_PROTRUSION_IN_HOLE);
            return 0;
        }
        if (candidate.interactsWithOther && !options.GetRecognizePartialHoleWithInteraction()) {
            RecordDiagnosis(tag, WHL_DIAG_PARTIAL_HOLE_INTERACTION);
            return 0;
        }
        candidate.hasProtrusion = h ? 1 : 0;
    }
    ClassifyEnds(candidate);
    // A candidate with kind 0 at both ends has no usable end and is dropped without a diagnosis.
    if (candidate.end1Kind == 0 && candidate.end2Kind == 0) return 0;
    ComputeExtents(candidate);
    if (!IsWithinDiameterLimit(candidate)) {
        RecordDiagnosis(tag, WHL_DIAG_HOLE_DIAMETER_IS_MORE);
        return 0;
    }
    QVHoleFeature* feature = CreateHoleFeature(candidate, features);
    // The handler receives the finished feature. An answer of 0 does not undo it; the -1 only
    // keeps RecognizeFaces from taking another seed.
    if (aqv_notify_application(make_category_error_code(WHL_EVENT_CATEGORY, HOLE_EVENT_POST_FEATURE_RECOG), feature) ==
        0)
        return -1;
    return 1;
}

// Takes one seed at a time and lets each hole found grow as far as the settings allow before the
// next seed is tried. The caller's list is the work list and ends up empty; 0 is returned only
// when it was empty from the start.
int QVHoleRecognizer::RecognizeFacesWithNeighbours(AQVList<int>& faces, AQVList<QVHoleFeature*>& features,
                                                   HoleGrowthSettings& settings) {
    if (faces.GetCount() == 0) return 0;
    // The body is looked up now because the list will be empty by the time its attributes are
    // removed.
    const int body = GetBodyOfFace(QVFace(faces[0])).GetTag();
    if (settings.addAdjacentFaces) {
        AQVList<int> around;
        // Adds a single ring of neighbours, gathered in a list of its own so that the new faces do
        // not bring in theirs.
        HrNeighbourFacesOfList(faces, around);
        faces.AddAllUnique(around);
    }
    while (faces.GetCount() > 0) {
        const int seed = faces[0];
        // RecognizeFaces empties the list it is given, so the seed goes in a list of its own and
        // the remaining faces stay in place.
        AQVList<int> single;
        single.Add(seed);
        AQVList<QVHoleFeature*> found;
        RecognizeFaces(single, found);
        // Remove takes a tag, whereas the lower-case remove takes an index. The seed must go even
        // when nothing was found, or the loop would not advance.
        faces.Remove(seed);
        if (found.GetCount() == 0) continue;
        features.AddAll(found);
        ExpandToNeighbours(found, features, faces, settings);
        // Growth may have claimed faces that are still waiting, so the faces of all features so
        // far are struck off and do not become seeds for a second copy.
        for (int i = 0; i < features.GetCount(); ++i) {
            if (!features[i]) continue;
            AQVList<int> own;
            features[i]->GetAllFaces(own, 0);
            faces.RemoveList(own);
        }
    }
    // The merging inside RecognizeFaces saw only the features of one small call; this one sees
    // them all.
    if (options.GetMergeDisconnectedHoles()) MergeDisconnectedHoles(features);
    if (body) RemoveHoleAttributesFromBody(body);
    if (options.GetDiagnoseFaces()) {
        // Diagnoses of faces that did end up in a feature are cleared first, so that the groups
        // are built only from what is left.
        ForgetDiagnosesOfFeatures(features);
        GroupDiagnoses();
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Growth into neighbouring faces.

int QVHoleRecognizer::CollectNeighbourFaces(AQVList<QVHoleFeature*>& features, AQVList<int>& out) const {
    // The hole's own faces are gathered first and the ring around them is taken afterwards, so
    // that the result holds neighbours only.
    AQVList<int> gathered;
    for (int i = 0; i < features.GetCount(); ++i) {
        QVHoleFeature* f = features[i];
        if (!f) continue;
        gathered.AddAllUnique(f->GetFaces());
        gathered.AddAllUnique(f->GetEnd1BottomFaces());
        gathered.AddAllUnique(f->GetEnd2BottomFaces());
        for (const AQVList<int>* ends : {&f->GetEnd1Faces(), &f->GetEnd2Faces()}) {
            for (int k = 0; k < ends->GetCount(); ++k) {
                const QVFace e((*ends)[k]);
                if (GetFaceSurfaceKind(e) != 0) continue;
                QVTagList outer;
                GetFaceLoopEdges(e, &outer, nullptr);
                for (int c = 0; c < outer.GetCount(); ++c) {
                    const int code = QVCoEdge(outer[c]).GetConvexity();
                    // A planar end face is treated as part of the hole as soon as one outer edge
                    // has code 1 or 3, which lets the search reach past it to the faces on its far
                    // side. Other end faces are not gathered and may themselves turn up as
                    // neighbours.
                    if (code == 1 || code == 3) {
                        gathered.AddUnique(e.GetTag());
                        break;
                    }
                }
            }
        }
    }
    if (gathered.GetCount() == 0) return 1;
    QVRegion region(gathered, 1);
    AQVList<int> neighbours;
    region.GetNeighbourFaces(neighbours);
    for (int i = 0; i < neighbours.GetCount(); ++i)
        if (!gathered.Find(neighbours[i])) out.AddUnique(neighbours[i]);
    return 1;
}

// Two features touch when a face of one is adjacent to a face of the other. The neighbour list
// leaves out the first feature's own faces, so a face that both contain does not count by itself.
int QVHoleRecognizer::FeaturesTouch(QVHoleFeature* a, QVHoleFeature* b) const {
    if (!a || !b) return 0;
    AQVList<int> fa, fb, around;
    a->GetAllFaces(fa, 0);
    b->GetAllFaces(fb, 0);
    HrNeighbourFacesOfList(fa, around);
    for (int i = 0; i < around.GetCount(); ++i)
        if (fb.Find(around[i])) return 1;
    return 0;
}

// Spreads outwards in rounds from the group. If B touches group member A, C touches only B, and D
// touches none of them, the first round adds B, the second adds C, and the third finds nothing and
// ends with D left out. The function takes over both list objects and deletes them, but not the
// features they point to.
int QVHoleRecognizer::GroupTouchingFeatures(AQVList<QVHoleFeature*>* group, AQVList<QVHoleFeature*>* candidates,
                                            AQVList<QVHoleFeature*>& out) const {
    AQVList<QVHoleFeature*> g = *group, k = *candidates;
    delete group;
    delete candidates;
    while (true) {
        AQVList<QVHoleFeature*> touching, rest;
        for (int i = 0; i < k.GetCount(); ++i) {
            int touches = 0;
            for (int j = 0; j < g.GetCount() && !touches; ++j) touches = FeaturesTouch(k[i], g[j]);
            if (touches) touching.AddUnique(k[i]);
            else rest.Add(k[i]);
        }
        out.AddAll(touching);
        if (touching.GetCount() == 0 || rest.GetCount() == 0) break;
        // Only the newest ring is compared in the next round, because the rest has already failed
        // against the earlier ones.
        g = touching;
        k = rest;
    }
    return 1;
}

// Mode 0 does not grow, mode 1 keeps only neighbours on the same axis, and mode 2 keeps only
// features connected to the growing group. Each call starts from the features that the previous
// one added, and the recursion ends when a round brings no new face or feature.
int QVHoleRecognizer::ExpandToNeighbours(AQVList<QVHoleFeature*>& added, AQVList<QVHoleFeature*>& all,
                                         AQVList<int>& pending, const HoleGrowthSettings& settings) {
    if (settings.mode == 0) return 1;
    AQVList<int> n;
    CollectNeighbourFaces(added, n);
    if (n.GetCount() == 0) return 1;
    if (settings.mode == 1) {
        for (int i = 0; i < added.GetCount(); ++i) {
            QVHoleParam* param = added[i] ? added[i]->GetHoleParam() : nullptr;
            if (!param) continue;
            double av[3] = {0.0, 0.0, 0.0};
            param->GetAxis(av);
            const QVUnitVector axis(QVVector(av[0], av[1], av[2]));
            QVPosition axisPoint;
            param->GetAxisPoint(axisPoint);
            AQVList<int> keep;
            for (int k = 0; k < n.GetCount(); ++k) {
                int kind = 7, approximated = 0;
                QVPosition point;
                QVUnitVector faceAxis;
                double first = 0.0, second = 0.0;
                GetFaceSurfaceData(QVFace(n[k]), kind, approximated, point, faceAxis, first, second);
                const double tolerance = approximated ? QV_SPLINE_POS_TOL : QV_RESABS;
                // A sphere has no axis of its own, so it borrows the hole's axis when its centre
                // lies on it; otherwise the axis comparison below would have nothing valid to
                // compare.
                if (kind == 2) {
                    if (!options.GetRecognizeSphericalHole()) continue;
                    if (point.is_on_line(axis, axisPoint)) faceAxis = axis;
                }
                if (!IdenticalAxis(point, faceAxis, axisPoint, axis, tolerance)) continue;
                keep.Add(n[k]);
            }
            n = keep;
        }
    }
    // Faces still pending get their turn as seeds in the outer loop, and faces of known features
    // would only yield the same holes again.
    n.RemoveList(pending);
    for (int i = 0; i < all.GetCount(); ++i)
        if (all[i]) n.RemoveList(all[i]->GetFaces());
    if (n.GetCount() == 0) return 1;
    AQVList<int> copy = n;
    AQVList<QVHoleFeature*> m;
    RecognizeFaces(copy, m);
    if (m.GetCount() == 0) return 1;
    if (settings.mode == 2) {
        AQVList<QVHoleFeature*> touching;
        // The callee deletes the lists it receives, so it gets heap copies; m itself is still
        // needed to find the features to delete.
        GroupTouchingFeatures(new AQVList<QVHoleFeature*>(added), new AQVList<QVHoleFeature*>(m), touching);
        // Features that do not touch the growing group are not kept.
        for (int i = 0; i < m.GetCount(); ++i)
            if (!touching.Find(m[i])) delete m[i];
        // The old m now holds pointers to deleted features, so it has to be replaced before it is
        // added to all.
        m = touching;
        if (m.GetCount() == 0) return 1;
    }
    // The new features must be in all before the next round, which uses that list to leave their
    // faces out.
    all.AddAll(m);
    return ExpandToNeighbours(m, all, pending, settings);
}
