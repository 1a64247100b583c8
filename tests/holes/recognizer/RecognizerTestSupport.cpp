/*
 * Turns the recognizer's output on a newly built fixture body into plain Segment values that tests
 * can compare once the feature objects are gone. RecognizeFixture drives the path: build,
 * recognize, copy through Describe, then free through DeleteFeatures. Lookup and printing work on
 * the copies alone.
 */
#include "RecognizerTestSupport.h"

#include <cmath>
#include <sstream>

namespace hrtest {

std::vector<Segment> Describe(AQVList<QVHoleFeature*>& features, double unit) {
    std::vector<Segment> out;
    for (int i = 0; i < features.GetCount(); ++i) {
        QVHoleFeature* f = features[i];
        // Entries without a parameter record are skipped, so segment indices need not match
        // feature indices.
        if (!f || !f->GetHoleParam()) continue;
        QVHoleParam* p = f->GetHoleParam();
        Segment s;
        s.shape = f->GetShape();
        s.volumeType = f->GetVolumeType();
        s.partial = f->IsPartial();
        // Lengths are divided by the unit: with unit 0.001, a stored 0.004 reads 4.
        s.radius = p->GetRadius() / unit;
        if (QVHoleConeParam* cone = dynamic_cast<QVHoleConeParam*>(p)) s.halfAngle = cone->GetHalfAngle() * 180.0 / M_PI;
        // For a torus, halfAngle carries the minor radius as a length, not an angle.
        if (QVHoleTorusParam* torus = dynamic_cast<QVHoleTorusParam*>(p)) s.halfAngle = torus->GetMinorRadius() / unit;
        s.depth = p->GetDepth() / unit;
        // Copied unconverted, in radians: a full turn reads about 6.283.
        s.wrap = p->GetWrapAngle();
        s.end1Radius = p->GetEnd1Radius() / unit;
        s.end2Radius = p->GetEnd2Radius() / unit;
        QVPosition e1, e2, ap;
        p->GetEnd1AxisPoint(e1);
        p->GetEnd2AxisPoint(e2);
        p->GetAxisPoint(ap);
        s.end1Z = e1.z() / unit;
        s.end2Z = e2.z() / unit;
        s.end1Type = f->GetEnd1Type();
        s.end2Type = f->GetEnd2Type();
        s.end1CoEdges = f->GetEnd1CoEdges().GetCount();
        s.end2CoEdges = f->GetEnd2CoEdges().GetCount();
        s.end1BottomFaces = f->GetEnd1BottomFaces().GetCount();
        s.end2BottomFaces = f->GetEnd2BottomFaces().GetCount();
        s.faces = f->GetFaces().GetCount();
        p->GetAxis(s.axis);
        if (std::fabs(s.axis[2]) > 1e-9) {
            // Slides the axis point along the axis to z = 0. From (0.005, 0, 0.010) with axis (0,
            // 0, 1), t is -0.010 and x stays 0.005. An axis lying across Z never meets that plane,
            // so axisX and axisY keep 0.
            const double t = -ap.z() / s.axis[2];
            s.axisX = (ap.x() + t * s.axis[0]) / unit;
            s.axisY = (ap.y() + t * s.axis[1]) / unit;
        }
        out.push_back(s);
    }
    return out;
}

void DeleteFeatures(AQVList<QVHoleFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i) delete features[i];
    // Emptying the list drops the dangling pointers, so a second call deletes nothing.
    features.RemoveAll();
}

std::vector<Segment> RecognizeFixture(holefixtures::HoleFixture kind, bool nurbs,
                                      const HoleRecognizerOptions& options) {
    holefixtures::HoleFixtureOptions fixture;
    fixture.nurbs = nurbs;
    const int body = holefixtures::MakeHoleFixture(kind, fixture);
    if (!body) return {};
    QVHoleRecognizer recognizer(options);
    AQVList<QVHoleFeature*> features;
    recognizer.RecognizeBody(body, features);
    // Must come before the deletion, since Describe reads through the feature pointers.
    std::vector<Segment> segments = Describe(features, fixture.unit);
    DeleteFeatures(features);
    return segments;
}

const Segment* FindByRadius(const std::vector<Segment>& segments, double radius, double tolerance) {
    // The first match in list order wins. The pointer refers into the caller's vector, so it must
    // not outlive it.
    for (const Segment& s : segments)
        if (std::fabs(s.radius - radius) < tolerance) return &s;
    return nullptr;
}

std::string Dump(const std::vector<Segment>& segments) {
    std::ostringstream out;
    for (const Segment& s : segments)
        out << "shape " << s.shape << " vol " << s.volumeType << " partial " << s.partial << " r " << s.radius
            << " half " << s.halfAngle << " depth " << s.depth << " wrap " << s.wrap << " e1(z " << s.end1Z << " r "
            << s.end1Radius << " type " << s.end1Type << " ce " << s.end1CoEdges << " bf " << s.end1BottomFaces
            << ") e2(z " << s.end2Z << " r " << s.end2Radius << " type " << s.end2Type << " ce " << s.end2CoEdges
            << " bf " << s.end2BottomFaces << ") faces " << s.faces << " axis (" << s.axis[0] << ", " << s.axis[1]
            << ", " << s.axis[2] << ") at (" << s.axisX << ", " << s.axisY << ")\n";
    return out.str();
}

}  // namespace hrtest
