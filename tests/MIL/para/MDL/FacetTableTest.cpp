// The facet table reader and the face facet set.
#include <gtest/gtest.h>

#include <vector>

#include "MIL/para/MDL/MILFacetTable.h"
#include "MIL/para/MDL/MILTessFacet.h"
#include "SessionRecorder.h"

namespace {

// A hand-made faceter result: two triangles of face 77 over four points that share the edge 1-2.
// The first facet's pairs name its fins as 2, 0, 1, so its corners start at point 2; the stored
// normals are not the triangles' own.
struct Tables {
    std::vector<int> facetFin{0, 2, 0, 0, 0, 1, 1, 3, 1, 4, 1, 5}; // pairs (facet, fin)
    std::vector<int> finData{0, 1, 2, 2, 1, 3};
    std::vector<int> dataPoint{0, 1, 2, 3};
    std::vector<int> dataNormal{0, 0, 0, 1};
    std::vector<double> points{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    std::vector<double> normals{0, 0, 1, 0.6, 0, 0.8};
    std::vector<int> facetFace{77, 77};
    std::vector<PK_TOPOL_facet_table_t> tables;
    PK_TOPOL_facet_2_r_t result{};

    Tables() { Rebuild(); }
    void Rebuild() {
        tables.clear();
        tables.push_back(
            Int(PK_TOPOL_facet_type_facet_fin_c, facetFin, static_cast<int>(facetFin.size()) / 2));
        tables.push_back(Int(PK_TOPOL_facet_type_fin_data_c, finData));
        tables.push_back(Int(PK_TOPOL_facet_type_data_point_idx_c, dataPoint));
        tables.push_back(Int(PK_TOPOL_facet_type_data_normal_idx_c, dataNormal));
        tables.push_back(Real(PK_TOPOL_facet_type_point_vec_c, points));
        tables.push_back(Real(PK_TOPOL_facet_type_normal_vec_c, normals));
        tables.push_back(Int(PK_TOPOL_facet_type_facet_face_c, facetFace));
        result.number_of_facets = 2;
        result.number_of_tables = static_cast<int>(tables.size());
        result.tables = tables.data();
    }
    void Drop(int type) {
        for (std::size_t i = 0; i < tables.size(); ++i)
            if (tables[i].type == type)
                tables.erase(tables.begin() + static_cast<long>(i));
        result.number_of_tables = static_cast<int>(tables.size());
        result.tables = tables.data();
    }
    static PK_TOPOL_facet_table_t Int(int type, std::vector<int>& v, int length = -1) {
        return PK_TOPOL_facet_table_t{type, length < 0 ? static_cast<int>(v.size()) : length, v.data(),
                                      nullptr};
    }
    static PK_TOPOL_facet_table_t Real(int type, std::vector<double>& v) {
        return PK_TOPOL_facet_table_t{type, static_cast<int>(v.size()) / 3, nullptr, v.data()};
    }
};

void DeleteAll(QVArray<MILTessFacet*>& facets) {
    for (int i = 0; i < facets.GetSize(); ++i)
        delete facets[i];
}

QVTessVertex* Corner(const MILTessFacet* facet, int k) {
    QVTessVertex* v[3] = {nullptr, nullptr, nullptr};
    facet->GetVertices(v);
    return v[k];
}

TEST(FacetTable, ReadsFacetsWithSharedCornersInFinOrder) {
    Tables t;
    QVArray<MILTessFacet*> facets;
    MILTessFacet* earlier = new MILTessFacet;
    facets.Add(earlier);

    const MILResult<int> r = ReadFacetTables(t.result, facets);
    EXPECT_EQ(r.GetStatus(), MIL_OK);
    EXPECT_EQ(r.GetValue(), 1);
    ASSERT_EQ(facets.GetSize(), 3); // appended after what the array held
    EXPECT_EQ(facets[0], earlier);

    const MILTessFacet* a = facets[1];
    const MILTessFacet* b = facets[2];
    EXPECT_EQ(a->GetFaceTag(), 77);
    EXPECT_EQ(a->GetID(), 0);
    EXPECT_EQ(b->GetID(), 1);
    // Facet 0: pairs name fins 2, 0, 1 -> data 2, 0, 1 -> points 2, 0, 1.
    const int expectA[3] = {2, 0, 1};
    const int expectB[3] = {2, 1, 3};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Corner(a, k)->GetID(), expectA[k]) << k;
        EXPECT_EQ(Corner(b, k)->GetID(), expectB[k]) << k;
    }
    // The shared kernel points 1 and 2 are one vertex object each, held by both facets.
    EXPECT_EQ(Corner(a, 0), Corner(b, 0));
    EXPECT_EQ(Corner(a, 2), Corner(b, 1));
    EXPECT_EQ(Corner(a, 0)->GetRefCount(), 2);
    EXPECT_EQ(Corner(a, 1)->GetRefCount(), 1);
    EXPECT_DOUBLE_EQ(Corner(b, 2)->GetPosition().x(), 1.0);
    EXPECT_DOUBLE_EQ(Corner(b, 2)->GetPosition().y(), 1.0);
    // The normal is the one stored for the first corner, not the triangle's computed normal.
    EXPECT_DOUBLE_EQ(a->GetNormal().z(), 1.0);
    EXPECT_DOUBLE_EQ(b->GetNormal().x(), 0.0);
    t.dataNormal = {0, 0, 1, 0};
    t.Rebuild();
    QVArray<MILTessFacet*> again;
    ASSERT_EQ(ReadFacetTables(t.result, again).GetValue(), 1);
    EXPECT_DOUBLE_EQ(again[0]->GetNormal().x(), 0.6);
    EXPECT_DOUBLE_EQ(again[0]->GetNormal().z(), 0.8);
    DeleteAll(again);
    DeleteAll(facets);
}

