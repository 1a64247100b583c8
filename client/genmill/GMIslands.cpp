// The face pass and the island phases of the generic milling recognizer.
#include "genmill/GenerMillRecognizer.h"

GMFaceInfo* GenerMillRecognizer::FindFaceInfo(int face) const {
    GMFaceInfo* info = nullptr;
    if (face != 0) m_faceInfos.Lookup(face, info);
    return info;
}

GMFaceInfo* GenerMillRecognizer::GetOrBuildFaceInfo(int face) { return FindFaceInfo(face); }

GMFaceInfo* GenerMillRecognizer::BuildFaceInfo(int) { return nullptr; }

void GenerMillRecognizer::BuildFaceInfos() {}

void GenerMillRecognizer::FindTopFaceIslands() {}

void GenerMillRecognizer::FindInnerLoopIslands() {}

void GenerMillRecognizer::RefreshWorkingFaces() {}

int GenerMillRecognizer::IsIslandTopFace(int, AQVList<int>&) { return 0; }

int GenerMillRecognizer::BuildTopFaceIsland(int, const AQVList<int>&) { return 0; }

void GenerMillRecognizer::IslandsInInnerLoop(int) {}

void GenerMillRecognizer::FloodConvex(int, AQVList<int>&, int) {}

int GenerMillRecognizer::FindFloorFace(const AQVList<int>&, AQVList<int>&) { return 0; }
