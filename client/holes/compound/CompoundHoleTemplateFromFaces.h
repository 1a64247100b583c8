// User compound-hole templates taught by example from a face set that forms one hole chain.
#pragma once

#include <string>
#include <vector>

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "holes/compound/QVCompoundHoleTemplate.h"

class QVHoleChain;
class QVHoleFeature;

// The hole features and chains recognized on a face set; released with the object.
class HoleChainsOfFaces {
public:
    HoleChainsOfFaces() = default;
    HoleChainsOfFaces(const HoleChainsOfFaces&) = delete;
    HoleChainsOfFaces& operator=(const HoleChainsOfFaces&) = delete;
    ~HoleChainsOfFaces();

    int Count() const { return chains.GetCount(); }
    QVHoleChain* First() { return chains.GetCount() > 0 ? chains[0] : nullptr; }

    AQVList<QVHoleFeature*> holes;
    AQVList<QVHoleChain*> chains;
};

// Recognizes the holes of the faces with the default recognizer options and chains them with the
// default chain options.
void RecognizeHoleChainsOfFaces(const AQVList<int>& faces, HoleChainsOfFaces& out);

// The code names of a taught chain: per hole, in chain order, the sign of its entry end (when the
// end codes are given), its shape name ("TOR", "SPH", "CYL", "CONAPX", "CONI", "COND") and the sign
// of its exit end. 0 (names empty) when a segment cannot be read.
int BuildTemplateCodeNames(QVHoleChain* chain, std::vector<std::string>& names);
// Appends a template of the chain's code names under the name to the list the holder points to
// (made when missing). 0 with the list unchanged when the chain's faces are not exactly the given
// faces or a segment cannot be read.
int AppendTemplateFromHoleChain(AQV_Lin_List** holder, const char* name, QVHoleChain* chain, const AQVList<int>& faces,
                                int open);
