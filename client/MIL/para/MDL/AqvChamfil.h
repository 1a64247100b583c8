// The chamfer or fillet record that the chamfer and fillet attribute of a blend face or edge
// points to. The recognizers derive their records from it; the attribute's detach operations
// destroy a record through its virtual destructor.
#pragma once

class AqvChamfil {
public:
    AqvChamfil() = default;
    virtual ~AqvChamfil() = default;
    AqvChamfil(const AqvChamfil&) = delete;
    AqvChamfil& operator=(const AqvChamfil&) = delete;
};
