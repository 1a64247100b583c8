#include "process/FaceRegions.h"

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"

int CountConnectedFaceSets(const AQVList<int>& faces) {
    AQVList<int> left(faces);
    int sets = 0;
    while (left.GetCount() > 0) {
        AQVList<int> set;
        set.Append(left[0]);
        left.remove(0);
        ++sets;
        // Every face joins the set at most once, so the walk ends after the list's count.
        for (int i = 0; i < set.GetCount() && set.GetCount() < faces.GetCount(); ++i) {
            QVTagList coedges;
            MILFace(set[i]).GetCoEdges(coedges);
            for (int c = 0; c < coedges.GetCount(); ++c) {
                const MILFace across = MILCoEdge(coedges[c]).GetPartner().GetFace();
                const int tag = across.GetTag();
                if (tag == 0 || !left.Find(tag)) continue;
                set.AddUnique(tag);
                left.Remove(tag);
            }
        }
    }
    return sets;
}

double TotalFaceArea(const AQVList<int>& faces) {
    if (faces.GetCount() == 0) return -1.0;
    double total = 0.0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILResult<double> area = MILFace(faces[i]).GetArea();
        if (area.IsOk()) total += area.GetValue();
    }
    return total;
}
