#include "report/core/fields.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/forms/services.h"
#include "platform/win/error.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "report/core/error_routine.h"

namespace report {

namespace {
// The date field's FmtControl, FmtDay, FmtMonth and FmtYear values used here.
constexpr std::int16_t kDayMonthYear = 2;
constexpr std::int16_t kLeadingZero = 2;
constexpr std::int16_t kFourDigits = 2;
constexpr long kCannotCreateObject = 429;   // ActiveX component can't create object

// The colours a library control was laid out with: window and window text (a saved set without
// them would take the form's own colours).
constexpr com::OleColor kWindow{0x80000005u};
constexpr com::OleColor kWindowText{0x80000008u};
// The date and time fields centre their text and bind their value; a date field's limits are
// those of a new date field (day numbers of date type 0, as a saved set holds them).
constexpr std::int16_t kCentred = 1;
constexpr std::int16_t kBindsValue = 2;
constexpr std::int32_t kLaidOutMinDate = 21;
constexpr std::int32_t kLaidOutMaxDate = 60568;
// A new date field holds the blank date: in a saved set, the number before every date of type 0.
constexpr std::int32_t kBlankDate = -693959;

// The saved set of a control of class `progId` as the windows' layouts hold it: what the library
// gave a new control of that class when the windows were laid out, where it differs from what a
// saved set without the value takes.
com::PropertyBag LaidOutSet(std::string_view progId) {
    com::PropertyBag set;
    set.version = 0x00040001;
    set.Write("BackColor", kWindow);
    set.Write("ForeColor", kWindowText);
    if (progId == library::Label) set.Write("BorderStyle", std::int16_t{0});
    if (progId == library::DateEdit || progId == library::TimeEdit) {
        set.Write("Justification", kCentred);
        set.Write("DataProperty", kBindsValue);
    }
    if (progId == library::DateEdit) {
        set.Write("MinValue", kLaidOutMinDate);
        set.Write("MaxValue", kLaidOutMaxDate);
        set.Write("Date", kBlankDate);
        set.Write("Undo", kBlankDate);
    }
    return set;
}

}  // namespace

std::string DamagedRegistryText(const std::string& store) {
    std::string library;
    try {
        library = win::HostPath(win::SystemFolder() + "\\ZMTEXT32.OCX").string();
    } catch (const win::RuntimeError&) {
        library = "ZMTEXT32.OCX";
    }
    return "O Registro de Componentes Está Danificado !\r\r" + store +
           "\r\rOs Campos das Telas Não Podem Ser Criados. Registre Novamente a Biblioteca de Controles:\r\r"
           "register-library --root " + win::MachineRoot().string() + " " + library;
}

forms::ControlKind SavedLibrary(const char* progId, forms::HostedControl*& keep) {
    return forms::Library(progId, keep, LaidOutSet(progId));
}

forms::MissingControl ReportMissingControl(const char* tela) {
    auto said = std::make_shared<bool>(false);   // the box was shown for this window's load
    return [tela, said](const win::RuntimeError& error, const forms::ControlSpec& row) {
        const std::string rotina = "Form_Load " + std::string(row.name);
        const auto damaged = error.Number() == kCannotCreateObject ? win::registry::DamagedStore() : std::nullopt;
        if (!damaged) {
            ReportError(error, tela, rotina);
            return;
        }
        LogError(error, tela, rotina);
        if (std::exchange(*said, true)) return;
        forms::MsgBox(DamagedRegistryText(damaged->string()), forms::mb::Exclamation, "Mensagem");
    };
}

std::vector<forms::Window::HostedProperty> EmptyTextField() { return {{"Text", com::Variant::Utf8("")}}; }

std::vector<forms::Window::HostedProperty> PasswordField() {
    std::vector<forms::Window::HostedProperty> properties = EmptyTextField();
    properties.push_back({"PasswordChar", com::Variant::Utf8("*")});
    return properties;
}

std::vector<forms::Window::HostedProperty> DayFirstDateField() {
    // The separator first: the formats after it rebuild the field's texts with it.
    return {{"FmtSeparator", com::Variant::Utf8("/")},
            {"FmtControl", com::Variant::I2(kDayMonthYear)},
            {"FmtDay", com::Variant::I2(kLeadingZero)},
            {"FmtMonth", com::Variant::I2(kLeadingZero)},
            {"FmtYear", com::Variant::I2(kFourDigits)}};
}

}  // namespace report
