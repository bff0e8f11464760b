#include "platform/ui/fltk/control_widgets.h"

#include "platform/ui/fltk/drawn_controls.h"
#include "platform/ui/fltk/grid_view.h"
#include "platform/ui/fltk/top_window.h"
#include "platform/ui/user_actions.h"

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Round_Button.H>

#include <algorithm>

namespace {

// The bits of a static control's style that give its type (SS_LEFT to SS_WHITEFRAME).
constexpr DWORD kStaticTypeBits = 0xF;
// The longest text an FLTK input takes unless told otherwise, for an edit without a limit.
constexpr int kInputDefaultLimit = 32767;

HWND handleOf(Fl_Widget* widget) { return static_cast<HWND>(reinterpret_cast<std::uintptr_t>(widget->user_data())); }

// After an action the core may have kept a state other than the one FLTK changed to by itself (a
// check box the program checks, an entry the program refuses): show the core's.
void resync(Fl_Widget* widget, HWND handle, Change what) {
    if (const Window* control = findWindow(handle)) {
        syncControlWidget(*widget, *control, what);
    }
}

void buttonClicked(Fl_Widget* widget, void*) {
    const HWND handle = handleOf(widget);
    Fl_Widget_Tracker tracker(widget);
    countUserAction();
    userClick(handle);
    if (!tracker.deleted()) {
        resync(widget, handle, Change::Check);
    }
}

void editChanged(Fl_Widget* widget, void*) {
    const HWND handle = handleOf(widget);
    Fl_Widget_Tracker tracker(widget);
    countUserAction();
    userType(handle, static_cast<Fl_Input*>(widget)->value());
    if (!tracker.deleted()) {
        resync(widget, handle, Change::Text);
    }
}

void listChanged(Fl_Widget* widget, void*) {
    const HWND handle = handleOf(widget);
    auto* list = static_cast<Fl_Hold_Browser*>(widget);
    const int index = list->value() - 1;
    const bool doubleClick = Fl::event_clicks() > 0 && (Fl::event() == FL_PUSH || Fl::event() == FL_RELEASE);
    Fl::event_clicks(0);
    const Window* control = findWindow(handle);
    if (control == nullptr) {
        return;
    }
    Fl_Widget_Tracker tracker(widget);
    if (index >= 0 && index != control->selection) {
        countUserAction();
        userSelect(handle, index);
    }
    if (!tracker.deleted() && doubleClick && index >= 0 && findWindow(handle) != nullptr) {
        countUserAction();
        userDoubleClick(handle);
    }
    if (!tracker.deleted()) {
        resync(widget, handle, Change::Entries);
    }
}

DWORD buttonType(const Window& control) { return control.style & BS_TYPEMASK; }

Fl_Widget* makeButton(const Window& control, int x, int y, int w, int h) {
    switch (buttonType(control)) {
    case BS_GROUPBOX: return new GroupBox(x, y, w, h);
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return new Fl_Check_Button(x, y, w, h);
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new Fl_Round_Button(x, y, w, h);
        radio->type(FL_TOGGLE_BUTTON);  // the core keeps the group's single check
        return radio;
    }
    default: return new PushButton(x, y, w, h, buttonType(control) == BS_DEFPUSHBUTTON);
    }
}

Fl_Widget* makeStatic(const Window& control, int x, int y, int w, int h) {
    auto* text = new StaticText(x, y, w, h, (control.style & SS_NOPREFIX) == 0, (control.style & SS_PATHELLIPSIS) != 0);
    const DWORD type = control.style & kStaticTypeBits;
    switch (type) {
    case SS_CENTER: text->align(FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP); break;
    case SS_RIGHT: text->align(FL_ALIGN_TOP_RIGHT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP); break;
    case SS_ICON:
        text->box(FL_DOWN_BOX);
        text->size(std::min(w, 32), std::min(h, 32));
        break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        text->box(FL_FLAT_BOX);
        text->color(type == SS_BLACKRECT ? FL_BLACK : type == SS_GRAYRECT ? FL_DARK3 : FL_WHITE);
        break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        text->box(FL_BORDER_FRAME);
        text->color(type == SS_BLACKFRAME ? FL_BLACK : type == SS_GRAYFRAME ? FL_DARK3 : FL_WHITE);
        break;
    default: text->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP); break;
    }
    return text;
}

Fl_Widget* makeEdit(const Window& control, int x, int y, int w, int h) {
    Fl_Input* edit =
        (control.style & ES_MULTILINE) != 0 ? new Fl_Multiline_Input(x, y, w, h) : new Fl_Input(x, y, w, h);
    edit->when(FL_WHEN_CHANGED);
    edit->callback(editChanged);
    edit->textfont(kDialogFont);
    edit->textsize(dialogFontSizeFor(control.dialogBaseY));
    if (control.textLimit > 0) {
        edit->maximum_size(control.textLimit);
    }
    return edit;
}

