#include "report/core/fields.h"

#include <memory>
#include <optional>
#include <string>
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
