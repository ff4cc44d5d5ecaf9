/*
 * Hosts a component library's control as a Control: its widget and name come from the control
 * site, and its properties and methods go by dispatch id through the site's dispatch interface.
 * Its events come back from the site through Window::RouteHostedEvent to handlers registered by id
 * with On. Event names resolve to ids through names the program registers, then the library's own
 * event descriptions, then the stock events. Window::AddHosted creates the site and wraps it; the
 * free helpers read and write a hosted control's default value.
 */
#include "platform/forms/hosted.h"

#include <QShortcut>
#include <QWidget>
#include <algorithm>

#include "platform/com/bstr.h"
#include "platform/ctl/control_site.h"
#include "platform/forms/window.h"
#include "platform/win/cp1252.h"
#include "platform/win/error.h"

namespace forms {

namespace {

struct StockEvent {
    const char* name;
    com::DispId id;
};

// Stock event names, looked up last, after registered names and the library's own description.
constexpr StockEvent kStockEvents[] = {
    {"Click", com::DISPID_CLICK},         {"DblClick", com::DISPID_DBLCLICK},
    {"KeyDown", com::DISPID_KEYDOWN},     {"KeyPress", com::DISPID_KEYPRESS},
    {"KeyUp", com::DISPID_KEYUP},         {"MouseDown", com::DISPID_MOUSEDOWN},
    {"MouseMove", com::DISPID_MOUSEMOVE}, {"MouseUp", com::DISPID_MOUSEUP},
};

}  // namespace

HostedControl::HostedControl(Window& window, ctl::ControlSite& site)
    : Control(window, site.Name(), site.Widget()), site_(site) {
    RefreshMnemonics();
}

HostedControl::~HostedControl() { site_.Container().RemoveControl(&site_); }

// The shortcuts belong to the control's window; they are kept for the next change of the
// mnemonics, and one left over is given no key.
void HostedControl::RefreshMnemonics() {
    QWidget* widget = Widget();
    if (!widget) return;
    const std::vector<ctl::Accelerator> keys = site_.Mnemonics();
    // Shortcuts grow to the number of keys but never shrink; each keeps the index it was made for,
    // so the i-th shortcut always stands for the i-th accelerator.
    while (mnemonics_.size() < keys.size()) {
        const std::size_t index = mnemonics_.size();
        QShortcut* shortcut = std::make_unique<QShortcut>(widget).release();   // the window owns it
        QObject::connect(shortcut, &QShortcut::activated, [this, index] { OnMnemonic(index); });
        mnemonics_.emplace_back(shortcut);
    }
    for (std::size_t i = 0; i < mnemonics_.size(); ++i) {
        if (!mnemonics_[i]) continue;
        if (i >= keys.size()) {
            mnemonics_[i]->setKey(QKeySequence());
            continue;
        }
        // A virtual key of a letter or digit is its upper-case character; others are cp1252.
        const int qtKey = static_cast<int>(win::Cp1252ToUnicode(static_cast<unsigned char>(keys[i].key)));
        // E.g. an accelerator with key 0x41 and withAlt set becomes Alt+A; without withAlt it is
        // the bare key.
        mnemonics_[i]->setKey(QKeySequence(keys[i].withAlt ? (Qt::ALT | qtKey) : qtKey));
    }
}

void HostedControl::OnMnemonic(std::size_t index) {
    if (site_.ActsLikeLabel()) {
        FocusNextInTabOrder();
        return;
    }
    // The accelerators are read again, as they may have changed since the shortcut was made; an
    // index beyond them only moves the focus.
    const std::vector<ctl::Accelerator> keys = site_.Mnemonics();
    if (index < keys.size()) site_.Control()->OnMnemonic(keys[index]);
    site_.SetFocus();
}

com::IDispatch* HostedControl::Object() const { return site_.Dispatch(); }

com::DispId HostedControl::IdOf(std::string_view member) const { return com::IdOfName(Object(), member); }

com::Variant HostedControl::Get(com::DispId id) const { return com::GetProperty(Object(), id); }

void HostedControl::Set(com::DispId id, com::Variant value) { com::PutProperty(Object(), id, std::move(value)); }

com::Variant HostedControl::Call(com::DispId id, std::vector<com::Variant> args) {
    return com::CallMethod(Object(), id, std::move(args));
}

void HostedControl::SaveProperties(com::PropertyBag& bag) const {
    if (const com::HResult hr = site_.Container().SaveControl(site_, &bag); com::Failed(hr)) com::RaiseError(hr);
}

void HostedControl::On(com::DispId event, EventHandler handler) {
    if (handler) {
        handlers_[event] = std::move(handler);
    } else {
        handlers_.erase(event);
    }
}

void HostedControl::On(std::string_view event, EventHandler handler) { On(EventIdOf(event), std::move(handler)); }

void HostedControl::NameEvent(std::string_view name, com::DispId event) {
    // Case-insensitive: naming an event again in other case moves the existing name to the new id
    // rather than adding a second entry.
    for (auto& [known, id] : eventNames_) {
        if (com::EqualsNoCase(known, name)) {
            id = event;
            return;
        }
    }
    eventNames_.emplace_back(std::string(name), event);
}

std::optional<com::DispId> HostedControl::OwnEventId(std::string_view name) const {
    // The library's event description is loaded at most once, on the first lookup; when it has
    // none, events_ stays null and only registered and stock names resolve.
    if (!eventsRead_) {
        eventsRead_ = true;
        // A library that publishes no description of its events has its stock events only.
        com::LoadInterfaceTypeInfo(site_.EventInterface(), &eventLibrary_, &events_);
    }
    if (events_ == nullptr) return std::nullopt;
    for (const com::FuncDesc& event : events_->funcs) {
        if (com::EqualsNoCase(event.name, name)) return event.id;
    }
    return std::nullopt;
}

com::DispId HostedControl::EventIdOf(std::string_view name) const {
    // Registered names win over the library's description, which wins over the stock table; a name
    // in none raises NoSuchMember with the control's name.
    for (const auto& [known, id] : eventNames_) {
        if (com::EqualsNoCase(known, name)) return id;
    }
    if (const std::optional<com::DispId> own = OwnEventId(name)) return *own;
    for (const StockEvent& stock : kStockEvents) {
        if (com::EqualsNoCase(stock.name, name)) return stock.id;
    }
    win::Raise(win::err::NoSuchMember, Name());
}

std::string HostedControl::EventNameOf(com::DispId event) const {
    for (const auto& [name, id] : eventNames_) {
        if (id == event) return name;
    }
    for (const StockEvent& stock : kStockEvents) {
        if (stock.id == event) return stock.name;
    }
    // The reverse lookup skips the library's description, so an event known only there is named by
    // its number in the dispatch name.
    return std::to_string(event);
}

void HostedControl::RaiseEvent(com::DispId event, std::span<com::Variant> args) {
    const auto found = handlers_.find(event);
    // An event with no handler is dropped before any dispatch.
    if (found == handlers_.end()) return;
    const EventHandler handler = found->second;   // the handler may replace or remove itself
    // Dispatched under the name <control>_<event>, e.g. Grid1_Click for a control named Grid1,
    // through the window's dispatch.
    window_.Dispatch(Name() + "_" + EventNameOf(event), [&] { handler(args); });
}

HostedControl& Window::AddHosted(std::string_view classIdOrProgId, std::string name, const com::PropertyBag* saved,
                                 int left, int top, int width, int height,
                                 const std::vector<HostedProperty>& properties, Control* container) {
    ctl::ControlContainer& hosts = HostContainer();
    // Twips to pixels by integer division: left 1500 and width 3000 give x 100 and a right edge of
    // 100 + 200 = 300.
    const int x = left / kTwipsPerPixel;
    const int y = top / kTwipsPerPixel;
    const ctl::Rect rect{x, y, x + width / kTwipsPerPixel, y + height / kTwipsPerPixel};
    ctl::ControlSite* site = nullptr;
    QWidget* in = container ? container->Widget() : nullptr;
    if (const com::HResult hr = hosts.CreateControl(classIdOrProgId, std::move(name), rect, saved, &site, in);
        com::Failed(hr)) {
        com::RaiseError(hr);
    }
    auto control = std::make_unique<HostedControl>(*this, *site);
    // Properties are set after creation, in the given order, so they apply over any saved ones.
    for (const HostedProperty& property : properties) control->Set(property.name, property.value);
    HostedControl& result = *control;
    AddControl(std::move(control));
    return result;
}

void Window::RouteHostedEvent(ctl::ControlSite& site, com::DispId event, std::span<com::Variant> args) {
    // The window's controls are searched for the one on this site; an event of a site with no such
    // control is dropped.
    for (Control* control : Controls()) {
        auto* hosted = dynamic_cast<HostedControl*>(control);
        if (hosted && &hosted->Site() == &site) {
            hosted->RaiseEvent(event, args);
            return;
        }
    }
}

void SetHostedText(HostedControl* control, const std::string& text) {
    if (control) control->Set(com::DISPID_VALUE, com::Variant::Utf8(text));
}

void SetHostedNumber(HostedControl* control, double number) {
    if (control) control->Set(com::DISPID_VALUE, com::Variant::R8(number));
}

std::string HostedText(const HostedControl* control) {
    if (!control) return {};
    const com::Variant value = control->Get(com::DISPID_VALUE);
    com::Variant text;
    // A value that can't convert to text yields the empty string, as does a null control; Deref
    // reads through a by-reference value.
    if (!com::Succeeded(com::ChangeType(text, value.Deref(), com::VT_BSTR))) return {};
    return text.AsStr().ToUtf8();
}

}  // namespace forms
