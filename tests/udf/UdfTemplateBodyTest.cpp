// Template options, part links, user-feature attributes and the template data and body, on a plate
// with three identical dovetail slots (analytic and B-surface).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "UdfParts.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "udf/UdfAttribute.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfPartLink.h"
#include "udf/UdfTemplate.h"
#include "udf/UdfTemplateData.h"
#include "udf/UdfTemplateOptions.h"

using udftest::EdgesOf;
using udftest::FacesOf;

namespace {

AQVList<int> ListOf(const std::vector<int>& tags) {
    AQVList<int> out;
    for (int t : tags) out.Append(t);
    return out;
}

std::vector<int> ItemsOf(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

int IndexOf(const std::vector<int>& tags, int tag) {
    for (size_t i = 0; i < tags.size(); ++i)
        if (tags[i] == tag) return static_cast<int>(i);
    return -1;
}

TEST(UdfTemplateOptions, DefaultsAndTheUserFeatureSettings) {
    const UdfFacesetTemplateOptions d;
    EXPECT_EQ(d.GetRelaxDirection(), 0);
    EXPECT_EQ(d.GetDirectionTolerance(), 0.15);
    EXPECT_EQ(d.GetShape(), 1);
    // The literal, not the double nearest to pi.
    EXPECT_EQ(d.GetShapeAngleTolerance(), 3.14159265358979);
    EXPECT_EQ(d.GetReferenceAngleTolerance(), 3.14159265358979);
    EXPECT_EQ(d.GetVariableAngleTolerance(), 3.14159265358979);
    for (int v : {d.GetGeom(), d.GetTopol(), d.GetBase(), d.GetSameSize(), d.GetIgnoreInnerLoopPockets(),
                  d.GetComputeOrientation(), d.GetStrictAngle(), d.GetMarkSameSized()})
        EXPECT_EQ(v, 0);

    // Default settings: shape off, 180 degrees, angles 0, every switch 0.
    const UdfFacesetTemplateOptions s = UdfFacesetTemplateOptions::FromSettings(UdfRecognitionOptions());
    EXPECT_EQ(s.GetShape(), 0);
    EXPECT_EQ(s.GetShapeAngleTolerance(), 180 * 0.017453292519943278);
    EXPECT_EQ(s.GetReferenceAngleTolerance(), 0.0);
    EXPECT_EQ(s.GetVariableAngleTolerance(), 0.0);
    EXPECT_EQ(s.GetBase() + s.GetSameSize() + s.GetIgnoreInnerLoopPockets() + s.GetComputeOrientation() +
                  s.GetMarkSameSized(),
              0);
    EXPECT_EQ(s.GetDirectionTolerance(), 0.15);

    UdfRecognitionOptions given;
    given.SetRelaxGeometry(1);
    given.SetRelaxSurroundingGeometry(1);
    given.SetRecognizeSameSizeFeatures(1);
    given.SetIgnoreInnerLoopPockets(1);
    given.SetComputeFeatureOrientation(1);
    given.SetMarkSameSizedSimilarFeatures(1);
    given.SetAngle(0, 10);
    given.SetAngle(1, 20);
    given.SetAngle(2, 30);
    const UdfFacesetTemplateOptions g = UdfFacesetTemplateOptions::FromSettings(given);
    EXPECT_EQ(g.GetShape() + g.GetBase() + g.GetSameSize() + g.GetIgnoreInnerLoopPockets() +
                  g.GetComputeOrientation() + g.GetMarkSameSized(),
              6);
    EXPECT_EQ(g.GetReferenceAngleTolerance(), 10 * 0.017453292519943278);
    EXPECT_EQ(g.GetVariableAngleTolerance(), 20 * 0.017453292519943278);
    EXPECT_EQ(g.GetShapeAngleTolerance(), 30 * 0.017453292519943278);
    // The values no process sets travel with a copy all the same.
    UdfFacesetTemplateOptions a;
    a.SetRelaxDirection(1);
    a.SetDirectionTolerance(0.5);
    a.SetGeom(1);
    a.SetTopol(1);
    a.SetStrictAngle(1);
    UdfFacesetTemplateOptions b;
    b = a;
    EXPECT_EQ(b.GetRelaxDirection() + b.GetGeom() + b.GetTopol() + b.GetStrictAngle(), 4);
    EXPECT_EQ(b.GetDirectionTolerance(), 0.5);
}

// Every test on the plate runs analytic and with B-surfaces.
class UdfPlate : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        part = udftest::MakeDovetailPlate(GetParam());
        ASSERT_NE(part.body, 0);
        ASSERT_EQ(part.slots.size(), 3u);
        for (const auto& slot : part.slots) ASSERT_EQ(slot.size(), 3u);
        udf_terminate();
        ASSERT_TRUE(udf_initialize().IsOk());
    }
    void TearDown() override {
        QVBody(part.body).DeleteBody();
        udf_terminate();
    }
    udftest::DovetailPlate part;
};

