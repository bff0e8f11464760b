// The About box, centred on the screen when it opens.
#pragma once

#include "platform/win/win_types.h"
#include "raskovel/frame/dialog.h"

// Where a window of this outer size is placed on the screen: x centred and then cleared to a
// multiple of 8, y centred.
RECT aboutPlacement(int screenWidth, int screenHeight, int width, int height);

class AboutDialog : public frame::Dialog {
public:
    explicit AboutDialog(frame::Window& parent);

    bool respond(frame::Message& message) override;

private:
    void centre(frame::Message& message);

    static const frame::Response<AboutDialog> responses[1];
};
