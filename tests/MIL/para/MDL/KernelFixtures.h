// Shared set-up of the kernel interface tests: one kernel session for the whole test program, parts
// received from the sample files, small geometry made through the kernel's creation functions, and
// a recorder of the failure texts that the wrappers hand to the message hook.
#pragma once

#include <string>
#include <vector>

#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace mdltest {

// Starts the kernel session when it is not running.
void StartKernel();

// The top-level parts of a sample part file of the shared data folder (e.g. "xt/nut.x_t"); fails
// the calling test when the kernel cannot receive it.
std::vector<int> ReceiveParts(const std::string& relativePath);
// The first part of a sample file.
int ReceiveBody(const std::string& relativePath);

// Every entity of a class in a body, in kernel order.
std::vector<int> FacesOf(int body);
std::vector<int> EdgesOf(int body);

// Orphan geometry made by the kernel.
int MakeLine(const QVPosition& point, const QVVector& direction);
int MakeCircle(const QVPosition& centre, const QVVector& axis, double radius);
int MakePlane(const QVPosition& point, const QVVector& normal);
int MakeCylinder(const QVPosition& point, const QVVector& axis, double radius);
int MakeCone(const QVPosition& point, const QVVector& axis, double radius, double halfAngle);
int MakeSphere(const QVPosition& centre, double radius);
int MakeTorus(const QVPosition& centre, const QVVector& axis, double majorRadius, double minorRadius);
// The trimmed curve of `curve` between two parameters.
int MakeTrimmed(int curve, double t1, double t2);

// A tag that names no entity of the session.
constexpr int kDeadTag = 987654321;

// Registers a hook that keeps every failure text for the life of the recorder, and restores the
// hook that was registered before.
class FailureRecorder {
public:
    FailureRecorder();
    ~FailureRecorder();
    FailureRecorder(const FailureRecorder&) = delete;
    FailureRecorder& operator=(const FailureRecorder&) = delete;

    const std::vector<std::string>& Texts() const { return m_texts; }
    // The message part of each text ("MIL : <message>\n\t[ File ...").
    std::vector<std::string> Messages() const;
    // The last message, or "" when none.
    std::string LastMessage() const;
    void Clear() { m_texts.clear(); }

private:
    static int Record(int code, void* data);
    std::vector<std::string> m_texts;
    void* m_previousData;
    int (*m_previousHook)(int, void*);
};

// The kernel class of an entity (0 for none).
int ClassOf(int entity);
// The class of an edge's own curve (0 for an edge without one).
int EdgeCurveClass(int edge);
// The first entity of the list for which the test holds; 0 when none.
template <class Test>
int FirstOf(const std::vector<int>& tags, Test test) {
    for (int tag : tags)
        if (test(tag)) return tag;
    return 0;
}
// The fins of an edge and the loops of a face, in kernel order.
std::vector<int> FinsOf(int edge);
std::vector<int> LoopsOf(int face);
// Loop type and fin sense as the kernel reports them.
int LoopType(int loop);
bool FinIsPositive(int fin);

// Sets global mode switch 3 for the life of the guard and restores it afterwards.
class OrientationModeGuard {
public:
    explicit OrientationModeGuard(int mode);
    ~OrientationModeGuard();
    OrientationModeGuard(const OrientationModeGuard&) = delete;
    OrientationModeGuard& operator=(const OrientationModeGuard&) = delete;

private:
    int m_saved = 1;
};

// The kernel's own answers, for comparison with the wrappers.
struct KernelGeometry {
    int curve = 0;
    QVPosition ends[2];
    double interval[2] = {0.0, 0.0};
    bool sense = true;
};
KernelGeometry EdgeGeometry(int edge);
KernelGeometry FinGeometry(int fin);
// Position and unit tangent of a curve at t.
void EvalCurve(int curve, double t, QVPosition& position, QVVector& tangent);

}  // namespace mdltest