TEST_P(UdfPlate, ACopyLinksEveryFaceAndEdgeToItsSource) {
    const int before = CountPartLinks();
    const QVBody copy = CopyBodyWithPartLinks(QVBody(part.body));
    ASSERT_FALSE(copy.IsNull());
    const std::vector<int> faces = FacesOf(copy.GetTag()), edges = EdgesOf(copy.GetTag());
    const std::vector<int> sourceEdges = EdgesOf(part.body);
    ASSERT_EQ(faces.size(), part.faces.size());
    ASSERT_EQ(edges.size(), sourceEdges.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(LinkedFace(QVFace(faces[i])).GetTag(), part.faces[i]);
        EXPECT_TRUE(LinkedFace(QVFace(part.faces[i])).IsNull());
        EXPECT_EQ(FindFaceLinkedTo(copy, QVFace(part.faces[i])).GetTag(), faces[i]);
    }
    for (size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(LinkedEdge(QVEdge(edges[i])).GetTag(), sourceEdges[i]);
        EXPECT_TRUE(LinkedEdge(QVEdge(sourceEdges[i])).IsNull());
    }
    EXPECT_EQ(CountPartLinks(), before + static_cast<int>(faces.size() + edges.size()));
    RemoveBodyPartLinks(copy);
    EXPECT_EQ(CountPartLinks(), before);
    for (int face : faces) EXPECT_TRUE(LinkedFace(QVFace(face)).IsNull());
    QVBody(copy.GetTag()).DeleteBody();
}

// The template's own data of one slot's faces: a copy of the plate whose template faces and their
// edges are numbered, each id naming the copy's entity and, in the part map, its source.
TEST_P(UdfPlate, TheTemplateBodyNumbersItsFacesAndEdges) {
    const std::vector<int>& slot = part.slots[1];
    UdfFacesetTemplateData selection(part.body, ListOf(slot), "Dovetail", nullptr, nullptr);
    AQVList<int> base;
    selection.GetBaseFaces(base);
    // The two top faces beside the slot and the plate's front and back.
    EXPECT_EQ(base.GetCount(), 4);
    EXPECT_EQ(selection.IsConnected(), 1);
    selection.SetAngleFaceSets(ListOf({slot[0]}), ListOf({slot[0], slot[1]}));

    UdfFacesetTemplateData* t = selection.BuildTemplateBody();
    ASSERT_NE(t, nullptr);
    const int copy = t->GetBody();
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, part.body);
    EXPECT_STREQ(t->GetFeatureName(), "Dovetail");
    const std::vector<int> copyFaces = FacesOf(copy), copyEdges = EdgesOf(copy), partEdges = EdgesOf(part.body);
    ASSERT_EQ(copyFaces.size(), part.faces.size());

    UdfEntityIdMap* ids = t->GetIdMap(0);
    UdfEntityIdMap* source = t->GetIdMap(2);
    ASSERT_NE(ids, nullptr);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(t->GetIdMap(1) ? t->GetIdMap(1)->GetCount() : 0, 0);
    EXPECT_EQ(t->GetIdMap(3), nullptr);
    const int n = ids->GetCount();
    ASSERT_GT(n, 7);
    EXPECT_EQ(source->GetCount(), n);
    std::vector<UdfEntityIdMap::Id> keys(static_cast<size_t>(n));
    ASSERT_EQ(ids->GetIds(keys.data()), n);
    std::set<int> edgeTags;
    int faceCount = 0;
    int lastFace = 0;
    for (int i = 0; i < n; ++i) {
        // Numbered 1, 2, 3, ... in copy order, each face before its edges.
        EXPECT_EQ(keys[static_cast<size_t>(i)], i + 1);
        const int tag = ids->GetTag(i + 1);
        const int from = source->GetTag(i + 1);
        const int face = IndexOf(copyFaces, tag);
        if (face >= 0) {
            ++faceCount;
            lastFace = tag;
            EXPECT_EQ(from, part.faces[static_cast<size_t>(face)]);
        } else {
            const int edge = IndexOf(copyEdges, tag);
            ASSERT_GE(edge, 0) << "id " << i + 1;
            EXPECT_EQ(from, partEdges[static_cast<size_t>(edge)]);
            EXPECT_NE(lastFace, 0);
            if (!edgeTags.insert(tag).second) {
                // A second id of an edge between two template faces names the same edge.
                EXPECT_GE(ids->GetId(tag), 1);
            }
        }
    }
    EXPECT_EQ(faceCount, 7);
    EXPECT_LT(edgeTags.size(), static_cast<size_t>(n - faceCount));

    // Feature faces, base faces and angle sets lie on the copy and lead back to the picks.
    AQVList<int> feature, copyBase, reference, variable;
    t->GetFeatureFaces(feature);
    t->GetBaseFaces(copyBase);
    t->GetAngleFaceSets(reference, variable);
    auto back = [&](const AQVList<int>& faces) {
        std::set<int> out;
        for (int f : ItemsOf(faces)) out.insert(source->GetTag(ids->GetId(f)));
        return out;
    };
    EXPECT_EQ(back(feature), std::set<int>(slot.begin(), slot.end()));
    EXPECT_EQ(copyBase.GetCount(), 4);
    EXPECT_EQ(back(reference), std::set<int>{slot[0]});
    // A face in both sets is only a reference face.
    EXPECT_EQ(back(variable), std::set<int>{slot[1]});
    // The part keeps no mark and no link; the copy carries no link.
    for (int face : part.faces) {
        EXPECT_EQ(FindUdfFaceAttribute(face), nullptr);
        EXPECT_TRUE(LinkedFace(QVFace(face)).IsNull());
    }
    for (int face : copyFaces) EXPECT_TRUE(LinkedFace(QVFace(face)).IsNull());
    t->ReleaseTemplateBody();
    delete t;
}

