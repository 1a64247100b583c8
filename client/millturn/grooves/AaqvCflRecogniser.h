// The chamfer and fillet decisions of a turned profile: a short inclined line between two edges
// becomes an AaqvChamfer and a small arc at a corner an AaqvFillet, so that groove signatures see
// the edge breaks of a part through their blend flag and can step over them. The object holds the
// thresholds of one blend pass; it also measures the angle at a profile vertex.
//
// Angles at a vertex are taken between the in-plane tangents of the two edges there (the profile
// plane's normal crossed with the normal of the face across each edge), 180 for a straight
// continuation and 90 for a right-angle corner.
#pragma once

class AaqvEdge;
class AaqvVertex;

class AaqvCflRecogniser {
public:
    AaqvCflRecogniser(double largestFilletRadius, double longestEdgeLength, double chamferLengthRatio,
                      int chamferAngleMode)
        : m_largestFilletRadius(largestFilletRadius), m_longestEdgeLength(longestEdgeLength),
          m_chamferLengthRatio(chamferLengthRatio), m_chamferAngleMode(chamferAngleMode) {}
    virtual ~AaqvCflRecogniser() = default;

    void SetSkipShapeTests(int skip) { m_skipShapeTests = skip; }

    // The blend entity that takes the edge's place, already linked between the edge's vertices, or
    // the edge itself when it is no blend. The caller puts the blend into its list and deletes the
    // edge.
    AaqvEdge* Replace(AaqvEdge* edge) const;

    // The angle in degrees between the vertex's two edges; 0 when the vertex or an edge is missing.
    static double VertexAngle(const AaqvVertex* vertex);
    // As VertexAngle, looking past blend edges on either side of the vertex.
    static double VertexAngleThroughBlends(const AaqvVertex* vertex);

private:
    AaqvEdge* TryChamfer(AaqvEdge* line) const;
    AaqvEdge* TryFillet(AaqvEdge* arc) const;
    int SizeTest(const AaqvEdge* edge) const;
    static int EndAngleTest(const AaqvEdge* edge);
    int CornerTest(const AaqvEdge* edge, int& convexity) const;
    static int NeighbourTest(const AaqvEdge* edge);
    static int TangencyTest(const AaqvEdge* edge);

    double m_largestFilletRadius;
    double m_longestEdgeLength;
    double m_chamferLengthRatio;
    int m_chamferAngleMode;
    int m_skipShapeTests = 0;
};
