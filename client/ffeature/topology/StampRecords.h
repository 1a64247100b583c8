// Stamps: small records attached to kernel entities by the recognizers for the length of one run,
// and forgotten all at once. A stamp has a kind and a next pointer; the stamps of an entity form a
// list in attachment order.
#pragma once

class QVStamp {
public:
    explicit QVStamp(int kind) : kind(kind) {}
    virtual ~QVStamp() = default;
    QVStamp(const QVStamp&) = delete;
    QVStamp& operator=(const QVStamp&) = delete;

    int kind;
    QVStamp* next = nullptr;
};

// A face of a generic hole: kind 3, the chain index and the hole's position in its chain.
class AQV_STAMP_GENHOLE : public QVStamp {
public:
    AQV_STAMP_GENHOLE(int kind, int chain, int hole) : QVStamp(kind), chain(chain), hole(hole) {}
    int chain;
    int hole;
};

// A contact between two generic holes, on the face of the first: kind 10. Every new stamp is also
// linked at the head of one global list (InteractionStamp::head), which its users clear by setting
// the head to null.
class InteractionStamp : public QVStamp {
public:
    InteractionStamp(int chain, int hole, int otherChain, int otherHole, int side, int otherSide, int a, int b,
                     int type);
    int chain, hole, otherChain, otherHole, side, otherSide, fieldA, fieldB, type, spare = 0;
    InteractionStamp* nextInteraction = nullptr;
    static InteractionStamp* head;
};

// Adds the stamp (taking ownership) to the entity's stamps.
void AttachStamp(int entity, QVStamp* stamp);
// The entity's first stamp, null when it has none.
QVStamp* GetEntityStamps(int entity);
// Forgets and deletes every stamp of every entity.
void ClearAllStamps();
