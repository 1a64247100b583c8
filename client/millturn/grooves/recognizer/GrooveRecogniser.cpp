// Construction and destruction of the groove recognizer, its profile frame, half section and
// profile.
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "MIL/para/MDL/MDLMessage.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/recognizer/TurnProfileDefinitions.h"
#include "modelutil/FaceSurfaceParams.h"
#include "turning/callback/TurnAttributes.h"

AaqvGrooveOptions::~AaqvGrooveOptions() { delete[] m_profileFile; }

void AaqvGrooveOptions::SetProfileDefinitionFile(const char* path) {
    delete[] m_profileFile;
    m_profileFile = nullptr;
    if (!path) return;
    m_profileFile = new char[std::strlen(path) + 1];
    std::strcpy(m_profileFile, path);
}

namespace {

void DeleteBodies(const QVTagList& bodies, int keep = 0) {
    for (int i = 0; i < bodies.num_entry(); ++i)
        if (bodies[i] != keep) QVBody(bodies[i]).DeleteBody();
}

// A uniform scale about the origin carried in the matrix, as the kernel's body transform reads it.
QVTransf UniformScale(double factor) { return QVTransf(GetScalingMatrix(factor), QVVector(), 1.0, 0, 0, 0); }

}  // namespace

AaqvGrooveRecogniser::AaqvGrooveRecogniser(const QVBody& part) : m_part(part) {
    if (m_part.IsNull()) return;
    const MILEntity first(m_part.GetFirstFace().GetTag());
    DefinePartLinkAttrib(first);
    DefineHcsLinkAttrib(first);
    DefineMaxFeatAttrib(first);
    CopyBodyWithPartLinks(m_workingBody, m_part);
    QVTagList faces;
    if (!m_workingBody.IsNull()) m_workingBody.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) AttachHcsLink(QVFace(faces[i]), QVFace(faces[i]));
}

AaqvGrooveRecogniser::~AaqvGrooveRecogniser() {
    if (m_profile) {
        // All are taken out before any is deleted: taking out the start edge reads its neighbours.
        AQVList<AaqvEntity*> entities;
        for (AaqvEntity* e = m_profile->GetEntity(0); e; e = m_profile->GetEntity(0)) {
            m_profile->Remove(e);
            entities.Append(e);
        }
        for (int i = 0; i < entities.GetCount(); ++i) delete entities[i];
        delete m_profile;
        m_profile = nullptr;
    }
    for (int i = 0; i < m_retired.GetCount(); ++i) delete m_retired[i];
    m_retired.RemoveAll();
    for (int i = 0; i < m_grooveBodies.num_entry(); ++i) QVBody(m_grooveBodies[i]).DeleteBody();
    m_grooveBodies.clear();
    if (!m_fill.IsNull()) m_fill.DeleteBody();
    for (int i = 0; i < m_segments.GetCount(); ++i) delete m_segments[i];
    m_segments.RemoveAll();
    if (!m_part.IsNull()) DetachPartLinksOfBody(m_part);
    if (!m_workingBody.IsNull()) {
        DetachHcsLinksOfBody(m_workingBody);
        m_workingBody.DeleteBody();
    }
    if (!m_sectionBody.IsNull()) m_sectionBody.DeleteBody();
    if (!m_resultBody.IsNull()) m_resultBody.DeleteBody();
    AQVOrderedMap<int, TqvEdgeElement*>::POSITION pos = m_elementsByFace.GetStartPosition();
    while (pos) {
        int key = 0;
        TqvEdgeElement* element = nullptr;
        m_elementsByFace.GetNextAssoc(pos, key, element);
        delete element;
    }
    m_elementsByFace.RemoveAll();
    for (int i = 0; i < m_splicedElements.GetCount(); ++i) delete m_splicedElements[i];
    m_splicedElements.RemoveAll();
}

int AaqvGrooveRecogniser::SetupFrameFromAxis(const QVPosition& origin, const QVUnitVector& axis,
                                             const QVUnitVector& reference) {
    return SetProfileFrame(origin, axis, reference);
}

