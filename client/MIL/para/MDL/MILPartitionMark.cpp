/*
 * Wraps the kernel's partition marks in calls that answer 1 or 0 and share the held tag m_mark:
 * Make fills it, while GoTo and Delete do nothing without it.
 */
#include "MIL/para/MDL/MILPartitionMark.h"

#include "MIL/para/MDL/MDLReport.h"

int MILPartitionMark::IsRollbackOn(QVBody) const {
    PK_LOGICAL_t on = PK_LOGICAL_false;
    if (PK_SESSION_is_rollback_on(&on) != PK_ERROR_no_errors) return 0;
    return on ? 1 : 0;
}

int MILPartitionMark::Make(QVBody body) {
    if (!MDLIsEntity(body.GetTag())) return 0;
    PK_PARTITION_t partition = PK_ENTITY_null;
    if (PK_ENTITY_ask_partition(body.GetTag(), &partition) == PK_ERROR_no_errors && partition != PK_ENTITY_null) {
        PK_PMARK_t mark = PK_ENTITY_null;
        // The tag is replaced only when the kernel makes a mark, so a return value of 1 does not
        // prove that one is held; GetTag tells.
        if (PK_PARTITION_make_pmark(partition, &mark) == PK_ERROR_no_errors) m_mark = mark;
    }
    return 1;
}

int MILPartitionMark::GoTo(QVBody) {
    if (m_mark == 0) return 0;
    int nNew = 0, nMod = 0, nDel = 0;
    PK_ENTITY_t* made = nullptr;
    PK_ENTITY_t* changed = nullptr;
    PK_ENTITY_t* removed = nullptr;
    const PK_ERROR_code_t err = PK_PMARK_goto(m_mark, &nNew, &made, &nMod, &changed, &nDel, &removed);
    // The kernel hands these lists to the caller to free; only the error code is used here.
    PK_MEMORY_free(made);
    PK_MEMORY_free(changed);
    PK_MEMORY_free(removed);
    return err == PK_ERROR_no_errors ? 1 : 0;
}

int MILPartitionMark::Delete(QVBody) {
    if (m_mark == 0) return 0;
    int nDeleted = 0;
    PK_PMARK_t* deleted = nullptr;
    const PK_PMARK_t mark = m_mark;
    if (PK_PMARK_delete(1, &mark, &nDeleted, &deleted) != PK_ERROR_no_errors) return 0;
    PK_MEMORY_free(deleted);
    m_mark = 0;
    return 1;
}
