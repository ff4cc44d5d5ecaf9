// The engine tests' headless field: a minimal masked text field without any window. It is
// neither registered nor shipped.
#pragma once

#include <QCursor>
#include <QFont>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/ctl/text_metrics.h"
#include "platform/win/cp1252.h"
#include "zmtext/engine/edit_engine.h"
#include "zmtext/engine/tests/masked_test_rules.h"

namespace zmtext::testing {

// An extender or sibling with a TabIndex that counts its SetFocus calls.
class FakeExtender final : public com::DispatchObject<FakeExtender> {
public:
    explicit FakeExtender(std::int32_t tabIndex) : tabIndex(tabIndex) {}
    // The table is built once, on the first call, and every later call returns the same map.
    // TabIndex can only be read because its put handler is null. SetFocus counts the call and
    // returns an empty Variant.
    static const com::DispatchMap& DispatchMembers() {
        static const com::DispatchTable<FakeExtender> table = [] {
            com::DispatchTable<FakeExtender> t("Extender");
            t.Property("TabIndex", com::VT_I4, {},
                       [](FakeExtender& e, com::DispatchMap::Args) { return com::Variant::I4(e.tabIndex); },
                       nullptr);
            t.Method("SetFocus", com::VT_EMPTY, {}, [](FakeExtender& e, com::DispatchMap::Args) {
                // Tests read focusCalls to see how many times the engine moved the focus to this
                // extender or sibling.
                ++e.focusCalls;
                return com::Variant();
            });
            return t;
        }();
        return table.Map();
    }
    std::int32_t tabIndex;
    int focusCalls = 0;
};

// The headless field: the masked rules over the bare engine, with every call the engine makes
// of its control recorded, so tests can check the events in their order, the caret and the
// notifications.
class EditTestField : public MaskedRules<CZMEditEngine>, public ZMEditControlSide {
public:
    // The field registers itself as the engine's control side, so every call the engine makes of
    // its control lands in the overrides below. The fixed metrics are built before this body runs.
    EditTestField() : metrics_(8, 13, 1) { SetControlSide(*this); }

    // --- Set-up of a test ---
    void SetFlags(bool readOnly, bool autoScroll = true, bool eolTab = false) {
        // These write the engine's fields directly and recompute nothing. SetBorder, by contrast,
        // relayouts.
        ReadOnly = readOnly;
        AutoScroll = autoScroll;
        EOLTab = eolTab;
    }
    void SetDataProperty(std::int16_t v) { DataProperty = v; }
    void SetFocusSelect(bool v) { FocusSelect = v; }
    void SetHideSelection(bool v) { HideSelection = v; }
    void SetJustification(std::int16_t v) { Justification = v; }
    void SetBorder(std::int16_t style, std::int16_t effect) {
        BorderStyle = style;
        BorderEffect = effect;
        // This runs after both border fields are set, so the layout sees the new style and effect
        // together.
        ApplyBorderLayout();
    }
    void SetErrorBeep(bool v) { ErrorBeep = v; }
    void SetToolTip(std::string t) { ToolTip = std::move(t); }
    void SetDataReadOnly(bool v) { DataReadOnly = v; }
    void SetMousePointer(std::int16_t v) { MousePointer = v; }
    void SetMouseIcon(com::PictureData p) { MouseIcon = std::move(p); }
    bool userMode = true;
    bool enabled = true;
    QSize size{200, 24};
    std::uint32_t backColor = 0x80000005u, foreColor = 0x80000008u;

    // Focus as the window would deliver it.
    void Focus() {
        // hasFocus is set before the handler runs, so WindowHasFocus already reports true while
        // the engine handles the focus.
        hasFocus = true;
        HandleSetFocus();
    }
    void Blur(std::int32_t gaining = 77, bool parent = false, bool sameTop = true) {
        // hasFocus is cleared first, so WindowHasFocus reads false during HandleKillFocus. The
        // three arguments pass through unchanged.
        hasFocus = false;
        HandleKillFocus(gaining, parent, sameTop);
    }