int AaqvGrooveRecogniser::SetProfileFrame(const QVPosition& origin, const QVUnitVector& axis,
                                          const QVUnitVector& reference) {
    if (m_workingBody.IsNull()) return 0;
    const QVVector xAxis(1.0, 0.0, 0.0), yAxis(0.0, 1.0, 0.0);
    // The axis is turned about X into the XZ plane, then about Y onto +X.
    const double a1 = std::atan2(axis.y(), axis.z());
    const double a2 = std::atan2(std::sqrt(axis.y() * axis.y() + axis.z() * axis.z()), axis.x());
    QVTransf to = GetTranslateTransf(QVPosition(0.0, 0.0, 0.0) - origin);
    to *= GetRotateTransf(a1, xAxis);
    to *= GetRotateTransf(a2, yAxis);
    // The reference direction is then turned about X into the XZ half-plane with z > 0.
    const QVVector s = QVVector(reference.x(), reference.y(), reference.z()) * to;
    const double a3 = std::atan2(s.y(), s.z());
    to *= GetRotateTransf(a3, xAxis);
    QVTransf from = GetRotateTransf(-a3, xAxis);
    from *= GetRotateTransf(-a2, yAxis);
    from *= GetRotateTransf(-a1, xAxis);
    from *= GetTranslateTransf(origin - QVPosition(0.0, 0.0, 0.0));
    m_toProfile = to;
    m_fromProfile = from;
    m_workingBody.Transform(m_toProfile);
    // A turned part has the same half section at every angle about its axis. Where the kernel
    // cannot cut the part in the plane z = 0 (an edge lying in that plane can make it fail), the
    // part is turned about the axis by a small angle and cut again.
    static const double kTurns[] = {0.0, 0.0174533, 0.0523599, 0.122173};
    double turned = 0.0;
    for (double angle : kTurns) {
        if (angle != turned) {
            const QVTransf step = GetRotateTransf(angle - turned, xAxis);
            m_workingBody.Transform(step);
            m_toProfile *= step;
            m_fromProfile = GetRotateTransf(turned - angle, xAxis) * m_fromProfile;
            turned = angle;
        }
        const int cut = CutQuarter();
        if (cut >= 0) return cut;
    }
    return 0;
}

int AaqvGrooveRecogniser::CutQuarter() {
    QVBody quarter;
    // The scale is asked of the working body's box only when the one cut loses part of the body:
    // a body the scaled cut can take goes there at once, another is cut by one plane after the
    // other. The cut leaves the working body as it was, so the scaled cut takes the same factor.
    double factor = -1.0;
    const auto scale = [&]() {
        if (factor < 0.0) factor = QuarterScale();
        return factor;
    };
    int cut = CutBodyToQuarter(m_workingBody, quarter, [&]() { return scale() == 0.0; });
    if (cut == -1) cut = CutScaledQuarter(quarter, scale());
    if (cut != 1) return cut;
    if (!m_sectionBody.IsNull()) m_sectionBody.DeleteBody();
    m_sectionBody = quarter;
    return 1;
}

double AaqvGrooveRecogniser::QuarterScale() const {
    const QVBox box = m_workingBody.GetBox();
    const double size = std::max({box.x_range().high() - box.x_range().low(), box.y_range().high() - box.y_range().low(),
                                  box.z_range().high() - box.z_range().low()});
    if (!(size > 0.0)) return 0.0;
    const double factor = std::min(1000.0, 10.0 / size);
    return factor < 2.0 ? 0.0 : factor;
}

int AaqvGrooveRecogniser::CutScaledQuarter(QVBody& out, double factor) {
    // The kernel cuts with a fixed tolerance of 1e-5: a turned step smaller than that (a shoulder
    // of 10 micrometres, say) is merged away and the cut refused as losing part of the body. The
    // body is cut once more at a larger scale, at most 10 m across, and the piece scaled back.
    if (factor == 0.0) return -1;
    if (!m_workingBody.MILBody::Transform(UniformScale(factor)).IsOk()) return -1;
    const int cut = CutBodyToQuarter(m_workingBody, out, true);
    const int back = m_workingBody.MILBody::Transform(UniformScale(1.0 / factor)).IsOk();
    if (cut == 1 && (!back || !out.MILBody::Transform(UniformScale(1.0 / factor)).IsOk())) {
        out.DeleteBody();
        out = QVBody();
        return -1;
    }
    return back ? cut : -1;
}

int AaqvGrooveRecogniser::CutBodyToQuarter(QVBody& body, QVBody& out, bool twiceAfterLoss) {
    return CutBodyToQuarter(body, out, [twiceAfterLoss]() { return twiceAfterLoss; });
}

