/*
 * Checks that an outcome owns its detail object, using a detail that counts its living instances,
 * and that codes turn into the expected texts. Copying must clone the detail, and assignment or
 * destruction must free it, so the count returns to 0.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "MIL/para/MDL/QVCodeCategory.h"
#include "featuremodel/QVOutcome.h"

namespace {

class CountedDetail : public QVErrorInfo {
public:
    explicit CountedDetail(int* alive) : m_alive(alive) { ++*m_alive; }
    ~CountedDetail() override { --*m_alive; }
    int GetKind() const override { return 0; }
    QVErrorInfo* Clone() const override { return new CountedDetail(m_alive); }

private:
    int* m_alive;
};

TEST(Outcome, CopiesCloneAndAssignmentFreesTheOldDetail) {
    int alive = 0;
    {
        QVOutcome source(5, new CountedDetail(&alive));
        {
            QVOutcome copy(source);
            EXPECT_EQ(alive, 2);
            EXPECT_NE(copy.GetDetail(), source.GetDetail());
        }
        EXPECT_EQ(alive, 1);
        ASSERT_NE(source.GetDetail(), nullptr);
        QVOutcome target(1, new CountedDetail(&alive));
        target = QVOutcome(0);
        // target's own detail raised the count to 2; assigning an outcome without one freed it
        // again.
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(target.GetDetail(), nullptr);
        QVOutcome& same = target;  // self-assignment through an alias, as the compiler accepts it
        target = same;
        // A null detail is ignored and the old one stays, whereas a new one replaces it: one more,
        // one less, still 1.
        source.SetDetail(nullptr);
        EXPECT_NE(source.GetDetail(), nullptr);
        source.SetDetail(new CountedDetail(&alive));
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(Outcome, PrintAndRegistryTexts) {
    std::ostringstream ok, failed;
    QVOutcome(0).Print(ok);
    QVOutcome(308).Print(failed);
    EXPECT_EQ(ok.str(), "Outcome: ok\n");
    EXPECT_EQ(failed.str(), "Outcome: error number 308\n");
    EXPECT_EQ(aqv_status_ok(QVOutcome(0)), 1);
    EXPECT_EQ(QVOutcome(1).IsOk(), 0);
    const QVOutcome none(make_category_error_code(CORVANE_ERROR_CATEGORY, 8));
    EXPECT_STREQ(none.GetDescription(), "No features recognized for the input body");
    EXPECT_STREQ(none.GetCategoryName(), "CORVANE");
    // Success has neither category nor description, and the getters return null, not an empty
    // text.
    EXPECT_EQ(QVOutcome(0).GetCategoryName(), nullptr);
    EXPECT_EQ(QVOutcome(0).GetDescription(), nullptr);
}

}  // namespace