    // --- Recorded ---
    std::vector<std::string> events;
    // These are the codes sent through SendParentNotification, in the order they were sent.
    std::vector<int> notifications;
    bool hasFocus = false;
    bool capture = false;
    // The caret position stays at -1 until a caret is first created; CreateFieldCaret then puts it
    // at 0,0.
    int caretWidth = 0, caretX = -1, caretY = -1, caretCreates = 0;
    bool caretShown = false;
    // Both values are zero while no timer runs, because StopTimer clears them.
    int timerId = 0, timerMs = 0;
    QPoint cursorPos{5, 5};
    int tipsShown = 0;
    bool tipFails = false;
    int menuPick = 0;
    std::vector<ctl::MenuItem> menuShown;
    // This counts InvalidateField calls, whatever rectangle was passed.
    int invalidations = 0;
    int dataChanged = 0;
    std::int16_t keyDownReplacement = -1;   // >= 0: the KeyDown handler changes the key to it
    // This follows the same rule as keyDownReplacement, applied in FireKeyPress to the typed
    // character.
    std::int16_t keyPressReplacement = -1;
    com::ComPtr<FakeExtender> extender;
    std::vector<com::ComPtr<FakeExtender>> siblings;
    com::FontDesc font;
    com::Blob importedFlags;

    // --- The control's side ---
    bool GetEnabled() const override { return enabled; }
    bool HasWindow() const override { return true; }
    bool AmbientUserMode() const override { return userMode; }
    com::OleColor GetBackColor() const override { return {backColor}; }
    com::OleColor GetForeColor() const override { return {foreColor}; }
    void SetBackColor(com::OleColor c) override { backColor = c.value; }
    void SetForeColor(com::OleColor c) override { foreColor = c.value; }
    ctl::Rect GetClientRect() const override { return {0, 0, size.width(), size.height()}; }
    // The rectangle is ignored; only the call is counted.
    void InvalidateField(const ctl::Rect* = nullptr) override { ++invalidations; }
    void NotifyBoundProperty() override { events.push_back("Bound"); }
    void SetDataChanged() override { ++dataChanged; }
    void FireChange() override { events.push_back("Change"); }
    // The event is recorded with the key as received, before any replacement. For example, key 65
    // with shift 1 records "KeyDown 65/1". With keyDownReplacement set to 0, the engine then sees
    // key 0.
    void FireKeyDown(std::int16_t& key, std::int16_t shift) override {
        events.push_back("KeyDown " + std::to_string(key) + "/" + std::to_string(shift));
        if (keyDownReplacement >= 0) key = keyDownReplacement;
    }
    void FireEndOfLine() override { events.push_back("EndOfLine"); }
    void FireInvalidKey(std::int16_t& ch) override { events.push_back("InvalidKey " + std::to_string(ch)); }
    void FireKeyPress(std::int16_t& ch) override {
        events.push_back("KeyPress " + std::to_string(ch));
        if (keyPressReplacement >= 0) ch = keyPressReplacement;
    }
    void FireInvalid(std::int32_t hwnd) override { events.push_back("Invalid " + std::to_string(hwnd)); }
    void FireOutOfRange(std::int32_t hwnd) override { events.push_back("OutOfRange " + std::to_string(hwnd)); }
    QSize GetControlSize() const override { return size; }
    void ImportOldProperties(const com::Blob& flags) override { importedFlags = flags; }
    bool HasFont() const override { return true; }
    com::FontDesc GetFontDesc() const override { return font; }
    void SetFontDesc(const com::FontDesc& desc) override { font = desc; }
    const ctl::TextMetrics& FieldMetrics() const override { return metrics_; }
    QFont FieldFont() const override { return QFont(QStringLiteral("DejaVu Sans Mono"), 9); }
    bool WindowHasFocus() const override { return hasFocus; }
    bool WindowHasCapture() const override { return capture; }
    void CaptureMouse() override { capture = true; }
    void ReleaseMouse() override { capture = false; }
    // The caret height is ignored. Each creation resets the caret to hidden at 0,0 and adds one to
    // caretCreates.
    void CreateFieldCaret(int width, int) override {
        caretWidth = width;
        caretX = caretY = 0;
        caretShown = false;
        ++caretCreates;
    }
    void DestroyFieldCaret() override {
        caretWidth = 0;
        caretShown = false;
    }
    // The caret is shown only if one exists with a nonzero width, so showing it after
    // DestroyFieldCaret leaves it hidden.
    void ShowFieldCaret() override { caretShown = caretWidth > 0; }
    void HideFieldCaret() override { caretShown = false; }
    void PlaceFieldCaret(int x, int y) override {
        caretX = x;
        caretY = y;
    }
    void StartTimer(int id, int ms) override {
        timerId = id;
        timerMs = ms;
    }
    // The timer id is ignored; any stop clears both recorded values.
    void StopTimer(int) override { timerId = timerMs = 0; }
    QPoint CursorClientPos() const override { return cursorPos; }
    bool CreateToolTipWindow(QPoint, const std::string&) override {
        // With tipFails set, creation reports failure and tipsShown stays unchanged.
        if (tipFails) return false;
        ++tipsShown;
        return true;
    }
    // tipsShown goes up on each create and down on each destroy, so it tracks tips still open when
    // the calls pair up.
    void DestroyToolTipWindow() override { --tipsShown; }
    // The offered items are kept for inspection. The returned value stands for the user's choice
    // and is menuPick, which is 0 unless a test sets it.
    int TrackContextMenu(const std::vector<ctl::MenuItem>& items, QPoint) override {
        menuShown = items;
        return menuPick;
    }
    // A null cursor is recorded as Qt::BlankCursor, the same value cursorShape starts with.
    void SetFieldCursor(const QCursor* cursor) override { cursorShape = cursor ? cursor->shape() : Qt::BlankCursor; }
    Qt::CursorShape cursorShape = Qt::BlankCursor;
    void SendParentNotification(int code) override { notifications.push_back(code); }
    com::ComPtr<com::IDispatch> GetExtender() const override { return extender; }
    // The siblings are handed over as IUnknown pointers, in the order the test added them.
    std::vector<com::ComPtr<com::IUnknown>> GetContainerObjects() const override {
        std::vector<com::ComPtr<com::IUnknown>> all;
        for (const auto& s : siblings) all.emplace_back(s);
        return all;
    }

