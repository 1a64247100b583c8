/*
 * Holds the pocket run's shared lists as function-local statics, built at the first call and
 * handed out by reference, so callers read and change the same process-wide objects.
 */
#include "pockets/model/McPocketModuleLists.h"

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"

AQVList<int>& McPocketPublishedFaces() {
    static AQVList<int> faces;
    return faces;
}

QVTagList& McPocketWorkBodies() {
    static QVTagList bodies;
    return bodies;
}

void DeletePocketWorkBodies() {
    QVTagList& bodies = McPocketWorkBodies();
    for (int i = 0; i < bodies.num_entry(); ++i) {
        QVBody body(bodies[i]);
        // A listed body may be gone already, so the tag is checked before the delete.
        if (bodies[i] != 0 && MDLIsEntity(bodies[i]))
            body.DeleteBody();
    }
    bodies.clear();
}

AQVOrderedMap<int, int>& PocketSkipMarks() {
    static AQVOrderedMap<int, int> marks;
    return marks;
}
