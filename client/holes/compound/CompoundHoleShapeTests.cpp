#include "holes/compound/CompoundHoleShapeTests.h"

#include "MIL/para/MDL/AqvNotification.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVTolerance.h"
#include "holes/compound/QVCompoundHole.h"
#include "holes/compound/WQHoleInfoInterface.h"

namespace {

// The largest radius a built-in kind accepts, in model units; not scaled with the tolerances.
constexpr double kKindRadiusLimit = 50.0;

struct KindSegment {
    double a = 0, A = 0, B = 0, L = 0;
};

struct CompoundKind {
    int count;
    const char* codes[5];
    int testReads[5];
    int fillReads[5];
};

// Kinds 1 to 12: the code names and the order in which the test and the filler read their
// segments (only the last read's result counts).
const CompoundKind kCompoundKinds[12] = {
    {5, {"COND", "CYL", "COND", "CYL", "CONAPX"}, {3, 1, 0, 2, 4}, {3, 1, 0, 2, 4}},
    {5, {"COND", "CYL", "COND", "CYL", "CONAPX"}, {3, 1, 0, 2, 4}, {3, 1, 0, 2, 4}},
    {4, {"COND", "CYL", "COND", "CYL"}, {3, 1, 0, 2}, {3, 1, 0, 2}},
    {4, {"CYL", "COND", "CYL", "CONAPX"}, {2, 0, 1, 3}, {2, 0, 1, 3}},
    {4, {"COND", "CYL", "CYL", "CONAPX"}, {2, 1, 0, 3}, {2, 1, 0, 3}},
    {3, {"CYL", "COND", "CYL"}, {1, 2, 0}, {2, 0, 1}},
    {3, {"COND", "CYL", "CYL"}, {2, 1, 0}, {2, 1, 0}},
    {3, {"CYL", "CYL", "CONAPX"}, {1, 0, 2}, {1, 0, 2}},
    {3, {"COND", "CYL", "CONAPX"}, {0, 1, 2}, {1, 0, 2}},
    {2, {"CYL", "CYL"}, {1, 0}, {1, 0}},
    {2, {"COND", "CYL"}, {1, 0}, {1, 0}},
    {2, {"CYL", "CONAPX"}, {0, 1}, {0, 1}},
};

const CompoundKind* FindCompoundKind(int kind) { return kind >= 1 && kind <= 12 ? &kCompoundKinds[kind - 1] : nullptr; }

int ReadKindSegment(WQHoleInfoInterface* info, void* hole, KindSegment& s) {
    QVPosition point;
    QVVector direction;
    return info->GetHoleGeometry(hole, point, direction, s.a, s.A, s.B, s.L);
}

// Reads the kind's segments from a hole list in its test order; the last read's result.
int ReadKindTestSegments(WQHoleInfoInterface* info, AQV_Lin_List* holes, const CompoundKind& kind, KindSegment* s) {
    int result = 0;
    for (int i = 0; i < kind.count; ++i) {
        const int at = kind.testReads[i];
        result = ReadKindSegment(info, (*holes)[at], s[at]);
    }
    return result;
}

int ReadKindFillSegments(WQHoleInfoInterface* info, QVCompoundHole* match, const CompoundKind& kind, KindSegment* s) {
    int result = 0;
    for (int i = 0; i < kind.count; ++i) {
        const int at = kind.fillReads[i];
        QVHoleFeature* hole = nullptr;
        aqv_get_compound_hole_segment(match, at, &hole);
        result = ReadKindSegment(info, hole, s[at]);
    }
    return result;
}

// The comparisons of the kinds, all with the current QV_RESABS.
bool KindCyl(const KindSegment& s) { return -QV_RESABS <= s.a && s.a <= QV_RESABS; }
bool KindCone(const KindSegment& s) { return s.a >= QV_RESABS || s.a <= -QV_RESABS; }
bool KindNear(double x, double y) { return y - QV_RESABS <= x && x <= y + QV_RESABS; }
bool KindAtMost(double x, double y) { return x <= y + QV_RESABS; }
bool KindStepAbove(double x, double y) { return x >= y + QV_RESABS; }
bool KindInSize(double r) { return r <= kKindRadiusLimit + QV_RESABS; }

bool KindConditions(int kind, const KindSegment* s) {
    switch (kind) {
        case 1:
            return KindCone(s[0]) && KindCyl(s[1]) && KindCyl(s[3]) && KindAtMost(s[1].A, s[0].B) &&
                   KindStepAbove(s[1].A, s[2].A) && KindNear(s[3].A, s[2].B) && KindAtMost(s[3].A, s[1].A) &&
                   KindInSize(s[3].A) && KindInSize(s[1].A) && KindNear(s[3].A, s[4].A);
        case 2:
            return KindCone(s[0]) && KindCyl(s[1]) && KindCyl(s[3]) && KindAtMost(s[1].A, s[0].B) &&
                   KindNear(s[1].A, s[2].A) && KindNear(s[3].A, s[2].B) && KindAtMost(s[3].A, s[1].A) &&
                   KindInSize(s[3].A) && KindInSize(s[1].A) && KindNear(s[3].A, s[4].A);
        case 3:
            return KindCone(s[0]) && KindCyl(s[1]) && KindCyl(s[3]) && KindAtMost(s[1].A, s[0].B) &&
                   KindNear(s[1].A, s[2].A) && KindNear(s[3].A, s[2].B) && KindAtMost(s[3].A, s[1].A) &&
                   KindInSize(s[3].A) && KindInSize(s[1].A);
        case 4:
            return KindCyl(s[0]) && KindCyl(s[2]) && KindNear(s[0].A, s[1].A) && KindNear(s[2].A, s[1].B) &&
                   KindAtMost(s[2].A, s[0].A) && KindInSize(s[2].A) && KindInSize(s[0].A) && KindNear(s[2].A, s[3].A);
        case 5:
            return KindCone(s[0]) && KindCyl(s[1]) && KindCyl(s[2]) && KindAtMost(s[1].A, s[0].B) &&
                   KindStepAbove(s[1].A, s[2].B) && KindNear(s[3].A, s[2].B) && KindInSize(s[2].B) &&
                   KindInSize(s[1].A);
        case 6:
            return KindCyl(s[0]) && KindCyl(s[2]) && KindNear(s[0].A, s[1].A) && KindNear(s[2].A, s[1].B) &&
                   KindAtMost(s[2].A, s[0].A) && KindInSize(s[2].A) && KindInSize(s[0].A);
        case 7:
            return KindCone(s[0]) && KindCyl(s[1]) && KindCyl(s[2]) && KindAtMost(s[1].A, s[0].B) &&
                   KindStepAbove(s[1].A, s[2].A) && KindInSize(s[2].A) && KindInSize(s[1].A);
        case 8:
            return KindCyl(s[0]) && KindCyl(s[1]) && KindStepAbove(s[0].A, s[1].A) && KindNear(s[2].A, s[1].A) &&
                   KindInSize(s[1].A) && KindInSize(s[0].A);
        case 9:
            return KindCone(s[0]) && KindCyl(s[1]) && KindNear(s[0].B, s[1].A) && KindNear(s[2].A, s[1].A) &&
                   KindInSize(s[1].A);
        case 10:
            return KindCyl(s[0]) && KindCyl(s[1]) && KindStepAbove(s[0].A, s[1].A) && KindInSize(s[1].A) &&
                   KindInSize(s[0].A);
        case 11:
            return KindCone(s[0]) && KindCyl(s[1]) && KindNear(s[0].B, s[1].A) && KindInSize(s[1].A);
        case 12:
            return KindCyl(s[0]) && KindNear(s[1].A, s[0].A) && KindInSize(s[0].A);
        default:
            return false;
    }
}

void KindFill(int kind, const KindSegment* s, QVCompoundHole* m) {
    switch (kind) {
        case 1:
        case 2:
            m->AddNumber("CT", s[0].L);
            m->AddNumber("DD", 2 * s[1].A);
            m->AddNumber("DT", s[1].L);
            m->AddNumber("HD", 2 * s[3].A);
            m->AddNumber("HT", s[3].L);
            m->AddNumber("AT", s[4].L);
            m->AddNumber("AA", s[4].a);
            break;
        case 3:
            m->AddNumber("CT", s[0].L);
            m->AddNumber("DD", 2 * s[1].A);
            m->AddNumber("DT", s[1].L);
            m->AddNumber("HD", 2 * s[3].A);
            m->AddNumber("HT", s[3].L);
            break;
        case 4:
            m->AddNumber("DD", 2 * s[0].A);
            m->AddNumber("DT", s[0].L);
            m->AddNumber("HD", 2 * s[2].A);
            m->AddNumber("HT", s[2].L);
            m->AddNumber("AT", s[3].L);
            m->AddNumber("AA", s[3].a);
            break;
        case 5:
            m->AddNumber("CT", s[0].L);
            m->AddNumber("BD", 2 * s[1].A);
            m->AddNumber("BT", s[1].L);
            m->AddNumber("HD", 2 * s[2].A);
            m->AddNumber("HT", s[2].L);
            m->AddNumber("AT", s[3].L);
            m->AddNumber("AA", s[3].a);
            break;
        case 6:
            m->AddNumber("DD", 2 * s[0].A);
            m->AddNumber("DT", s[0].L);
            m->AddNumber("HD", 2 * s[2].A);
            m->AddNumber("HT", s[2].L);
            break;
        case 7:
            m->AddNumber("CT", s[0].L);
            m->AddNumber("BD", 2 * s[1].A);
            m->AddNumber("BT", s[1].L);
            m->AddNumber("HD", 2 * s[2].A);
            m->AddNumber("HT", s[2].L);
            break;
        case 8:
            m->AddNumber("BD", 2 * s[0].A);
            m->AddNumber("BT", s[0].L);
            m->AddNumber("HD", 2 * s[1].A);
            m->AddNumber("HT", s[1].L);
            m->AddNumber("AT", s[2].L);
            m->AddNumber("AA", s[2].a);
            break;
        case 9:
            m->AddNumber("CT", s[0].L);
            m->AddNumber("CD", 2 * s[0].A);
            m->AddNumber("HD", 2 * s[1].A);
            m->AddNumber("HT", s[1].L);
            m->AddNumber("AT", s[2].L);
            m->AddNumber("AA", s[2].a);
            break;
        case 10:
            m->AddNumber("BD", 2 * s[0].A);
            m->AddNumber("BT", s[0].L);
            m->AddNumber("HD", 2 * s[1].A);
            m->AddNumber("HT", s[1].L);
            break;
        case 11:
            m->AddNumber("CT", s[0].L);
            m->AddNumber("CD", 2 * s[0].A);
            m->AddNumber("HD", 2 * s[1].A);
            m->AddNumber("HT", s[1].L);
            break;
        case 12:
            m->AddNumber("HD", 2 * s[0].A);
            m->AddNumber("HT", s[0].L);
            m->AddNumber("AT", s[1].L);
            m->AddNumber("AA", s[1].a);
            break;
        default:
            break;
    }
}

int RunKindTest(int kind, WQHoleInfoInterface* info, AQV_Lin_List* holes) {
    const CompoundKind* entry = FindCompoundKind(kind);
    if (!entry || !info || !holes || holes->num_entry() < entry->count) return 0;
    KindSegment s[5];
    const int read = ReadKindTestSegments(info, holes, *entry, s);
    // The countersink without drill point decides on its radii alone.
    if (!read && kind != 11) return 0;
    return KindConditions(kind, s) ? 1 : 0;
}

int RunKindFiller(int kind, WQHoleInfoInterface* info, QVCompoundHole* match) {
    const CompoundKind* entry = FindCompoundKind(kind);
    if (!entry || !info || !match) return 0;
    KindSegment s[5];
    if (!ReadKindFillSegments(info, match, *entry, s)) return 0;
    KindFill(kind, s, match);
    return 1;
}

// The simple and taper hole callbacks read through the hole dimension query: B the first-end
// radius, A the second-end radius; a missing hole reads as zeros.
KindSegment ReadListedHole(AQV_Lin_List* holes, int index) {
    KindSegment s;
    void* item = nullptr;
    if (holes && index < holes->num_entry()) aqv_get_list_item(holes, index, &item);
    aqv_get_hole_dimensions(static_cast<QVHoleFeature*>(item), &s.B, &s.A, &s.a, &s.L);
    return s;
}

KindSegment ReadMatchHole(QVCompoundHole* match, int index) {
    KindSegment s;
    QVHoleFeature* hole = nullptr;
    aqv_get_compound_hole_segment(match, index, &hole);
    aqv_get_hole_dimensions(hole, &s.B, &s.A, &s.a, &s.L);
    return s;
}

bool NotNearZero(double x) { return !(-QV_RESABS < x && x < QV_RESABS); }

// Code 6 of the hole mapper's progress after a filler has written; the relay's answer.
int ReportFillerProgress() {
    CMfgProgressRecord record(6, nullptr);
    return aqv_invoke_progress_callback(&record);
}

}  // namespace

