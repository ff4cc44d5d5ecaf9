// libFuzzer target: an edit field of the library driven by a script of bytes. The first byte
// picks the field's kind and whether its defaults come from a VX4WIN.INI section the script
// writes; then each step types a character, presses a navigation or editing key with modifiers,
// clicks or drags the mouse, puts text on the clipboard, moves the focus away and back, runs an
// edit command, sets or reads any property of the field's dispatch table (a text, a number or a
// flag), or saves the field, damages its property set, streams it and loads it into a new field.
//
// The library is compiled into the target with its assertions on, so a broken invariant of the
// engine is a crash. After every step the caret and both ends of the selection must stand inside
// the text the field shows while it has the focus, and after a property set without the focus
// inside its Text; a date or time field's fill character is one its setter takes.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/propexchange.h"
#include "platform/ctl/control_site.h"
#include "platform/ctl/services.h"
#include "platform/win/cp1252.h"
#include "platform/win/testing/temp_machine_root.h"
#include "zmtext/controls/currency_ctrl.h"
#include "zmtext/controls/date_ctrl.h"
#include "zmtext/controls/double_ctrl.h"
#include "zmtext/controls/long_ctrl.h"
#include "zmtext/controls/text_ctrl.h"
#include "zmtext/controls/time_ctrl.h"
#include "zmtext/module/app.h"
#include "zmtext/module/defaults_store.h"

// The system's font configuration library keeps a cache it never frees once Qt asked it for a font.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using namespace zmtext;

// The script's bytes, read front to back; past the end every read gives zeros.
class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int16_t Short() { return static_cast<std::int16_t>(Byte() | (Byte() << 8)); }
    std::int32_t Long() {
        const auto low = static_cast<std::uint32_t>(Short() & 0xFFFF);
        return static_cast<std::int32_t>(low | (static_cast<std::uint32_t>(Short()) << 16));
    }
    // A text of at most 63 bytes: a length byte, then the bytes.
    std::string Text() {
        std::string text;
        for (int n = Byte() & 63; n > 0 && More(); --n) text += static_cast<char>(Byte());
        return text;
    }
    // A property value of a kind the script picks.
    com::Variant Value() {
        switch (Byte() % 6) {
        case 0: return com::Variant::Utf8(win::Cp1252ToUtf8(Text()));
        case 1: return com::Variant::I2(Short());
        case 2: return com::Variant::I4(Long());
        case 3: return com::Variant::Bool((Byte() & 1) != 0);
        case 4: return com::Variant::R8(static_cast<double>(Long()) / 16.0);
        default: return com::Variant::Utf8(std::string(1, static_cast<char>(Byte() & 0x7F)));
        }
    }
    // A stored property value of a kind the script picks.
    com::PropValue Stored() {
        switch (Byte() % 5) {
        case 0: return Text();
        case 1: return Short();
        case 2: return Long();
        case 3: return (Byte() & 1) != 0;
        default: {
            com::Blob blob;
            for (int n = Byte() & 63; n > 0 && More(); --n) blob.bytes.push_back(Byte());
            return blob;
        }
        }
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// With ZM_FUZZ_TRACE set, each step is written to the standard error, to read a crash's script.
void Trace(const std::string& step) {
    static const bool on = std::getenv("ZM_FUZZ_TRACE") != nullptr;
    if (on) std::fprintf(stderr, "%s\n", step.c_str());
}

QApplication& App() {
    static int argc = 1;
    static char name[] = "fuzz_edit_field";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = std::make_unique<QApplication>(argc, argv).release();   // Qt's globals outlive it
    return *app;
}

// The library started once over a machine root of its own, so that its defaults store works.
CZMDefaultsStore& Store() {
    static win::testing::TempMachineRoot root;
    static CZMTextApp library;
    static const bool started = library.InitInstance();
    if (!started || !ZMDefaults()) std::abort();
    return *ZMDefaults();
}

constexpr int kKinds = 6;
// String ids of the defaults keys the edit fields read (their texts are the keys).
constexpr int kDefaultsKeys[] = {116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130,
                                 131, 132, 133, 134, 135, 150, 151, 152, 153, 154, 157, 158, 176, 177, 183,
                                 187, 193, 194, 195, 211, 212, 213, 217, 218, 221, 240, 242, 253, 254, 255, 256};

// One field of kind `kind` with a text field beside it to take the focus, in a window.
class Form {
public:
    Form() : container_(std::make_unique<ctl::ControlContainer>(&top_)) {
        top_.resize(300, 100);
        Add(com::ComPtr<ctl::IControl>(CZMTextCtrl::Create()), "Other", 1, nullptr, &other_);
    }
    void Make(int kind, const com::PropertyBag* saved) {
        kind_ = kind;
        if (site_) container_->RemoveControl(site_);
        site_ = nullptr;
        com::ComPtr<ctl::IControl> control;
        switch (kind) {
        case 0: control = Keep(CZMTextCtrl::Create()); break;
        case 1: control = Keep(CZMDateCtrl::Create()); break;
        case 2: control = Keep(CZMTimeCtrl::Create()); break;
        case 3: control = Keep(CZMLongCtrl::Create()); break;
        case 4: control = Keep(CZMDoubleCtrl::Create()); break;
        default: control = Keep(CZMCurrencyCtrl::Create()); break;
        }
        Add(control, "Field", 0, saved, &site_);
        if (!site_) std::abort();
    }
    void Show() {
        top_.show();
        QApplication::processEvents();
    }
    void FocusField() { Focus(site_); }
    // One step of the script; true when it set a property.
    bool Step(Script& s);
    void CheckInside(bool afterPropertySet);
    void CheckFillChar();

private:
    template <class C>
    com::ComPtr<ctl::IControl> Keep(com::ComPtr<C> c) {
        engine_ = c.Get();
        members_ = &C::DispatchMembers();
        return com::ComPtr<ctl::IControl>(c);
    }
    void Add(com::ComPtr<ctl::IControl> control, const char* name, int row, const com::PropertyBag* saved,
             ctl::ControlSite** out) {
        container_->AddControl(std::move(control), name, {10, 10 + 30 * row, 210, 34 + 30 * row}, saved, out);
    }
    QWidget* Widget() const { return site_->Widget(); }
    bool Focused() const { return Widget() && Widget()->hasFocus(); }
    void Focus(ctl::ControlSite* site) {
        site->SetFocus();
        QApplication::processEvents();
    }
    // Keys go to the window that has the focus: none reach the field without it.
    void Key(int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
        if (!Focused()) return;
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(Widget(), &release);
    }
    // A press on the field gives it the focus first, as the window system does.
    void Mouse(QEvent::Type type, int x, Qt::KeyboardModifiers modifiers) {
        if (type == QEvent::MouseButtonPress && !Focused()) Focus(site_);
        const QPointF at(x, 8);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, Widget()->mapToGlobal(at), Qt::LeftButton, held, modifiers);
        QApplication::sendEvent(Widget(), &e);
    }
    // False when the member picked is no property that can be set.
    bool SetProperty(Script& s);
    void GetProperty(Script& s);
    void Reload(Script& s);

    QWidget top_;
    std::unique_ptr<ctl::ControlContainer> container_;
    ctl::ControlSite* site_ = nullptr;
    ctl::ControlSite* other_ = nullptr;
    CZMEditEngine* engine_ = nullptr;            // the field's engine
    const com::DispatchMap* members_ = nullptr;   // the field's dispatch table
    int kind_ = 0;
};

