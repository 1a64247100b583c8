// The working partition of a recognition run: the outermost start of recognition on a body moves it
// into a partition of its own, so that every trial body, curve and surface made during the run lives
// there, and the last end moves it back.
#include "MIL/para/MDL/QVModelOps.h"

#include "MIL/para/MDL/MDLReport.h"
#include "pk/api/pk.h"

namespace {

int IsWorkingPartitionLive(PK_PARTITION_t partition) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    return partition != 0 && PK_PARTITION_is(partition, &is) == PK_ERROR_no_errors && is ? 1 : 0;
}

}  // namespace

// Moves the body into a new empty partition and makes that current. A kernel failure stops the
// step; whatever it made before is taken back, so that a failed entry leaves the session as it was.
void QVModelOps::EnterWorkingPartition(const QVBody& body) {
    m_workingPartition = m_homePartition = m_partitionBody = 0;
    if (!MDLIsEntity(body.GetTag())) return;
    PK_PARTITION_t current = 0;
    if (PK_SESSION_ask_curr_partition(&current) != PK_ERROR_no_errors || !IsWorkingPartitionLive(current)) return;
    PK_PARTITION_t home = 0;
    if (PK_ENTITY_ask_partition(body.GetTag(), &home) != PK_ERROR_no_errors || !IsWorkingPartitionLive(home)) home = current;
    PK_PARTITION_t working = 0;
    if (PK_PARTITION_create_empty(&working) != PK_ERROR_no_errors || !IsWorkingPartitionLive(working)) return;
    PK_PARTITION_delete_o_t options;
    PK_PARTITION_delete_o_m(options);
    if (PK_PARTITION_set_current(working) != PK_ERROR_no_errors) {
        PK_PARTITION_delete(working, &options);
        return;
    }
    if (PK_BODY_change_partition(body.GetTag(), working) != PK_ERROR_no_errors) {
        PK_PARTITION_set_current(current);
        PK_PARTITION_delete(working, &options);
        return;
    }
    m_workingPartition = working;
    m_savedPartition = current;
    m_homePartition = home;
    m_partitionBody = body.GetTag();
}

// Makes the saved partition current again, moves the body back home and deletes the working
// partition. Bodies the run made and left in it (a feature may keep the sheet or solid it was
// recognized with) move into the saved partition first, so that nothing a caller holds is lost;
// what is left then (trial geometry, partition marks) goes with the partition. Works from what the
// entry recorded, so that an end given another or the null body still restores the session.
void QVModelOps::LeaveWorkingPartition(const QVBody&) {
    const PK_PARTITION_t working = m_workingPartition, saved = m_savedPartition, bodyHome = m_homePartition;
    const PK_BODY_t moved = m_partitionBody;
    m_workingPartition = m_homePartition = m_partitionBody = 0;
    if (!IsWorkingPartitionLive(working)) return;
    if (IsWorkingPartitionLive(saved)) PK_PARTITION_set_current(saved);
    PK_PARTITION_t current = 0;
    if (PK_SESSION_ask_curr_partition(&current) != PK_ERROR_no_errors || current == working) return;
    const PK_PARTITION_t home = IsWorkingPartitionLive(bodyHome) ? bodyHome : current;
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_PARTITION_ask_parts(working, &n, &parts) != PK_ERROR_no_errors) return;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const PK_PARTITION_t to = parts[i] == moved ? home : current;
        if (PK_BODY_change_partition(parts[i], to) != PK_ERROR_no_errors) kept = 1;
    }
    PK_MEMORY_free(parts);
    // A part that cannot leave keeps the partition that holds it rather than be lost.
    if (kept) return;
    PK_PARTITION_delete_o_t options;
    PK_PARTITION_delete_o_m(options);
    options.delete_non_empty = PK_LOGICAL_true;
    PK_PARTITION_delete(working, &options);
}

// The identity transform of a curve makes its new curve in the current partition, which is the saved
// one for the call: a copy would stay beside its original.
int QVModelOps::CopyCurveOutOfWorkingPartition(int curve) {
    PK_PARTITION_t of = 0;
    if (!IsWorkingPartitionLive(m_workingPartition) || curve == 0 ||
        PK_ENTITY_ask_partition(curve, &of) != PK_ERROR_no_errors)
        return curve;
    if (of != m_workingPartition) return curve;
    PK_PARTITION_t current = 0;
    if (!IsWorkingPartitionLive(m_savedPartition) || PK_SESSION_ask_curr_partition(&current) != PK_ERROR_no_errors ||
        PK_PARTITION_set_current(m_savedPartition) != PK_ERROR_no_errors)
        return 0;
    PK_TRANSF_sf_t sf;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) sf.matrix[i][j] = i == j ? 1.0 : 0.0;
    PK_TRANSF_t identity = PK_ENTITY_null;
    PK_GEOM_t copy = PK_ENTITY_null;
    if (PK_TRANSF_create(&sf, &identity) == PK_ERROR_no_errors &&
        PK_GEOM_transform(curve, identity, 1.0e-8, &copy) != PK_ERROR_no_errors)
        copy = PK_ENTITY_null;
    if (identity != PK_ENTITY_null) PK_ENTITY_delete(1, &identity);
    PK_PARTITION_set_current(current);
    return copy;
}