const char* const* GetCompoundHoleKindCodes(int kind, int* count) {
    const CompoundKind* entry = FindCompoundKind(kind);
    if (count) *count = entry ? entry->count : 0;
    return entry ? entry->codes : nullptr;
}

#define KIVU_COMPOUND_KIND(n)                                                                                \
    int CompoundHoleShapeTest##n(WQHoleInfoInterface* info, AQV_Lin_List* holes, const QVVector&,             \
                                 QVCompoundHoleTemplate*) {                                                   \
        return RunKindTest(n, info, holes);                                                                   \
    }                                                                                                         \
    int CompoundHoleFiller##n(WQHoleInfoInterface* info, QVCompoundHole* match, QVCompoundHoleTemplate*) {    \
        return RunKindFiller(n, info, match);                                                                 \
    }

KIVU_COMPOUND_KIND(1)
KIVU_COMPOUND_KIND(2)
KIVU_COMPOUND_KIND(3)
KIVU_COMPOUND_KIND(4)
KIVU_COMPOUND_KIND(5)
KIVU_COMPOUND_KIND(6)
KIVU_COMPOUND_KIND(7)
KIVU_COMPOUND_KIND(8)
KIVU_COMPOUND_KIND(9)
KIVU_COMPOUND_KIND(10)
KIVU_COMPOUND_KIND(11)
KIVU_COMPOUND_KIND(12)