Qt::KeyboardModifiers ModifiersOf(std::uint8_t bits) {
    Qt::KeyboardModifiers m;
    if (bits & 1) m |= Qt::ShiftModifier;
    if (bits & 2) m |= Qt::ControlModifier;
    if (bits & 4) m |= Qt::AltModifier;
    return m;
}

bool Form::SetProperty(Script& s) {
    const auto& members = members_->Members();
    const auto& m = members[s.Byte() % members.size()];
    if (m.isMethod || !m.put || !m.params.empty()) return false;
    com::DispParams params{{s.Value()}};
    com::ExcepInfo excep;
    const com::HResult hr =
        site_->Dispatch()->Invoke(m.id, com::DISPATCH_PROPERTYPUT, params, nullptr, &excep, nullptr);
    Trace("put " + m.name + (com::Failed(hr) ? " refused" : ""));
    return true;
}

void Form::GetProperty(Script& s) {
    const auto& members = members_->Members();
    const auto& m = members[s.Byte() % members.size()];
    if (m.isMethod || !m.get || !m.params.empty()) return;
    com::DispParams none;
    com::Variant out;
    site_->Dispatch()->Invoke(m.id, com::DISPATCH_PROPERTYGET, none, &out, nullptr, nullptr);
}

// The field's saved set, damaged by the script (values replaced, added or taken out, the older
// format claimed), streamed, and loaded into a new field of the same kind in its place.
void Form::Reload(Script& s) {
    com::PropertyBag bag;
    if (com::Failed(container_->SaveControl(*site_, &bag))) std::abort();
    for (int n = s.Byte() & 7; n > 0; --n) {
        const auto& items = bag.Items();
        const std::string name = items.empty() ? std::string("Mask") : items[s.Byte() % items.size()].first;
        if ((s.Byte() & 7) == 0) bag.Remove(name);
        else bag.Write(name, s.Stored());
    }
    if ((s.Byte() & 15) == 0) bag.oldFormat = true;
    std::vector<std::uint8_t> bytes = com::SaveToStream(bag);
    com::PropertyBag loaded;
    if (com::Failed(com::LoadFromStream(bytes, &loaded))) std::abort();
    Make(kind_, &loaded);
}

