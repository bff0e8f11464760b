// Script sessions inside a process, for tests.
#include "platform/ui/script/script_session.h"

#include "platform/ui/script/script_backend.h"
#include "platform/ui/window_store.h"

namespace {

ScriptBackend* sessionBackend = nullptr;

}  // namespace

void startScriptSession(const std::string& script, const char* programName) {
    closeAllWindows();
    std::unique_ptr<ScriptBackend> backend = makeScriptSessionBackend(script, programName);
    sessionBackend = backend.get();
    replaceBackend(std::move(backend));
}

std::string takeTranscript() {
    return sessionBackend != nullptr && &activeBackend() == sessionBackend ? sessionBackend->takeTranscript()
                                                                           : std::string();
}

void endScriptSession() {
    closeAllWindows();
    replaceBackend(nullptr);
    sessionBackend = nullptr;
}
