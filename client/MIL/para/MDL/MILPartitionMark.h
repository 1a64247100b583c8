// A partition mark that makes a trial modelling operation undoable.
//
// The calling pattern: make the mark on the body, run the operation, then either GoTo (the result
// is rejected and the body's partition returns to its state at the mark) or Delete (the result
// stands). Destroying the object does nothing in the kernel: a mark that was neither rolled back
// to nor deleted stays in its partition.
#pragma once

#include "MIL/para/MDL/QVBody.h"

class MILPartitionMark {
public:
    MILPartitionMark() = default;

    // 1 when the kernel session's roll-back is switched on; the body is not consulted.
    int IsRollbackOn(QVBody body) const;
    // 1 when the body is a live entity; then a mark is made in its partition and held (a body
    // without a partition gives no mark). 0 otherwise, with nothing held.
    int Make(QVBody body);
    // Rolls the partition back to the held mark, which stays held: 1 when the kernel did it, 0
    // when no mark is held or the kernel refused.
    int GoTo(QVBody body);
    // Deletes the held mark and lets go of it: 1 when the kernel deleted it, 0 when no mark is
    // held or the kernel refused (the mark then stays held).
    int Delete(QVBody body);

    // The held mark's tag, 0 when none is held.
    int GetTag() const { return m_mark; }

private:
    int m_mark = 0;
};
