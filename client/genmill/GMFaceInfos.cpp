// Face neighbourhood records of the generic milling recognizer.
#include "genmill/GenerMillRecognizer.h"

GMFaceInfo* GenerMillRecognizer::FillOuterLoopNeighbours(GMFaceInfo* info, const QVTagList&) { return info; }

GMFaceInfo* GenerMillRecognizer::FillInnerLoopNeighbours(GMFaceInfo* info, const QVTagList&) { return info; }

int GenerMillRecognizer::IsCoaxialFace(int) { return 0; }

void GenerMillRecognizer::SplitOwnedLoopHosts(AQVList<int>&) {}

void GenerMillRecognizer::PutCoaxialFacesFirst(AQVList<int>&) {}

void GenerMillRecognizer::GetSameSurfaceGroup(int, AQVList<int>&) {}

void GenerMillRecognizer::DeleteFaceInfos() {
    AQVOrderedMap<int, GMFaceInfo*>::POSITION pos = m_faceInfos.GetStartPosition();
    while (pos) {
        int face = 0;
        GMFaceInfo* info = nullptr;
        m_faceInfos.GetNextAssoc(pos, face, info);
        delete info;
    }
    m_faceInfos.RemoveAll();
}
