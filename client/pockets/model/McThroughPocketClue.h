// One clue of the through pocket recognizer: a group of faces that may bound a through opening,
// with the face and loops it was found on. The recognizer makes its clues on the heap, keeps them
// in its clue list (which owns them), sorts the list with its own comparator and works through
// it. The clue owns its lists; the face and loops are kernel handles.
#pragma once

#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "containers/AQVList.h"

class McThroughPocketClue {
public:
    // The face list and end-face list are required; the loop-entity, extra-face and context-face
    // lists may be null. The loop size is the loop's coedge count, or without a loop the number of
    // loop entities. Only a flag of 1 sets the flag.
    McThroughPocketClue(const QVFace& face, const QVLoop& loop, const QVLoop& otherLoop, const AQVList<int>& faces,
                        const AQVList<int>& endFaces, const AQVList<int>* loopEntities, int flag,
                        const AQVList<int>* extraFaces, const AQVList<int>* contextFaces);
    McThroughPocketClue(const McThroughPocketClue&) = delete;
    McThroughPocketClue& operator=(const McThroughPocketClue&) = delete;

    QVFace m_face;
    QVLoop m_loop;
    QVLoop m_otherLoop;
    AQVList<int> m_faces;
    int m_hasFace = 0;
    int m_flag = 0;
    int m_loopSize = 0;
    int m_faceCount = 0;
    AQVList<int> m_contextFaces;
    AQVList<int> m_endFaces;
    AQVList<int> m_loopEntities;
    AQVList<int> m_extraFaces;
    int m_state = 0;
};
