// Whether every face of a face set has a coincident counterpart among a body's faces: a face of the
// same surface through an inner point of the first, facing the opposite way (sense 1) or the same
// way (sense 2), and at least as large. Each body face serves at most one face of the set.
#pragma once

#include "containers/AQVList.h"

int FacesHaveCounterparts(const AQVList<int>& faces, int sense, int body);

// The same for a face-set record that gives its face tags (GetFaceList) and its sense (GetSense);
// 0 for a missing record.
template <class Record>
int FacesHaveCounterparts(const Record* record, int body) {
    if (!record) return 0;
    AQVList<int> faces;
    record->GetFaceList(faces);
    return FacesHaveCounterparts(faces, record->GetSense(), body);
}

inline int ReadIntValue(const int* value) { return *value; }