// Ids given with the selection are kept; entities without one get none.
TEST_P(UdfPlate, GivenIdsAreKeptAndOthersLeftOut) {
    const std::vector<int>& slot = part.slots[0];
    UdfEntityIdMap given;
    given.Set(40, slot[0]);
    given.Set(41, slot[2]);
    UdfFacesetTemplateData selection(part.body, ListOf(slot), "Given", nullptr, &given);
    UdfFacesetTemplateData* t = selection.BuildTemplateBody();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetIdMap(0)->GetCount(), 2);
    EXPECT_EQ(t->GetIdMap(2)->GetTag(40), slot[0]);
    EXPECT_EQ(t->GetIdMap(2)->GetTag(41), slot[2]);
    EXPECT_EQ(IndexOf(FacesOf(t->GetBody()), t->GetIdMap(0)->GetTag(40)), IndexOf(part.faces, slot[0]));
    t->ReleaseTemplateBody();
    delete t;
}

// A picked face that carries an attribute already is a template face all the same, and keeps its
// attribute's values; no attribute object is lost.
TEST_P(UdfPlate, AnEarlierAttributeStaysAndTheFaceIsTaken) {
    const std::vector<int>& slot = part.slots[0];
    const int live = UdfAttribute::GetLiveCount();
    UdfFaceAttribute* earlier = CreateUdfFaceAttribute(slot[1]);
    ASSERT_NE(earlier, nullptr);
    earlier->SetOrdinal(5);
    for (int mark : {0, 1}) {
        SCOPED_TRACE(mark ? "marking faces" : "not marking faces");
        UdfFacesetTemplateData selection(part.body, ListOf(slot), "Again", nullptr, nullptr);
        selection.SetMarkFaces(mark);
        UdfFacesetTemplateData* t = selection.BuildTemplateBody();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetFeatureFaceCount(), 3);
        const UdfAttribute* now = FindUdfFaceAttribute(slot[1]);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->GetOrdinal(), 5);
        t->ReleaseTemplateBody();
        delete t;
        EXPECT_EQ(UdfAttribute::GetLiveCount(), live + 1);
    }
    RemoveBodyUdfAttributes(part.body, 1);
    EXPECT_EQ(UdfAttribute::GetLiveCount(), live);
}

