/*
 * Sets the categories of the perimeter and open profile features, copies set-up directions in and
 * out by value, and ties the kernel profile body to the perimeter feature's lifetime.
 */
#include "featuremodel/CMfgPerimeterFeature.h"

#include <algorithm>

#include "MIL/para/MDL/QVBody.h"

CMfgPerimeterFeature::CMfgPerimeterFeature() { SetCategory(11); }

CMfgPerimeterFeature::~CMfgPerimeterFeature() {
    // Tag 0 stands for no body.
    if (m_nProfileBody != 0) {
        QVBody body(m_nProfileBody);
        body.DeleteBody();
    }
    m_nProfileBody = 0;
}

void CMfgPerimeterFeature::ScaleParameters() {
    const double s = GetScaleFactor();
    m_dDepth *= s;
    m_dLength *= s;
    // At scale 2 a depth of 5 becomes 10, but an area of 3 becomes 12.
    m_dArea *= s * s;
}

void CMfgPerimeterFeature::GetSetUpDirection(double dir[3]) const {
    std::copy(m_SetUpDirection, m_SetUpDirection + 3, dir);
}

void CMfgPerimeterFeature::SetSetUpDirection(const double dir[3]) {
    std::copy(dir, dir + 3, m_SetUpDirection);
}

CMfgOpenProfileFeature::CMfgOpenProfileFeature() { SetCategory(12); }

CMfgOpenProfileFeature::~CMfgOpenProfileFeature() { m_Sketch.Clear(); }

void CMfgOpenProfileFeature::GetSetUpDirection(double dir[3]) const {
    std::copy(m_SetUpDirection, m_SetUpDirection + 3, dir);
}

void CMfgOpenProfileFeature::SetSetUpDirection(const double dir[3]) {
    std::copy(dir, dir + 3, m_SetUpDirection);
}
