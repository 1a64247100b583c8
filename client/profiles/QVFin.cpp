#include "profiles/QVFin.h"

#include "MIL/para/MDL/QVEdge.h"

AQVList<QVFin*>& MakeFinLoop(AQVList<QVFin*>& fins, const AQVList<int>& coedges) {
    DeleteFinLoop(fins);
    const int n = coedges.GetCount();
    for (int i = 0; i < n; ++i) fins.AddUnique(new QVFin(QVCoEdge(coedges[i])));
    const int count = fins.GetCount();
    for (int j = 0; j < count; ++j) {
        QVFin* a = fins[j];
        QVFin* b = fins[(j + 1) % count];
        a->SetNext(b);
        b->SetPrevious(a);
    }
    return fins;
}

void DeleteFinLoop(AQVList<QVFin*>& fins) { fins.DeleteAll(); }

int GetFinEdgeTags(const AQVList<QVFin*>& fins, AQVList<int>& edges) {
    const int n = fins.GetCount();
    for (int i = 0; i < n; ++i) {
        if (fins[i]) edges.AddUnique(fins[i]->GetCoEdge().GetEdge().GetTag());
    }
    return n;
}

int GetFinCoEdgeTags(const AQVList<QVFin*>& fins, AQVList<int>& coedges) {
    const int n = fins.GetCount();
    for (int i = 0; i < n; ++i) {
        if (fins[i]) coedges.AddUnique(fins[i]->GetCoEdge().GetTag());
    }
    return n;
}
