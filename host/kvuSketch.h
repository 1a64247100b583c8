// Sketch display entities: lines, rectangles, circles, boxes and points drawn over the model, and
// the sketches that own them. Shapes are undefined (draw nothing, give out no points) until their
// points are set, from two window points on the sketch plane or from coordinates. A sketch picks
// each of its shapes by itself.
#pragma once

#include <QPoint>
#include <array>

#include "host/CKIVUCamera.h"
#include "host/kvuEntity.h"

class QPainter;

// The plane shapes are drawn on: an origin and three axes, z the plane's normal.
struct kvuSketchFrame {
    double origin[3] = {0, 0, 0};
    double x[3] = {1, 0, 0};
    double y[3] = {0, 1, 0};
    double z[3] = {0, 0, 1};
    void SetOrigin(const double p[3]);
    void SetXAxis(const double v[3]);
    void SetYAxis(const double v[3]);
    void SetZAxis(const double v[3]);
};

// The matrices and viewport that turn window points (y from the top) into world points and back.
struct kvuScreenMapping {
    KivuMatrix modelview = KivuIdentity();
    KivuMatrix projection = KivuIdentity();
    int viewport[4] = {0, 0, 1, 1};
    // The world point at depth 0 under the window point.
    Vector3d Unproject(double x, double y) const;
    // The window point (y from the top) of a world point.
    QPointF Project(const Vector3d& p) const;
    // The window point taken to the frame's plane (orthogonal projection of its unprojection).
    Vector3d OnPlane(const QPoint& window, const kvuSketchFrame& frame) const;
};

class kvuSketchEnt : public kvuContainer {
public:
    int GetType() const override { return 5; }
    void SetHighlight(int, int flag) override { m_highlighted = flag; }
    void SetDrawMode(int mode) override { m_drawMode = mode; }
    // Defines the shape from two window points; 1 on success.
    virtual int DefineFromScreen(const QPoint& first, const QPoint& second, const kvuSketchFrame& frame,
                                 const kvuScreenMapping& mapping) = 0;
    virtual void BeginRubberBand(const QPoint& point, const kvuSketchFrame& frame,
                                 const kvuScreenMapping& mapping) = 0;
    // Draws the band from the anchor to the window point with the painter (window coordinates).
    virtual void DrawRubberBand(QPainter& painter, const QPoint& point, const kvuSketchFrame& frame,
                                const kvuScreenMapping& mapping) = 0;
    virtual int SetPoints(const double* values) = 0;
    int IsDefined() const { return m_defined; }

protected:
    kvuSketchEnt(kvuScene* scene, long long id, const kvuMaterial& material) : kvuContainer(scene, id, material) {}
    int m_defined = 0;
    QPoint m_anchor;
};

class kvuLine : public kvuSketchEnt {
public:
    kvuLine(kvuScene* scene, long long id, const kvuMaterial& material) : kvuSketchEnt(scene, id, material) {}
    int IsKindOf(int kind) const override { return kind == 101 || kind == 1 || kind == 5; }
    int GetPoints(double* out) const override;
    int SetPoints(const double* values) override;
    int DefineFromScreen(const QPoint& first, const QPoint& second, const kvuSketchFrame& frame,
                         const kvuScreenMapping& mapping) override;
    void BeginRubberBand(const QPoint& point, const kvuSketchFrame&, const kvuScreenMapping&) override {
        m_anchor = point;
    }
    void DrawRubberBand(QPainter& painter, const QPoint& point, const kvuSketchFrame& frame,
                        const kvuScreenMapping& mapping) override;
    void Render(int mode, const kvuMaterial& material, int names) override;
    Vector3d m_points[2];
};

class kvuRectangle : public kvuSketchEnt {
public:
    kvuRectangle(kvuScene* scene, long long id, const kvuMaterial& material) : kvuSketchEnt(scene, id, material) {}
    int IsKindOf(int kind) const override { return kind == 102 || kind == 1 || kind == 5; }
    int GetPoints(double*) const override { return 0; }
    int SetPoints(const double*) override { return 0; }
    int DefineFromScreen(const QPoint& first, const QPoint& second, const kvuSketchFrame& frame,
                         const kvuScreenMapping& mapping) override;
    void BeginRubberBand(const QPoint& point, const kvuSketchFrame&, const kvuScreenMapping&) override {
        m_anchor = point;
    }
    void DrawRubberBand(QPainter& painter, const QPoint& point, const kvuSketchFrame& frame,
                        const kvuScreenMapping& mapping) override;
    void Render(int mode, const kvuMaterial& material, int names) override;
    Vector3d m_first, m_opposite;
    Vector3d m_points[5];
};

