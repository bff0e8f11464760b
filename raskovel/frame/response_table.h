// Response tables: which member function of a window answers which message or command.
//
// A window class lists its responses in a static table; its respond() looks the message up there
// first and hands what the table does not answer to its base class.
#pragma once

#include "platform/win/win_types.h"

#include <cstddef>

namespace frame {

// One message as a window receives it; a response may set the result returned to the sender.
struct Message {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
};

enum class ResponseKind {
    Message,  // a window message by number
    Command,  // WM_COMMAND by command or control id
};

template <class Owner>
struct Response {
    ResponseKind kind;
    UINT id;
    void (Owner::*member)(Message&);
};

// Runs the table's response to message, if it has one; true when it did.
template <class Owner, std::size_t N>
bool respondFrom(Owner& owner, const Response<Owner> (&table)[N], Message& message) {
    for (const Response<Owner>& response : table) {
        const bool matches = response.kind == ResponseKind::Message
                                 ? message.message == response.id
                                 : message.message == WM_COMMAND && LOWORD(message.wParam) == response.id;
        if (matches) {
            (owner.*response.member)(message);
            return true;
        }
    }
    return false;
}

}  // namespace frame
