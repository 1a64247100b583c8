#include "parameterizers/descriptors/AQS.h"
#include "parameterizers/descriptors/AQSGeometry.h"

#include <cstdio>
#include <cstring>

#include "Chamfil/Recognise/CflFeatureAttribs.h"
#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/CflRecords.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "geometry/QVTransf.h"
#include "parameterizers/QVOutlineShape.h"

namespace {

// The value of the outline's entry at the index; 0 for an entry it does not have.
double OutlineEntryValue(const QVOutlineShape* outline, int index) {
    if (!outline || index < 0 || index >= outline->GetParameterCount())
        return 0.0;
    return outline->GetParameter(index)->GetValue();
}

// A new[] copy of the formatted text, sized to it.
template <class... Args> char* FormatDescriptorText(const char* format, Args... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n < 0) {
        char* empty = new char[1];
        empty[0] = '\0';
        return empty;
    }
    char* text = new char[static_cast<std::size_t>(n) + 1];
    std::snprintf(text, static_cast<std::size_t>(n) + 1, format, args...);
    return text;
}

char* CopyDescriptorText(const char* text) {
    char* out = new char[std::strlen(text) + 1];
    std::strcpy(out, text);
    return out;
}

// Length is the larger of the first two entries, width the smaller; corner the third.
void SizesFromOutline(const QVOutlineShape* outline, double& length, double& width, double& corner) {
    if (!outline) {
        length = width = corner = 0.0;
        return;
    }
    const double a = OutlineEntryValue(outline, 0), b = OutlineEntryValue(outline, 1);
    length = a >= b ? a : b;
    width = a >= b ? b : a;
    corner = OutlineEntryValue(outline, 2);
}

char* SizeDescriptorText(double length, double width, double corner) {
    return FormatDescriptorText("%d#Length#%.6f#Width#%.6f#Corner#%.6f", 3, length, width, corner);
}

