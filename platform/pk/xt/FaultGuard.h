// The last guard around OCCT's data exchange: a segmentation fault, bus error, illegal instruction or
// arithmetic trap inside the guarded OCCT code comes back as a failure instead of ending the process.
// Internal to the kernel layer.
//
// OCCT's own signal handling does the work (OSD::SetSignal; OCCT's libraries are built to turn a
// signal into a jump to the innermost Standard_ErrorHandler of the thread). It is set up once, on the
// first guarded call, and only for these four signals: the other signals OCCT would take (interrupt,
// hang-up, quit) keep the process's own handling, and floating-point traps stay off. Outside a
// guarded call the four signals go to what handled them before (the default action, or a sanitizer's
// report), so a fault elsewhere in the process behaves as it always did.
#pragma once

#include <functional>
#include <string>

namespace kivu::pk::xt {

// Runs `code` with faults caught: true when it ran to its end (C++ exceptions, OCCT's among them, pass
// through as exceptions), false with `fault` saying which signal broke it off. Only OCCT code and
// objects that need no destruction may run inside: the jump skips the destructors of every frame
// between the fault and here, so whatever the code was building is abandoned, not released.
bool RunWithFaultGuard(const std::function<void()>& code, std::string& fault);

}  // namespace kivu::pk::xt
