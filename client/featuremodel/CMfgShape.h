// Outline shapes of a milling feature's top and bottom profile: the kind of outline with the
// dimensions that belong to it. Shapes are immutable after construction.
//
// Kinds: 0 unknown, 1 rectangle, 2 circle, 3 obround, 4 tee, 5 U, 6 irregular.
#pragma once

class CMfgShape {
public:
    CMfgShape() = default;
    virtual ~CMfgShape() = default;
    int GetKind() const { return m_nKind; }

protected:
    explicit CMfgShape(int kind) : m_nKind(kind) {}

private:
    int m_nKind = 0;
};

class CMfgRectangleShape : public CMfgShape {
public:
    CMfgRectangleShape(double length, double width, double minCornerRadius, double r1, double r2, double r3,
                       double r4);
    // Copies a shape of kind 1.
    explicit CMfgRectangleShape(const CMfgShape& shape);
    double GetLength() const { return m_length; }
    double GetWidth() const { return m_width; }
    double GetMinCornerRadius() const { return m_minCornerRadius; }
    double GetRadius1() const { return m_r[0]; }
    double GetRadius2() const { return m_r[1]; }
    double GetRadius3() const { return m_r[2]; }
    double GetRadius4() const { return m_r[3]; }

private:
    double m_length, m_width, m_minCornerRadius, m_r[4];
};

class CMfgCircleShape : public CMfgShape {
public:
    explicit CMfgCircleShape(double radius) : CMfgShape(2), m_radius(radius) {}
    explicit CMfgCircleShape(const CMfgShape& shape);
    double GetRadius() const { return m_radius; }

private:
    double m_radius;
};

class CMfgObroundShape : public CMfgShape {
public:
    CMfgObroundShape(double length, double width, double cornerRadius, const double lengthDirection[3],
                     const double centroid[3]);
    explicit CMfgObroundShape(const CMfgShape& shape);
    double GetLength() const { return m_length; }
    double GetWidth() const { return m_width; }
    double GetCornerRadius() const { return m_cornerRadius; }
    void GetLengthDirection(double direction[3]) const;
    void GetCentroid(double centroid[3]) const;

private:
    double m_length, m_width, m_cornerRadius, m_direction[3], m_centroid[3];
};

class CMfgTeeShape : public CMfgShape {
public:
    // width, cross bar width, depth, cross bar depth, offset, radius 1 to radius 8.
    CMfgTeeShape(double width, double crossBarWidth, double depth, double crossBarDepth, double offset, double r1,
                 double r2, double r3, double r4, double r5, double r6, double r7, double r8);
    explicit CMfgTeeShape(const CMfgShape& shape);
    double GetWidth() const { return m_width; }
    double GetCrossBarWidth() const { return m_crossBarWidth; }
    double GetDepth() const { return m_depth; }
    double GetCrossBarDepth() const { return m_crossBarDepth; }
    double GetOffset() const { return m_offset; }
    double GetRadius1() const { return m_r[0]; }
    double GetRadius2() const { return m_r[1]; }
    double GetRadius3() const { return m_r[2]; }
    double GetRadius4() const { return m_r[3]; }
    double GetRadius5() const { return m_r[4]; }
    double GetRadius6() const { return m_r[5]; }
    double GetRadius7() const { return m_r[6]; }
    double GetRadius8() const { return m_r[7]; }

private:
    double m_width, m_crossBarWidth, m_depth, m_crossBarDepth, m_offset, m_r[8];
};

class CMfgUShape : public CMfgShape {
public:
    CMfgUShape(double width, double height, double angle1, double angle2, double r1, double r2, double r3,
               double r4);
    explicit CMfgUShape(const CMfgShape& shape);
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }
    double GetAngle1() const { return m_angle1; }
    double GetAngle2() const { return m_angle2; }
    double GetRadius1() const { return m_r[0]; }
    double GetRadius2() const { return m_r[1]; }
    double GetRadius3() const { return m_r[2]; }
    double GetRadius4() const { return m_r[3]; }

private:
    double m_width, m_height, m_angle1, m_angle2, m_r[4];
};

class CMfgIrregularShape : public CMfgShape {
public:
    CMfgIrregularShape(double boundLength, double boundWidth, double minCornerRadius, double channelWidth);
    explicit CMfgIrregularShape(const CMfgShape& shape);
    double GetBoundLength() const { return m_boundLength; }
    double GetBoundWidth() const { return m_boundWidth; }
    double GetMinCornerRadius() const { return m_minCornerRadius; }
    double GetChannelWidth() const { return m_channelWidth; }

private:
    double m_boundLength, m_boundWidth, m_minCornerRadius, m_channelWidth;
};

// A new copy of the shape by its kind (owned by the caller); null for no shape or kind 0 or any
// code outside 1 to 6.
CMfgShape* CopyShape(const CMfgShape* shape);
// The display text of a kind: "UNKNOWN", "RECTANGLE", "CIRCLE", "OBROUND", "TEE", "U",
// "IRREGULAR" ("UNKNOWN" for any other code).
const char* GetShapeKindText(int kind);
