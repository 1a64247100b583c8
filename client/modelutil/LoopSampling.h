// Loops of a face sampled into polylines in the parameter plane of the face's surface, the cache of
// one face's samples, and the sample-based collection of the co-edges that lie across a face from a
// reference co-edge.
//
// A polyline holds, for each co-edge of the loop in loop order, points (u, v, 0) from its start to
// its end; on a periodic surface each point is brought within half a period of the one before it,
// so a polyline runs on without jumps across the seam. Loop codes: 0 outer loop, 1 inner loop.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"

#include <map>
#include <vector>

struct LoopSamplePoint {
    int coedge = 0;
    QVPosition uv;
};

struct LoopPolyline {
    int loop = 0;
    std::vector<LoopSamplePoint> points;
};

typedef std::vector<LoopPolyline> LoopSamples;
typedef std::map<int, int> LoopCodes;

// The samples of one face, owned by the caller, who keeps one cache per face.
class LoopSampleCache {
public:
    int IsEmpty() const { return m_face == 0 && m_samples.empty() ? 1 : 0; }
    void Load(int& face, LoopSamples& samples, LoopCodes& codes) const {
        face = m_face;
        samples = m_samples;
        codes = m_codes;
    }
    void Store(int face, const LoopSamples& samples, const LoopCodes& codes) {
        m_face = face;
        m_samples = samples;
        m_codes = codes;
    }

private:
    int m_face = 0;
    LoopSamples m_samples;
    LoopCodes m_codes;
};

// The loop alone when it is not null; else the face's outer loops and, with includeInner 1, its
// inner loops.
QVTagList GetLoopsToSample(const QVFace& face, const QVLoop& loop, int includeInner);
// Appends one polyline per loop (straight co-edges by their two ends, curved ones by 17 points)
// and the code of each loop.
void SampleLoops(const QVTagList& loops, LoopSamples& samples, LoopCodes& codes);
// The samples with no segment longer than the step (points added evenly along longer ones, at
// most 1000 per segment); unchanged for a step that is not positive (-1).
LoopSamples ResampleLoops(const LoopSamples& samples, double step);
// Keeps in the list only the tags that other holds; when none would remain the list stays as it was.
void RestrictTagList(QVTagList& list, const QVTagList& other);

// The line through the middle of a in the parameter plane perpendicular to a's direction, followed
// to the left of a (the face's side): every other co-edge whose polyline crosses it there goes
// into candidates, and those crossing it nearest into confirmed (both without repeats).
void CollectOppositeBySamples(const LoopSamples& resampled, const LoopCodes& codes, const LoopSamples& samples,
                              const QVCoEdge& a, QVTagList& candidates, QVTagList& confirmed);
// On a face bounded by two outer loops (the side of a cylinder), the co-edges of the outer loop
// that a does not lie on, added without repeats.
void AddOppositeBySamples(const LoopSamples& resampled, const LoopCodes& codes, const LoopSamples& samples,
                          const QVCoEdge& a, QVTagList& candidates);
