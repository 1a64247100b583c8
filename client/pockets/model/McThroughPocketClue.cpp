/*
 * Fills a clue from the face, loops and lists it was found on, copying the lists so that the
 * caller's may go away.
 */
#include "pockets/model/McThroughPocketClue.h"

McThroughPocketClue::McThroughPocketClue(const QVFace& face, const QVLoop& loop, const QVLoop& otherLoop,
                                         const AQVList<int>& faces, const AQVList<int>& endFaces,
                                         const AQVList<int>* loopEntities, int flag,
                                         const AQVList<int>* extraFaces, const AQVList<int>* contextFaces) {
    if (!face.IsNull()) {
        m_face = face;
        m_hasFace = 1;
    }
    if (loopEntities)
        m_loopEntities = *loopEntities;
    if (!otherLoop.IsNull())
        m_otherLoop = otherLoop;
    if (loop.IsNull()) {
        // Counts the copied list, so that copy has to come first. A loop of 6 coedges gives 6
        // whatever the list holds; with neither loop nor list the size is 0.
        m_loopSize = m_loopEntities.GetCount();
    } else {
        m_loop = loop;
        m_loopSize = m_loop.GetNumCoEdges();
    }
    if (flag == 1)
        m_flag = 1;
    m_faces = faces;
    m_faceCount = m_faces.GetCount();
    m_endFaces = endFaces;
    if (extraFaces)
        m_extraFaces = *extraFaces;
    if (contextFaces)
        m_contextFaces = *contextFaces;
    m_state = 0;
}
