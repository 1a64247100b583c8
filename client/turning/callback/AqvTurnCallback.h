// The turn callback: the one function through which the turn recognizers ask the application for
// groove templates (requests 0 to 5) and report their stages (requests 12 to 26). A reply of 0
// stops the running step; any other value goes on.
//
// Requests: 0 basic groove templates, 1 V grooves, 2 radius and tangent radius grooves, 3 contour
// grooves, 5 dovetail grooves (each appends to the template list given as the argument), 4 delete
// every template of the list and empty it; 12 a groove was recognized, 13 the end profile faces
// were found, 14 the outer-diameter features were made, 15 the inner-diameter features were made,
// 16 to 21 the stages of the axis profile builder, 22 to 26 those of the mill-turn profile analysis.
// Requests 6 to 11 are not used. A callback replies 1 to a request it does not know.
//
// One process-wide slot holds the installed callback; it is read and written on the thread that
// runs recognition only. Installers nest: each saves what it replaced and restores it on every way
// out (TurnCallbackScope does so).
#pragma once

typedef int (*AqvTurnCallback)(int request, void* argument);

// Installs the callback (null empties the slot); the callback installed before.
AqvTurnCallback aqv_set_turn_callback(AqvTurnCallback callback);
// Installs a callback saved from aqv_set_turn_callback again.
void aqv_restore_turn_callback(AqvTurnCallback saved);
// The installed callback's reply; 1 when none is installed.
int aqv_call_turn_callback(int request, void* argument);

// Installs a callback for its lifetime and restores the one it replaced when it ends, also when
// the run that it guards stops early or throws.
class TurnCallbackScope {
public:
    explicit TurnCallbackScope(AqvTurnCallback callback) : m_saved(aqv_set_turn_callback(callback)) {}
    TurnCallbackScope(const TurnCallbackScope&) = delete;
    TurnCallbackScope& operator=(const TurnCallbackScope&) = delete;
    ~TurnCallbackScope() { aqv_restore_turn_callback(m_saved); }

private:
    AqvTurnCallback m_saved;
};

class AQV_Lin_List;

// The built-in groove template library: answers the template requests 0 to 5 on the list given and
// replies 1 to every request. Request 4 deletes every template of the list (through the template's
// virtual destructor) and empties it. The named groove signatures live in groove recognition, a
// module above this one, which hands its library in through SetGrooveTemplateSource when the
// recognition library starts; the requests go to it.
int aqv_groove_template_library(int request, AQV_Lin_List* templates);
// The routine that answers the template requests (null: none set, and only request 4 is answered).
using GrooveTemplateSource = int (*)(int request, AQV_Lin_List* templates);
void SetGrooveTemplateSource(GrooveTemplateSource source);
// The turn interface's forwarder to the template library.
int aqv_get_groove_templates(int request, AQV_Lin_List* templates);

// A named groove template; the template lists hold pointers to it.
class AaqvSignature {
public:
    virtual ~AaqvSignature() = default;
};

// The turn feature mapper's callback: requests 12 to 15 become the progress events 27 to 30 of the
// application's progress hook, whose answer it returns ("Groove Feature Recognized", "End Profile
// Faces Found", "OD Feature Created", "ID Feature Created"); every other request goes to the
// template library.
int TurnFeatureMapperCallback(int request, void* argument);
