/*
 * Builds a window's controls from a table of rows, one row at a time. Each row's container is
 * looked up by name among the controls already created. The row then becomes an intrinsic control
 * through its kind's make function, or a library control through the window's AddHosted. After
 * that it is hidden if the row asks for it and handed to the kind's keep callback. The Library
 * overloads build on one another, adding the keep pointer and then the saved property bag.
 */
#include "platform/forms/layout.h"

#include "platform/forms/hosted.h"
#include "platform/win/error.h"

namespace forms {

namespace {

// Rows are created in order, so a container must be a row above. An empty name means the window
// itself and gives nullptr; an unknown name raises InvalidProcedureCall with the row's name.
Control* ContainerOf(const Window& window, const ControlSpec& row) {
    if (row.container.empty()) return nullptr;
    Control* container = window.FindControl(std::string(row.container));
    if (container == nullptr) win::Raise(win::err::InvalidProcedureCall, std::string(row.name));
    return container;
}

Control& CreateIntrinsic(Window& window, const ControlSpec& row, Control* container) {
    // Library properties on an intrinsic row raise NoSuchMember before anything is created.
    if (!row.properties.empty()) win::Raise(win::err::NoSuchMember, std::string(row.name));
    Control& control = row.kind.make(window, std::string(row.name), container);
    // A row with both width and height zero keeps the control's own place.
    if (row.width > 0 || row.height > 0) control.Move(row.left, row.top, row.width, row.height);
    if (row.caption != nullptr) {
        // Intrinsic<T> fills caption only when T has SetCaption, so a captioned row of any other
        // type raises NoSuchMember after the control already exists.
        if (row.kind.caption == nullptr) win::Raise(win::err::NoSuchMember, std::string(row.name));
        row.kind.caption(control, row.caption);
    }
    return control;
}

HostedControl* CreateLibrary(Window& window, const ControlSpec& row, Control* container, const MissingControl& missing) {
    HostedControl* control = nullptr;
    try {
        const com::PropertyBag* saved = row.kind.saved ? &*row.kind.saved : nullptr;
        control = &window.AddHosted(row.kind.progId, std::string(row.name), saved, row.left, row.top, row.width,
                                    row.height, row.properties, container);
    } catch (const win::RuntimeError& error) {
        // Without a handler the error propagates. With one, the handler sees the error and the
        // row, and nullptr goes back so the table goes on and keep receives nullptr.
        if (!missing) throw;
        missing(error, row);
        return nullptr;
    }
    if (row.caption != nullptr) SetHostedText(control, row.caption);
    return control;
}

}  // namespace

ControlKind Library(std::string_view progId) {
    ControlKind kind;
    kind.progId = progId;
    return kind;
}

ControlKind Library(std::string_view progId, HostedControl*& keep) {
    ControlKind kind = Library(progId);
    // keep is captured by reference, so the pointer it names must outlive the kind until
    // CreateFromTable calls it.
    kind.keep = [&keep](Control* control) { keep = static_cast<HostedControl*>(control); };
    return kind;
}

ControlKind Library(std::string_view progId, HostedControl*& keep, com::PropertyBag saved) {
    ControlKind kind = Library(progId, keep);
    kind.saved = std::move(saved);
    return kind;
}

void CreateFromTable(Window& window, std::span<const ControlSpec> layout, const MissingControl& missing) {
    for (const ControlSpec& row : layout) {
        Control* container = ContainerOf(window, row);
        Control* control = row.kind.make ? &CreateIntrinsic(window, row, container)
                                         : CreateLibrary(window, row, container, missing);
        if (control != nullptr && !row.visible) control->SetVisible(false);
        if (row.kind.keep) row.kind.keep(control);
    }
}

}  // namespace forms