class kvuCircle : public kvuSketchEnt {
public:
    kvuCircle(kvuScene* scene, long long id, const kvuMaterial& material) : kvuSketchEnt(scene, id, material) {}
    int IsKindOf(int kind) const override { return kind == 103 || kind == 1 || kind == 5; }
    int GetPoints(double* out) const override;
    int SetPoints(const double* values) override;
    // The circle drawn by the mouse stays undefined.
    int DefineFromScreen(const QPoint&, const QPoint&, const kvuSketchFrame&, const kvuScreenMapping&) override {
        return 1;
    }
    void DefineFromThreeScreenPoints(const QPoint points[3], const kvuSketchFrame& frame,
                                     const kvuScreenMapping& mapping);
    void BeginRubberBand(const QPoint& point, const kvuSketchFrame&, const kvuScreenMapping&) override {
        m_anchor = point;
    }
    void DrawRubberBand(QPainter& painter, const QPoint& point, const kvuSketchFrame& frame,
                        const kvuScreenMapping& mapping) override;
    void Render(int mode, const kvuMaterial& material, int names) override;
    Vector3d m_points[3];
};

class kvuBox : public kvuSketchEnt {
public:
    // The box takes over the base rectangle (null for a box given by coordinates).
    kvuBox(kvuScene* scene, kvuRectangle* base, long long id, const kvuMaterial& material)
        : kvuSketchEnt(scene, id, material), m_base(base) {}
    ~kvuBox() override;
    int IsKindOf(int kind) const override { return kind == 110 || kind == 1 || kind == 5; }
    // The smallest and the largest coordinates of the corners.
    int GetPoints(double* out) const override;
    // xmin, ymin, zmin, xmax, ymax, zmax.
    int SetPoints(const double* values) override;
    int DefineFromScreen(const QPoint& first, const QPoint& second, const kvuSketchFrame& frame,
                         const kvuScreenMapping& mapping) override;
    void BeginRubberBand(const QPoint& point, const kvuSketchFrame& frame, const kvuScreenMapping& mapping) override;
    void DrawRubberBand(QPainter& painter, const QPoint& point, const kvuSketchFrame& frame,
                        const kvuScreenMapping& mapping) override;
    void Render(int mode, const kvuMaterial& material, int names) override;
    void DeleteChildren() override;
    // Moves every corner the distance away from the corners' centroid.
    void Grow(double distance);
    kvuRectangle* m_base;
    Vector3d m_mid;
    Vector3d m_corners[8];

private:
    std::array<Vector3d, 4> TopCorners(const QPoint& point, const kvuSketchFrame& frame,
                                       const kvuScreenMapping& mapping) const;
};

class kvuSketchPoint : public kvuSketchEnt {
public:
    kvuSketchPoint(kvuScene* scene, long long id, const kvuMaterial& material) : kvuSketchEnt(scene, id, material) {
        m_defined = 1;
    }
    int IsKindOf(int kind) const override { return kind == 1 || kind == 5; }
    int GetPoints(double*) const override { return 0; }
    int SetPoints(const double*) override {
        m_defined = 1;
        return 1;
    }
    int DefineFromScreen(const QPoint&, const QPoint&, const kvuSketchFrame&, const kvuScreenMapping&) override {
        return 1;
    }
    void BeginRubberBand(const QPoint&, const kvuSketchFrame&, const kvuScreenMapping&) override {}
    void DrawRubberBand(QPainter&, const QPoint&, const kvuSketchFrame&, const kvuScreenMapping&) override {}
    void Render(int mode, const kvuMaterial& material, int names) override;
    void SetPosition(double x, double y, double z) { m_position = {x, y, z}; }
    Vector3d m_position;
    double m_crossHalfSize = 5.0;
    double m_sphereRadius = 0.0;
};

// A sketch: a group that owns its shapes and picks each by itself.
class kvuSketch : public kvuGroup {
public:
    kvuSketch(kvuScene* scene, long long id, const kvuMaterial& material) : kvuGroup(scene, id, 0, nullptr, material) {}
    ~kvuSketch() override;
    int IsEmpty() const { return m_members.empty() ? 1 : 0; }
    void Render(int mode, const kvuMaterial& material, int names) override;
};

class kvu2DSketch : public kvuSketch {
public:
    kvu2DSketch(kvuScene* scene, long long id, const kvuSketchFrame& frame, const kvuMaterial& material)
        : kvuSketch(scene, id, material), m_frame(frame) {}
    IKIVUEnt* CreateSketchEntity(int, const double*) override { return nullptr; }
    kvuSketchFrame m_frame;
};

class kvu3DSketch : public kvuSketch {
public:
    kvu3DSketch(kvuScene* scene, long long id, const kvuMaterial& material) : kvuSketch(scene, id, material) {}
    // 101 a line, 103 a circle, 110 a box from the points, added to the sketch; null for others.
    IKIVUEnt* CreateSketchEntity(int shape, const double* points) override;
};
