// The box of the part a pocket run works on, found once while the run lasts. The blind
// recognizer's rim extents, the profiler's section planes and the mapper's section sheets are all
// bounded by it; the box of a part on B-surfaces is costly, and the run changes no face of the
// part (it makes, moves and deletes sheets of its own), so the box found first holds to the end.
// Outside a run (no scope open), and for any other body, the box is found afresh.
#pragma once

#include "geometry/QVBox.h"

class QVBody;

class McPocketPartBox {
public:
    // Opens the run over the body (tag 0: nothing is kept while the scope lasts). A nested run
    // keeps a box of its own and gives the outer one back when it ends.
    class Scope {
    public:
        explicit Scope(int body);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        McPocketPartBox* m_previous;
        McPocketPartBox* m_own = nullptr;
    };

    // The body's box as QVBody::GetBox gives it: for the run's part, found once per run.
    static QVBox Of(const QVBody& body);

private:
    explicit McPocketPartBox(int body) : m_body(body) {}
    int m_body;
    bool m_known = false;
    QVBox m_box;
};
