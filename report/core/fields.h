// How the program's windows create the edit library's controls, and the properties they give the
// fields they create, as the windows' stored layouts give them: a new field of the library shows
// its own name and reads dates in the order of the machine's settings, and the program's stores
// are Brazilian.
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
