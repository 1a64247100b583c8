// Mapping between the neutral node graph of a part file and the B-rep store: receiving a graph's parts
// into the store (tags allocated in the file's node order, node identifiers kept) and building the graph
// of stored parts for writing (entities in store order, node identifiers kept).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pk/store/Store.h"
#include "pk/xt/XtCodec.h"
#include "pk/xt/XtGraph.h"

namespace kivu::pk::xt {

// Bounds on what one part file may ask the receiver to build, far above any real part; a file past
// them is refused before the work. The values hold for the whole process; tests lower them.
struct XtReadLimits {
  int maxCurvePoles = 100000;     // vertices of one B-curve
  long long maxSurfacePoles = 1000000;  // vertices of one B-surface
};
XtReadLimits& ReadLimits();

// Builds every part of the graph in `partition` of the session and lists the file's top-level parts
// (the root body or assembly, or the entries of a multi-part root) in `parts`. The graph's structure is
// checked completely before anything is built: on failure the store is unchanged apart from the tag
// counter and `parts` is left alone.
XtStatus ReceiveGraph(const XtGraph& graph, store::Session& session, store::Tag partition,
                      std::vector<store::Tag>& parts);

// Layout of a written file.
enum class XtLayoutChoice {
  Automatic,  // the plain 20000 layout, or the described current layout when the parts need it
  Plain,      // the plain 20000 layout (bits the layout cannot hold are dropped)
  Described,  // the current layouts, described against the base schema in the file
};

struct XtTransmitOptions {
  XtLayoutChoice layout = XtLayoutChoice::Automatic;
};

// The graph of stored parts (bodies or assemblies, each once) ready for EncodeXt. One part is the
// root; several are listed by a part block. Assemblies bring the parts they instance.
XtStatus TransmitGraph(const store::Session& session, const std::vector<store::Tag>& parts,
                       const XtTransmitOptions& options, XtGraph& out);

// Whole pipelines: bytes of a file to parts in the session's current partition, and parts to bytes.
XtStatus ReceiveBytes(std::string_view bytes, std::vector<store::Tag>& parts);
XtStatus TransmitBytes(const std::vector<store::Tag>& parts, XtEncoding encoding,
                       const XtTransmitOptions& options, std::string& out);

}  // namespace kivu::pk::xt