int AaqvGrooveRecogniser::CutBodyToQuarter(QVBody& body, QVBody& out, const std::function<bool()>& twiceAfterLoss) {
    // The half z <= 0, then of it the quarter y >= 0: in one cut by both planes where that answers
    // both cuts (a turned body, whose half is one piece), else one cut after the other.
    const QVPosition o(0.0, 0.0, 0.0);
    int quarter = 0;
    const QVVector first(0.0, 0.0, 1.0), second(0.0, -1.0, 0.0);
    const int once = body.SectionBehindTwoPlanes(o, first, second, quarter).GetValue();
    if (once == 1) {
        out = QVBody(quarter);
        return 1;
    }
    if (once == -1 && !twiceAfterLoss()) return -1;
    QVTagList front, back;
    if (!body.Section(o, QVVector(0.0, 0.0, 1.0), front, back)) {
        DeleteBodies(front);
        DeleteBodies(back);
        return -1;
    }
    DeleteBodies(front);
    if (back.num_entry() != 1) {
        DeleteBodies(back);
        return 0;
    }
    QVBody half(back[0]);
    QVTagList front2, back2;
    const int cut = half.Section(o, QVVector(0.0, -1.0, 0.0), front2, back2);
    half.DeleteBody();
    DeleteBodies(front2);
    if (!cut) {
        DeleteBodies(back2);
        return -1;
    }
    if (back2.num_entry() != 1) {
        DeleteBodies(back2);
        return 0;
    }
    out = QVBody(back2[0]);
    return 1;
}

int AaqvGrooveRecogniser::BuildProfile() {
    if (m_workingBody.IsNull() || m_sectionBody.IsNull()) return 0;
    QVTagList faces, planar;
    m_sectionBody.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace face(faces[i]);
        if (IsFacePlanar(face).GetValue() != 1) continue;
        const QVUnitVector n = face.GetPlaneNormal();
        if (std::fabs(n.x()) < QV_RESNOR && std::fabs(n.y()) < QV_RESNOR && n.z() > 1.0 - QV_RESNOR)
            planar.push(faces[i]);
    }
    if (planar.num_entry() == 0) return 0;
    QVFace section(planar[0]);
    if (planar.num_entry() > 1) FindLargestFace(section, planar);
    if (section.IsNull()) return 0;
    delete m_profile;
    m_profile = new AaqvProfile(section);
    m_profile->skipShapeTests = m_skipShapeTests;
    return 1;
}

int AaqvGrooveRecogniser::ApplyProfileOptions() {
    int result = 0;
    if (m_profile) {
        m_profile->largestFilletRadius = m_options.largestFilletRadius;
        m_profile->chamferLengthRatio = m_options.chamferLengthRatio;
        m_profile->chamferAngleMode = m_options.chamferAngleMode;
        m_profile->skipShapeTests = m_skipShapeTests;
        result = m_profile->Update();
    }
    BuildEdgeElementMap();
    AttachEdgeElements();
    return result;
}

void AaqvGrooveRecogniser::SetRegionFaces(const AQVList<int>& faces) {
    m_regionFaces.RemoveAll();
    for (int i = 0; i < faces.GetCount(); ++i) m_regionFaces.AddUnique(faces[i]);
}

int AaqvGrooveRecogniser::FinishFeatures(AQV_Lin_List& features) {
    for (int i = 0; i < features.num_entry(); ++i)
        if (features[i]) CollectFeatureEdgeElements(static_cast<AaqvFeature*>(features[i]));
    return features.num_entry();
}

// The user's definitions, read apart from the recognizer (TurnProfileDefinitions.cpp needs nothing of
// it); a refused file is reported through the message hook, or on the error output without one.
int AaqvGrooveRecogniser::ReadProfileDefinitions(AQVList<QVTurnProfileDef*>& definitions) {
    const int count = aaqv::ReadProfileDefinitions(m_options.GetProfileDefinitionFile(), definitions,
                                                   m_definitionMessage);
    if (!m_definitionMessage.empty()) {
        if (GetMessageHook())
            CallMessageHook(MIL_MESSAGE_PROGRESS_TEXT, const_cast<char*>(m_definitionMessage.c_str()));
        else
            std::fprintf(stderr, "%s\n", m_definitionMessage.c_str());
    }
    return count;
}
