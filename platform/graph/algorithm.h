// The base class of the kit's graph algorithms: check the graph, run, and reset for another run.
#pragma once

#include "graph/graph.h"

namespace GTL {

class algorithm {
public:
    static constexpr int GTL_OK = 1;
    static constexpr int GTL_ERROR = 0;

    virtual ~algorithm() = default;
    // Runs the algorithm on the graph; GTL_OK on success.
    virtual int run(graph& g) = 0;
    // Whether the graph and the settings allow a run; GTL_OK when they do.
    virtual int check(graph& g) = 0;
    // Forgets the results of a run.
    virtual void reset() = 0;
};

}  // namespace GTL
