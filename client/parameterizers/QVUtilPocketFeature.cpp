/*
 * Keeps taper records by owning pointer: AddFaceTaperInfo and AppendFaceTaperInfo take over
 * records the caller made, CopyFaceTaperInfos makes new ones, and the destructor frees whatever
 * the list holds by then.
 */
#include "parameterizers/QVUtilPocketFeature.h"

QVUtilPocketFeature::QVUtilPocketFeature(const AQVList<int>& walls, const AQVList<int>& sideFaces,
                                         const AQVList<int>& floors, const AQVList<int>& endFaces,
                                         const AQVList<int>& wallBlends, const AQVList<int>& endBlends,
                                         const int& pocketKind)
    : m_walls(walls), m_sideFaces(sideFaces), m_floors(floors), m_endFaces(endFaces), m_wallBlends(wallBlends),
      m_endBlends(endBlends), m_pocketKind(pocketKind) {}

QVPocketTaperInfo::~QVPocketTaperInfo() { DeleteFaceTaperInfos(m_faces); }

int QVPocketTaperInfo::AddFaceTaperInfo(QVFaceTaperInfo* info) {
    // Compared by pointer, so two records for one face can both be held; a pointer held twice
    // would be deleted twice by the destructor.
    if (m_faces.Find(info)) return 0;
    m_faces.Add(info);
    return 1;
}

void QVPocketTaperInfo::AppendFaceTaperInfo(QVFaceTaperInfo* info) { m_faces.Append(info); }

void QVPocketTaperInfo::CopyFaceTaperInfos(const AQVList<QVFaceTaperInfo*>& infos) {
    for (int i = 0; i < infos.GetCount(); ++i) {
        const QVFaceTaperInfo* info = infos[i];
        if (info) m_faces.Append(new QVFaceTaperInfo(info->GetFace(), info->GetTaperAngle(), info->IsMeasured()));
    }
}

void QVPocketTaperInfo::DeleteFaceTaperInfos(AQVList<QVFaceTaperInfo*>& infos) {
    for (int i = 0; i < infos.GetCount(); ++i) delete infos[i];
    infos.RemoveAll();
}
