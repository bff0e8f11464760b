// The state a window's procedure keeps for as long as the window exists: a dialog makes its object
// when it initialises and finds it again by its handle at every later message; the object goes
// right after the window's WM_DESTROY, so that nothing of one dialog outlives it or leaks into the
// next.
#pragma once

#include "platform/ui/window_model.h"

#include <memory>
#include <utility>

// Gives the window its state, in place of one it had; false when there is no such window.
bool setProcedureState(HWND window, std::unique_ptr<ProcedureState> state);
// The window's state, or nullptr.
ProcedureState* procedureState(HWND window);

// Makes the window's state of a type from the arguments; the object, or nullptr without a window.
template <class State, class... Arguments>
State* makeProcedureState(HWND window, Arguments&&... arguments) {
    auto state = std::make_unique<State>(std::forward<Arguments>(arguments)...);
    State* made = state.get();
    return setProcedureState(window, std::move(state)) ? made : nullptr;
}

// The window's state when it is of the type, else nullptr.
template <class State>
State* stateOf(HWND window) {
    return dynamic_cast<State*>(procedureState(window));
}
