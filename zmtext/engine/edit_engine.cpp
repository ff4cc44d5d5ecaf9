// The engine's state, display rebuilding, the edit transaction, the property helpers and the
// persistence of the properties every edit control shares.
#include "zmtext/engine/edit_engine.h"

#include <algorithm>
#include <cmath>

#include "platform/ctl/keys.h"
#include "platform/win/beep.h"
#include "zmtext/module/app.h"
#include "zmtext/module/defaults_store.h"
#include "zmtext/module/strings.h"

namespace zmtext {

// --- ZMFieldBuffer ------------------------------------------------------------------------------

void ZMFieldBuffer::Assign(std::string_view text) {
    // The copy is cut to kZMMaxPositions characters, and the array has one more byte than that, so
    // the terminator written after the last character always fits. For example, an over-long text
    // keeps only its first kZMMaxPositions characters.
    const auto n = std::min<std::size_t>(text.size(), kZMMaxPositions);
    std::copy_n(text.data(), n, bytes_.data());
    length_ = static_cast<int>(n);
    bytes_[n] = '\0';
}

bool ZMFieldBuffer::Append(char c) {
    // A full buffer refuses the character and leaves the text as it was. The terminator then goes
    // at the new length, which is at most kZMMaxPositions and so still inside the array.
    if (length_ >= kZMMaxPositions) return false;
    bytes_[static_cast<std::size_t>(length_++)] = c;
    bytes_[static_cast<std::size_t>(length_)] = '\0';
    return true;
}

void ZMFieldBuffer::Truncate(int n) {
    // Truncate only ever shortens the text. With a length of 5, Truncate(9) keeps all 5 characters
    // and Truncate(-1) empties the buffer.
    length_ = std::clamp(n, 0, length_);
    bytes_[static_cast<std::size_t>(length_)] = '\0';
}

const std::vector<ctl::MenuItem>& ZMEditMenuItems() {
    // The static empty list gives the returned reference something to point at when the resource
    // holds no such menu.
    static const std::vector<ctl::MenuItem> none;
    const std::vector<ctl::MenuItem>* items = ZMResources().Menu(IDM_EDIT_CONTEXT);
    return items ? *items : none;
}

CZMEditEngine::CZMEditEngine() = default;
CZMEditEngine::~CZMEditEngine() = default;

void CZMEditEngine::CopyText() {
    // FormatText runs first, so ShownText works on the freshly formatted Text.
    Rules->FormatText();
    DisplayBuffer.Assign(Rules->ShownText(Text));
}

int CZMEditEngine::StoreRaw(std::string raw) {
    // SetDataChanged is reported only when the text really differs. The length is returned either
    // way.
    if (raw != RawData) {
        RawData = std::move(raw);
        Side->SetDataChanged();
    }
    return static_cast<int>(RawData.size());
}

// --- Display -----------------------------------------------------------------------------------

void CZMEditEngine::RebuildDisplay() {
    // The pattern is emptied before GetPattern refills it.
    PatternBuffer.Clear();
    const int written = Rules->GetPattern();
    // The loop below must not read past what the pattern buffer really holds. If GetPattern
    // reports 12 but the buffer has 10 positions, only 10 are walked.
    const int patternLength = std::min(written, PatternBuffer.Length());
    // A non-zero password character replaces every data character shown. The fill character goes
    // into placeholders that have no data.
    const char password = Rules->GetPasswordChar();
    const char fill = Rules->GetDisplayFillChar();
    DisplayBuffer.Clear();
    MaxDataChars = 0;
    CurNumDataChars = 0;
    // The pattern may have changed since the focus came (a mask, a limit, a format set): the
    // first placeholder and the length are always those of the pattern shown.
    MaxLen = patternLength;
    FirstDataPos = -1;
    std::size_t next = 0;
    for (int i = 0; i < patternLength; ++i) {
        if (!PatternBuffer.IsPlaceholder(i)) {
            DisplayBuffer.Append(PatternBuffer.At(i));
            continue;
        }
        if (FirstDataPos < 0) FirstDataPos = i;
        ++MaxDataChars;
        // Invariant 1: the pattern holds at most kZMMaxPositions positions, so the display
        // takes one character for each and its positions stay the pattern's.
        [[maybe_unused]] bool appended;
        // Data characters fill the placeholders in order, so any RawData beyond the number of
        // placeholders is not shown. For example, a pattern "(__)" with RawData "7" shows "(7",
        // then the fill character, then ")". That gives CurNumDataChars 1, MaxDataChars 2 and
        // FirstDataPos 1.
        if (next < RawData.size()) {
            const char data = RawData[next++];
            appended = DisplayBuffer.Append(password ? password : data);
            ++CurNumDataChars;
        } else {
            appended = DisplayBuffer.Append(fill);
        }
        assert(appended);
    }
    FirstDataPos = std::max(FirstDataPos, 0);
    // Rules decides the final length from the pattern length and the data count. Truncate can only
    // shorten, never pad.
    DisplayBuffer.Truncate(Rules->GetDisplayLength(patternLength, CurNumDataChars));
}

bool CZMEditEngine::IsPlaceholder(int pos) const {
    return PatternBuffer.IsPlaceholder(pos);
}

// DataIndexOf counts the placeholders before pos. A pos past the pattern counts all of them, and a
// pos of 0 or less gives 0. For the pattern "(__)-", pos 3 gives 2.
int CZMEditEngine::DataIndexOf(int pos) const {
    int k = 0;
    const int end = std::min(pos, PatternBuffer.Length());
    for (int i = 0; i < end; ++i)
        if (PatternBuffer.IsPlaceholder(i)) ++k;
    return k;
}

// EndOfData returns the position just after the CurNumDataChars-th placeholder, never less than
// FirstDataPos. With placeholders at 1, 2 and 4 and two data characters, the result is 3. With no
// data it is FirstDataPos.
int CZMEditEngine::EndOfData() const {
    int end = 0;
    if (CurNumDataChars > 0) {
        int seen = 0;
        for (int i = 0; i < PatternBuffer.Length(); ++i) {
            if (!IsPlaceholder(i)) continue;
            if (++seen == CurNumDataChars) {
                end = i + 1;
                break;
            }
        }
    }
    return std::max(end, FirstDataPos);
}

// Both ends are clipped to the display. An empty or reversed range returns 0 without asking the
// metrics.
int CZMEditEngine::Extent(int a, int b) const {
    const int n = DisplayBuffer.Length();
    a = std::clamp(a, 0, n);
    b = std::clamp(b, 0, n);
    if (b <= a) return 0;
    return Side->FieldMetrics().Extent(DisplayBuffer.View().substr(static_cast<std::size_t>(a),
                                                             static_cast<std::size_t>(b - a)));
}

std::pair<int, int> CZMEditEngine::GroupOf(int pos) const {
    const int n = PatternBuffer.Length();
    // Without a mask, the range reaches left over the placeholders just before pos and right over
    // those from pos on. With placeholders at 0-2 and 4-5, pos 1 gives {0,3} and pos 4 gives
    // {4,6}.
    if (Mask.empty()) {
        // Without a mask a group is a run of placeholders.
        int first = pos, end = pos;
        while (first > 0 && IsPlaceholder(first - 1)) --first;
        while (end < n && IsPlaceholder(end)) ++end;
        return {first, std::max(end, first)};
    }
    // The mask character of every display position, a "\" pair counting as one.
    std::vector<char> kinds;
    // The mask is read into one entry per display position, stopping at the pattern's length.
    // Every escaped pair becomes the same '\\' entry, so neighbouring escaped literals form one
    // group.
    for (std::size_t i = 0; i < Mask.size() && static_cast<int>(kinds.size()) < n; ++i) {
        if (Mask[i] == '\\' && i + 1 < Mask.size()) {
            kinds.push_back('\\');
            ++i;
        } else {
            kinds.push_back(Mask[i]);
        }
    }
    // A pos outside the mask's positions gives an empty range.
    if (pos < 0 || pos >= static_cast<int>(kinds.size())) return {pos, pos};
    // The group grows both ways over neighbours with the same mask character. With the mask
    // "99/99", pos 1 gives {0,2}.
    int first = pos, end = pos + 1;
    while (first > 0 && kinds[static_cast<std::size_t>(first - 1)] == kinds[static_cast<std::size_t>(pos)]) --first;
    while (end < static_cast<int>(kinds.size()) && kinds[static_cast<std::size_t>(end)] == kinds[static_cast<std::size_t>(pos)]) ++end;
    return {first, end};
}

void CZMEditEngine::ClearSelection() {
    // A repaint is needed only when a selection was drawn.
    if (HasSelection()) Side->InvalidateField();
    HiAnchor = HiNew = 0;
}

void CZMEditEngine::ErrorBeepIfSet() const {
    if (!ErrorBeep) return;
    // Inside a HeldBeeps scope the beep is only recorded, and the outermost scope plays it.
    if (beepsHeld_ > 0) beepWaiting_ = true;
    else win::Beep();
}

CZMEditEngine::HeldBeeps::~HeldBeeps() {
    // Only the last scope to close beeps, and only if a beep was asked for, so nested scopes sound
    // it once.
    if (--engine_.beepsHeld_ > 0 || !engine_.beepWaiting_) return;
    engine_.beepWaiting_ = false;
    win::Beep();
}

// --- The edit transaction ---------------------------------------------------------------------

void CZMEditEngine::BeginEdit() {
    assert(PositionsInRange());
    // The snapshot is what CommitEdit measures the change against.
    editBefore_ = RawData;
    editOpen_ = true;
    // SaveUndo runs once until undoArmed_ is cleared, so later edits keep the first undo copy.
    if (!undoArmed_) {
        Rules->SaveUndo();
        undoArmed_ = true;
    }
}

void CZMEditEngine::ApplyDataChange() {
    // The order is: binding flag, the value parsed from the new data and formatted, EN_UPDATE,
    // then the repaint.
    Side->SetDataChanged();
    Rules->ParseText();
    Rules->FormatText();
    NotifyParent(EN_UPDATE);
    Side->InvalidateField();
}

bool CZMEditEngine::CommitEdit(bool notifyEvenIfUnchanged, bool requireValidValue) {
    // Invariant 4: what changed is measured against the data as BeginEdit found it.
    assert(editOpen_);
    editOpen_ = false;
    // Equal data means nothing changed, even if characters were removed and typed back.
    const bool changed = RawData != editBefore_;
    // When the result is rejected, RawData gets back its snapshot and the beep may sound. False
    // comes back with no notification, even with notifyEvenIfUnchanged.
    if (changed && requireValidValue && !Rules->IsValidValue()) {
        RawData = editBefore_;
        ErrorBeepIfSet();
        return false;
    }
    if (changed) ApplyDataChange();
    // An unchanged edit with notifyEvenIfUnchanged still marks the field modified, fires the
    // notifications and returns true.
    if (changed || notifyEvenIfUnchanged) SetModifiedAndNotify();
    return changed || notifyEvenIfUnchanged;
}

void CZMEditEngine::SetModifiedAndNotify() {
    // The order is: Modified, the bound property, EN_CHANGE to the parent, then the Change event.
    Modified = true;
    Side->NotifyBoundProperty();
    NotifyParent(EN_CHANGE);
    Side->FireChange();
}

void CZMEditEngine::NotifyParent(int code) {
    // Nothing is sent at design time or while the control has no window.
    if (Side->AmbientUserMode() && Side->HasWindow()) Side->SendParentNotification(code);
}

// --- Property helpers --------------------------------------------------------------------------

ctl::Rect CZMEditEngine::InnerRect(const ctl::Rect& bounds) const {
    // A border effect of 1 or 2 takes precedence over BorderStyle and insets by 2. A single border
    // insets by 1.
    if (BorderEffect == 1 || BorderEffect == 2) return bounds.Deflated(2);
    if (BorderStyle == 1) return bounds.Deflated(1);
    return bounds;
}

void CZMEditEngine::ApplyBorderLayout() {
    // This follows the same precedence as InnerRect, one pixel further in.
    StartText.x = (BorderEffect == 1 || BorderEffect == 2) ? 3 : (BorderStyle == 1 ? 2 : 1);
}

void CZMEditEngine::ComputeTextMetricsFor(QSize size) {
    const ctl::Rect inner = InnerRect({0, 0, size.width(), size.height()});
    CaretHeight = Side->FieldMetrics().LineHeight();
    // The caret is centred in the height below the inner top, and never placed above it. For a
    // height of 20, a caret of 14 and an inner top of 2: (20-14-2)/2+2 = 4. A caret taller than
    // the space gives inner.top.
    StartText.y = std::max((size.height() - CaretHeight - inner.top) / 2 + inner.top, inner.top);
}

void CZMEditEngine::RecreateCaret() {
    Side->DestroyFieldCaret();
    // The caret is 2 wide in insert mode and 6 wide in overwrite mode.
    Side->CreateFieldCaret(Insert ? 2 : 6, CaretHeight);
    // A new caret starts at the window's origin: put it back where the caret stands.
    Side->PlaceFieldCaret(CaretX(CurPos), StartText.y);
    Side->ShowFieldCaret();
}

bool CZMEditEngine::SetInsertMode(int mode) {
    // Any other value is refused and leaves Insert unchanged. The caret is rebuilt only while the
    // field has the focus.
    if (mode != 0 && mode != 1) return false;
    Insert = mode == 1;
    if (Side->WindowHasFocus()) RecreateCaret();
    return true;
}

void CZMEditEngine::PlaceCaretAtCurPos() {
    assert(PositionsInRange());
    Side->PlaceFieldCaret(CaretX(CurPos), StartText.y);
}

// A value set by a property: the selection goes, the caret goes home (or to 0 without the
// focus), and the change is announced.
void CZMEditEngine::AnnounceValueSet() {
    // EN_UPDATE goes out before the caret moves. With the focus, the display is rebuilt first so
    // that FirstDataPos belongs to the new value.
    NotifyParent(EN_UPDATE);
    HiAnchor = HiNew = 0;
    if (Side->WindowHasFocus()) {
        RebuildDisplay();
        MoveCaret(ctl::VK_HOME, FirstDataPos);
    } else {
        CurPos = 0;
    }
    Side->InvalidateField();
    SetModifiedAndNotify();
}

int CZMEditEngine::SetTextFromValue(std::string_view raw) {
    const int result = Rules->SetRawDataText(raw);
    // Only a result of 2 announces the set. Any other result is returned as it is, with nothing
    // announced.
    if (result != 2) return result;
    AnnounceValueSet();
    return 2;
}

bool CZMEditEngine::SetValueChecked(std::string_view text) {
    // A refused text leaves everything as it was and notifies nobody.
    if (!Rules->SetTextValue(text)) return false;
    Rules->FormatText();
    AnnounceValueSet();
    return true;
}

int CZMEditEngine::GetSelStart() const {
    // The result is the lower end of the selection, or the caret when nothing is selected.
    return HasSelection() ? std::min(HiAnchor, HiNew) : CurPos;
}

int CZMEditEngine::GetSelLength() const {
    // The result is 0 when nothing is selected, whichever end is the anchor.
    return std::abs(HiNew - HiAnchor);
}

void CZMEditEngine::SetSelStart(int n) {
    // The value is clipped first to the largest display index, then to the text. With the focus
    // that text is the rebuilt display, otherwise Text. For example, with Text "abc" and no focus,
    // 10 becomes 3. The selection collapses onto the caret.
    n = std::clamp(n, 0, kZMMaxPositions - 1);
    if (Side->WindowHasFocus()) {
        RebuildDisplay();
        n = std::min(n, DisplayBuffer.Length());
    } else {
        n = std::min(n, static_cast<int>(std::min<std::size_t>(Text.size(), kZMMaxPositions)));
    }
    HiAnchor = HiNew = CurPos = n;
    if (Side->WindowHasFocus()) PlaceCaretAtCurPos();
    Side->InvalidateField();
}

void CZMEditEngine::FitSelectionToText() {
    const bool focused = Side->WindowHasFocus();
    if (focused) RebuildDisplay();
    const int n = focused ? DisplayBuffer.Length()
                          : static_cast<int>(std::min<std::size_t>(Text.size(), kZMMaxPositions));
    // When everything already fits, the function returns without a repaint.
    if (CurPos <= n && HiAnchor <= n && HiNew <= n && FirstVisPos <= n) return;
    CurPos = std::min(CurPos, n);
    HiAnchor = std::min(HiAnchor, n);
    HiNew = std::min(HiNew, n);
    // FirstVisPos is limited to the caret after the caret has been clipped, so the caret stays at
    // or after the first visible position.
    FirstVisPos = std::min(FirstVisPos, CurPos);
    if (focused) PlaceCaretAtCurPos();
    Side->InvalidateField();
}

void CZMEditEngine::SetSelLength(int n) {
    const int anchor = CurPos;
    const int length = Side->WindowHasFocus() ? (RebuildDisplay(), DisplayBuffer.Length())
                                        : static_cast<int>(std::min<std::size_t>(Text.size(), kZMMaxPositions));
    // The selection starts at the caret and may not pass the text's end. With a length of 5, the
    // caret at 3 and n=10: n becomes 2, HiAnchor 3, and HiNew and CurPos 5. A caret past the end
    // gives length 0.
    n = std::clamp(n, 0, std::max(length - anchor, 0));
    HiAnchor = anchor;
    HiNew = CurPos = anchor + n;
    if (Side->WindowHasFocus()) PlaceCaretAtCurPos();
    Side->InvalidateField();
}

// --- Persistence -------------------------------------------------------------------------------

ZMStyleFlags ZMDecodeStyleFlags(unsigned w) {
    ZMStyleFlags f;
    f.justification = static_cast<std::int16_t>(w & 3);
    f.eolTab = (w & 0x0008) != 0;
    // Bits 2, 6, 7 and 11 are not read.
    const int effect = (w >> 4) & 3;
    // An effect of 3 is read as 1. For example, 0x8231 gives justification 1, borderEffect 1,
    // insert and borderStyle 1, and every other flag false.
    f.borderEffect = static_cast<std::int16_t>(effect == 3 ? 1 : effect);
    f.autoScroll = (w & 0x0100) != 0;
    f.insert = (w & 0x0200) != 0;
    f.modified = (w & 0x0400) != 0;
    f.focusSelect = (w & 0x1000) != 0;
    f.readOnly = (w & 0x2000) != 0;
    f.errorBeep = (w & 0x4000) != 0;
    f.borderStyle = (w & 0x8000) != 0 ? 1 : 0;
    return f;
}

void CZMEditEngine::ApplyStyleFlags(const ZMStyleFlags& f) {
    // Modified is left to the caller.
    Justification = f.justification;
    EOLTab = f.eolTab;
    BorderEffect = f.borderEffect;
    AutoScroll = f.autoScroll;
    Insert = f.insert;
    FocusSelect = f.focusSelect;
    ReadOnly = f.readOnly;
    ErrorBeep = f.errorBeep;
    BorderStyle = f.borderStyle;
}

void CZMEditEngine::ExchangeOldFormat(com::PropExchange& px) {
    com::Blob mask, flags;
    PX_Blob(px, "Mask", mask, com::Blob{});
    Mask = ZMBlobFromGlobal(mask.bytes);
    PX_Blob(px, "Justification", flags, com::Blob{});
    // The flag word is the little-endian pair at bytes 6 and 7. A shorter blob leaves the style
    // flags as they were.
    if (flags.bytes.size() >= 8) {
        const ZMStyleFlags f = ZMDecodeStyleFlags(flags.bytes[6] | (static_cast<unsigned>(flags.bytes[7]) << 8));
        ApplyStyleFlags(f);
        Modified = f.modified;
    }
    // The control side receives the blob even when it was too short for the flags.
    Side->ImportOldProperties(flags);
}

void CZMEditEngine::ExchangeCommonProps(com::PropExchange& px) {
    using com::PX_Bool;
    using com::PX_Long;
    using com::PX_Short;
    PX_Bool(px, "AutoScroll", AutoScroll, true);
    PX_Short(px, "BorderEffect", BorderEffect, std::int16_t{0});
    PX_Short(px, "DataProperty", DataProperty, std::int16_t{0});
    PX_Bool(px, "ReadOnly", ReadOnly, false);
    PX_Bool(px, "EOLTab", EOLTab, false);
    PX_Bool(px, "ErrorBeep", ErrorBeep, false);
    PX_Bool(px, "FocusSelect", FocusSelect, false);
    PX_Bool(px, "Insert", Insert, true);
    PX_Bool(px, "Modified", Modified);
    PX_Bool(px, "HideSelection", HideSelection);
    com::PX_String(px, "RawData", RawData);
    com::PX_String(px, "Text", Text);
    // The positions are exchanged through a local copy. Loading writes only the copy, and
    // ResetEditingState sets the fields afterwards.
    std::int32_t positions[] = {StartText.x, StartText.y, FirstVisPos, HiAnchor, HiNew, CaretHeight,
                                CurNumDataChars, MaxDataChars, FirstDataPos, CurPos, MaxLen};
    static constexpr const char* kPositionNames[] = {
        "StartText.x", "StartText.y", "FirstVisPos", "HiAnchor", "HiNew", "CaretHeight",
        "CurNumDataChars", "MaxDataChars", "FirstDataPos", "CurPos", "MaxLen"};
    for (std::size_t i = 0; i < std::size(positions); ++i) PX_Long(px, kPositionNames[i], positions[i]);
    PX_Bool(px, "DataReadOnly", DataReadOnly);
    PX_Short(px, "MousePointer", MousePointer, std::int16_t{3});
    if (px.IsOldFormat()) {
        ExchangeOldFormat(px);
    } else {
        com::PX_String(px, "Mask", Mask);
        PX_Short(px, "Justification", Justification, std::int16_t{0});
    }
    // A damaged picture value reads as absent: the field keeps an empty picture.
    if (px.IsLoading() && !com::PX_Picture(px, "MouseIcon", MouseIcon)) MouseIcon = {};
    if (!px.IsLoading()) com::PX_Picture(px, "MouseIcon", MouseIcon);
    // The stored positions are never used: the editing state is rebuilt on the next focus.
    if (px.IsLoading()) ResetEditingState();
}

void CZMEditEngine::ResetEditingState() {
    // ApplyBorderLayout reads BorderEffect and BorderStyle, so it must run after they have been
    // loaded or reset.
    StartText.y = 1;
    FirstVisPos = HiAnchor = HiNew = CurNumDataChars = MaxDataChars = FirstDataPos = CurPos = MaxLen = 0;
    DataReadOnly = false;
    CaretHeight = 46;
    FillChar = '_';
    ApplyBorderLayout();
}

namespace {

// String ids of the defaults keys (the property names).
enum DefaultsKey : int {
    kKeyBackColor = 116, kKeyForeColor = 117, kKeyAutoScroll = 118, kKeyBorderEffect = 119,
    kKeyBorderStyle = 120, kKeyDataProperty = 121, kKeyReadOnly = 122, kKeyEOLTab = 123,
    kKeyErrorBeep = 124, kKeyFocusSelect = 125, kKeyInsert = 126, kKeyJustification = 127,
    kKeyHideSelection = 183, kKeyMousePointer = 221, kKeyFontName = 229, kKeyFontSize = 230,
    kKeyFontBold = 231, kKeyFontItalic = 232, kKeyFontUnderline = 233, kKeyFontStrikethru = 234,
    kKeyStyleFlags = 242,
};

bool KeyExists(const CZMDefaultsStore& store, int kind, int key) {
    // The key is read with defaults 0 and 1. Only a stored value returns the same result both
    // times.
    return store.GetInt(kind, key, 0) == store.GetInt(kind, key, 1);
}

}  // namespace

void CZMEditEngine::ReadStyleDefaults(int kind) {
    const std::int16_t justification = Kind->justification;
    const CZMDefaultsStore* store = ZMDefaults();
    auto flag = [&](int key, int def) { return store->GetInt(kind, key, def) != 0; };
    // The ErrorBeep key alone decides this branch. Any other key missing from that branch takes
    // the default given here.
    if (store && KeyExists(*store, kind, kKeyErrorBeep)) {
        AutoScroll = flag(kKeyAutoScroll, 1);
        BorderEffect = static_cast<std::int16_t>(store->GetInt(kind, kKeyBorderEffect, 0));
        BorderStyle = static_cast<std::int16_t>(store->GetInt(kind, kKeyBorderStyle, 1));
        ReadOnly = flag(kKeyReadOnly, 0);
        EOLTab = flag(kKeyEOLTab, 0);
        ErrorBeep = flag(kKeyErrorBeep, 0);
        FocusSelect = flag(kKeyFocusSelect, 0);
        Insert = flag(kKeyInsert, 1);
        Justification = static_cast<std::int16_t>(store->GetInt(kind, kKeyJustification, justification));
    } else if (store && KeyExists(*store, kind, kKeyStyleFlags)) {
        // The packed style word is used only when the separate keys are absent. Its Modified bit
        // is ignored.
        ApplyStyleFlags(ZMDecodeStyleFlags(static_cast<unsigned>(store->GetInt(kind, kKeyStyleFlags, 0))));
    } else {
        // With no store, or neither kind of key, the built-in values apply. Justification then
        // comes from the kind's traits.
        BorderStyle = 1;
        BorderEffect = 0;
        AutoScroll = true;
        ReadOnly = EOLTab = ErrorBeep = FocusSelect = false;
        Justification = justification;
        Insert = true;
    }
}

void CZMEditEngine::ResetCommonDefaults() {
    const int kind = ZMKindIndex(GetFieldKind());
    const CZMDefaultsStore* store = ZMDefaults();
    auto color = [&](int key, std::uint32_t def) {
        return com::OleColor{store ? static_cast<std::uint32_t>(store->GetLong(kind, key, static_cast<std::int32_t>(def))) : def};
    };
    // Each colour is read from the store when there is one, else the constant shown is used.
    Side->SetBackColor(color(kKeyBackColor, 0x80000005u));
    Side->SetForeColor(color(kKeyForeColor, 0x80000008u));
    DataProperty = static_cast<std::int16_t>(store ? store->GetInt(kind, kKeyDataProperty, 2) : 2);
    ReadStyleDefaults(kind);
    HideSelection = store ? store->GetInt(kind, kKeyHideSelection, 1) != 0 : true;
    MousePointer = static_cast<std::int16_t>(store ? store->GetInt(kind, kKeyMousePointer, 3) : 3);
    if (Side->HasFont()) {
        com::FontDesc font = Side->GetFontDesc();
        // The font falls back to the string resource, else to the name shown, when the store has
        // no font name.
        const std::string fallback = ZMLoadString(IDS_DEFAULT_FONT).value_or("MS Sans Serif");
        font.name = fallback;
        if (store) store->GetCString(kind, kKeyFontName, &font.name, fallback);
        const float size = store ? store->GetFloat(kind, kKeyFontSize, 8.0f) : 8.0f;
        // The size is kept as a fixed-point value with four decimals, so 8.0 becomes 80000.
        font.size = com::Currency{std::llround(static_cast<double>(size) * 10000.0)};
        auto bit = [&](int key) { return store && store->GetInt(kind, key, 0) != 0; };
        font.bold = bit(kKeyFontBold);
        // The weight follows the bold flag: 700 when bold, else 400.
        font.weight = font.bold ? 700 : 400;
        font.italic = bit(kKeyFontItalic);
        font.underline = bit(kKeyFontUnderline);
        font.strikethrough = bit(kKeyFontStrikethru);
        Side->SetFontDesc(font);
    }
    Modified = false;
    RawData.clear();
    Mask.clear();
    Text.clear();
    // Clearing undoArmed_ lets the next BeginEdit take a fresh undo copy.
    undoArmed_ = false;
    ResetEditingState();
}

}  // namespace zmtext
