#include "featuremodel/CMfgShape.h"

#include <algorithm>

CMfgRectangleShape::CMfgRectangleShape(double length, double width, double minCornerRadius, double r1, double r2,
                                       double r3, double r4)
    : CMfgShape(1), m_length(length), m_width(width), m_minCornerRadius(minCornerRadius), m_r{r1, r2, r3, r4} {}

CMfgRectangleShape::CMfgRectangleShape(const CMfgShape& shape) : CMfgShape(1) {
    const auto& s = static_cast<const CMfgRectangleShape&>(shape);
    m_length = s.GetLength();
    m_width = s.GetWidth();
    m_minCornerRadius = s.GetMinCornerRadius();
    m_r[0] = s.GetRadius1();
    m_r[1] = s.GetRadius2();
    m_r[2] = s.GetRadius3();
    m_r[3] = s.GetRadius4();
}

CMfgCircleShape::CMfgCircleShape(const CMfgShape& shape)
    : CMfgShape(2), m_radius(static_cast<const CMfgCircleShape&>(shape).GetRadius()) {}

CMfgObroundShape::CMfgObroundShape(double length, double width, double cornerRadius,
                                   const double lengthDirection[3], const double centroid[3])
    : CMfgShape(3), m_length(length), m_width(width), m_cornerRadius(cornerRadius) {
    std::copy(lengthDirection, lengthDirection + 3, m_direction);
    std::copy(centroid, centroid + 3, m_centroid);
}

CMfgObroundShape::CMfgObroundShape(const CMfgShape& shape) : CMfgShape(3) {
    const auto& s = static_cast<const CMfgObroundShape&>(shape);
    m_length = s.GetLength();
    m_width = s.GetWidth();
    m_cornerRadius = s.GetCornerRadius();
    s.GetLengthDirection(m_direction);
    s.GetCentroid(m_centroid);
}

void CMfgObroundShape::GetLengthDirection(double direction[3]) const {
    std::copy(m_direction, m_direction + 3, direction);
}

void CMfgObroundShape::GetCentroid(double centroid[3]) const { std::copy(m_centroid, m_centroid + 3, centroid); }

CMfgTeeShape::CMfgTeeShape(double width, double crossBarWidth, double depth, double crossBarDepth, double offset,
                           double r1, double r2, double r3, double r4, double r5, double r6, double r7, double r8)
    : CMfgShape(4), m_width(width), m_crossBarWidth(crossBarWidth), m_depth(depth), m_crossBarDepth(crossBarDepth),
      m_offset(offset), m_r{r1, r2, r3, r4, r5, r6, r7, r8} {}

CMfgTeeShape::CMfgTeeShape(const CMfgShape& shape) : CMfgShape(4) {
    const auto& s = static_cast<const CMfgTeeShape&>(shape);
    m_width = s.GetWidth();
    m_crossBarWidth = s.GetCrossBarWidth();
    m_depth = s.GetDepth();
    m_crossBarDepth = s.GetCrossBarDepth();
    m_offset = s.GetOffset();
    const double r[8] = {s.GetRadius1(), s.GetRadius2(), s.GetRadius3(), s.GetRadius4(),
                         s.GetRadius5(), s.GetRadius6(), s.GetRadius7(), s.GetRadius8()};
    std::copy(r, r + 8, m_r);
}

CMfgUShape::CMfgUShape(double width, double height, double angle1, double angle2, double r1, double r2, double r3,
                       double r4)
    : CMfgShape(5), m_width(width), m_height(height), m_angle1(angle1), m_angle2(angle2), m_r{r1, r2, r3, r4} {}

CMfgUShape::CMfgUShape(const CMfgShape& shape) : CMfgShape(5) {
    const auto& s = static_cast<const CMfgUShape&>(shape);
    m_width = s.GetWidth();
    m_height = s.GetHeight();
    m_angle1 = s.GetAngle1();
    m_angle2 = s.GetAngle2();
    m_r[0] = s.GetRadius1();
    m_r[1] = s.GetRadius2();
    m_r[2] = s.GetRadius3();
    m_r[3] = s.GetRadius4();
}

CMfgIrregularShape::CMfgIrregularShape(double boundLength, double boundWidth, double minCornerRadius,
                                       double channelWidth)
    : CMfgShape(6), m_boundLength(boundLength), m_boundWidth(boundWidth), m_minCornerRadius(minCornerRadius),
      m_channelWidth(channelWidth) {}

CMfgIrregularShape::CMfgIrregularShape(const CMfgShape& shape) : CMfgShape(6) {
    const auto& s = static_cast<const CMfgIrregularShape&>(shape);
    m_boundLength = s.GetBoundLength();
    m_boundWidth = s.GetBoundWidth();
    m_minCornerRadius = s.GetMinCornerRadius();
    m_channelWidth = s.GetChannelWidth();
}

CMfgShape* CopyShape(const CMfgShape* shape) {
    if (!shape) return nullptr;
    switch (shape->GetKind()) {
        case 1: return new CMfgRectangleShape(*shape);
        case 2: return new CMfgCircleShape(*shape);
        case 3: return new CMfgObroundShape(*shape);
        case 4: return new CMfgTeeShape(*shape);
        case 5: return new CMfgUShape(*shape);
        case 6: return new CMfgIrregularShape(*shape);
        default: return nullptr;
    }
}

const char* GetShapeKindText(int kind) {
    static const char* const texts[] = {"UNKNOWN", "RECTANGLE", "CIRCLE", "OBROUND", "TEE", "U", "IRREGULAR"};
    return kind >= 0 && kind <= 6 ? texts[kind] : texts[0];
}
