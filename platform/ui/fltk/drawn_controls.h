// What the backend draws itself, as the programs' platform draws it: the controls FLTK has no widget
// for, the label of a menu item with its accelerator text, and the core's texts as FLTK shows them.
// It sees FLTK's drawing and so X11's names, which the core's own would clash with: it includes none
// of the core's headers.
#pragma once

#include "platform/ui/fltk/display.h"
#include "platform/win/win_types.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Widget.H>

#include <cstdint>
#include <functional>
#include <string>

// A push button; the default one carries a dark outer frame.
class PushButton : public Fl_Button {
public:
    PushButton(int x, int y, int w, int h, bool isDefault);
    void draw() override;

private:
    bool isDefault_;
};

// A frame with its text over the top line.
class GroupBox : public Fl_Box {
public:
    GroupBox(int x, int y, int w, int h);
    void draw() override;
};

// A static text, "&" marking the mnemonic unless the style says otherwise. Its text starts at its
// very edge, as the programs' platform draws it, where FLTK would keep a few pixels free. A text
// shown shortened (a file name too long for its room) is shortened in its middle, on one line, and
// shows whole as the widget's tooltip.
class StaticText : public Fl_Box {
public:
    StaticText(int x, int y, int w, int h, bool mnemonic, bool shortened);
    void draw() override;

private:
    bool shortened_;
};

// A long name broken into lines after its slashes, each line at least width characters where it can
// be, so that a tooltip of a deep path stays within the screen.
std::string brokenAfterSlashes(const std::string& text, std::size_t width);

// The text shortened in its middle to fit room pixels as widthOf measures it: its start and its end
// (the file's own name) with "..." between them, whole characters of UTF-8 kept whole; the text
// itself when it fits.
std::string shortenedInTheMiddle(const std::string& text, int room,
                                 const std::function<int(const std::string&)>& widthOf);

// A proportion bar showing count / total of a meter control.
class MeterBar : public Fl_Widget {
public:
    MeterBar(int x, int y, int w, int h);
    void setCounts(std::uint32_t count, std::uint32_t total);
    void draw() override;

private:
    std::uint32_t count_ = 0;
    std::uint32_t total_ = 0;
};

// The share of a meter's width filled for count out of total: all of it once count > 0 when the
// total is 0, never more than all.
int meterFill(std::uint32_t count, std::uint32_t total, int width);

// Core texts as FLTK shows them.

// Edit text between the core, which holds CR LF between the lines of a multi-line text, and FLTK,
// which holds LF.
std::string withoutCarriageReturns(const std::string& text);

// A label for an FLTK widget: lines split at LF, "@" (FLTK's symbol prefix) doubled so that it shows
// as it stands. "&" is left alone: widgets that draw a mnemonic (buttons, menus, static texts without
// SS_NOPREFIX) underline the letter after it and show "&&" as "&", the others show it as it stands.
std::string fltkLabel(const std::string& text);

// The label type of menu items with an accelerator text: "TEXT\tACCELERATOR", the accelerator
// right-aligned in the item.
constexpr Fl_Labeltype kAcceleratorLabel = FL_FREE_LABELTYPE;

// Makes kAcceleratorLabel draw so (once is enough, again does no harm).
void registerAcceleratorLabel();