#undef KIVU_COMPOUND_KIND

int CompoundHoleTemplateCallbacks(int kind, QVHoleShapeTest* test, QVHoleParameterFiller* filler) {
    static const QVHoleShapeTest tests[12] = {
        CompoundHoleShapeTest1, CompoundHoleShapeTest2,  CompoundHoleShapeTest3,  CompoundHoleShapeTest4,
        CompoundHoleShapeTest5, CompoundHoleShapeTest6,  CompoundHoleShapeTest7,  CompoundHoleShapeTest8,
        CompoundHoleShapeTest9, CompoundHoleShapeTest10, CompoundHoleShapeTest11, CompoundHoleShapeTest12};
    static const QVHoleParameterFiller fillers[12] = {
        CompoundHoleFiller1, CompoundHoleFiller2,  CompoundHoleFiller3,  CompoundHoleFiller4,
        CompoundHoleFiller5, CompoundHoleFiller6,  CompoundHoleFiller7,  CompoundHoleFiller8,
        CompoundHoleFiller9, CompoundHoleFiller10, CompoundHoleFiller11, CompoundHoleFiller12};
    const int known = kind >= 1 && kind <= 12;
    if (test) *test = known ? tests[kind - 1] : nullptr;
    if (filler) *filler = known ? fillers[kind - 1] : nullptr;
    return known ? 1 : 0;
}

