/*
 * Small helpers that turn tags into lists, find blends by face and build rounded bodies through
 * the kernel. Kernel failures in the rounding surface as non-fatal test expectations, so the
 * calling test carries on.
 */
#include "CflFixtures.h"

#include <gtest/gtest.h>

#include "pk/api/pk.h"

namespace cfltest {

AQVList<int> FaceList(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags)
        list.Append(t);
    return list;
}

int BlendFaceOf(const CflFeature* blend) {
    // Gives 0 for a null blend, one without data, or an empty face list.
    return blend && blend->GetData() ? blend->GetData()->GetBlendFaces().FirstOrZero() : 0;
}

CflFeature* BlendOn(const AQVList<CflFeature*>& blends, int face) {
    // The first match wins; face 0 would match a blend that has no face.
    for (int i = 0; i < blends.GetCount(); ++i)
        if (BlendFaceOf(blends[i]) == face)
            return blends[i];
    return nullptr;
}

int CountParts() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    PK_SESSION_ask_parts(&n, &parts);
    // The kernel allocated the array, so it is freed here; only the count is kept.
    PK_MEMORY_free(parts);
    return n;
}

std::vector<int> RoundEdges(int body, const std::vector<int>& edgeTags, double radius) {
    std::vector<PK_EDGE_t> edges(edgeTags.begin(), edgeTags.end());
    PK_EDGE_set_blend_constant_o_t mark;
    PK_EDGE_set_blend_constant_o_init(&mark);
    int marked = 0;
    PK_EDGE_t* markedEdges = nullptr;
    // This only marks the edges; the faces appear when the body's blends are fixed below.
    EXPECT_EQ(PK_EDGE_set_blend_constant(static_cast<int>(edges.size()), edges.data(), radius, &mark, &marked,
                                         &markedEdges),
              PK_ERROR_no_errors);
    PK_MEMORY_free(markedEdges);
    PK_BODY_fix_blends_o_t fix;
    PK_BODY_fix_blends_o_init(&fix);
    int n = 0;
    PK_FACE_t* made = nullptr;
    PK_blend_fault_t fault = 0;
    PK_EDGE_t faultEdge = 0;
    EXPECT_EQ(PK_BODY_fix_blends(body, &fix, &n, &made, &fault, &faultEdge), PK_ERROR_no_errors);
    // A blend fault is reported apart from the error code, so both are checked.
    EXPECT_EQ(fault, PK_blend_fault_no_fault_c);
    // Copied before the kernel's array is freed.
    std::vector<int> faces(made, made + n);
    PK_MEMORY_free(made);
    return faces;
}

miltest::Prism MakeRoundedCornerPrism() {
    using miltest::Arc;
    using miltest::Line;
    // Each entry starts where the previous one ends: the arc from (8, 0) about (8, 2) reaches (10,
    // 2).
    return miltest::MakePrism({Line(2, 0), Arc(8, 0, 8, 2, true), Line(10, 2), Arc(10, 8, 8, 8, true),
                               Line(8, 10), Arc(2, 10, 2, 8, true), Line(0, 8), Arc(0, 2, 2, 2, true)},
                              4.0, true);
}


} // namespace cfltest
