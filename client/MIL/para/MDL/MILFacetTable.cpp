/*
 * Builds triangles from the faceter's tables in two passes. The first follows each corner from
 * facet to fin to data to point, checks every index on the way and notes the results; the second
 * creates facets and vertices from those notes. The split matters because nothing may be appended
 * to the caller's array until the whole result has proved readable.
 */
#include "MIL/para/MDL/MILFacetTable.h"

#include <vector>

namespace {

// The first table of the type wins; null when the result has none.
const PK_TOPOL_facet_table_t* FindTable(const PK_TOPOL_facet_2_r_t& result, int type) {
    if (!result.tables)
        return nullptr;
    for (int i = 0; i < result.number_of_tables; ++i)
        if (result.tables[i].type == type)
            return &result.tables[i];
    return nullptr;
}

// An integer table with at least `length` entries.
bool IntsHold(const PK_TOPOL_facet_table_t* t, long long length) {
    // Compared as 64-bit, since three times the facet count can exceed the range of int.
    return t && t->ints && static_cast<long long>(t->length) >= length;
}

bool RealsOk(const PK_TOPOL_facet_table_t* t) {
    return t && t->reals && t->length >= 0;
}

// Entry i of an integer table, when i lies inside it.
bool Entry(const PK_TOPOL_facet_table_t* t, int i, int& value) {
    // Expects a table with integers, which ReadFacetTables has checked before its first lookup.
    if (i < 0 || i >= t->length)
        return false;
    value = t->ints[i];
    return true;
}

// The data index is kept besides the point because the normal is looked up through it.
struct Corner {
    int point;
    int data;
};

} // namespace

MILResult<int> ReadFacetTables(const PK_TOPOL_facet_2_r_t& result, QVArray<MILTessFacet*>& facets) {
    MILResult<int> out(0, MIL_INVALID_INPUT);
    const int nFacets = result.number_of_facets;
    // Tested before the tables are looked up, so an empty result may lack them.
    if (nFacets <= 0)
        return MILResult<int>(1);

    const PK_TOPOL_facet_table_t* facetFin = FindTable(result, PK_TOPOL_facet_type_facet_fin_c);
    const PK_TOPOL_facet_table_t* finData = FindTable(result, PK_TOPOL_facet_type_fin_data_c);
    const PK_TOPOL_facet_table_t* dataPoint = FindTable(result, PK_TOPOL_facet_type_data_point_idx_c);
    const PK_TOPOL_facet_table_t* dataNormal = FindTable(result, PK_TOPOL_facet_type_data_normal_idx_c);
    const PK_TOPOL_facet_table_t* pointVec = FindTable(result, PK_TOPOL_facet_type_point_vec_c);
    const PK_TOPOL_facet_table_t* normalVec = FindTable(result, PK_TOPOL_facet_type_normal_vec_c);
    const PK_TOPOL_facet_table_t* facetFace = FindTable(result, PK_TOPOL_facet_type_facet_face_c);
    if (!IntsHold(facetFin, 3LL * nFacets) || !finData || !finData->ints || !dataPoint || !dataPoint->ints ||
        !dataNormal || !dataNormal->ints || !RealsOk(pointVec) || !RealsOk(normalVec) ||
        !IntsHold(facetFace, nFacets))
        return out;

    // Every index is checked before anything is made, so that a damaged result leaves the output
    // as it was.
    std::vector<Corner> corners(static_cast<std::size_t>(3) * static_cast<std::size_t>(nFacets));
    std::vector<int> normalOf(static_cast<std::size_t>(nFacets));
    for (int j = 0; j < nFacets; ++j) {
        for (int k = 0; k < 3; ++k) {
            const int pair = 3 * j + k;
            // Entries are facet and fin pairs, three in a row per facet, and only the fin is read.
            // Corner 1 of facet 2 is pair 7, with its fin at ints[15].
            const int fin = facetFin->ints[2 * pair + 1];
            Corner& c = corners[static_cast<std::size_t>(pair)];
            if (!Entry(finData, fin, c.data) || !Entry(dataPoint, c.data, c.point))
                return out;
            if (c.point < 0 || c.point >= pointVec->length)
                return out;
        }
        int normal = 0;
        // Only the first corner's normal is used, giving one normal per triangle.
        if (!Entry(dataNormal, corners[static_cast<std::size_t>(3 * j)].data, normal) || normal < 0 ||
            normal >= normalVec->length)
            return out;
        normalOf[static_cast<std::size_t>(j)] = normal;
    }

    // Vertices made by this call, by point index.
    std::vector<QVTessVertex*> vertexOf(static_cast<std::size_t>(pointVec->length), nullptr);
    facets.Reserve(facets.GetSize() + nFacets);
    for (int j = 0; j < nFacets; ++j) {
        MILTessFacet* facet = new MILTessFacet;
        facets.Add(facet);
        facet->SetFaceTag(facetFace->ints[j]);
        facet->SetID(j);
        QVTessVertex* vertices[3];
        for (int k = 0; k < 3; ++k) {
            const int point = corners[static_cast<std::size_t>(3 * j + k)].point;
            // A reference to the slot, so a vertex made here is found again by later corners at
            // the same point.
            QVTessVertex*& v = vertexOf[static_cast<std::size_t>(point)];
            if (!v) {
                // Three reals per point: point 4 starts at reals[12]. The index is widened first
                // so that the product cannot overflow int.
                const double* p = pointVec->reals + 3 * static_cast<std::size_t>(point);
                v = new QVTessVertex(QVPosition(p[0], p[1], p[2]));
                v->SetID(point);
            }
            vertices[k] = v;
        }
        facet->SetVertices(vertices);
        facet->SetNormal(normalVec->reals +
                         3 * static_cast<std::size_t>(normalOf[static_cast<std::size_t>(j)]));
    }
    return MILResult<int>(1);
}