int SimpleHoleTest(AQV_Lin_List* holes) {
    const KindSegment s = ReadListedHole(holes, 0);
    return KindNear(s.B, s.A) && KindCyl(s) ? 1 : 0;
}

int SimpleHoleFiller(QVCompoundHole* match) {
    const KindSegment s = ReadMatchHole(match, 0);
    aqv_set_compound_hole_parameter(match, "HD", 2 * s.B);
    aqv_set_compound_hole_parameter(match, "HT", s.L);
    return ReportFillerProgress();
}

int TaperHoleTest(AQV_Lin_List* holes) {
    const KindSegment s = ReadListedHole(holes, 0);
    return KindAtMost(s.B, s.A) && NotNearZero(s.a) ? 1 : 0;
}

int TaperHoleFiller(QVCompoundHole* match) {
    const KindSegment s = ReadMatchHole(match, 0);
    aqv_set_compound_hole_parameter(match, "HD", 2 * s.A);
    aqv_set_compound_hole_parameter(match, "HT", s.L);
    aqv_set_compound_hole_parameter(match, "BA", s.a);
    return ReportFillerProgress();
}

int TaperHoleTwoSegmentTest(AQV_Lin_List* holes) {
    const KindSegment taper = ReadListedHole(holes, 0);
    const KindSegment point = ReadListedHole(holes, 1);
    return NotNearZero(taper.L) && KindAtMost(taper.B, taper.A) && NotNearZero(point.A) ? 1 : 0;
}