Fl_Widget* makeList(const Window& control, int x, int y, int w, int h) {
    auto* list = new Fl_Hold_Browser(x, y, w, h);
    list->format_char(0);  // entries are shown as they stand
    list->column_char(0);
    list->textfont(kDialogFont);
    list->textsize(dialogFontSizeFor(control.dialogBaseY));
    list->when(FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED);
    list->callback(listChanged);
    return list;
}

Fl_Widget* makeShade(int x, int y, int w, int h) {
    // A thin shade is a rule, a wider one a sunken panel.
    auto* shade = new Fl_Box(x, y, w, h);
    shade->box(w <= 3 || h <= 3 ? FL_THIN_DOWN_BOX : FL_THIN_DOWN_FRAME);
    return shade;
}

void syncList(Fl_Hold_Browser& list, const Window& control) {
    list.clear();
    for (const std::string& entry : control.entries) {
        list.add(entry.c_str());
    }
    if (control.selection >= 0 && control.selection < static_cast<int>(control.entries.size())) {
        list.select(control.selection + 1);
        list.make_visible(control.selection + 1);
    }
}

// The core's selection, in bytes of its text with CR LF, as a place in FLTK's text with LF.
int fltkPlace(const std::string& text, std::size_t place) {
    return static_cast<int>(withoutCarriageReturns(text.substr(0, place)).size());
}

void syncSelection(Fl_Input& edit, const Window& control) {
    edit.position(fltkPlace(control.text, control.selectionEnd), fltkPlace(control.text, control.selectionStart));
}

void syncEdit(Fl_Input& edit, const Window& control) {
    const std::string text = withoutCarriageReturns(control.text);
    if (text != edit.value()) {
        const int position = edit.position();
        edit.value(text.c_str(), static_cast<int>(text.size()));
        edit.position(std::min(position, edit.size()));
    }
    edit.readonly(control.readOnly ? 1 : 0);
    edit.maximum_size(control.textLimit > 0 ? control.textLimit : kInputDefaultLimit);
}

}  // namespace

Fl_Widget* makeControlWidget(const Window& control, int x, int y) {
    const int w = std::max(control.rect.right - control.rect.left, 1);
    const int h = std::max(control.rect.bottom - control.rect.top, 1);
    Fl_Widget* widget = nullptr;
    switch (control.kind) {
    case ClassKind::Button:
        widget = makeButton(control, x, y, w, h);
        widget->callback(buttonClicked);
        break;
    case ClassKind::Static: widget = makeStatic(control, x, y, w, h); break;
    case ClassKind::Edit: widget = makeEdit(control, x, y, w, h); break;
    case ClassKind::ListBox: widget = makeList(control, x, y, w, h); break;
    case ClassKind::Meter: widget = new MeterBar(x, y, w, h); break;
    case ClassKind::Grid: widget = new GridView(x, y, w, h); break;
    case ClassKind::Shade:
    case ClassKind::Frame:
    case ClassKind::Dialog: widget = makeShade(x, y, w, h); break;
    }
    widget->user_data(reinterpret_cast<void*>(static_cast<std::uintptr_t>(control.handle)));
    widget->labelfont(kDialogFont);
    widget->labelsize(dialogFontSizeFor(control.dialogBaseY));
    syncControlWidget(*widget, control, Change::Entries);
    return widget;
}

void syncControlWidget(Fl_Widget& widget, const Window& control, Change what) {
    switch (control.kind) {
    case ClassKind::Edit:
        if (what == Change::Selection) {
            syncSelection(static_cast<Fl_Input&>(widget), control);
            return;
        }
        syncEdit(static_cast<Fl_Input&>(widget), control);
        break;
    case ClassKind::ListBox:
        if (what == Change::Entries) {
            syncList(static_cast<Fl_Hold_Browser&>(widget), control);
        }
        break;
    case ClassKind::Button:
        widget.copy_label(fltkLabel(control.text).c_str());
        if (buttonType(control) != BS_GROUPBOX && buttonType(control) > BS_DEFPUSHBUTTON) {
            static_cast<Fl_Button&>(widget).value(control.check == BST_CHECKED ? 1 : 0);
        }
        break;
    case ClassKind::Static:
        if ((control.style & kStaticTypeBits) <= SS_RIGHT) {
            widget.copy_label(fltkLabel(control.text).c_str());
        }
        break;
    case ClassKind::Meter: static_cast<MeterBar&>(widget).setCounts(control.meterCount, control.meterTotal); break;
    case ClassKind::Grid:
        if (what == Change::Entries) {
            static_cast<GridView&>(widget).setContent(control.grid, kDialogFont,
                                                      dialogFontSizeFor(control.dialogBaseY));
        }
        break;
    default: break;
    }
    if (control.enabled) {
        widget.activate();
    } else {
        widget.deactivate();
    }
    if (control.visible) {
        widget.show();
    } else {
        widget.hide();
    }
    widget.redraw();
}
