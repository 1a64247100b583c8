// The section records of a through pocket's wall loop: the faces at the loop's open ends (the
// first two or the last two, curved end faces, and the side faces that close the loop) are passed
// over, so that the outline runs across the opening rather than around it.
#include "containers/AQVLinList.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "profiles/builder/ProfileBuilder.h"

void CMfgMcPocketMapper::BuildThroughOutline(CMfgMcPocketInfo* record, AQVList<int>& walls, AQVList<int>& ssfs,
                                             AQV_Lin_List& records) {
    if (!record)
        return;
    ProfileBuilder builder;
    AQVList<int> ends;
    if (CollectOpenEndFaces(record, ends) == 1 && ends.GetCount() != 0) {
        builder.ProcessFaceLoopCorners(walls, records, &ends, 1);
        for (int i = 0; i < ends.GetCount(); ++i) {
            ssfs.Remove(ends[i]);
            walls.Remove(ends[i]);
        }
        return;
    }
    builder.ProcessFaceLoopCorners(walls, records, nullptr, 1);
}
