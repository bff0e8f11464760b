// Controls FLTK has no widget for, drawn as the programs' platform draws them.
#pragma once

#include "platform/ui/fltk/display_metrics.h"
#include "platform/win/win_types.h"

#include <cstdint>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Widget.H>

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
// very edge, as the programs' platform draws it, where FLTK would keep a few pixels free.
class StaticText : public Fl_Box {
public:
    StaticText(int x, int y, int w, int h, bool mnemonic);
    void draw() override;
};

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
