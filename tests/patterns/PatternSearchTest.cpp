// The pattern searches on synthetic candidates at chosen positions, without a kernel: the shared
// numeric functions, the seed rule, the hole parameter's equality, the plain linear, rectangular and
// circular searches, their optimal variants and the entries' status codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "geometry/QVTransf.h"
#include "patterns/QVPairVectorGroups.h"
#include "patterns/QVPatternAlgoOptimal.h"
#include "patterns/QVPatternEntries.h"

namespace {

// The digits dropped here amount to about 3e-15, far below the 1e-9 allowed where angles and radii
// are compared further down.
constexpr double kPi = 3.14159265358979;

// A candidate of a given size: two candidates are equal when their sizes are.
class SizeParameter : public QVFeatureParameter {
public:
    // The default comes from PointTrait, which uses size 1.0; a candidate meant to be of another
    // kind is given 2.0.
    explicit SizeParameter(double size) : size(size) {}
    // The cast yields null both for a null pointer and for a parameter of another type, so either
    // one counts as unequal instead of crashing. The matrix argument is ignored, because a size
    // does not depend on direction.
    int Matches(QVFeatureParameter* other, const double*) override {
        auto* o = dynamic_cast<SizeParameter*>(other);
        return o && std::fabs(o->size - size) < 1e-9 ? 1 : 0;
    }
    const char* GetTypeName() const override { return "SizeParameter"; }
    double size;
};

// A candidate that is nothing but a position and a size. Both getters hand out pointers into the
// object itself, so a trait must outlive each list, search and pattern that still reads it.
class PointTrait : public QVPatternInstanceTrait {
public:
    PointTrait(double x, double y, double z, double size = 1.0) : pos{x, y, z}, parameter(size) {}
    const double* GetPosition() override {
        // Lets a test raise an exception from inside a running search, at the moment the search
        // asks where the candidate is.
        if (throwOnPosition) throw std::runtime_error("position");
        return pos;
    }
    QVFeatureParameter* GetParameter() override { return &parameter; }
    double pos[3];
    SizeParameter parameter;
    bool throwOnPosition = false;
};

// Owns the candidates and keeps the list of raw pointers that the searches take. Patterns refer to
// these same objects, so a pattern has to be read before the Points it came from goes out of
// scope.
struct Points {
    // Held by unique_ptr so that a trait keeps its address when the vector grows; the raw pointers
    // already in the list would dangle if the traits themselves were stored here.
    std::vector<std::unique_ptr<PointTrait>> owned;
    QVTraitList list;
    PointTrait* Add(double x, double y, double z = 0.0, double size = 1.0) {
        owned.push_back(std::make_unique<PointTrait>(x, y, z, size));
        list.Append(owned.back().get());
        return owned.back().get();
    }
    // Counts in the order of Add. A trait appended straight to the list has no index here, which
    // matters in SortsMayNest.
    PointTrait* operator[](size_t i) { return owned[i].get(); }
};

// Positions of the members as "x,y" texts, "-" for a missing member.
std::vector<std::string> Layout(QVPattern* p) {
    std::vector<std::string> out;
    QVTraitList& m = p->GetInstances();
    for (int i = 0; i < m.GetCount(); ++i) {
        // A null instance is a gap that the pattern kept in its numbering, so it has to stay
        // visible at its place in the text.
        if (!m[i]) {
            out.push_back("-");
            continue;
        }
        const double* q = m[i]->GetPosition();
        // Rounding lets a member slightly off its ideal place print as the place itself: 29.9995
        // gives "30". Going through an integer also turns a cosine residue such as -5e-15 into "0"
        // and not "-0". The z coordinate is left out.
        out.push_back(std::to_string(static_cast<int>(std::lround(q[0]))) + "," +
                      std::to_string(static_cast<int>(std::lround(q[1]))));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

TEST(PatternNumbers, RoundMagnitudeAndPitchMultiples) {
    struct Round {
        double x;
        int expected;
    };
    // The sign is dropped and halves go up in magnitude, so -2.5 and 2.5 both give 3, while 2.4999
    // stays at 2.
    for (const Round& r : std::vector<Round>{{-2.5, 3}, {2.4999, 2}, {2.5, 3}, {0.0, 0}, {-0.4, 0}})
        EXPECT_EQ(RoundMagnitude(r.x), r.expected) << r.x;
    struct Multiple {
        double length, pitch, tolerance;
        bool expected;
    };
    // The tolerance is not a plain distance: 29.9995 misses 30 by 0.0005, five times the
    // tolerance, and still passes. Taken as a share of the pitch, the miss is 0.0005 / 10 =
    // 0.00005, which is within it.
    for (const Multiple& m : std::vector<Multiple>{{20.0001, 10, 0.0001, true},
                                                   {21, 10, 0.0001, false},
                                                   {30, 10, 0.0001, true},
                                                   {29.9995, 10, 0.0001, true},
                                                   {25, 10, 0.0001, false}})
        EXPECT_EQ(IsMultipleOfPitch(m.length, m.pitch, m.tolerance), m.expected) << m.length << " / " << m.pitch;
}

TEST(PatternNumbers, TranslationAsRowMajorMatrix) {
    double m[16];
    TransfToMatrix(GetTranslateTransf(QVVector(1, 2, 3)), m);
    // Row-major with the translation in the last column, so 1, 2 and 3 stand at indices 3, 7 and
    // 11. A transposed layout would put them at 12, 13 and 14.
    const double expected[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m[i], expected[i]) << i;
    const QVTransf back = TransfFromMatrix(m);
    // Reading the matrix back must give the same shift: (1, 1, 1) moves to x = 1 + 1 = 2 and z = 1
    // + 3 = 4.
    const QVPosition moved = QVPosition(1, 1, 1) * back;
    EXPECT_DOUBLE_EQ(moved.x(), 2.0);
    EXPECT_DOUBLE_EQ(moved.z(), 4.0);
}

// A tie in x and y hands the choice to z over the whole list, not just over the tied candidates.
// In the second case the candidate at z 0 wins although its x is 1. In the third the one at z 5
// wins although two others have the smaller x of -1.
TEST(PatternData, SeedRule) {
    struct Case {
        std::vector<std::array<double, 3>> positions;
        size_t seed;
    };
    const std::vector<Case> cases = {
        {{{1, 0, 5}, {0, 3, 2}, {0, 1, 9}}, 2},            // least x, then least y
        {{{0, 0, 5}, {0, 0, 2}, {1, 1, 0}}, 2},            // exact tie in x and y: least z over all
        {{{0, 0, 5}, {-1, 0, 9}, {-1, 0, 7}}, 0},          // tie with the running best: least z
        {{{0.00001, 0, 0}, {0, 0, 1}, {0.00002, 0, 0}}, 1},  // within the resolution still decides
    };
    for (const Case& c : cases) {
        Points pts;
        for (const auto& p : c.positions) pts.Add(p[0], p[1], p[2]);
        QVLinearPatternData data;
        data.SetFeatures(pts.list);
        EXPECT_EQ(data.ChooseSeed(), pts[c.seed]);
        // ChooseSeed also stores its choice, so the getter returns the same candidate afterwards.
        EXPECT_EQ(data.GetSeed(), pts[c.seed]);
    }
    // Data that was never filled in reports a null seed and -1 for the skip limit and the feature
    // count, so -1 has to be told apart from a real count of zero.
    QVLinearPatternData empty;
    EXPECT_EQ(empty.GetSeed(), nullptr);
    EXPECT_EQ(empty.GetMaxSkip(), -1);
    EXPECT_EQ(empty.GetNumberOfFeatures(), -1);
    QVRectPatternData rect;
    const double v[3] = {1, 0, 0};
    // Index 3 names no axis. Writing to it must have no effect on the stored axes, and reading it
    // gives null, so axis 1 is still zero.
    rect.SetAxis(3, v);
    EXPECT_EQ(rect.GetAxis(3), nullptr);
    EXPECT_EQ(rect.GetAxis(1)[0], 0.0);
}

TEST(PatternParameter, EqualHolesMatch) {
    using Dir = CMfgPatternFeatureParameter::Direction;
    // Builds a parameter from plain vectors. The third list is the same single 0 in each case, so
    // it never causes a difference between two of these parameters.
    auto make = [](int category, std::vector<int> shapes, std::vector<double> dims, Dir dir) {
        AQVList<int> s, c;
        AQVList<double> d;
        for (int v : shapes) s.Append(v);
        for (double v : dims) d.Append(v);
        c.Append(0);
        return CMfgPatternFeatureParameter(category, s, d, c, {dir});
    };
    // The reference hole. Each case below except the first changes one thing about it, so a wrong
    // result points at the property that was compared wrongly.
    CMfgPatternFeatureParameter base = make(0, {0, 0, 4}, {4, 0, 20, 0}, {0, 0, 1});
    struct Case {
        const char* what;
        CMfgPatternFeatureParameter other;
        int expected;
    };
    // Half of 0.0001. A radius of 4.00005 still equals 4, while 4.0001 no longer does, so a
    // difference of the full resolution already separates two holes.
    const double eps = 0.00005;
    std::vector<Case> cases = {
        {"itself", base, 1},
        {"opposite axis", make(0, {0, 0, 4}, {4, 0, 20, 0}, {0, 0, -1}), 1},
        {"tilted axis", make(0, {0, 0, 4}, {4, 0, 20, 0}, {0, 0.1, 1}), 0},
        {"radius within the resolution", make(0, {0, 0, 4}, {4 + eps, 0, 20, 0}, {0, 0, 1}), 1},
        {"radius off by the resolution", make(0, {0, 0, 4}, {4.0001, 0, 20, 0}, {0, 0, 1}), 0},
        {"two members", make(0, {0, 0, 4, 0, 4}, {4, 0, 20, 0, 4, 0, 20, 0}, {0, 0, 1}), 0},
        {"counterbore", make(0, {2, 0, 4}, {4, 0, 20, 0}, {0, 0, 1}), 0},
        {"no direction", make(0, {0, 0, 4}, {4, 0, 20, 0}, {0, 0, 0}), 0},
        {"another category", make(1, {0, 0, 4}, {4, 0, 20, 0}, {0, 0, 1}), 0},
    };
    // No matrix is passed, so the directions are compared as they stand. The sense of an axis does
    // not count, since (0, 0, -1) matches (0, 0, 1), but a tilt does.
    for (Case& c : cases) EXPECT_EQ(base.Matches(&c.other, nullptr), c.expected) << c.what;
    // A missing direction is a property of its own: it differs from a real direction, as the table
    // shows, yet two features that both lack one are equal.
    CMfgPatternFeatureParameter none = make(0, {0, 0, 4}, {4, 0, 20, 0}, {0, 0, 0});
    CMfgPatternFeatureParameter none2 = make(0, {0, 0, 4}, {4, 0, 20, 0}, {0, 0, 0});
    EXPECT_EQ(none.Matches(&none2, nullptr), 1) << "two features without direction";
    // A parameter of another class and a null pointer both give 0, so a list of mixed features can
    // be compared without checking the types first.
    SizeParameter foreign(1.0);
    EXPECT_EQ(base.Matches(&foreign, nullptr), 0);
    EXPECT_EQ(base.Matches(nullptr, nullptr), 0);
}

// ---------------------------------------------------------------------------------------------
// Plain linear search through its entry

struct LinearCase {
    const char* what;
    std::vector<double> xs;  // candidates on the x axis; the seed is at 0
    int bothSides, gapsAllowed, renumber;
    std::vector<std::string> layout;
    int features;
};

// Without gaps the run stops at the first empty place, so 40 is lost when 30 is missing. On both
// sides the forward members are listed first and the backward ones follow from the far end, unless
// renumbering puts the whole row in order.
TEST(LinearSearch, MembersGapsAndBothSides) {
    const std::vector<LinearCase> cases = {
        {"gap kept", {10, 20, 40}, 0, 1, 0, {"0,0", "10,0", "20,0", "-", "40,0"}, 4},
        {"gap ends the run", {10, 20, 40}, 0, 0, 0, {"0,0", "10,0", "20,0"}, 3},
        {"both sides", {-20, -10, 10, 20}, 1, 1, 0, {"0,0", "10,0", "20,0", "-20,0", "-10,0"}, 5},
        {"both sides renumbered", {-20, -10, 10, 20}, 1, 1, 1, {"-20,0", "-10,0", "0,0", "10,0", "20,0"}, 5},
        {"off-pitch candidate dropped", {10, 25, 20, 29.9995}, 0, 1, 0, {"0,0", "10,0", "20,0", "30,0"}, 4},
    };
    for (const LinearCase& c : cases) {
        Points pts;
        // The seed is added first, so it is pts[0] and the candidates of xs follow from pts[1].
        // The renumbering checks below rely on this.
        PointTrait* seed = pts.Add(0, 0);
        for (double x : c.xs) pts.Add(x, 0);
        // In "gap kept" this one stands exactly on the empty place at 30. The "-" in that layout
        // shows that being on the pitch is not enough without an equal parameter.
        pts.Add(30, 0, 0, 2.0);  // another kind of feature on the row never takes part
        QVLinearPatternData data;
        data.SetFeatures(pts.list);
        data.SetSeed(seed);
        data.SetPitch(10);
        const double axis[3] = {1, 0, 0};
        data.SetAxis(axis);
        data.SetBothSides(c.bothSides);
        data.SetGapsAllowed(c.gapsAllowed);
        data.SetRenumber(c.renumber);
        QVLinearPattern* pattern = nullptr;
        // The pattern comes back through the second argument and belongs to the caller, who
        // deletes it at the end of the round.
        const QVOutcome status = aqv_pattern_recognize_linear(&data, &pattern);
        ASSERT_EQ(status.GetCode(), 0) << c.what;
        ASSERT_NE(pattern, nullptr) << c.what;
        EXPECT_EQ(Layout(pattern), c.layout) << c.what;
        EXPECT_EQ(pattern->GetNumberOfFeatures(), c.features) << c.what;
        EXPECT_DOUBLE_EQ(pattern->GetPitch(), 10.0);
        // With xs of -20, -10, 10, 20 the candidate at -20 is pts[1] and takes index 0. The old
        // seed at 0 moves to index 2, and pts[4] at 20 gets index 4.
        if (c.renumber) {
            EXPECT_EQ(pattern->GetSeed(), pts[1]) << "the member of the lowest index becomes the seed";
            EXPECT_EQ(pts[1]->GetFirstIndex(), 0.0);
            EXPECT_EQ(pts[0]->GetFirstIndex(), 2.0);
            EXPECT_EQ(pts[4]->GetFirstIndex(), 4.0);
        }
        delete pattern;
    }
}

TEST(LinearSearch, NothingFoundAndVariablePitchPrecheck) {
    Points pts;
    PointTrait* seed = pts.Add(0, 0);
    // Lies off the x axis, so the seed finds no partner along the given direction.
    pts.Add(0, 7);
    QVLinearPatternData data;
    data.SetFeatures(pts.list);
    data.SetSeed(seed);
    data.SetPitch(10);
    const double axis[3] = {1, 0, 0};
    data.SetAxis(axis);
    QVLinearPattern* pattern = nullptr;
    // A search that finds nothing reports failure index 0 and leaves the output pointer null.
    EXPECT_EQ(aqv_pattern_recognize_linear(&data, &pattern).GetCode(), PatternFailureCode(0));
    EXPECT_EQ(pattern, nullptr);
    // Asking for variable pitch while a pitch of 10 is set ends in success without a pattern. A
    // caller must therefore test the pointer as well as the code.
    data.SetVariablePitch(1);
    EXPECT_EQ(aqv_pattern_recognize_linear(&data, &pattern).GetCode(), 0) << "variable pitch with a pitch: no search";
    EXPECT_EQ(pattern, nullptr);
}

// The callback is a plain function and cannot carry state of its own, so the count has to live
// outside it. Reset it before each use.
int g_notifications = 0;
int CountNotification(int code, ...) {
    // Other events may arrive through the same callback; counting just this code keeps them from
    // changing the result.
    if (code == CodeOf(COMMON_EVENT_CATEGORY, "AQV_EXCEPTION")) ++g_notifications;
    return 1;
}

TEST(PatternEntries, AnExceptionBecomesTheExceptionCode) {
    Points pts;
    pts.Add(0, 0);
    pts.Add(10, 0);
    pts.Add(20, 0);
    // The middle candidate throws as soon as the search reads its position, so the exception
    // starts inside the algorithm and not in the setup.
    pts[1]->throwOnPosition = true;
    aqv_register_notifications(&CountNotification, nullptr);
    g_notifications = 0;
    QVLinearPatternDataOptimal data;
    data.SetFeatures(pts.list);
    data.SetSeed(pts[0]);
    AQVList<QVLinearPattern*> found;
    const QVOutcome status = aqv_pattern_recognize_linear_optimal(&data, found);
    // Unregistered before the first check, so that the counter does not stay installed for the
    // tests that run later in the same process.
    aqv_register_notifications(nullptr, nullptr);
    // The entry turns the exception into a status, so nothing escapes to the caller. One
    // notification is sent and the result list stays empty.
    EXPECT_EQ(status.GetCode(), PatternFailureCode(7));
    EXPECT_STREQ(status.GetEntry().name, "EXPECTION_DURING_PATTERN_RECOGNITION");
    EXPECT_STREQ(status.GetDescription(), "expection encountered during pattern recognition");
    EXPECT_EQ(g_notifications, 1);
    EXPECT_EQ(found.GetCount(), 0);
}

TEST(PatternEntries, FailureTableTexts) {
    // The position in this array is the failure index, so the order matters as much as the texts.
    // Index 7 is the exception code used in the test above.
    const char* names[8] = {"LINEAR_PATTERN_RECOGNITION_FAILED",         "RECTANGULAR_PATTERN_RECOGNITION_FAILED",
                            "CIRCULAR_PATTERN_RECOGNITION_FAILED",       "POLAR_PATTERN_RECOGNITION_FAILED",
                            "LINEAR_PATTERN_RECOGNITION_OPTIMAL_FAILED", "RECT_PATTERN_RECOGNITION_OPTIMAL_FAILED",
                            "CIRC_PATTERN_RECOGNITION_OPTIMAL_FAILED",   "EXPECTION_DURING_PATTERN_RECOGNITION"};
    for (int i = 0; i < 8; ++i) {
        const QVOutcome o(PatternFailureCode(i));
        EXPECT_STREQ(o.GetEntry().name, names[i]);
        EXPECT_STREQ(o.GetCategoryName(), "Pattern");
    }
    EXPECT_STREQ(QVOutcome(PatternFailureCode(5)).GetDescription(), "no instances satisfy optimal rect pattern requirements");
}

// ---------------------------------------------------------------------------------------------
// The pair order of the optimal searches

// The pairs' order decides which group a search tries first, so the sort must give exactly the
// order of a stable sort by descending length: ties in their given order, lengths a last bit apart
// told apart, both zeros equal.
TEST(OptimalPairSort, OrderOfAStableSortByDescendingLength) {
    // b is the next double above a. For {a, b, a, b, a} the sorted order of the original indices
    // is therefore 1, 3, 0, 2, 4.
    const double a = 20.0, b = std::nextafter(20.0, 30.0);
    // Enough pairs for the digit sort, with ties, both zeros and lengths a last bit apart among them.
    std::vector<double> many;
    // The factor 7919 shares no divisor with 97, so the remainders run through all 97 values again
    // and again. That gives roughly 720 ties for each length, spread over the whole input. The
    // largest product is about 554 million and still fits an int.
    for (int i = 0; i < 70000; ++i) many.push_back(std::sqrt(static_cast<double>((i * 7919) % 97)) * 20.0);
    // Multiples of 100 become b and the odd multiples of 50 become -0.0. The latter meet the +0.0
    // that remainder 0 produces, so zeros of both signs occur in the large input too.
    for (int i = 0; i < 70000; i += 50) many[static_cast<size_t>(i)] = i % 100 ? -0.0 : b;
    // These exact 20s tie with the remainder 1 entries, whose length is also 20, and lie one bit
    // below the b entries.
    for (int i = 25; i < 70000; i += 50) many[static_cast<size_t>(i)] = a;
    const std::vector<std::pair<const char*, std::vector<double>>> cases = {
        {"ties only", {5, 5, 5, 5}},
        {"a last bit apart", {a, b, a, b, a}},
        {"zeros of both signs", {0.0, -0.0, 1.0, 0.0, -0.0}},
        {"exponents far apart", {1e-9, 1e6, 3.0, 1e-9, 1e6, 2.5e3, 0.5}},
        {"a grid's many pairs", many},
        {"one pair", {7}},
    };
    for (const auto& [what, lengths] : cases) {
        std::vector<QVPatternVectPair> store;
        for (size_t i = 0; i < lengths.size(); ++i)
            store.emplace_back(QVVector(1, 0, 0), lengths[i], static_cast<int>(i), static_cast<int>(i) + 1);
        std::vector<QVPatternVectPair*> sorted, expected;
        // The addresses are taken only once the store is complete, because growing it earlier
        // would move the pairs and leave the pointers dangling.
        for (QVPatternVectPair& pair : store) sorted.push_back(&pair);
        // Copied before either sort runs, so both start from the same given order; for ties that
        // order is the expected result.
        expected = sorted;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QVPatternVectPair* x, const QVPatternVectPair* y) { return x->length > y->length; });
        QVPairPatternAlgo::SortPairsByDescendingLength(sorted);
        // Compares the pointers, not the lengths. Four pairs of length 5 swapped among themselves
        // would look right by length but fail here.
        EXPECT_EQ(sorted, expected) << what;
    }
}

// Many candidates (400 give 79,800 pairs, enough for the digit sort where the pairs are kept): a row and a grid are each
// one pattern of them all, with a stray candidate left out.
TEST(OptimalPairSort, ManyCandidatesMakeOnePattern) {
    Points row, grid;
    // Places 0 to 3990 at pitch 10, all at y = 5. The stray at (3, 7) is off this row and must not
    // turn up in the pattern.
    for (int k = 0; k < 400; ++k) row.Add(10.0 * k, 5);
    row.Add(3, 7);
    // Twenty columns at pitch 10 and twenty rows at pitch 20: k = 45 gives column 5 and row 2, so
    // the point (50, 40).
    for (int k = 0; k < 400; ++k) grid.Add(10.0 * (k % 20), 20.0 * (k / 20));
    grid.Add(3, 7);
    QVLinearPatternDataOptimal linearData;
    linearData.SetFeatures(row.list);
    linearData.SetMode(1);
    linearData.SetMinimumCount(3);
    linearData.SetGapsAllowed(0);
    AQVList<QVLinearPattern*> lines;
    aqv_pattern_recognize_linear_optimal(&linearData, lines);
    ASSERT_EQ(lines.GetCount(), 1);
    EXPECT_EQ(lines[0]->GetNumberOfFeatures(), 400);
    EXPECT_NEAR(lines[0]->GetPitch(), 10.0, 1e-9);
    lines.DeleteAll();
    QVRectPatternDataOptimal rectData;
    rectData.SetFeatures(grid.list);
    rectData.SetMode(0);
    rectData.SetMinimumRows(2);
    rectData.SetMinimumColumns(2);
    rectData.SetGapsAllowed(1);
    AQVList<QVRectPattern*> grids;
    aqv_pattern_recognize_rectangular_optimal(&rectData, grids);
    // Further grids may follow the first one; what matters is that the first already takes in all
    // 400 candidates.
    ASSERT_GE(grids.GetCount(), 1);
    EXPECT_EQ(grids[0]->GetNumberOfFeatures(), 400);
    EXPECT_EQ(grids[0]->GetRows() * grids[0]->GetColumns(), 400);
    grids.DeleteAll();
}

// The linear and rectangular searches group their pairs by vector in one pass and list a group's
// pairs only when they reach it; on every kind of candidate set they must find what the grouping of
// the sorted pairs within runs of equal length finds: the same patterns, members, seeds and pitches.
std::string Describe(QVPattern* p) {
    std::string out = "seed ";
    // The conditional keeps a pattern without a seed from being dereferenced; its text then just
    // has nothing after "seed".
    if (const double* q = p->GetSeed() ? p->GetSeed()->GetPosition() : nullptr)
        out += std::to_string(q[0]) + "," + std::to_string(q[1]) + "," + std::to_string(q[2]);
    out += " n " + std::to_string(p->GetNumberOfFeatures()) + ":";
    for (const std::string& m : Layout(p)) out += " " + m;
    // The kind of pattern decides what is appended. Numbers are printed with six decimals, so
    // pitches that differ only by rounding noise normally give the same text.
    if (auto* l = dynamic_cast<QVLinearPattern*>(p)) out += " pitch " + std::to_string(l->GetPitch());
    if (auto* r = dynamic_cast<QVRectPattern*>(p))
        out += " " + std::to_string(r->GetRows()) + "x" + std::to_string(r->GetColumns()) + " pitches " +
               std::to_string(r->GetPitch(0)) + "," + std::to_string(r->GetPitch(1));
    return out;
}

// Drives the algorithm class directly rather than through an entry, because the choice of grouping
// is a switch on the algorithm. The patterns are turned into texts before they are deleted, so two
// runs can be compared after their objects are gone.
template <class Algo, class Data, class Pattern>
std::vector<std::string> RunOptimal(Data& data, bool byRuns) {
    AQVList<Pattern*> found;
    Algo algo(&data);
    algo.SetGroupingByRuns(byRuns);
    algo.Recognize(found);
    // Runs before the patterns are read, so the results must not depend on the working data that
    // the algorithm releases here.
    algo.CleanUp();
    std::vector<std::string> out;
    for (int i = 0; i < found.GetCount(); ++i) out.push_back(Describe(found[i]));
    found.DeleteAll();
    return out;
}

TEST(OptimalPairGroups, ByVectorFindsWhatTheRunsFind) {
    std::uint32_t seed = 12345;
    // A small generator with a fixed start, so the candidate sets are the same on every run and
    // platform. Unsigned arithmetic wraps at 32 bits by definition. The upper 24 bits divided by
    // 2^24 give a value from 0 up to but not including 1.
    auto random = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    struct Set {
        const char* what;
        std::vector<std::array<double, 4>> points;  // x, y, z, size
    };
    std::vector<Set> sets;
    // Appends a grid turned by the angle about its first corner and then moved to (x0, y0). Points
    // are numbered row by row, and a skip of n leaves out the last of every n. For 9 x 7 with a
    // skip of 5, the numbers 4, 9, up to 59 are missing, which leaves 51 of 63.
    auto grid = [](int columns, int rows, double px, double py, double angle, double x0, double y0, double size,
                   std::vector<std::array<double, 4>>& out, int skip = 0) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // Testing skip first keeps the remainder from being taken by zero when nothing is
                // to be left out.
                if (skip && (r * columns + c) % skip == skip - 1) continue;
                const double x = c * px, y = r * py;
                out.push_back({x0 + x * std::cos(angle) - y * std::sin(angle), y0 + x * std::sin(angle) + y * std::cos(angle),
                               0.0, size});
            }
    };
    Set full{"full grid 12 x 8", {}}, gaps{"grid with every fifth missing", {}}, two{"two grids of other pitches", {}},
        rotated{"grid turned 30 degrees, noisy", {}}, tilted{"grid on a tilted plane", {}}, rows{"rows of other pitches", {}},
        scatter{"scattered candidates", {}}, mixed{"two sizes interleaved", {}}, clusters{"equal clusters far apart", {}};
    grid(12, 8, 20, 20, 0, 0, 0, 1, full.points);
    grid(9, 7, 15, 25, 0, 0, 0, 1, gaps.points, 5);
    grid(5, 4, 10, 10, 0, 0, 0, 1, two.points);
    grid(4, 6, 12.5, 7, 0, 300, 50, 1, two.points);
    grid(7, 6, 20, 20, kPi / 6, 10, 10, 1, rotated.points);
    // Shifts each coordinate by at most 1e-7, so vectors that should be equal no longer agree to
    // the last bit and the grouping has to work with its tolerance. These draws come before those
    // of the scattered set, so changing their number changes that set as well.
    for (auto& p : rotated.points) p[0] += 2e-7 * (random() - 0.5), p[1] += 2e-7 * (random() - 0.5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) tilted.points.push_back({c * 10.0, r * 8.0 * 0.8, r * 8.0 * 0.6, 1});
    // Nine, six and four points at pitches 10, 13 and 10. Two rows share a vector while the one
    // between them does not.
    for (int k = 0; k < 9; ++k) rows.points.push_back({k * 10.0, 0, 0, 1});
    for (int k = 0; k < 6; ++k) rows.points.push_back({k * 13.0, 40, 0, 1});
    for (int k = 0; k < 4; ++k) rows.points.push_back({5 + k * 10.0, 80, 0, 1});
    // Whole coordinates make equal vectors between unrelated pairs likely, and two candidates may
    // even share a position. The braces fix the order of evaluation, so x is drawn before y with
    // every compiler.
    for (int k = 0; k < 60; ++k) scatter.points.push_back({std::round(random() * 200), std::round(random() * 100), 0, 1});
    grid(8, 6, 10, 10, 0, 0, 0, 1, mixed.points);
    // The second size sits in the middle of the first grid's cells at the same pitch, so only the
    // parameter tells the two grids apart.
    grid(8, 6, 10, 10, 0, 5, 5, 2, mixed.points);
    // The same three points at 0, 500 and 1000. The short vector (10, 0) occurs once in each
    // cluster, and the same shape also repeats over the long vectors between clusters.
    for (double x0 : {0.0, 500.0, 1000.0}) {
        clusters.points.push_back({x0, 0, 0, 1});
        clusters.points.push_back({x0 + 10, 0, 0, 1});
        clusters.points.push_back({x0 + 3, 7, 0, 1});
    }
    // This copies the sets, so it has to come after the last point has been added.
    sets = {full, gaps, two, rotated, tilted, rows, scatter, mixed, clusters};
    for (const Set& set : sets) {
        Points pts;
        for (const auto& p : set.points) pts.Add(p[0], p[1], p[2], p[3]);
        for (int gapsAllowed : {0, 1}) {
            QVLinearPatternDataOptimal linear;
            linear.SetFeatures(pts.list);
            linear.SetMode(1);
            linear.SetMinimumCount(3);
            linear.SetGapsAllowed(gapsAllowed);
            const auto lines = RunOptimal<QVLinearPatternAlgoOptimal, QVLinearPatternDataOptimal, QVLinearPattern>(linear, false);
            // The extra parentheses are needed: the preprocessor would otherwise split the macro's
            // arguments at the commas between the template arguments.
            EXPECT_EQ(lines, (RunOptimal<QVLinearPatternAlgoOptimal, QVLinearPatternDataOptimal, QVLinearPattern>(linear, true)))
                << set.what << ", linear, gaps " << gapsAllowed;
            for (int mode : {0, 1}) {
                QVRectPatternDataOptimal rect;
                rect.SetFeatures(pts.list);
                rect.SetMode(mode);
                rect.SetMinimumRows(2);
                rect.SetMinimumColumns(2);
                rect.SetGapsAllowed(gapsAllowed);
                const auto grids = RunOptimal<QVRectPatternAlgoOptimal, QVRectPatternDataOptimal, QVRectPattern>(rect, false);
                EXPECT_EQ(grids, (RunOptimal<QVRectPatternAlgoOptimal, QVRectPatternDataOptimal, QVRectPattern>(rect, true)))
                    << set.what << ", rectangular, mode " << mode << ", gaps " << gapsAllowed;
                {
                    // Groups kept from the linear search over the same positions serve the
                    // rectangular one as groups made for it.
                    const QVPairVectorGroups::Keep keep;
                    // Run only for the groups it leaves behind while keep is in scope; its
                    // patterns are not looked at. The rectangular search that follows must then
                    // give the same grids as it did without them.
                    RunOptimal<QVLinearPatternAlgoOptimal, QVLinearPatternDataOptimal, QVLinearPattern>(linear, false);
                    EXPECT_EQ(grids, (RunOptimal<QVRectPatternAlgoOptimal, QVRectPatternDataOptimal, QVRectPattern>(rect, false)))
                        << set.what << ", rectangular after linear, mode " << mode << ", gaps " << gapsAllowed;
                }
                // The comparisons above would also pass if both groupings found nothing. This
                // fixed expectation, 12 x 8 = 96 features in the first grid, rules that out for
                // one set.
                if (std::string(set.what) == "full grid 12 x 8" && mode == 0 && gapsAllowed == 1) {
                    ASSERT_FALSE(grids.empty());
                    // The space and the colon belong to the search text, so a count such as 196 or
                    // 960 does not pass for 96.
                    EXPECT_NE(grids[0].find(" n 96:"), std::string::npos) << grids[0];
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Optimal linear

struct OptimalLinearCase {
    const char* what;
    std::vector<double> xs;
    int gapsAllowed;
    int recognized;
    std::vector<int> patternSizes;
};

TEST(OptimalLinearSearch, CollinearSetsAtSpacingTen) {
    // Three candidates meet the minimum count of 3 but are accepted only when gaps are allowed;
    // without gaps the first run found here has four. A candidate past a gap stays out of the run:
    // 50 is not joined to 0 to 30.
    const std::vector<OptimalLinearCase> cases = {
        {"three, gaps not allowed", {0, 10, 20}, 0, 0, {}},
        {"three, gaps allowed", {0, 10, 20}, 1, 1, {3}},
        {"four", {0, 10, 20, 30}, 0, 1, {4}},
        {"two only", {0, 10}, 0, 0, {}},
        {"four and one past a gap", {0, 10, 20, 30, 50}, 0, 1, {4}},
    };
    for (const OptimalLinearCase& c : cases) {
        Points pts;
        for (double x : c.xs) pts.Add(x, 5);
        QVLinearPatternDataOptimal data;
        data.SetFeatures(pts.list);
        data.SetMode(1);
        data.SetMinimumCount(3);
        data.SetGapsAllowed(c.gapsAllowed);
        AQVList<QVLinearPattern*> found;
        const QVOutcome status = aqv_pattern_recognize_linear_optimal(&data, found);
        // Compares two truth values, so a failing search may return any nonzero code here. The
        // texts and indices of the codes are checked elsewhere.
        EXPECT_EQ(status.GetCode() == 0, c.recognized == 1) << c.what;
        std::vector<int> sizes;
        for (int i = 0; i < found.GetCount(); ++i) sizes.push_back(found[i]->GetNumberOfFeatures());
        EXPECT_EQ(sizes, c.patternSizes) << c.what;
        found.DeleteAll();
    }
}

// ---------------------------------------------------------------------------------------------
// Rectangular

TEST(RectSearch, GridFromTheSeed) {
    Points pts;
    // Filled row by row, so pts[0] is the corner at the origin and serves as the seed.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) pts.Add(10.0 * c, 20.0 * r);
    pts.Add(5, 5, 0);  // off the grid
    QVRectPatternData data;
    data.SetFeatures(pts.list);
    data.SetSeed(pts[0]);
    const double a1[3] = {1, 0, 0}, a2[3] = {0, 1, 0};
    data.SetAxis1(a1);
    data.SetAxis2(a2);
    // Pitch 0 belongs to the first axis and pitch 1 to the second. Swapping them would look for
    // columns 20 apart, where the candidates stand 10 apart.
    data.SetPitch(0, 10);
    data.SetPitch(1, 20);
    QVRectPattern* pattern = nullptr;
    ASSERT_EQ(aqv_pattern_recognize_rectangular(&data, &pattern).GetCode(), 0);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->GetRows(), 2);
    EXPECT_EQ(pattern->GetColumns(), 3);
    EXPECT_EQ(pattern->GetNumberOfFeatures(), 6);
    // Members are stored row by row along the first axis: the place in row 1 and column 1 has
    // index 1 * 3 + 1 = 4 and holds "10,20". The extra parentheses protect the commas of the list
    // from the macro.
    EXPECT_EQ(Layout(pattern), (std::vector<std::string>{"0,0", "10,0", "20,0", "0,20", "10,20", "20,20"}));
    delete pattern;
}

// Rows and columns are checked as a product only, and not at all when no pattern is expected.
struct OptimalRectCase {
    const char* what;
    std::vector<std::array<double, 2>> points;
    int mode;
    int patterns, rows, columns;
};

TEST(OptimalRectSearch, GridsSquaresAndRows) {
    const std::vector<OptimalRectCase> cases = {
        {"3 x 2 grid", {{0, 0}, {10, 0}, {20, 0}, {0, 20}, {10, 20}, {20, 20}}, 0, 1, 2, 3},
        {"square", {{0, 0}, {10, 0}, {0, 10}, {10, 10}}, 0, 1, 2, 2},
        {"rectangle", {{0, 0}, {30, 0}, {0, 10}, {30, 10}}, 0, 1, 2, 2},
        {"single row, mode 1", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 1, 0, 0, 0},
    };
    for (const OptimalRectCase& c : cases) {
        Points pts;
        for (const auto& p : c.points) pts.Add(p[0], p[1]);
        QVRectPatternDataOptimal data;
        data.SetFeatures(pts.list);
        data.SetMode(c.mode);
        data.SetMinimumRows(2);
        data.SetMinimumColumns(2);
        data.SetGapsAllowed(1);
        AQVList<QVRectPattern*> found;
        aqv_pattern_recognize_rectangular_optimal(&data, found);
        // Must stop the test on a mismatch, since found[0] is read right after it.
        ASSERT_EQ(found.GetCount(), c.patterns) << c.what;
        if (c.patterns) {
            const int rows = found[0]->GetRows(), columns = found[0]->GetColumns();
            // Which direction counts as rows is left open: 2 x 3 and 3 x 2 both give 6 places. The
            // feature count then shows that none of these places is empty.
            EXPECT_EQ(rows * columns, c.rows * c.columns) << c.what;
            EXPECT_EQ(found[0]->GetNumberOfFeatures(), static_cast<int>(c.points.size())) << c.what;
        }
        found.DeleteAll();
    }
}

// ---------------------------------------------------------------------------------------------
// Circular

TEST(CircSearch, SixOnACircleBothSidesRenumbered) {
    Points pts;
    // Sixty degrees apart on a circle of radius 30 about (50, 50). Neither centre, radius nor
    // pitch is given to the search, so the values checked below have to come from the positions.
    for (int k = 0; k < 6; ++k) pts.Add(50 + 30 * std::cos(k * kPi / 3), 50 + 30 * std::sin(k * kPi / 3));
    QVCircPatternData data;
    data.SetFeatures(pts.list);
    data.SetSeed(pts[0]);
    data.SetBothSides(1);
    data.SetRenumber(1);
    QVCircPattern* pattern = nullptr;
    ASSERT_EQ(aqv_pattern_recognize_circular(&data, &pattern).GetCode(), 0);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->GetNumberOfFeatures(), 6);
    EXPECT_NEAR(pattern->GetRadius(), 30.0, 1e-9);
    EXPECT_NEAR(pattern->GetAngularPitch(), kPi / 3, 1e-9);
    EXPECT_NEAR(pattern->GetCentre()[0], 50.0, 1e-9);
    QVTraitList& m = pattern->GetInstances();
    ASSERT_EQ(m.GetCount(), 6);
    // Every member once, in rotation order: each next member is the previous one turned by the
    // pitch about the pattern's axis.
    for (int i = 0; i < 6; ++i) ASSERT_NE(m[i], nullptr);
    // Taking the axis from the pattern makes the check independent of its sense: an axis pointing
    // the other way simply goes with members listed the other way round.
    const QVUnitVector axis(pattern->GetAxis()[0], pattern->GetAxis()[1], pattern->GetAxis()[2]);
    for (int i = 0; i + 1 < 6; ++i) {
        const QVPosition turned = QVPosition(m[i]->GetPosition()) *
                                  GetRotateTransf(pattern->GetAngularPitch(), QVPosition(pattern->GetCentre()), axis);
        EXPECT_TRUE(turned == QVPosition(m[i + 1]->GetPosition())) << i;
    }
    delete pattern;
}

struct OptimalCircCase {
    const char* what;
    std::vector<std::array<double, 2>> points;
    std::vector<int> patternSizes;
};

TEST(OptimalCircSearch, CirclesAndSquares) {
    std::vector<std::array<double, 2>> six, square;
    for (int k = 0; k < 6; ++k) six.push_back({30 * std::cos(k * kPi / 3), 30 * std::sin(k * kPi / 3)});
    // The corners of the square count as a circle, because they lie at equal distance from (5, 5)
    // and 90 degrees apart. Four points on a line lie on no common circle and give nothing.
    const std::vector<OptimalCircCase> cases = {
        {"six on a circle", six, {6}},
        {"four on a square", {{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {4}},
        {"four on a line", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {}},
    };
    for (const OptimalCircCase& c : cases) {
        Points pts;
        for (const auto& p : c.points) pts.Add(p[0], p[1]);
        QVCircPatternDataOptimal data;
        data.SetFeatures(pts.list);
        data.SetMode(0);
        data.SetMinimumCount(3);
        data.SetGapsAllowed(0);
        AQVList<QVCircPattern*> found;
        aqv_pattern_recognize_circular_optimal(&data, found);
        std::vector<int> sizes;
        for (int i = 0; i < found.GetCount(); ++i) sizes.push_back(found[i]->GetNumberOfFeatures());
        EXPECT_EQ(sizes, c.patternSizes) << c.what;
        found.DeleteAll();
    }
}

// Calls the filling step directly on a hand-made pattern, so the result does not depend on whether
// a search would have produced that pattern.
TEST(OptimalCircSearch, EmptyPlaceTakesOnlyAnEqualFeature) {
    // Five of six places of a bolt circle hold members; the sixth (at 300 degrees) is empty.
    Points pts;
    for (int k = 0; k < 5; ++k) pts.Add(30 * std::cos(k * kPi / 3), 30 * std::sin(k * kPi / 3));
    QVTraitList members = pts.list;
    // The index of a place is its angle divided by 60 degrees, so the empty one has index 5 = 300
    // / 60.
    members.Append(nullptr);
    const double centre[3] = {0, 0, 0};
    const double dir[3] = {0, 0, 1};
    // The exact position of the empty place, about (15, -25.98). The cases shift a candidate from
    // here by dx.
    const double x5 = 30 * std::cos(5 * kPi / 3), y5 = 30 * std::sin(5 * kPi / 3);
    struct Case {
        const char* what;
        double size;
        double dx;
        int filled;
    };
    // Equality and position must both hold: a different size at the exact place is refused, and so
    // is an equal feature only 0.001 away.
    for (const Case& c : std::vector<Case>{{"another diameter", 2.0, 0.0, 0},
                                           {"an equal feature", 1.0, 0.0, 1},
                                           {"an equal feature off the place", 1.0, 0.001, 0}}) {
        Points extra;
        PointTrait* other = extra.Add(x5 + c.dx, y5, 0, c.size);
        // The candidates on offer include the five that are already members as well as the new
        // one, so the step also has to leave the filled places alone.
        QVTraitList freeList = pts.list;
        freeList.Append(other);
        auto* pattern = new QVCircPattern(members, pts[0], centre, 30, kPi / 3, QVVector(0, 0, 1), 5);
        QVCircPatternAlgoOptimal::FillEmptyPlaces(freeList, pts[0], pattern);
        ASSERT_NE(pattern, nullptr);
        // The pattern starts with five features in six places, and the count must rise by one
        // exactly when the place is taken.
        EXPECT_EQ(pattern->GetNumberOfFeatures(), 5 + c.filled) << c.what;
        EXPECT_EQ(pattern->GetInstances()[5] == other, c.filled == 1) << c.what;
        delete pattern;
    }
    (void)dir;
}

}  // namespace

namespace {

// The layout starts with the seed and lists the others by rising angle; it stays empty where a
// failure is expected.
struct PolarCase {
    const char* what;
    std::vector<std::array<double, 2>> others;  // besides the seed at (10, 0)
    int code;                                   // failure index, -1 for success
    std::vector<std::string> layout;
    int equalRadius;
};

// Unlike a circular pattern, a polar one accepts members at different radii and reports that
// through HasEqualRadius. The seed with a single other candidate is too few and gives failure
// index 3.
TEST(PolarSearch, MembersInAngularOrder) {
    const std::vector<PolarCase> cases = {
        {"four on a circle", {{0, 10}, {-10, 0}, {0, -10}}, -1, {"10,0", "0,10", "-10,0", "0,-10"}, 1},
        {"one at another radius", {{0, 10}, {-10, 0}, {0, -20}}, -1, {"10,0", "0,10", "-10,0", "0,-20"}, 0},
        {"one candidate only", {{0, 10}}, 3, {}, 0},
    };
    for (const PolarCase& c : cases) {
        Points pts;
        PointTrait* seed = pts.Add(10, 0);
        for (const auto& p : c.others) pts.Add(p[0], p[1]);
        QVPolarPatternData data;
        data.SetFeatures(pts.list);
        data.SetSeed(seed);
        QVPolarPattern* pattern = nullptr;
        const QVOutcome status = aqv_pattern_recognize_polar(&data, &pattern);
        if (c.code >= 0) {
            EXPECT_EQ(status.GetCode(), PatternFailureCode(c.code)) << c.what;
            EXPECT_EQ(pattern, nullptr);
            continue;
        }
        ASSERT_NE(pattern, nullptr) << c.what;
        EXPECT_EQ(pattern->GetPatternType(), 5);
        // The seed first, the others by angle about the fitted normal, whichever its sense.
        std::vector<std::string> got = Layout(pattern), reversed = c.layout;
        // Turning everything but the seed gives the order for the opposite normal: "10,0",
        // "0,-10", "-10,0", "0,10". Failing cases have left the loop by now, so the layout is not
        // empty and begin() + 1 is valid.
        std::reverse(reversed.begin() + 1, reversed.end());
        EXPECT_TRUE(got == c.layout || got == reversed) << c.what;
        EXPECT_EQ(pattern->HasEqualRadius(), c.equalRadius) << c.what;
        // Holds for the second case as well: the member at radius 20 must not pull the centre away
        // from the origin, or the seed would no longer be at 10.
        EXPECT_NEAR(pattern->GetMemberFrame(0)->radius, 10.0, 1e-9);
        // Strictly rising angles, so no two members share one. The fixed bound of 4 fits because
        // each successful case has four members.
        for (int i = 1; i < 4; ++i) EXPECT_GT(pattern->GetMemberFrame(i)->angle, pattern->GetMemberFrame(i - 1)->angle);
        delete pattern;
    }
}

}  // namespace

namespace {

// The two sides are separate lists; a pair is made of one feature from each.
struct MirrorCase {
    const char* what;
    std::vector<std::array<double, 3>> first, second;
    std::array<double, 3> normal;  // (0, 0, 0): from the first feature of each side
    int code;                      // 0 success
    int pairs;
    std::array<double, 3> planeNormal;
};

TEST(MirrorSearch, PairsAcrossThePlane) {
    // Two features of the first side at the same distance from the plane must not both claim the
    // one image: (-5, 0, 0) gets it and (-5, 1, 0) goes without. A normal of (0, 0, 2) is accepted
    // and comes back with length 1.
    const std::vector<MirrorCase> cases = {
        {"plane from the sides", {{-5, 0, 0}}, {{5, 0, 0}}, {0, 0, 0}, 0, 1, {1, 0, 0}},
        {"given normal made unit", {{1, 2, -3}}, {{1, 2, 3}}, {0, 0, 2}, 0, 1, {0, 0, 1}},
        {"two at one distance, one image", {{-5, 0, 0}, {-5, 1, 0}}, {{5, 0, 0}}, {0, 0, 0}, 0, 1, {1, 0, 0}},
        {"no image", {{-5, 0, 0}, {-5, 1, 0}}, {{5, 0, 0}, {5, 3, 0}}, {1, 0, 0}, PatternFailureCode(0), 0, {0, 0, 0}},
    };
    for (const MirrorCase& c : cases) {
        Points a, b;
        for (const auto& p : c.first) a.Add(p[0], p[1], p[2]);
        for (const auto& p : c.second) b.Add(p[0], p[1], p[2]);
        if (std::string(c.what) == "no image") {
            // The one position that has an image holds another kind of feature.
            b[0]->parameter.size = 2.0;
        }
        QVMirrorPatternData data;
        data.AddFirstSide(a.list);
        data.AddSecondSide(b.list);
        const double n[3] = {c.normal[0], c.normal[1], c.normal[2]};
        // All zeros are passed on as they are and ask the search to derive the normal itself: from
        // (-5, 0, 0) to (5, 0, 0) it becomes (1, 0, 0).
        data.SetPlaneNormal(n);
        QVMirrorPattern* pattern = nullptr;
        EXPECT_EQ(aqv_pattern_recognize_mirror(&data, &pattern).GetCode(), c.code) << c.what;
        if (c.pairs == 0) {
            EXPECT_EQ(pattern, nullptr);
            continue;
        }
        ASSERT_NE(pattern, nullptr) << c.what;
        EXPECT_EQ(pattern->GetPatternType(), 4);
        EXPECT_EQ(pattern->GetNumberOfFeatures(), c.pairs);
        ASSERT_EQ(pattern->GetMirrorFeatures().GetCount(), c.pairs);
        // The feature of the first side is always the pair's first member here, whichever side of
        // the plane it lies on.
        EXPECT_EQ(pattern->GetMirrorFeatures()[0]->first, a[0]) << c.what;
        EXPECT_EQ(pattern->GetMirrorFeatures()[0]->second, b[0]) << c.what;
        // Compares signed components, so a normal pointing the opposite way would fail.
        for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(pattern->GetPlaneNormal()[k], c.planeNormal[k]) << c.what;
        delete pattern;
    }
    QVMirrorPatternData empty;
    QVMirrorPattern* none = nullptr;
    // Success here does not mean that a pattern exists, so the pointer has to be tested before
    // use.
    EXPECT_EQ(aqv_pattern_recognize_mirror(&empty, &none).GetCode(), 0) << "an empty side: success without a search";
    EXPECT_EQ(none, nullptr);
}

}  // namespace

namespace {

// A candidate that runs a polar search of its own each time its position is read, so that a polar
// sort runs while another is under way.
class NestingTrait : public PointTrait {
public:
    using PointTrait::PointTrait;
    const double* GetPosition() override {
        if (!inside) {
            inside = true;
            Points other;
            // The inner circle is centred at (100, 100), far from the outer one at the origin. If
            // the two sorts shared a centre or a frame, the outer angles would come out wrong.
            PointTrait* seed = other.Add(110, 100);
            other.Add(100, 90);
            other.Add(90, 100);
            other.Add(100, 110);
            QVPolarPatternData data;
            data.SetFeatures(other.list);
            data.SetSeed(seed);
            QVPolarPattern* inner = nullptr;
            aqv_pattern_recognize_polar(&data, &inner);
            // Counted so that the test can show that inner searches really ran and succeeded.
            if (inner) ++innerPatterns;
            delete inner;
            inside = false;
        }
        return pos;
    }
    bool inside = false;
    int innerPatterns = 0;
};

TEST(PolarSearch, SortsMayNest) {
    Points pts;
    PointTrait* seed = pts.Add(10, 0);
    auto nesting = std::make_unique<NestingTrait>(0, 10, 0);
    // Goes into the list directly, because Add can only make plain traits. It therefore has no
    // index in pts, and pts[1] is the next point, (-10, 0). The unique_ptr has to live as long as
    // the search and the pattern.
    pts.list.Append(nesting.get());
    pts.Add(-10, 0);
    pts.Add(0, -10);
    QVPolarPatternData data;
    data.SetFeatures(pts.list);
    data.SetSeed(seed);
    QVPolarPattern* pattern = nullptr;
    ASSERT_EQ(aqv_pattern_recognize_polar(&data, &pattern).GetCode(), 0);
    ASSERT_NE(pattern, nullptr);
    // Without this check the test would also pass if the outer search never read the position
    // through the override.
    EXPECT_GT(nesting->innerPatterns, 0);
    EXPECT_NEAR(pattern->GetCentre()[0], 0.0, 1e-9);
    for (int i = 1; i < 4; ++i) EXPECT_GT(pattern->GetMemberFrame(i)->angle, pattern->GetMemberFrame(i - 1)->angle);
    // The members in the order of their angles, each at its own angle about the outer frame.
    QVTraitList& m = pattern->GetInstances();
    // Four members a quarter turn apart, starting at the seed: the opposite one has index 2
    // whichever way the angles run, so the sense of the normal does not matter.
    EXPECT_EQ(m[2], pts[1]) << "the opposite member stands in the middle";
    delete pattern;
}

}  // namespace
