// Loop candidates of the generic milling recognizer: features that open into a face through an
// inner loop of it, or through a boundary loop of a group of faces on one surface of revolution.
#include "genmill/GenerMillRecognizer.h"

#include "profiles/QVRegion.h"

void GenerMillRecognizer::CandidatesFromInnerLoops(int) {}

void GenerMillRecognizer::CandidatesFromGroupBoundaries(const AQVList<int>&) {}

void GenerMillRecognizer::FacesAcrossLoop(int, AQVList<int>&, int) {}

void GenerMillRecognizer::CollectFacesAcrossCoEdges(const AQVList<int>&, const AQVList<int>&, AQVList<int>&) {}

void GenerMillRecognizer::AddConcaveClosure(const AQVList<int>&, AQVList<int>&) {}

void GenerMillRecognizer::AddBoundaryBlends(AQVList<int>&) {}

int GenerMillRecognizer::IsRimEdge(int) { return 0; }

int GenerMillRecognizer::HasRimsOnSeveralBoundaries(const AQVList<int>&) { return 0; }

int GenerMillRecognizer::SplitRegionTouchesBoundary(const AQVList<int>&, QVBoundary*) { return 0; }

int GenerMillRecognizer::IsLocalBoundary(QVBoundary*) { return 0; }

int GenerMillRecognizer::SweepAngleRange(const AQVArray<QVUnitVector>& radials, const QVUnitVector&, double,
                                         double&, double&) {
    return radials.GetSize();
}

void GenerMillRecognizer::KeepFreeInputFaces(AQVList<int>&) {}

int GenerMillRecognizer::CreateCandidateFeature(AQVList<int>&, const AQVList<int>&, const AQVList<int>&, int) {
    return 0;
}

void GenerMillRecognizer::BuildRegionsAndInnerEdges(const AQVList<int>&, AQVList<QVRegion*>&, AQVList<int>&) {}

QVRegion* GenerMillRecognizer::BuildSingleRegion(const AQVList<int>&) { return nullptr; }
