// How the program's windows create the edit library's controls, and the properties they give
// them. Each control loads from the saved set its window's layout holds for its class, as a form
// loads its controls; the properties below are given after it, as the windows' stored layouts
// give them: a date field reads dates day first whatever the machine's settings, since the
// program's stores are Brazilian.
//
// One policy for a control that cannot be created (its class not registered, a property it
// lacks): the failure is reported once through the error routine, under the window's name and
// "Form_Load <control>", and the window goes on without that control (a null member, which the
// window's code skips).
#pragma once

#include <string>

#include <cstdint>
#include <vector>

#include "platform/forms/layout.h"
#include "platform/forms/window.h"

namespace report {

// The edit library's controls, by their ProgIDs.
namespace library {
inline constexpr const char* TextEdit = "ZMTEXT.ZMTextCtrl.1";
inline constexpr const char* DateEdit = "ZMTEXT.ZMDateCtrl.1";
inline constexpr const char* TimeEdit = "ZMTEXT.ZMTimeCtrl.1";
inline constexpr const char* Label = "ZMTEXT.ZMLabelCtrl.1";
}  // namespace library

// A library control of a window's layout, kept in `keep`: loaded from the saved set the layout
// holds for a control of its class (the values it was laid out with, over the library's built-in
// defaults), as a form loads its controls, never created as a new control. So the machine's
// defaults for new controls (VX4WIN.INI, which the library's own property pages write) change
// none of the program's fields: a default mask cannot make the password field refuse letters.
forms::ControlKind SavedLibrary(const char* progId, forms::HostedControl*& keep);

// What a window does with a library control of its layout that cannot be created: reports the
// failure under `tela` and "Form_Load <control>", and goes on without the control. When the
// control's class is missing because the registry's file is damaged (it then reads as empty), each
// control goes to ERRO.TXT only, and one box for the window's load names the file and how to register the
// control library again, instead of one error box per field.
forms::MissingControl ReportMissingControl(const char* tela);

// The text of that box for the damaged registry file `store` (a host path).
std::string DamagedRegistryText(const std::string& store);

// A text field that starts empty, the caret at its start.
std::vector<forms::Window::HostedProperty> EmptyTextField();
// An empty text field that shows no character typed into it.
std::vector<forms::Window::HostedProperty> PasswordField();
// A date field typed and shown day first, "dd/mm/yyyy", whatever the machine's short-date
// setting: its Text is what the runtime's date functions read day first.
std::vector<forms::Window::HostedProperty> DayFirstDateField();

}  // namespace report
