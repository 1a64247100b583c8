// The viewing transform of one 3-D view: an orientation (the complete modelview matrix, OpenGL's
// column order) around the scene centre, a view window with near and far planes, and the navigation
// operations (trackball rotation, rotation about an axis, pan, zoom, zoom window, fit, standard
// views, reset). The matrices are computed here; Apply hands them to OpenGL.
#pragma once

#include <array>

struct Vector3d {
    double x = 0, y = 0, z = 0;
};

Vector3d Add(const Vector3d& a, const Vector3d& b);
Vector3d Subtract(const Vector3d& a, const Vector3d& b);
Vector3d Scale(const Vector3d& a, double s);
double Dot(const Vector3d& a, const Vector3d& b);
Vector3d Cross(const Vector3d& a, const Vector3d& b);
void Normalize(Vector3d& a);
Vector3d Copy(const Vector3d& a);
// Q moved along the unit normal N onto the plane through P.
Vector3d ProjectOntoPlane(const Vector3d& planePoint, const Vector3d& unitNormal, const Vector3d& q);
// n·Q − n·P: the distance of Q from the plane through P, in units of |n|, positive on n's side.
double SignedDistanceToPlane(const Vector3d& planePoint, const Vector3d& normal, const Vector3d& q);
// Where the line through L along d meets the plane through P with normal n. A line parallel to the
// plane, or one whose direction points against the normal (n·d̂ below 0.0001), gives L itself.
void IntersectLinePlane(const Vector3d& planePoint, const Vector3d& normal, const Vector3d& direction,
                        const Vector3d& linePoint, Vector3d& result);

using KivuMatrix = std::array<double, 16>;
KivuMatrix KivuIdentity();
// a × b in OpenGL's column order (b applied first to a point).
KivuMatrix KivuMultiply(const KivuMatrix& a, const KivuMatrix& b);
KivuMatrix KivuTranslate(double x, double y, double z);
// The rotation glRotated makes: degrees about the axis (normalised here).
KivuMatrix KivuRotate(double degrees, double x, double y, double z);

class CKIVUCamera {
public:
    enum { Perspective = 1, Parallel = 2 };

    CKIVUCamera();

    void SetSize(double size) { m_size = size; }
    double GetSize() const { return m_size; }
    void Fit(const Vector3d& centre, double radius, const int viewport[4], int projection);
    void ApplyProjection(int width, int height);
    // Loads the projection and modelview into OpenGL (a current context is needed).
    void Apply();
    void LoadOrientation() const;
    void Reset();
    void SetProjection(int projection);
    void Trackball(int px, int py, int qx, int qy, double degreesPerPixel);
    void RotateAbout(double degrees, double x, double y, double z);
    void Pan(int px, int py, int qx, int qy);
    void Zoom(int px, int py, int qx, int qy);
    void ScaleExtents(double factor);
    void ZoomWindow(int ax, int ay, int bx, int by);
    void SetOrientation(const double m[9]);
    void GetOrientation(double m[9]) const;
    // Code 0 the isometric reset, 1 front, 2 back, 3 top, 4 bottom, 5 right, 6 left; 0 for others.
    int SetStandardView(int code);
    float GetPixelSize() const;
    void GetViewWindow(double out[6]) const;
    int GetProjection() const { return m_projection; }
    // Window coordinates (x, y from the top, depth from 0 to 1) of a model point.
    Vector3d ProjectPoint(const Vector3d& model) const;
    // The model point at window point (x, y from the top, depth z from 0 to 1), through the
    // orientation, the projection and the viewport; false when the matrices cannot be inverted.
    bool UnprojectPoint(const Vector3d& window, Vector3d& model) const;
    // The model direction into the screen (unit length) and the model point under the window
    // point (y from the top, depth 0), or under the window's lower left corner when none is given.
    void ViewDirection(const Vector3d* window, Vector3d& direction, Vector3d& point) const;
    // A square view window of half side h, at least a fifth of the size.
    void SetHalfExtent(double h);
    // SetHalfExtent with the radius of the last fit; the viewport, unchanged, into the four ints.
    void FitRadiusKeepViewport(int viewport[4]);
    // Left, right, bottom, top, near and far; ignored before a fit with a radius. The distance
    // becomes near − far, the centre stays in front of the eye.
    void SetViewWindow(const double window[6]);
    // The orientation looking from the eye at the centre with the up direction; the centre becomes
    // the scene centre and the distance the orientation's z translation.
    void LookAt(const Vector3d& eye, const Vector3d& centre, const Vector3d& up);
    // The modelview of the camera's distance and centre turned by a degrees about x, then b about
    // y; the orientation is left as it is. Loaded into OpenGL when a context is current.
    KivuMatrix SetAngles(double a, double b) const;

    const KivuMatrix& Orientation() const { return m_orientation; }
    const KivuMatrix& ProjectionMatrix() const { return m_projectionMatrix; }
    const Vector3d& Centre() const { return m_centre; }
    double Distance() const { return m_distance; }
    double Radius() const { return m_radius; }
    bool IsInitialised() const { return m_initialised != 0; }

private:
    void NearFar();
    void Retarget(double oldDistance, const Vector3d& oldCentre);

    int m_initialised = 0;
    KivuMatrix m_orientation;
    double m_distance = 0;
    Vector3d m_centre;
    double m_radius = 0;
    double m_size = 0;
    int m_viewport[4] = {0, 0, 0, 0};
    double m_left = 0, m_right = 0, m_bottom = 0, m_top = 0;
    double m_near = 0, m_far = 0;
    int m_projection = 0;
    double m_pixelsPerUnit = 1.0;
    KivuMatrix m_projectionMatrix;
};
