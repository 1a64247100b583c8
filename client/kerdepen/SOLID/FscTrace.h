// Traces of the feature-solid methods: "AQV : <text>" with the source and line, sent to the
// application as the "Common" category's AQV_CALLBACK_MESSAGE; the reply is not looked at.
#pragma once

void fsc_trace(const char* text, const char* file, int line);

#define FSC_TRACE(text) fsc_trace((text), __FILE__, __LINE__)

// While it lives, the kernel interface's failure texts are dropped: a method that tries an
// operation the kernel may refuse (faces that do not close, a subtraction that does not hold)
// treats the refusal as its answer and tries the next method, which is no failure to report.
// The hook in force before comes back when it ends.
class FscQuietRefusals {
public:
    FscQuietRefusals();
    ~FscQuietRefusals();
    FscQuietRefusals(const FscQuietRefusals&) = delete;
    FscQuietRefusals& operator=(const FscQuietRefusals&) = delete;

private:
    int (*m_hook)(int, void*);
    void* m_data;
};
