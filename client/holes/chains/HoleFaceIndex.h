// The face-to-holes index of the chain builder's steps: while a step runs, every face of the
// three main face lists of the holes it works on (own faces, end-1 and end-2 bottom faces) lists
// the holes that own it. A step attaches the index for its holes at its start and removes it at
// its end; removal drops the entries of every face of the given holes. The index lives in memory
// only (no kernel attribute), so it also serves holes whose faces are not kernel entities; like
// the steps that use it, it is not reentrant across threads.
#pragma once

#include "containers/AQVList.h"

class QVHoleFeature;

// Adds each hole of the list to the entries of its faces (each hole once per face).
void AttachHoleFaceIndex(const AQVList<QVHoleFeature*>& holes);
// Drops the entries of every face of every hole of the list.
void RemoveHoleFaceIndex(const AQVList<QVHoleFeature*>& holes);
// The holes that own the face, null when the face has no entry.
const AQVList<QVHoleFeature*>* FindHoleFaceIndex(int face);
// 1 while any face has an entry.
int IsHoleFaceIndexAttached();

// Attaches the index for a list on construction and removes it for the same holes on
// destruction, so that every way out of a step removes what it attached.
class HoleFaceIndexScope {
public:
    explicit HoleFaceIndexScope(const AQVList<QVHoleFeature*>& holes) : m_holes(holes) { AttachHoleFaceIndex(m_holes); }
    HoleFaceIndexScope(const HoleFaceIndexScope&) = delete;
    HoleFaceIndexScope& operator=(const HoleFaceIndexScope&) = delete;
    ~HoleFaceIndexScope() { RemoveHoleFaceIndex(m_holes); }

private:
    AQVList<QVHoleFeature*> m_holes;
};