int TaperHoleTwoSegmentFiller(QVCompoundHole* match) {
    const KindSegment taper = ReadMatchHole(match, 0);
    const KindSegment point = ReadMatchHole(match, 1);
    aqv_set_compound_hole_parameter(match, "HD", 2 * taper.A);
    aqv_set_compound_hole_parameter(match, "HT", taper.L);
    aqv_set_compound_hole_parameter(match, "BA", taper.a);
    aqv_set_compound_hole_parameter(match, "AA", 2 * point.a);
    aqv_set_compound_hole_parameter(match, "AT", point.L);
    return ReportFillerProgress();
}

int AddHoleMapperCompoundHoleTemplates(AQV_Lin_List** list) {
    static const int kinds[7] = {9, 11, 10, 8, 6, 4, 12};
    static const char* const names[7] = {"HOLECTRSUNK",  "HOLECTRSUNK",  "HOLECTRBORE", "HOLECTRBORE",
                                         "HOLECTRDRILL", "HOLECTRDRILL", "SIMPLEHOLE"};
    static const char* const cylinder[1] = {"CYL"};
    static const char* const narrowing[1] = {"COND"};
    static const char* const point[1] = {"CONAPX"};
    static const char* const taperWithPoint[2] = {"COND", "CONAPX"};
    if (!aqv_add_compound_hole_templates(list, 7, kinds, names)) return 0;
    int added = aqv_add_compound_hole_template(list, "SIMPLEHOLE", cylinder, 1, SimpleHoleTest, SimpleHoleFiller, 0);
    added &= aqv_add_compound_hole_template(list, "TAPERHOLE", narrowing, 1, TaperHoleTest, TaperHoleFiller, 0);
    added &= aqv_add_compound_hole_template(list, "TAPERHOLE", point, 1, TaperHoleTest, TaperHoleFiller, 0);
    added &= aqv_add_compound_hole_template(list, "TAPERHOLE", taperWithPoint, 2, TaperHoleTwoSegmentTest,
                                            TaperHoleTwoSegmentFiller, 0);
    return added;
}
