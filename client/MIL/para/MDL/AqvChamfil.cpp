#include "MIL/para/MDL/AqvChamfil.h"

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "geometry/QVTolerance.h"

AqvChamfil::AqvChamfil(int face, int spring1, int spring2, int origin)
    : m_face(face), m_spring1(spring1), m_spring2(spring2), m_secondary(origin == 1 ? 1 : 0), m_origin(origin),
      m_faceId(face) {
    const double l1 = spring1 ? QVEdge(MILCoEdge(spring1).GetEdge()).GetLength() : 0.0;
    const double l2 = spring2 ? QVEdge(MILCoEdge(spring2).GetEdge()).GetLength() : 0.0;
    const int shorter = spring1 && (!spring2 || l1 < l2 - QV_RESABS) ? spring1 : spring2;
    if (shorter) m_anchor = MILCoEdge(shorter).GetMidPos().GetValue();
}

AqvChamfil::~AqvChamfil() {
    if (m_sheet) QVBody(m_sheet).DeleteBody();
    m_sheet = 0;
    m_pointer = nullptr;
}

void AqvChamfil::Print(FILE* file) const {
    if (!file) return;
    for (int i = 0; i < GetParameterCount(); ++i) {
        char* name = GetParameterName(i);
        std::fprintf(file, "Parameter %d, Name %s, Val %f\n", i + 1, name ? name : "", GetParameterValue(i));
        std::fflush(file);
        delete[] name;
    }
    std::fprintf(file, "\n");
}

void AqvChamfil::ComputeConvexity() {
    if (!m_spring1 || !m_spring2) return;
    const MILCoEdge s1(m_spring1), s2(m_spring2);
    const QVVector na = s1.GetPartner().GetMidFaceNormal().GetValue();
    const QVVector nb = s2.GetPartner().GetMidFaceNormal().GetValue();
    const QVVector t = s1.GetMidTangent().GetValue();
    m_convex = (na * nb) % t < -QV_RESABS ? 0 : 1;
}
