// Groove signature matching: every signature of the enabled families is laid along every
// candidate chain; a match that passes the acceptance tests is committed and reported. A second
// pass led by the built-in "Generic Groove" catches grooves that no family describes.
#include <cmath>
#include <cstring>

#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvConstraint.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "turning/callback/AqvTurnCallback.h"

namespace {

constexpr const char* kGeneric = "Generic Groove";

bool IsGeneric(const aaqv::AaqvSignature* s) { return s && std::strcmp(s->GetName(), kGeneric) == 0; }

aaqv::AaqvSignature* SignatureAt(AQV_Lin_List& list, int i) {
    return static_cast<aaqv::AaqvSignature*>(static_cast<::AaqvSignature*>(list[i]));
}

int CandidateHoldsEntities(const AaqvFeature* f) { return f && f->GetEntityCount() > 0 ? 1 : 0; }

}  // namespace

int AaqvGrooveRecogniser::MatchGrooves(AQV_Lin_List& candidates, AQV_Lin_List& accepted) {
    if (m_nearStraightAngle != 0.0) {
        const int on = 1;
        aaqv::SetVertexAngleLimit(&on, &m_nearStraightAngle);
    }
    // Undercut arcs are split before any signature is laid; the chains are then cut afresh.
    DetectUndercutArcs();
    if (SplitUndercutArcs(candidates)) {
        for (int i = 0; i < candidates.num_entry(); ++i) delete static_cast<AaqvFeature*>(candidates[i]);
        candidates.clear();
        BuildCandidates(candidates);
    }
    int proceed = 1;
    const int a = MatchSignatures(candidates, accepted, proceed, 0);
    if (proceed != 1) return 0;
    const int b = m_options.genericPass == 1 ? MatchSignatures(candidates, accepted, proceed, 1) : 1;
    return proceed == 1 && a && b ? 1 : 0;
}

int AaqvGrooveRecogniser::MatchSignatures(AQV_Lin_List& candidates, AQV_Lin_List& accepted, int& proceed,
                                          int genericFirst) {
    AQV_Lin_List signatures;
    int r0 = aqv_call_turn_callback(0, &signatures);
    if (m_options.vGrooves == 1) aqv_call_turn_callback(1, &signatures);
    if (m_options.contourGrooves == 1) aqv_call_turn_callback(3, &signatures);
    if (m_options.radiusGrooves == 1) aqv_call_turn_callback(2, &signatures);
    if (m_options.dovetailGrooves == 1) aqv_call_turn_callback(5, &signatures);
    auto* generic = new aaqv::AaqvSignature(kGeneric);
    if (genericFirst) {
        signatures.ins(static_cast<::AaqvSignature*>(generic), 0);
        r0 = 1;
    } else {
        signatures.push(static_cast<::AaqvSignature*>(generic));
    }
    int genericMatched = 0;
    if (r0 && signatures.num_entry() > 0 && candidates.num_entry() > 0) {
        for (int c = 0; c < candidates.num_entry() && proceed == 1; ++c) {
            auto* f = static_cast<AaqvFeature*>(candidates[c]);
            if (!f) continue;
            // Every commit takes entities out of the chain or the profile, so the repeated scans end.
            for (int again = 1; again && proceed == 1;) {
                again = 0;
                for (int g = 0; g < signatures.num_entry() && CandidateHoldsEntities(f) && proceed == 1; ++g) {
                    aaqv::AaqvSignature* sig = SignatureAt(signatures, g);
                    if (!sig) continue;
                    if (!genericFirst && IsGeneric(sig) && !genericMatched) continue;
                    if (genericFirst && !IsGeneric(sig) && !genericMatched) continue;
                    int start = 0;
                    for (int steps = 0; steps < 100000 && CandidateHoldsEntities(f); ++steps) {
                        int begin = start, end = 0;
                        AaqvFeature* s = MatchSignatureAt(f, sig, begin, end);
                        if (!s) break;
                        AaqvFeature* chosen = s;
                        int chosenStart = begin, chosenEnd = end;
                        const int separate = ShoulderTest(s);
                        if (separate) {
                            // The first signature that matches next to this one, after it and then
                            // before it, decides: a neighbour that is no shoulder takes its place.
                            bool decided = false;
                            auto tryNeighbour = [&](int startAt, bool after) {
                                for (int h = 0; h < signatures.num_entry() && !decided; ++h) {
                                    int nb = startAt, ne = 0;
                                    AaqvFeature* n = MatchSignatureAt(f, SignatureAt(signatures, h), nb, ne);
                                    if (!n) continue;
                                    if (after ? nb != end : ne != begin) {
                                        delete n;
                                        continue;
                                    }
                                    decided = true;
                                    if (ShoulderTest(n)) {
                                        delete n;
                                    } else {
                                        chosen = n;
                                        chosenStart = nb;
                                        chosenEnd = ne;
                                    }
                                }
                            };
                            tryNeighbour(end, true);
                            tryNeighbour(0, false);
                        }
                        if (chosen != s) delete s;
                        if (IsGeneric(sig)) genericMatched = 1;
                        // A groove whose volume cannot be made is still reported; the chain then
                        // only gives up its entities up to the groove's end.
                        const int committed = BuildGrooveVolume(chosen) &&
                                                      CommitGroove(f, chosenStart, chosen, candidates)
                                                  ? 1
                                                  : ReleaseChainUpToGroove(f, chosen);
                        if (committed) {
                            accepted.push(chosen);
                            if (aqv_call_turn_callback(12, chosen) == 0) proceed = 0;
                            again = 1;
                            start = 0;
                            if (proceed != 1) break;
                            continue;
                        }
                        delete chosen;
                        start = chosenEnd;
                        (void)chosenEnd;
                        break;
                    }
                }
            }
        }
    }
    if (!m_profile) {
        signatures.clear();
        delete generic;
        return 0;
    }
    m_profile->ResetStartEdge();
    signatures.remove(static_cast<::AaqvSignature*>(generic));
    delete generic;
    const int result = aqv_call_turn_callback(4, &signatures);
    // A callback that does not release the list leaves the library's templates to be freed here.
    if (signatures.num_entry() > 0) aaqv::aqv_groove_template_library(4, &signatures);
    ResolveGrooveNesting(accepted);
    return result;
}