TEST(FacetTable, ResultWithoutFacetsAppendsNothing) {
    Tables t;
    t.result.number_of_facets = 0;
    QVArray<MILTessFacet*> facets;
    const MILResult<int> r = ReadFacetTables(t.result, facets);
    EXPECT_EQ(r.GetValue(), 1);
    EXPECT_EQ(r.GetStatus(), MIL_OK);
    EXPECT_EQ(facets.GetSize(), 0);
}

// A result that lacks a table or names entries its tables do not hold is refused whole, instead of
// being read out of bounds.
TEST(FacetTable, DamagedResultIsRefusedWithoutOutput) {
    struct Case {
        const char* what;
        void (*damage)(Tables&);
    };
    const Case cases[] = {
        {"no facet-to-fin table", [](Tables& t) { t.Drop(PK_TOPOL_facet_type_facet_fin_c); }},
        {"no normal vectors", [](Tables& t) { t.Drop(PK_TOPOL_facet_type_normal_vec_c); }},
        {"no facet-to-face table", [](Tables& t) { t.Drop(PK_TOPOL_facet_type_facet_face_c); }},
        {"fin outside fin-to-data", [](Tables& t) { t.facetFin[11] = 99; }},
        {"data outside data-to-point", [](Tables& t) { t.finData[5] = 9; }},
        {"point outside the point vectors", [](Tables& t) { t.dataPoint[3] = 4; }},
        {"negative normal index", [](Tables& t) { t.dataNormal[2] = -1; }},
        {"more facets than pairs", [](Tables& t) { t.result.number_of_facets = 3; }},
    };
    for (const Case& c : cases) {
        Tables t;
        c.damage(t);
        QVArray<MILTessFacet*> facets;
        const MILResult<int> r = ReadFacetTables(t.result, facets);
        EXPECT_EQ(r.GetValue(), 0) << c.what;
        EXPECT_EQ(r.GetStatus(), MIL_INVALID_INPUT) << c.what;
        EXPECT_EQ(facets.GetSize(), 0) << c.what;
        DeleteAll(facets);
    }
}

