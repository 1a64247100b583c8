/*
 * Handles copying and release for the per-cluster records and answers whether one pocket feature
 * leads to another. Copies duplicate what a record owns, namely base sheet, merger and sheet
 * model, while clusters, projections and the sheets in lists and maps stay shared pointers to the
 * same objects. The sheet body is shared by count between models and deleted with the last holder.
 */
#include "pockets/pipeline/McPocketSheetModel.h"

#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

QVUtilSheetFeature* CopySheet(const QVUtilSheetFeature* sheet) {
    return sheet ? new QVUtilSheetFeature(*sheet) : nullptr;
}

} // namespace

McPocketSheetModel::McPocketSheetModel(const McPocketSheetModel& other) {
    // The member initializers have already set m_baseSheet to null, so the delete inside CopyFrom
    // does nothing here.
    CopyFrom(other);
}

void McPocketSheetModel::CopyFrom(const McPocketSheetModel& other) {
    // A copy onto itself would delete the base sheet and then read it.
    if (this == &other)
        return;
    for (int i = 0; i < 4; ++i)
        m_faceMaps[i] = other.m_faceMaps[i];
    m_tieEnds = other.m_tieEnds;
    m_tieEndsKnown = other.m_tieEndsKnown;
    m_sheetFeatures = other.m_sheetFeatures;
    m_faceSheets = other.m_faceSheets;
    m_extraFaceMap = other.m_extraFaceMap;
    m_sheets = other.m_sheets;
    m_mergedSheets = other.m_mergedSheets;
    m_body = other.m_body;
    // Lets go of the body held before, which is deleted at this point if no other model holds it.
    m_bodyHolder = other.m_bodyHolder;
    delete m_baseSheet;
    m_baseSheet = CopySheet(other.m_baseSheet);
}

McPocketSheetModel::~McPocketSheetModel() {
    delete m_baseSheet;
    m_baseSheet = nullptr;
    m_bodyHolder.reset();
}

void McPocketSheetModel::SetBody(const QVBody& body) {
    m_bodyHolder.reset();
    m_body = body;
    if (body.IsNull())
        return;
    const int tag = body.GetTag();
    // The holder points to nothing and serves only for its count and deleter. A shared_ptr made
    // with a deleter runs it even for a null pointer, but tests false as a condition, so holding
    // must be checked through use_count.
    m_bodyHolder = std::shared_ptr<void>(nullptr, [tag](void*) {
        QVBody held(tag);
        held.DeleteBody();
    });
}

McPocketClusterInfo::McPocketClusterInfo(const McPocketClusterInfo& other) : m_cluster(other.m_cluster) {
    if (other.m_sheetModel)
        m_sheetModel = new McPocketSheetModel(*other.m_sheetModel);
    if (other.m_merger)
        m_merger = new McPocketSheetMerger(*other.m_merger);
}

McPocketClusterInfo::~McPocketClusterInfo() {
    delete m_merger;
    m_merger = nullptr;
    delete m_sheetModel;
    m_sheetModel = nullptr;
    m_cluster = nullptr;
}

// Searches breadth first: work grows while it is walked, and AddUnique ends the search on cycles.
// If a lists c and c lists b, the first round adds c and the second finds b. Relations are
// followed only in their stored direction, and a counts as reachable from itself only when some
// list reached contains it.
int McPocketClusterInfo::IsReachable(QVMcPocketFeature* a, QVMcPocketFeature* b) const {
    if (!a || !b || !m_cluster)
        return 0;
    AQVList<QVMcPocketFeature*>& features = m_cluster->GetPockets();
    if (!features.Find(a) || !features.Find(b))
        return 0;
    auto& relations = m_cluster->GetAdjacency();
    AQVList<QVMcPocketFeature*> work;
    work.Add(a);
    for (int i = 0; i < work.GetCount(); ++i) {
        QVMcPocketFeature* f = work[i];
        if (!f)
            continue;
        AQVList<QVMcPocketFeature*>* related = nullptr;
        if (!relations.Lookup(f, related) || !related || related->GetCount() == 0)
            continue;
        if (related->Find(b))
            return 1;
        for (int k = 0; k < related->GetCount(); ++k)
            work.AddUnique((*related)[k]);
    }
    return 0;
}

McPocketClusterInfo2::McPocketClusterInfo2(const McPocketClusterInfo2& other)
    : m_cluster(other.m_cluster), m_projection(other.m_projection) {
    CopyOwned(other);
}

McPocketClusterInfo2& McPocketClusterInfo2::operator=(const McPocketClusterInfo2& other) {
    // CopyOwned deletes this record's merger before reading the other's, so self-assignment has to
    // be kept out.
    if (this != &other) {
        m_cluster = other.m_cluster;
        m_projection = other.m_projection;
        CopyOwned(other);
    }
    return *this;
}

void McPocketClusterInfo2::CopyOwned(const McPocketClusterInfo2& other) {
    delete m_merger;
    m_merger = other.m_merger ? new McPocketSheetMerger(*other.m_merger) : nullptr;
    delete m_baseSheet;
    m_baseSheet = CopySheet(other.m_baseSheet);
}

McPocketClusterInfo2::~McPocketClusterInfo2() {
    delete m_merger;
    m_merger = nullptr;
    m_cluster = nullptr;
    m_projection = nullptr;
    delete m_baseSheet;
    m_baseSheet = nullptr;
}