void AaqvGrooveRecogniser::FindContainingGrooves(const AaqvFeature* groove, AQV_Lin_List& grooves,
                                                 AQV_Lin_List& containers) {
    if (!groove || groove->GetEdgeCount() == 0) return;
    const AaqvEdge* first = groove->GetEdge(0);
    const AaqvEdge* last = groove->GetEdge(groove->GetEdgeCount() - 1);
    if (!first || !last || first->GetCoEdge().IsNull() || last->GetCoEdge().IsNull()) return;
    const QVPosition m1 = first->GetCoEdge().GetEndPos().GetValue();
    const QVPosition m2 = last->GetCoEdge().GetStartPos().GetValue();
    for (int i = 0; i < grooves.num_entry(); ++i) {
        auto* h = static_cast<AaqvFeature*>(grooves[i]);
        if (!h || h == groove) continue;
        const AaqvEdge* bottom = h->GetBottomIndex() < 0 ? nullptr : h->GetEdge(h->GetBottomIndex());
        if (!bottom || bottom->GetCoEdge().IsNull()) continue;
        const QVPosition s = bottom->GetCoEdge().GetStartPos().GetValue();
        const QVPosition e = bottom->GetCoEdge().GetEndPos().GetValue();
        const double length = bottom->GetLength();
        const auto onBottom = [&](const QVPosition& m) {
            return std::fabs(s.distance(m) + m.distance(e) - length) < QV_RESABS;
        };
        if (onBottom(m1) && onBottom(m2)) containers.push(h);
    }
}

void AaqvGrooveRecogniser::ResolveGrooveNesting(AQV_Lin_List& accepted) {
    for (int i = 0; i < accepted.num_entry(); ++i) {
        auto* g = static_cast<AaqvFeature*>(accepted[i]);
        if (!g) continue;
        AQV_Lin_List containers;
        FindContainingGrooves(g, accepted, containers);
        // Of several containers the one with the shortest bottom holds the groove most closely;
        // the parent links then form a tree from the outermost groove inwards.
        AaqvFeature* parent = nullptr;
        double shortest = 0.0;
        for (int k = 0; k < containers.num_entry(); ++k) {
            auto* h = static_cast<AaqvFeature*>(containers[k]);
            const double length = h->GetEdge(h->GetBottomIndex())->GetLength();
            if (!parent || length < shortest - QV_RESABS) {
                parent = h;
                shortest = length;
            }
        }
        if (parent && parent->GetPartner() != g) g->SetPartner(parent);
    }
}

int AaqvGrooveRecogniser::ShoulderTest(AaqvFeature* groove) { return groove ? groove->HasSeparateWalls() : 0; }
