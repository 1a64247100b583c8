#include "genmill/CMfgPerimeterFeatureFinder.h"

#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "geometry/QVBox.h"
#include "geometry/QVInterval.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"

namespace {

int IsNullDirection(const QVUnitVector& d) {
    return std::fabs(d.x()) < QV_RESABS && std::fabs(d.y()) < QV_RESABS && std::fabs(d.z()) < QV_RESABS;
}

constexpr int kFailed = 0;          // "The given function failed due to unknown reason"
constexpr int kIncorrectSetup = 2;  // "An incorrect setup direction found during execution"

}  // namespace

int CMfgPerimeterFeatureFinder::RecognizePerimeterFeatures(const QVBody& body, const QVUnitVector& direction,
                                                           CMfgPtrList& features) {
    if (body.IsNull()) return 0;
    QVUnitVector d = direction;
    if (IsNullDirection(d)) {
        const MILResult<QVBox> box = body.MILBody::GetBox();
        if (box.IsOk()) GetBoxSetupDirection(box.GetValue(), d);
    }
    QVOutcome status;
    RecognizePerimeterAlong(status, body, d, features);
    return status.code == 0 ? 1 : 0;
}

void CMfgPerimeterFeatureFinder::GetBoxSetupDirection(const QVBox& box, QVUnitVector& direction) {
    const double a = box.x_range().length(), b = box.y_range().length(), c = box.z_range().length();
    direction = QVZAxis;
    double area = a * b;
    if (b * c > area) {
        direction = QVXAxis;
        area = b * c;
    }
    if (a * c > area) direction = QVYAxis;
}

QVOutcome& CMfgPerimeterFeatureFinder::RecognizePerimeterAlong(QVOutcome& status, const QVBody&,
                                                               const QVUnitVector& direction, CMfgPtrList&) {
    if (IsNullDirection(direction)) {
        status.code = make_category_error_code(QV_BASE_CATEGORY, kFailed);
        return status;
    }
    // No projection sets faces aside along the direction, so no wall is known.
    status.code = make_category_error_code(QV_BASE_CATEGORY, kIncorrectSetup);
    return status;
}
