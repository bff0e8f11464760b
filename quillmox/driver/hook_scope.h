// A function and the context it is called with, installed in a slot for a scope's lifetime: the
// shape behind the value notes' sink (value_notes.h).
#pragma once

template <typename Function>
struct Hook {
    Function function = nullptr;
    void* context = nullptr;
};

// Installs function and context in slot for its lifetime, and puts back the pair before it when it ends.
template <typename Function>
class HookScope {
public:
    HookScope(Hook<Function>& slot, Function function, void* context) : slot_(slot), previous_(slot) {
        slot = {function, context};
    }
    ~HookScope() { slot_ = previous_; }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;

private:
    Hook<Function>& slot_;
    Hook<Function> previous_;
};