// The reader on the kernel's own faceting of a face: one facet per kernel facet, all on that face,
// corners on the face's box.
TEST(FacetTable, ReadsTheKernelsFacetsOfAFace) {
    ASSERT_TRUE(sessiontest::EnsureSession());
    kvuPARAInterface session(nullptr, nullptr);
    int* bodies = nullptr;
    ASSERT_EQ(session.ReceiveBodies(sessiontest::DataPath("xt/nut.x_t").c_str(), &bodies), 1);
    const int body = bodies[0];
    delete[] bodies;
    int n = 0;
    PK_FACE_t* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), PK_ERROR_no_errors);
    const int face = faces[0];
    PK_MEMORY_free(faces);

    PK_TOPOL_facet_2_o_t options;
    PK_TOPOL_facet_2_o_m(options);
    options.choice.facet_fin = options.choice.fin_data = options.choice.data_point_idx = PK_LOGICAL_true;
    options.choice.data_normal_idx = options.choice.point_vec = options.choice.normal_vec = PK_LOGICAL_true;
    options.choice.facet_face = options.choice.fin_fin = PK_LOGICAL_true; // an extra table is skipped
    PK_TOPOL_facet_2_r_t tables;
    ASSERT_EQ(PK_TOPOL_facet_2(1, &face, nullptr, &options, &tables), PK_ERROR_no_errors);
    PK_BOX_t box;
    ASSERT_EQ(PK_TOPOL_find_box(face, &box), PK_ERROR_no_errors);

    QVArray<MILTessFacet*> facets;
    EXPECT_EQ(ReadFacetTables(tables, facets).GetValue(), 1);
    EXPECT_GT(tables.number_of_facets, 0);
    ASSERT_EQ(facets.GetSize(), tables.number_of_facets);
    for (int i = 0; i < facets.GetSize(); ++i) {
        EXPECT_EQ(facets[i]->GetFaceTag(), face);
        for (int k = 0; k < 3; ++k) {
            const QVPosition p = Corner(facets[i], k)->GetPosition();
            EXPECT_GE(p.x(), box.coord[0] - 1e-6);
            EXPECT_LE(p.x(), box.coord[3] + 1e-6);
            EXPECT_GE(p.z(), box.coord[2] - 1e-6);
            EXPECT_LE(p.z(), box.coord[5] + 1e-6);
        }
    }
    DeleteAll(facets);
    PK_TOPOL_facet_2_r_f(&tables);
    PK_ENTITY_delete(1, &body);
}

TEST(FacetSet, OwnsItsFacetsAndIgnoresNull) {
    QVTessVertex* shared = new QVTessVertex(QVPosition(0, 0, 0));
    QVTessVertex* a = new QVTessVertex(QVPosition(1, 0, 0));
    QVTessVertex* b = new QVTessVertex(QVPosition(0, 1, 0));
    QVTessVertex* corners[3] = {shared, a, b};
    MILTessFacet outside; // holds the shared vertex beyond the set's life
    outside.SetVertices(corners);
    {
        MILFaceFacetSet set;
        EXPECT_EQ(set.GetFaceTag(), 0);
        EXPECT_EQ(set.GetFacets().num_entry(), 0);
        set.AddFacet(nullptr);
        EXPECT_EQ(set.GetFacets().num_entry(), 0);
        MILTessFacet* inside = new MILTessFacet;
        inside->SetFaceTag(5);
        inside->SetVertices(corners);
        EXPECT_EQ(&set.AddFacet(inside), &set.GetFacets());
        EXPECT_EQ(set.GetFacets().num_entry(), 1);
        EXPECT_EQ(set.GetFacets()[0], inside);
        EXPECT_EQ(shared->GetRefCount(), 2);
    }
    // The set deleted its facet through the virtual destructor, which let go of the corners.
    EXPECT_EQ(shared->GetRefCount(), 1);
    MILFaceFacetSet* array = new MILFaceFacetSet[3];
    delete[] array;
}

} // namespace
