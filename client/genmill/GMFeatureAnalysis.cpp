// Side, island and depth analysis of a new generic milling feature against the set-up axis, and the
// test that discards a rejected feature.
#include "genmill/GenerMillRecognizer.h"

#include "profiles/QVRegion.h"

void GenerMillFeature::AssignBoundarySides(QVBoundary*, QVBoundary*, const AQVList<int>&, int) {}

int GenerMillRecognizer::AnalyseFeature(GenerMillFeature*) { return 0; }

// A feature without faces has nothing to machine.
void GenerMillRecognizer::DiscardRejectedFeature(GenerMillFeature*& feature) {
    if (feature && feature->CSFs.GetCount() == 0) {
        delete feature;
        feature = nullptr;
    }
}

int GenerMillRecognizer::IsFullRevolution(GenerMillFeature*) { return 0; }

int GenerMillRecognizer::AnalyseFromFloorFaces(GenerMillFeature&) { return 0; }

int GenerMillRecognizer::AnalyseWithoutFloorFaces(GenerMillFeature&) { return 0; }

int GenerMillRecognizer::SplitWallsAtFloorBoundary(GenerMillFeature&) { return 0; }

int GenerMillRecognizer::FindOpeningAcrossBoundary(GenerMillFeature&) { return 0; }

int GenerMillRecognizer::FindOpeningOppositeFloor(GenerMillFeature&) { return 0; }

void GenerMillRecognizer::KeepRegionTouchingFloor(GenerMillFeature&) {}

int GenerMillRecognizer::AnalyseBetweenTwoBoundaries(GenerMillFeature&) { return 0; }

int GenerMillRecognizer::CheckOppositeSenses(GenerMillFeature&, QVBoundary*, QVBoundary*, int&) { return 0; }

int GenerMillRecognizer::AnalyseRadialSides(GenerMillFeature&) { return 0; }

void GenerMillRecognizer::GetSideBoundaryCoEdges(GenerMillFeature&, AQVList<int>&, int) {}

void GenerMillRecognizer::GetCoaxialBoundaryCoEdges(GenerMillFeature&, AQVList<int>&, int) {}

int GenerMillRecognizer::AreInnerEdgesRadial(GenerMillFeature&) { return 0; }

void GenerMillRecognizer::CheckOpenRadialFeature(GenerMillFeature&) {}

void GenerMillRecognizer::CollectCoaxialCylinders(const AQVList<int>&, AQVList<int>&) {}

int GenerMillRecognizer::GetRadialSense(int) { return 0; }

double GenerMillRecognizer::GetSideRadius(GenerMillFeature&, int) { return 0.0; }

double GenerMillRecognizer::GetCylinderRadiusExtreme(const AQVList<int>&, int, AQVList<int>&) { return 0.0; }

double GenerMillRecognizer::GetCoEdgeRadiusExtreme(const AQVList<int>&, int) { return 0.0; }