    // --- Views of the state for the tests ---
    // The common flags as one text, for tables: "AS1 BE0 BS1 RO0 EOL0 EB0 FS0 INS1 J0 HS1 MP3 DP0".
    std::string Flags() const {
        auto b = [](bool v) { return v ? "1" : "0"; };
        return std::string("AS") + b(AutoScroll) + " BE" + std::to_string(BorderEffect) + " BS" +
               std::to_string(BorderStyle) + " RO" + b(ReadOnly) + " EOL" + b(EOLTab) + " EB" + b(ErrorBeep) +
               " FS" + b(FocusSelect) + " INS" + b(Insert) + " J" + std::to_string(Justification) + " HS" +
               b(HideSelection) + " MP" + std::to_string(MousePointer) + " DP" + std::to_string(DataProperty);
    }
    const std::string& MaskNow() const { return Mask; }
    const com::PictureData& MouseIconNow() const { return MouseIcon; }
    int CaretHeightNow() const { return CaretHeight; }
    int StartTextY() const { return StartText.y; }
    int StartTextX() const { return StartText.x; }
    bool InsertMode() const { return Insert; }
    // The anchor is set to the first argument, and both the selection's moving end and the caret
    // are set to the second. For example, PutSelection(2, 5) selects 2 to 5 with the caret at 5.
    // Nothing is checked or redrawn here.
    void PutSelection(int anchor, int caret) {
        HiAnchor = anchor;
        HiNew = CurPos = caret;
    }

private:
    // These are the metrics FieldMetrics returns for the whole life of the field.
    ctl::FixedTextMetrics metrics_;
};

}  // namespace zmtext::testing
