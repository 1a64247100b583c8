#include "featuremodel/CflFaceAttrib.h"

#include <cmath>
#include <vector>

namespace {

MOD_ATTRIB_DEF* g_definition = nullptr;

MILEntity EntityOf(const QVFace& face) { return face.MILFace::GetEntity(); }

}  // namespace

int CflFaceCurvature::GetCircularDirection() const {
    if (constant1 == constant2) return std::fabs(mean1) > std::fabs(mean2) ? 1 : 2;
    return constant1 ? 1 : 2;
}

MOD_ATTRIB_DEF* GetCflFaceAttribDef() {
    // A definition made before the kernel session started has no kernel definition behind it: it
    // is made again once the session runs. The old one stays alive (attributes made in between hold
    // it), as the definition itself does, for the life of the process: the list that keeps it is
    // never destroyed, so that it is not dropped while the process ends either.
    static auto* retired = new std::vector<MOD_ATTRIB_DEF*>;
    if (g_definition && g_definition->GetTag() == 0) {
        MOD_ATTRIB_DEF* fresh = CreateModAttribDef("CflFaceAttrib");
        if (fresh->GetTag() == 0) {
            delete fresh;
            return g_definition;
        }
        retired->push_back(g_definition);
        g_definition = fresh;
    }
    if (!g_definition) g_definition = CreateModAttribDef("CflFaceAttrib");
    return g_definition;
}

CflFaceAttrib::CflFaceAttrib(int faceTag, MOD_ATTRIB_DEF* definition, const QVFace& face)
    : MOD_ATTRIB(EntityOf(face), definition), m_nFace(faceTag), m_pDefinition(definition) {}

CflFaceAttrib::~CflFaceAttrib() {
    if (m_nFace != 0 && m_pDefinition) RemoveAttrib(EntityOf(QVFace(m_nFace)), m_pDefinition);
}

CflFaceAttrib* FindCflFaceAttrib(const QVFace& face) {
    MOD_ATTRIB_DEF* definition = GetCflFaceAttribDef();
    if (face.GetTag() == 0 || !definition) return nullptr;
    return dynamic_cast<CflFaceAttrib*>(FindAttrib(EntityOf(face), definition));
}

CflFaceAttrib* GetCflFaceAttrib(const QVFace& face) {
    if (CflFaceAttrib* found = FindCflFaceAttrib(face)) return found;
    if (face.GetTag() == 0) return nullptr;
    return new CflFaceAttrib(face.GetTag(), GetCflFaceAttribDef(), face);
}

void DeleteCflFaceAttrib(const QVFace& face) {
    if (face.GetTag() == 0 || !g_definition) return;
    delete FindCflFaceAttrib(face);
}

CflWorkFace::CflWorkFace(const QVFace& face) : QVFace(), m_pAttrib(GetCflFaceAttrib(face)) { SetTag(face.GetTag()); }