bool Form::Step(Script& s) {
    constexpr int keys[] = {Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right, Qt::Key_Delete,
                            Qt::Key_Backspace, Qt::Key_Insert, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z};
    constexpr int commands[] = {ID_EDIT_CLEAR, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL,
                                ID_EDIT_UNDO};
    const std::uint8_t op = s.Byte();
    Trace("step " + std::to_string(op % 12));
    switch (op % 12) {
    case 0:
    case 1: {
        const char c = static_cast<char>(s.Byte());
        const QChar ch(static_cast<char16_t>(win::Cp1252ToUnicode(static_cast<unsigned char>(c))));
        Key(ch.toUpper().unicode(), {}, QString(ch));
        break;
    }
    case 2: {
        const std::uint8_t b = s.Byte();
        Key(keys[(b >> 3) % std::size(keys)], ModifiersOf(b));
        break;
    }
    case 3: {
        const std::uint8_t b = s.Byte();
        const int x = s.Byte();
        const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease,
                                      QEvent::MouseButtonDblClick};
        Mouse(types[(b >> 1) % 4], x, (b & 1) ? Qt::ShiftModifier : Qt::NoModifier);
        break;
    }
    case 4: ctl::SetClipboardText(s.Text()); break;
    case 5: Focus((s.Byte() & 1) ? other_ : site_); break;
    case 6: engine_->RunEditCommand(commands[s.Byte() % std::size(commands)]); break;
    case 7:
    case 8:
    case 9: return SetProperty(s);
    case 10: GetProperty(s); break;
    default: Reload(s); break;
    }
    return false;
}

// A date or time field never holds a fill character its setter refuses, however it came (a
// property set, a defaults section, a damaged saved set): a digit would read as typed data, its
// separator as a literal.
void Form::CheckFillChar() {
    if (kind_ != 1 && kind_ != 2) return;
    auto read = [this](std::string_view name) {
        com::DispId id = 0;
        if (com::Failed(site_->Dispatch()->GetIDsOfNames(name, &id))) std::abort();
        com::DispParams none;
        com::Variant value;
        site_->Dispatch()->Invoke(id, com::DISPATCH_PROPERTYGET, none, &value, nullptr, nullptr);
        return win::Utf8ToCp1252(value.AsStr().ToUtf8());
    };
    const std::string fill = read("FillChar");
    const std::string separator = read("FmtSeparator");
    if (fill.size() != 1 || (fill[0] >= '0' && fill[0] <= '9') || fill == separator) {
        Trace("  fill character \"" + fill + "\", separator \"" + separator + "\"");
        std::abort();
    }
}

void Form::CheckInside(bool afterPropertySet) {
    std::size_t n = kZMMaxPositions;
    if (Focused()) {
        engine_->GetSelText();   // rebuilds what the field shows
        n = engine_->GetDisplay().size();
    } else if (afterPropertySet) {
        com::DispParams none;
        com::Variant text;
        site_->Dispatch()->Invoke(com::DISPID_TEXT, com::DISPATCH_PROPERTYGET, none, &text, nullptr, nullptr);
        n = win::Utf8ToCp1252(text.AsStr().ToUtf8()).size();
    }
    Trace("  caret " + std::to_string(engine_->GetCurPos()) + ", selection " + std::to_string(engine_->GetHiAnchor()) +
          "-" + std::to_string(engine_->GetHiNew()) + ", shown \"" + std::string(engine_->GetDisplay()) + "\"");
    for (const int pos : {engine_->GetCurPos(), engine_->GetHiAnchor(), engine_->GetHiNew()})
        if (pos < 0 || static_cast<std::size_t>(pos) > n) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    App();
    static ctl::ScriptedClipboard clipboard;
    ctl::InstallClipboard(&clipboard);
    Script s(data, size);
    const std::uint8_t head = s.Byte();
    const int kind = head % kKinds;
    // A fuzzed defaults section: a new field takes it at its reset.
    const bool defaults = (head & 0x80) != 0;
    for (int n = defaults ? s.Byte() & 7 : 0; n > 0; --n) {
        const int key = kDefaultsKeys[s.Byte() % std::size(kDefaultsKeys)];
        Store().WriteString(kind, key, s.Text());
    }
    {
        Form form;
        form.Make(kind, nullptr);
        if (defaults) Store().DeleteSection(kind);
        form.Show();
        form.FocusField();
        form.CheckFillChar();
        for (int steps = 0; s.More() && steps < 200; ++steps) {
            form.CheckInside(form.Step(s));
            form.CheckFillChar();
        }
    }
    return 0;
}
