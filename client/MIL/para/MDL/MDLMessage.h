// The process-wide message hook of the kernel interface layer and the failure texts of its
// wrappers.
//
// When a wrapper operation fails it formats one line, "MIL : <message>\n\t[ File <source>  Line
// <line> ]\n", and hands it to the hook with code 0 before it returns its failure status. The
// hook's reply to code 0 is ignored, so a hook cannot change an operation's outcome. With no hook
// registered the line goes to standard error, so that kernel failures are never lost silently.
// The face wrapper's Highlight also asks the hook a question (code 2, the face handle's address)
// and takes the reply as its value; with no hook the answer is 1.
//
// One hook for the whole process, without a lock: the library runs on one thread.
#pragma once

// Codes passed to the hook.
enum MILMessageCode : int {
    MIL_MESSAGE_FAILURE_TEXT = 0,  // data: the zero-terminated failure text, valid during the call
    MIL_MESSAGE_HIGHLIGHT_FACE = 2, // data: the address of an MDLFace handle
    MIL_MESSAGE_PROGRESS_TEXT = 3   // data: a zero-terminated progress line, valid during the call
};

typedef int (*MILMessageHook)(int code, void* data);

// Stores the hook and its user data, replacing any earlier pair; a null hook removes it.
void SetMessageHook(MILMessageHook hook, void* userData);
// The user data stored with the hook (the hook itself does not receive it).
void* GetMessageHookData();
// The registered hook, or null.
MILMessageHook GetMessageHook();
// Calls the hook with (code, data) and returns its reply; 1 without a hook.
int CallMessageHook(int code, void* data);

// Size of the buffer a failure text is formatted into (longer texts are cut).
constexpr int MIL_MESSAGE_BUFFER_SIZE = 2000;

// Formats the failure text of `message` raised at `line` of `sourceFile` and delivers it: to the
// hook with code 0 when one is registered, else to standard error.
void ReportMILFailure(const char* message, const char* sourceFile, int line);

// Messages shared by the wrappers.
extern const char* const MIL_TEXT_NOT_AN_ENTITY;  // "Not an Entity"
extern const char* const MIL_TEXT_NULL_ENTITY;    // "Accessing Null Entity"
