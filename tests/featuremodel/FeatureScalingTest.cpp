// Scaling of feature lists: every feature ends up scaled exactly once.
#include <gtest/gtest.h>

#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureScaling.h"

namespace {

// A feature with one stored length, multiplied by the scale factor as the model's classes do.
class LengthFeature : public CMfgFeature {
public:
    explicit LengthFeature(int type) : m_type(type) {}
    int GetType() override { return m_type; }
    void GetFaces(AQVList<int>&) override {}
    void ScaleParameters() override { length *= GetScaleFactor(); }
    double length = 10.0;

private:
    int m_type;
};

}  // namespace

TEST(FeatureScalingTest, ChainSuccessorsAreScaledOnceWhateverTheirPath) {
    // A pocket heading a chain of two successors; the middle one is also listed on its own.
    auto* pocket = new LengthFeature(4);
    auto* middle = new LengthFeature(4);
    auto* last = new LengthFeature(6);
    pocket->SetNextFeature(middle);
    middle->SetNextFeature(last);
    auto* hole = new LengthFeature(1);

    CMfgPtrList list;
    list.AddTail(pocket);
    list.AddTail(nullptr);
    list.AddTail(middle);
    list.AddTail(hole);

    ScaleFeatures(list, 1.00005);  // within QV_RESABS of 1: nothing
    EXPECT_EQ(pocket->length, 10.0);
    EXPECT_EQ(hole->GetScaleFactor(), 1.0);

    ScaleFeatures(list, 2.0);
    EXPECT_EQ(pocket->length, 20.0);
    EXPECT_EQ(middle->length, 20.0);
    EXPECT_EQ(last->length, 20.0);
    EXPECT_EQ(hole->length, 20.0);
    EXPECT_EQ(last->GetScaleFactor(), 2.0);

    ScaleFeatures(list, 0.00001);  // within QV_RESABS of 0: nothing
    EXPECT_EQ(hole->length, 20.0);

    CMfgFeature* single = hole;
    ScaleFeature(&single, 3.0);
    EXPECT_EQ(hole->length, 60.0);
    CMfgFeature* none = nullptr;
    ScaleFeature(&none, 3.0);

    ScaleIslandsAndSuccessors(pocket, 0.5);
    EXPECT_EQ(pocket->length, 20.0);  // the feature itself is left alone
    EXPECT_EQ(middle->length, 10.0);
    EXPECT_EQ(last->length, 10.0);

    delete pocket;  // owns its chain
    delete hole;
}

#include "featuremodel/QVObject.h"

TEST(QVObjectTest, ValueListIsMadeOnceOnFirstUse) {
    QVObject unused;
    EXPECT_EQ(unused.HasValueList(), 0);

    QVObject object;
    QVValueList* list = object.GetValueList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(object.GetValueList(), list);
    EXPECT_EQ(list->SetLongValue("ChainDegree", 3), 1);
    std::int64_t degree = 0;
    EXPECT_EQ(object.GetValueList()->GetLongValue("ChainDegree", &degree), 1);
    EXPECT_EQ(degree, 3);
}
