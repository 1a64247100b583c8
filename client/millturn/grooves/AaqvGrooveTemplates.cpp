#include "millturn/grooves/AaqvGrooveTemplates.h"

#include <cstring>

#include "containers/AQVLinList.h"
#include "millturn/grooves/AaqvConstraint.h"

namespace aaqv {

AaqvSignature::AaqvSignature(const char* name) {
    const std::size_t n = name ? std::strlen(name) : 0;
    m_name = new char[n + 1];
    if (n) std::memcpy(m_name, name, n);
    m_name[n] = '\0';
}

AaqvSignature::~AaqvSignature() {
    for (int i = 0; i < m_constraints.GetCount(); ++i) delete m_constraints[i];
    m_constraints.RemoveAll();
    delete[] m_name;
}

void AaqvSignature::AddConstraint(AaqvConstraint* constraint, int atFront) {
    if (!constraint) return;
    if (m_constraints.GetCount() % 2 == 0)
        ++m_vertexCount;
    else
        ++m_edgeCount;
    if (atFront == 1)
        m_constraints.InsertAt(constraint, 0);
    else
        m_constraints.Append(constraint);
}

namespace {

// A template written as text: "V1", "V0", "V0*" (straight-only), "E1G" (edge of value 1, letter
// G) and "R" followed by alternatives such as "R1G1F" (a relaxed edge with alternatives E(1,"G")
// and E(1,"F")), separated by blanks.
AaqvSignature* Build(const char* name, const char* text) {
    auto* signature = new AaqvSignature(name);
    const char* p = text;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        const char kind = *p++;
        AaqvConstraint* constraint = nullptr;
        if (kind == 'V') {
            auto* vertex = new AaqvVertexConstraint(*p++ - '0');
            if (*p == '*') {
                vertex->SetStraightOnly(1);
                ++p;
            }
            constraint = vertex;
        } else if (kind == 'E') {
            const int value = *p++ - '0';
            constraint = new AaqvEdgeConstraint(value, *p++);
        } else {
            AaqvEdgeAlternative pairs[16];
            int count = 0;
            while (*p && *p != ' ' && count < 16) {
                pairs[count].value = *p++ - '0';
                pairs[count].code = *p++;
                ++count;
            }
            auto* relaxed = new AaqvEdgeRelaxedConstraint();
            relaxed->AddAlternatives(pairs, count);
            constraint = relaxed;
        }
        signature->AddConstraint(constraint, 0);
    }
    return signature;
}

struct TemplateText {
    const char* name;
    const char* text;
};

const TemplateText kBasic[] = {
    {"OD Square Groove", "V1 E1G V0 E1E V0 E1C V1"},
    {"OD Type1 Inclined Square Groove", "V1 E1F V0 E1D V0 E1B V1"},
    {"OD Type2 Inclined Square Groove", "V1 E1H V0 E1F V0 E1D V1"},
    {"ID Square Groove", "V1 E1C V0 E1A V0 E1G V1"},
    {"RF Square Groove", "V1 E1E V0 E1C V0 E1A V1"},
    {"LF Square Groove", "V1 E1A V0 E1G V0 E1E V1"},
    {"OD Obround Groove", "V1 E1G V0 E0X V0 E1C V1"},
    {"ID Obround Groove", "V1 E1C V0 E0T V0 E1G V1"},
    {"RF Obround Groove", "V1 E1E V0 E0V V0 E1A V1"},
    {"LF Obround Groove", "V1 E1A V0 E0R V0 E1E V1"},
    {"ID Inclined Groove - Type 1", "V1 E1D V0 E1B V0 E1H V1"},
    {"ID Inclined Groove - Type 2", "V1 E1B V0 E1H V0 E1F V1"},
    {"OD Virtual Inclined Groove - Type 1", "V1 E1F V0 R1E1B1F1D V0 E1C V1"},
    {"OD Virtual Inclined Groove - Type 2", "V1 E1G V0 R1E1D1F1B V0 E1D V1"},
    {"OD Virtual Inclined Groove - Type 3", "V1 R1F1D1H1B V0 R1E1D1F1B V0 R1F1D1H1B V1"},
    {"RF Inclined Face Groove - Type 1", "V1 E1E V0 E1C V0 E1B V1"},
    {"RF Inclined Face Groove - Type 2", "V1 E1D V0 E1C V0 E1B V1"},
    {"RF Inclined Face Groove - Type 3", "V1 E1D V0 E1C V0 E1A V1"},
    {"LF Inclined Face Groove - Type 1", "V1 E1A V0 E1G V0 E1F V1"},
    {"LF Inclined Face Groove - Type 2", "V1 E1H V0 E1G V0 E1E V1"},
    {"LF Inclined Face Groove - Type 3", "V1 E1H V0 E1G V0 E1F V1"},
    {"ID Inclined Groove - Type 3", "V1 E1C V0 E1A V0 E1H V1"},
    {"ID Inclined Groove - Type 4", "V1 E1B V0 E1A V0 E1H V1"},
    {"ID Inclined Groove - Type 5", "V1 E1B V0 E1A V0 E1G V1"},
};

const TemplateText kVee[] = {
    {"OD V Groove", "V1 R1G1F V0 R1D1C V1"},
    {"ID V Groove", "V1 R1C1B V0 R1G1H V1"},
};

const TemplateText kRadius[] = {
    {"OD Radius Groove", "V1 R0W0X V1"},
    {"ID Radius Groove", "V1 R0S0T V1"},
    {"RF Radius Groove", "V1 R0U0V V1"},
    {"LF Radius Groove", "V1 R0R0Q V1"},
    {"OD Tangent Radius Groove", "V1 R1G1F V0* R0W0X V0* R1C1D V1"},
    {"ID Tangent Radius Groove", "V1 R1B1C V0* R0T0S V0* R1G1H V1"},
    {"OD Tangent Radius Groove", "V1 R1G1F V0* R0W0X V1"},
    {"OD Tangent Radius Groove", "V1 R0W0X V0* R1C1D V1"},
    {"ID Tangent Radius Groove", "V1 R1B1C V0* R0T0S V1"},
    {"ID Tangent Radius Groove", "V1 R0T0S V0* R1G1H V1"},
};

const TemplateText kContour[] = {
    {"OD Contour Groove",
     "V1 R1G1H1F0R0Q0X0W1I1J1K1L1M1N1P V0 R1E1D1F0X0W0V0U1I1J1K1L V0 R1D1C1B0V0U0T0S1O1P1I1J1K1L1M V1"},
    {"ID Contour Groove",
     "V1 R1D1C1B0V0U0T0S1O1P1I1J1M1N1L V0 R1A1B1H0X0W0V0U1I1J1K1L V0 R1G1H1F0R0Q0X0W1K1L1M1N1O1P1I V1"},
    {"RF Contour Groove",
     "V1 R1E1D1F0X0W0V0U1I1J1K1L1O1P1N V0 R1D1C1B0V0U0T0S1O1P1I1J V0 R1A1B1H0Q0R0S0T1M1N1O1P1I1J1K V1"},
    {"LF Contour Groove",
     "V1 R1A1B1H0Q0R0S0T1M1N1O1P1K1L V0 R1G1H1F0R0Q0X0W1K1L1M1N V0 R1E1D1F0X0W0V0U1I1J1K1L1M1N V1"},
};

const TemplateText kDoveTail[] = {
    {"OD Chamfer DoveTail Groove", "V1 E1F V1 E1H V0 E1E V0 E1B V1 E1D V1"},
    {"OD DoveTail Groove", "V1 E1H V0 E1E V0 E1B V1"},
};

template <std::size_t N>
void AppendAll(const TemplateText (&family)[N], AQV_Lin_List* list) {
    for (const TemplateText& t : family) list->push(Build(t.name, t.text));
}

}  // namespace

int aqv_groove_template_library(int code, AQV_Lin_List* list) {
    if (code < 0 || code > 5 || !list) return 1;
    switch (code) {
        case 0:
            AppendAll(kBasic, list);
            break;
        case 1:
            AppendAll(kVee, list);
            break;
        case 2:
            AppendAll(kRadius, list);
            break;
        case 3:
            AppendAll(kContour, list);
            break;
        case 5:
            AppendAll(kDoveTail, list);
            break;
        case 4:
            for (int i = 0; i < list->num_entry(); ++i) delete static_cast<::AaqvSignature*>((*list)[i]);
            list->clear();
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace aaqv