int OutlineHasName(const QVOutlineShape* outline, const char* name) {
    return outline && outline->GetName() && std::strcmp(outline->GetName(), name) == 0 ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// AQS
// ---------------------------------------------------------------------------------------------

AQS::AQS() = default;

AQS::AQS(AQVFeatureFaceSet* faceSet, QVOutlineShape* first, QVOutlineShape* second)
    : m_faceSet(faceSet), m_id(faceSet ? faceSet->GetId() : -1), m_first(first), m_second(second) {
    if (m_first)
        m_firstPosition = m_first->GetLocation();
    if (m_second)
        m_secondPosition = m_second->GetLocation();
    Build();
}

AQS::AQS(int id, QVOutlineShape* first, QVOutlineShape* second) : m_id(id), m_first(first), m_second(second) {
    if (m_first)
        m_firstPosition = m_first->GetLocation();
    if (m_second)
        m_secondPosition = m_second->GetLocation();
}

AQS::~AQS() {
    delete m_first;
    delete m_second;
    delete m_faceSet;
    for (int i = 0; i < m_blends.GetCount(); ++i)
        delete m_blends[i];
}

char* AQS::GetParameterText() const {
    return CopyDescriptorText("");
}

void AQS::SetFaceSet(AQVFeatureFaceSet* faceSet) {
    if (faceSet == m_faceSet)
        return;
    delete m_faceSet;
    m_faceSet = faceSet;
}

void AQS::SetFirstEndOutline(QVOutlineShape* outline) {
    if (outline == m_first)
        return;
    delete m_first;
    m_first = outline;
}

void AQS::SetSecondEndOutline(QVOutlineShape* outline) {
    if (outline == m_second)
        return;
    delete m_second;
    m_second = outline;
}

int AQS::IsDepression() const {
    return m_faceSet && m_faceSet->GetMaterialFlag() == 0 ? 1 : 0;
}
int AQS::IsThrough() const {
    return m_faceSet && m_faceSet->GetEndCode() == 2 ? 1 : 0;
}
int AQS::IsBlind() const {
    return m_faceSet && m_faceSet->GetEndCode() == 0 ? 1 : 0;
}
int AQS::IsProtrusionOfKindOne() const {
    return m_faceSet && m_faceSet->GetMaterialFlag() != 0 && m_faceSet->GetKind() == 1 ? 1 : 0;
}

AQVFeatureFaceNode* AQS::GetBottomEndNode() const {
    if (!m_faceSet)
        return nullptr;
    return IsDepression() ? m_faceSet->FindFirstEndNode() : m_faceSet->FindSecondEndNode();
}

AQVFeatureFaceNode* AQS::GetTopEndNode() const {
    if (!m_faceSet)
        return nullptr;
    return IsDepression() ? m_faceSet->FindSecondEndNode() : m_faceSet->FindFirstEndNode();
}

int AQS::GetBottomFace(int& out) const {
    AQVFeatureFaceNode* node = GetBottomEndNode();
    out = node ? node->GetPairedFace().GetTag() : 0;
    return out;
}

int AQS::GetTopFace(int& out) const {
    AQVFeatureFaceNode* node = GetTopEndNode();
    out = node ? node->GetPairedFace().GetTag() : 0;
    return out;
}

void AQS::AppendSsfFaces(AqvLinkList<int>& faces) const {
    if (!m_faceSet)
        return;
    const AQVFeatureFaceChain& chain = m_faceSet->SecondChain();
    AQVFeatureFaceNode* node = chain.GetHead();
    for (int i = 0; node && i < chain.GetCount(); ++i, node = node->GetNext()) {
        const int p = node->GetPairedFace().GetTag();
        if ((node->GetKind() == 3 || node->GetKind() == 8) && p != 0)
            faces.PushUnique(p);
    }
}

char* AQS::GetName() const {
    char* name = new char[40];
    name[0] = '\0';
    if (!m_faceSet)
        return name;
    const int kind = m_faceSet->GetKind();
    const int material = m_faceSet->GetMaterialFlag();
    const int end = m_faceSet->GetEndCode();
    const char* text = "";
    if (kind == 1) {
        if (material == 0)
            text = GetShapeCode() == 2 ? "Round Hole" : (end != 0 ? "Slot" : "Pocket");
        else
            text = end == 1 ? "Base Solid" : "Rib";
    } else if (kind == 2) {
        text = material != 0 ? "Corner Rib" : "Corner Slot";
    } else if (kind == 5) {
        text = material != 0 ? "Rib" : "";
    }
    std::snprintf(name, 40, "%s", text);
    return name;
}

int AQS::IsPocket() const {
    char* name = GetName();
    const int pocket = name && std::strcmp(name, "Pocket") == 0 ? 1 : 0;
    delete[] name;
    return pocket;
}

// ---------------------------------------------------------------------------------------------
// Subclasses
// ---------------------------------------------------------------------------------------------

LengthWidthCornerAQS::LengthWidthCornerAQS(AQVFeatureFaceSet* faceSet, QVOutlineShape* first,
                                           QVOutlineShape* second)
    : AQS(faceSet, first, second) {
    UpdateFromOutline();
}

LengthWidthCornerAQS::LengthWidthCornerAQS(int id, QVOutlineShape* first, QVOutlineShape* second)
    : AQS(id, first, second) {
    UpdateFromOutline();
}

char* LengthWidthCornerAQS::GetParameterText() const {
    return SizeDescriptorText(m_length, m_width, m_corner);
}

void LengthWidthCornerAQS::UpdateFromOutline() {
    if (m_first)
        SizesFromOutline(m_first, m_length, m_width, m_corner);
}

void LengthWidthCornerAQS::SetEndFaces(int a, int b) {
    AQS::SetEndFaces(a, b);
    UpdateFromOutline();
}

CIRCULAR_SHP_AQS::CIRCULAR_SHP_AQS(AQVFeatureFaceSet* faceSet, QVOutlineShape* first, QVOutlineShape* second)
    : AQS(faceSet, first, second) {
    UpdateRadii();
}

CIRCULAR_SHP_AQS::CIRCULAR_SHP_AQS(int id, QVOutlineShape* first, QVOutlineShape* second)
    : AQS(id, first, second) {
    UpdateRadii();
}

char* CIRCULAR_SHP_AQS::GetParameterText() const {
    QVPosition at;
    double radius = 0.0;
    if (m_second) {
        radius = m_secondRadius;
        at = m_secondPosition;
    } else if (m_first) {
        radius = m_firstRadius;
        at = m_firstPosition + m_direction * m_depth;
    } else {
        return AQS::GetParameterText();
    }
    return FormatDescriptorText("%d#Radius#%.6f#Depth#%.6f#Location#%.6f %.6f %.6f", 3, radius, m_depth,
                                at.x(), at.y(), at.z());
}

void CIRCULAR_SHP_AQS::UpdateRadii() {
    m_firstRadius = m_first ? OutlineEntryValue(m_first, 0) : -1.0;
    m_secondRadius = m_second ? OutlineEntryValue(m_second, 0) : -1.0;
}

void CIRCULAR_SHP_AQS::SetEndFaces(int a, int b) {
    AQS::SetEndFaces(a, b);
    UpdateRadii();
}

int CIRCULAR_SHP_AQS::HasEqualRadii() const {
    return m_secondRadius - QV_RESABS < m_firstRadius && m_firstRadius < m_secondRadius + QV_RESABS ? 1 : 0;
}

IRREGULAR_SHP_AQS::IRREGULAR_SHP_AQS(AQVFeatureFaceSet* faceSet, QVOutlineShape* first,
                                     QVOutlineShape* second)
    : AQS(faceSet, first, second) {
    ComputeBoundSize();
}

IRREGULAR_SHP_AQS::IRREGULAR_SHP_AQS(int id, QVOutlineShape* first, QVOutlineShape* second)
    : AQS(id, first, second) {
    ComputeBoundSize();
}

void IRREGULAR_SHP_AQS::ComputeBoundSize() {
    if (!m_first) {
        m_boundLength = m_boundWidth = m_corner = 0.0;
        return;
    }
    m_corner = OutlineEntryValue(m_first, 2);
    m_boundLength = m_boundWidth = 0.0;
    if (!m_faceSet)
        return;
    QVBody copy = QVBody(m_faceSet->GetVolumeBody()).Copy();
    if (copy.IsNull())
        return;
    if (!IsXAxisDirection(m_direction)) {
        QVTransf align;
        if (!AlignBodyAxisToXAxis(QVPosition(0, 0, 0), m_direction, align) ||
            copy.Transform(align).GetStatus() != 0) {
            copy.DeleteBody();
            return;
        }
    }
    const QVBox box = copy.GetBox();
    copy.DeleteBody();
    const double b = box.y_range().length(), c = box.z_range().length();
    m_boundLength = b >= c ? b : c;
    m_boundWidth = b >= c ? c : b;
    QVOutlineShape* outlines[2] = {m_first, m_second};
    for (QVOutlineShape* outline : outlines) {
        if (!outline || !outline->GetName() || std::strncmp(outline->GetName(), "IRREGULAR", 9) != 0)
            continue;
        if (outline->GetParameterCount() > 0) {
            outline->GetParameter(0)->SetName("BOUNDLENGTH");
            outline->GetParameter(0)->SetValue(m_boundLength);
        }
        if (outline->GetParameterCount() > 1) {
            outline->GetParameter(1)->SetName("BOUNDWIDTH");
            outline->GetParameter(1)->SetValue(m_boundWidth);
        }
    }
}

void IRREGULAR_SHP_AQS::SetEndFaces(int a, int b) {
    AQS::SetEndFaces(a, b);
    m_boundLength = OutlineEntryValue(m_first, 0);
    m_boundWidth = OutlineEntryValue(m_first, 1);
    m_corner = OutlineEntryValue(m_first, 2);
}

AQS* CreateShapeDescriptor(AQVFeatureFaceSet* faceSet, QVOutlineShape* first, QVOutlineShape* second) {
    auto all = [first, second](const char* name) {
        if (!first && !second)
            return 0;
        return (!first || OutlineHasName(first, name)) && (!second || OutlineHasName(second, name)) ? 1 : 0;
    };
    if (all("OBROUND"))
        return new OBROUND_SHP_AQS(faceSet, first, second);
    if (all("RECTANGLE"))
        return new RECTANGULAR_SHP_AQS(faceSet, first, second);
    if (all("CIRCLE"))
        return new CIRCULAR_SHP_AQS(faceSet, first, second);
    if (all("IRREGULAR"))
        return new IRREGULAR_SHP_AQS(faceSet, first, second);
    return new AQS(faceSet, first, second);
}

// ---------------------------------------------------------------------------------------------
// Chamfer and fillet features recorded on faces
// ---------------------------------------------------------------------------------------------

CflFeature* GetCflFeatureOfFace(int face) {
    if (face == 0)
        return nullptr;
    const CflFeatureFaceAttrib* attrib = FindFeatureFaceAttrib(QVFace(face));
    return attrib ? attrib->GetFeature() : nullptr;
}

void AttachCflFeatureFaceAttribs(const AQVList<CflFeature*>& features) {
    AttachFeatureFaceAttribs(features);
}

void DetachCflFeatureFaceAttribs(const AQVList<CflFeature*>& features) {
    RemoveFeatureFaceAttribs(features);
}