// Creation marks the picked faces with their ordinals and the identity of the template's name;
// the template body's feature faces carry marks of their own; destroying the template clears both.
TEST_P(UdfPlate, CreationMarksThePicksAndTheTemplateClearsThem) {
    const std::vector<int>& slot = part.slots[2];
    UdfFacesetTemplateData selection(part.body, ListOf(slot), "Marked", nullptr, nullptr);
    selection.SetMarkFaces(1);
    UdfFacesetTemplate* made = nullptr;
    ASSERT_TRUE(udf_create_template(&selection, &made).IsOk());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetPartBody(), part.body);
    const char* name = made->GetFeatureName();
    for (size_t i = 0; i < slot.size(); ++i) {
        const UdfAttribute* mark = FindUdfFaceAttribute(slot[i]);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->GetOwnerMark(), name);
        EXPECT_EQ(mark->GetOrdinal(), static_cast<int>(i) + 1);
        EXPECT_EQ(mark->GetKind(), 1);
    }
    AQVList<int> own;
    made->GetFacesetData()->GetFeatureFaces(own);
    std::set<int> ordinals;
    for (int face : ItemsOf(own)) {
        const UdfAttribute* mark = FindUdfFaceAttribute(face);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->GetOwnerMark(), name);
        EXPECT_NE(mark, FindUdfFaceAttribute(slot[0]));
        ordinals.insert(mark->GetOrdinal());
    }
    EXPECT_EQ(ordinals, (std::set<int>{1, 2, 3}));
    const int templateFace = FacesOf(made->GetFacesetData()->GetBody()).front();
    udf_delete_template(made);
    for (int face : part.faces) EXPECT_EQ(FindUdfFaceAttribute(face), nullptr);
    // The template body went with the template.
    EXPECT_TRUE(QVFace(templateFace).MILFace::GetEntity().IsNull());
    EXPECT_FALSE(QVFace(part.faces[0]).MILFace::GetEntity().IsNull());
}

// Faces that touch only through an unselected face, and an empty pick, make no template and keep
// the attributes they had.
TEST_P(UdfPlate, DisconnectedPicksMakeNoTemplate) {
    struct Case {
        const char* what;
        std::vector<int> faces;
    };
    const std::vector<Case> cases = {
        {"two slots' floors", {part.slots[0][0], part.slots[1][0]}},
        {"two walls of a slot, without the floor between them",
         {part.slots[0][1], part.slots[0][2]}},
        {"nothing", {}},
    };
    UdfFaceAttribute* earlier = CreateUdfFaceAttribute(part.slots[1][0]);
    ASSERT_NE(earlier, nullptr);
    earlier->SetOrdinal(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UdfFacesetTemplateData selection(part.body, ListOf(c.faces), "Apart", nullptr, nullptr);
        selection.SetMarkFaces(1);
        EXPECT_EQ(selection.IsConnected(), 0);
        UdfFacesetTemplate* made = nullptr;
        const QVOutcome outcome = udf_create_template(&selection, &made);
        EXPECT_STREQ(outcome.GetEntry().name, "UDF_ERROR_invalid_part");
        EXPECT_EQ(made, nullptr);
        for (int face : part.faces)
            if (face != part.slots[1][0]) EXPECT_EQ(FindUdfFaceAttribute(face), nullptr);
    }
    RemoveUdfAttribute(QVFace(part.slots[1][0]).MILFace::GetEntity(), 1);
}

// The walls of a pocket cut into a feature face lie across an inner loop of convex edges: they are
// base faces unless inner-loop pockets are ignored.
TEST_P(UdfPlate, PocketWallsAreBaseFacesUnlessInnerLoopPocketsAreIgnored) {
    const udftest::PocketPlate plate = udftest::MakePocketPlate(GetParam());
    ASSERT_NE(plate.top, 0);
    for (int ignore : {0, 1}) {
        SCOPED_TRACE(ignore);
        UdfFacesetTemplateOptions options;
        options.SetIgnoreInnerLoopPockets(ignore);
        UdfFacesetTemplateData selection(plate.body, ListOf({plate.top}), "Top", &options, nullptr);
        AQVList<int> base;
        selection.GetBaseFaces(base);
        EXPECT_EQ(base.GetCount(), ignore ? 4 : 8);
    }
    QVBody(plate.body).DeleteBody();
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, UdfPlate, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "BSurface" : "Analytic";
                         });

}  // namespace
