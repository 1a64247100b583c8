// The parameter blocks of fillet and chamfer recognition with their defaults (angles in radians,
// lengths in model units).
#pragma once

// Fillet recognition parameters (angles in radians).
struct CflFilletParams {
    double maxAngle = 1.8207963267948966;           // pi/2 + 0.25: largest fillet angle without cross edges
    double maxAngleWithCross = 3.041592653589793;   // pi - 0.1: largest fillet angle with cross edges
    double minCurvature = 0.001;                    // smallest across curvature (1 / largest radius)
    double curvatureTolerance = 0.001;              // margin of the across over the along curvature
    double relativeTolerance = 0.01;
    int radiusSamples = 1;
    int curvatureSamples = 1;
    int checkSpringAngle = 0;
    int edgeFlag = 0;
    int relaxed = 0;
    int recordRejections = 0;
    int lastFlag = 1;  // read by no operation

    // The switch that asks for the rejected faces and edges to be recorded.
    int GetDiagnose() const { return recordRejections; }
};

// Chamfer recognition parameters (angles in radians).
struct CflChamferParams {
    double minEdgeAngle = 0.1;                     // chamfer face against a support face at a spring
    double maxEdgeAngle = 1.4707963267948965;      // pi/2 - 0.1
    double maxWidth = 10.0;
    double widthRatio = 1.0;                       // a support face is at least width x ratio wide
    double minSupportAngle = 0.2;                  // between the two support faces
    double maxSupportAngle = 1.8207963267948966;   // pi/2 + 0.25
    double flatTolerance = 0.01;
    int checkConstantAngle = 0;
    int correctSupportAngle = 1;
    int checkParallelSprings = 1;
    int recordRejections = 0;

    // The switch that asks for the rejected faces and edges to be recorded.
    int GetDiagnose() const { return recordRejections; }
};

// The comparison tolerance of chamfer and fillet recognition; a constant.
inline double GetCflTolerance() { return 0.0001; }
