// Focus, the caret and horizontal scrolling, the mouse, the context menu and the end-of-field
// tab to the next control of the container.
#include <algorithm>

#include "platform/ctl/interfaces.h"
#include "platform/ctl/keys.h"
#include "zmtext/engine/edit_engine.h"

namespace zmtext {

using ctl::VK_END;
using ctl::VK_HOME;
using ctl::VK_LEFT;
using ctl::VK_RIGHT;

// --- Focus -------------------------------------------------------------------------------------

void CZMEditEngine::HandleSetFocus() {
    // FocusToParent is set by HandleKillFocus when focus went to the parent, so the focus coming
    // back from the parent returns here without resetting the pattern, undo, selection or caret.
    if (FocusToParent) {
        FocusToParent = false;
        return;
    }
    // Outside user mode the field gets no caret, formatting or EN_SETFOCUS notification.
    if (!Side->AmbientUserMode()) return;
    ZMCancelToolTip();
    RestartRestClock();
    PatternBuffer.Clear();
    Rules->FormatRawData();
    Rules->GetPattern();
    // The undo snapshot is taken after the raw data is formatted, so an undo in this focus returns
    // to the formatted value.
    Rules->SaveUndo();
    undoArmed_ = true;
    ComputeTextMetrics();
    RebuildDisplay();   // which also finds the first placeholder and the pattern's length
    // Truncation follows RebuildDisplay, and EndOfData is read only after it, so the selection and
    // caret clamps below use the shortened data.
    Rules->TruncateBuffer(MaxDataChars);
    const int e = EndOfData();
    // A scroll offset left from an earlier, longer text is pulled back so it never points past the
    // display.
    FirstVisPos = std::min(FirstVisPos, DisplayBuffer.Length());
    // With FocusSelect the whole data is selected; VK_END scrolls so that the end of the data is
    // in view.
    if (FocusSelect) {
        HiAnchor = 0;
        MoveCaret(VK_END, e);
        HiNew = e;
    }
    // The anchor, selection end and caret each stay within the data. A caret at 0 moves to
    // FirstDataPos, the first place data can go.
    HiAnchor = std::min(HiAnchor, e);
    if (HiNew > e) {
        MoveCaret(VK_END, e);
        HiNew = e;
    }
    if (CurPos > e) CurPos = e;
    if (CurPos == 0) CurPos = FirstDataPos;
    // The caret is 2 wide in insert mode and 6 wide in overwrite mode.
    Side->CreateFieldCaret(Insert ? 2 : 6, CaretHeight);
    // Modified starts false, so Ctrl+Z and the undo command act only on edits made in this focus.
    Modified = false;
    Side->InvalidateField();
    PlaceCaretAtCurPos();
    Side->ShowFieldCaret();
    NotifyParent(EN_SETFOCUS);
}

void CZMEditEngine::HandleKillFocus(std::int32_t gaining, bool gainingIsParent, bool sameTopLevel) {
    ZMCancelToolTip();
    RestartRestClock();
    if (gainingIsParent) {
        // Focus going to the parent skips caret removal, parsing, validation and EN_KILLFOCUS; the
        // next HandleSetFocus returns at once.
        FocusToParent = true;
        return;
    }
    FocusToParent = false;
    if (Side->AmbientUserMode()) Side->DestroyFieldCaret();
    // The text is parsed into a value before the validity and range checks read it.
    Rules->ParseText();
    // Only a move to a sibling validates: leaving for another window must not raise events.
    if (gaining != 0 && sameTopLevel) {
        if (!Rules->IsValidValue()) Side->FireInvalid(gaining);
        else if (!Rules->IsInRange()) Side->FireOutOfRange(gaining);
    }
    Side->InvalidateField();
    NotifyParent(EN_KILLFOCUS);
    undoArmed_ = false;
}

// --- Caret and scrolling -----------------------------------------------------------------------

void CZMEditEngine::MoveCaret(int key, int pos) {
    // usable is the field width less the left text margin on both sides.
    pos = std::clamp(pos, 0, kZMMaxPositions);
    const int usable = Side->GetControlSize().width() - 2 * StartText.x;
    const int half = usable / 2;
    bool redraw = false;
    // Scrolling left happens only when pos is at or before the first visible position.
    if (FirstVisPos >= pos) {
        if (key == VK_LEFT) {
            int b = FirstVisPos;
            // VK_LEFT steps b back until the text from b to FirstVisPos is half the usable width.
            // With 10-pixel characters and half = 50, b ends 5 positions back. The min keeps pos
            // itself visible.
            for (int steps = 0; b > 0 && steps < FirstVisPos && Extent(b, FirstVisPos) < half; ++steps) --b;
            FirstVisPos = std::min(b, pos);
        } else {
            FirstVisPos = pos;
        }
        redraw = true;
    }
    int cx = Extent(FirstVisPos, pos);
    // Right of the edge, the view skips about half the usable width, and one position more, but
    // never past pos.
    if (key == VK_RIGHT && cx > usable && pos < MaxLen) {
        // Scroll by about half the usable width.
        int m = 0;
        while (FirstVisPos + m < pos && Extent(FirstVisPos, FirstVisPos + m) < half) ++m;
        FirstVisPos = std::min(FirstVisPos + m + 1, pos);
        cx = Extent(FirstVisPos, pos);
        redraw = true;
    }
    // For VK_END the view starts where the text up to pos is about half the usable width. With
    // half = 50 and 10-pixel characters, f = pos − 5.
    if (key == VK_END && cx > usable) {
        int f = pos;
        while (f > 0 && Extent(f, pos) < half) --f;
        FirstVisPos = f;
        cx = Extent(FirstVisPos, pos);
        redraw = true;
    }
    CurPos = pos;
    Side->PlaceFieldCaret(StartText.x + cx, StartText.y);
    if (redraw) Side->InvalidateField();
}

// x is in-out: it comes back as the caret's x for the returned position.
int CZMEditEngine::PositionFromPoint(int& x) {
    // A click in the left margin of a scrolled field scrolls one position left and returns the new
    // first visible position.
    if (x < StartText.x && FirstVisPos > 0) {
        MoveCaret(VK_LEFT, FirstVisPos - 1);
        x = CaretX(FirstVisPos);
        return FirstVisPos;
    }
    RebuildDisplay();
    const int n = DisplayBuffer.Length();
    // Never beyond the end of the data: a click right of it lands just after the last character.
    const int limit = std::min(n, std::max(EndOfData(), FirstVisPos));
    const int rel = x - StartText.x;
    int r = FirstVisPos;
    while (r < limit && rel >= Extent(FirstVisPos, r + 1)) ++r;
    if (r < limit) {
        const int left = Extent(FirstVisPos, r);
        const int right = Extent(FirstVisPos, r + 1);
        if (right - rel < rel - left) ++r;
    }
    x = CaretX(r);
    const QSize size = Side->GetControlSize();
    // A position past the inner right edge scrolls the view right so the caret is in view.
    if (x > InnerRect({0, 0, size.width(), size.height()}).right) {
        MoveCaret(VK_RIGHT, r);
        x = CaretX(r);
    }
    return r;
}

// --- Mouse -------------------------------------------------------------------------------------

void CZMEditEngine::HandleLButtonDown(int flags, QPoint point) {
    if (!Side->AmbientUserMode()) return;
    ZMCancelToolTip();
    RestartRestClock();
    int x = point.x();
    CurPos = PositionFromPoint(x);
    // Shift+click moves only the selection end and keeps the anchor; a plain click collapses the
    // selection at the caret.
    if ((flags & ctl::MK_SHIFT) != 0) {
        HiNew = CurPos;
        Side->InvalidateField();
    } else {
        ClearSelection();
        HiAnchor = HiNew = CurPos;
    }
    Side->PlaceFieldCaret(x, StartText.y);
}

void CZMEditEngine::HandleMouseMove(int flags, QPoint point) {
    // With a tooltip pending or shown, no tooltip text, or the mouse captured, the tooltip is
    // cancelled only once the pointer leaves the client area. Otherwise the mouse is captured and
    // timer 1 starts, at 1000 ms after at least a second of rest or 250 ms before.
    if (ToolTipState != 0 || ToolTip.empty() || Side->WindowHasCapture()) {
        if (!Side->GetClientRect().Contains(point)) {
            ZMCancelToolTip();
            RestartRestClock();
        }
    } else {
        Side->CaptureMouse();
        Side->StartTimer(1, ZMRestClockSeconds() >= 1 ? 1000 : 250);
        ToolTipState = 1;
    }
    // Dragging extends the selection only while focused, captured and with the left button down.
    if (Side->WindowHasFocus() && Side->WindowHasCapture() && (flags & ctl::MK_LBUTTON) != 0) {
        int x = point.x();
        CurPos = PositionFromPoint(x);
        HiNew = CurPos;
        Side->InvalidateField();
        Side->PlaceFieldCaret(x, StartText.y);
    }
}

void CZMEditEngine::HandleLButtonUp() {
    if (!Side->WindowHasCapture()) return;
    DrawSelection();
    Rules->SnapCaretToData();
}

void CZMEditEngine::HandleLButtonDblClk(int /*flags*/, QPoint point) {
    RebuildDisplay();
    if (CurPos != 0) {
        int x = point.x();
        int p = PositionFromPoint(x);
        while (p > 0 && DisplayBuffer.At(p - 1) != ' ') --p;
        CurPos = p;
    }
    HiAnchor = HiNew = CurPos;
    const int e = EndOfData();
    int q = CurPos;
    while (q < e && DisplayBuffer.At(q) != ' ') ++q;
    while (q < e && DisplayBuffer.At(q) == ' ') ++q;
    MoveCaret(VK_END, q);
    HiNew = CurPos;
    Side->InvalidateField();
}

void CZMEditEngine::HandleOtherButtonDown() {
    if (ToolTipState != 0) ZMCancelToolTip();
    RestartRestClock();
}

void CZMEditEngine::ShowContextMenu(QPoint point) {
    if (!NewShell) return;
    const int command = Side->TrackContextMenu(ZMEditMenuItems(), point);
    // A command of 0 means the menu closed without a choice.
    if (command != 0) RunEditCommand(command);
}

// --- End-of-field tab --------------------------------------------------------------------------

namespace {

// Returns false for a null dispatch, a missing TabIndex, a failed get or a failed conversion; *out
// is written only on success.
bool ReadTabIndex(com::IDispatch* d, std::int32_t* out) {
    if (!d) return false;
    com::DispId id = 0;
    if (com::Failed(d->GetIDsOfNames("TabIndex", &id))) return false;
    com::DispParams none;
    com::Variant value;
    if (com::Failed(d->Invoke(id, com::DISPATCH_PROPERTYGET, none, &value, nullptr, nullptr))) return false;
    com::Variant converted;
    if (com::Failed(com::ChangeType(converted, value, com::VT_I4))) return false;
    *out = converted.AsI4();
    return true;
}

void InvokeSetFocus(com::IDispatch* d) {
    com::DispId id = 0;
    if (com::Failed(d->GetIDsOfNames("SetFocus", &id))) return;
    com::DispParams none;
    com::Variant ignored;
    d->Invoke(id, com::DISPATCH_METHOD, none, &ignored, nullptr, nullptr);
}

// The extender of a container object (through its client site), else its own dispatch.
com::ComPtr<com::IDispatch> ExtenderOf(const com::ComPtr<com::IUnknown>& object) {
    if (const auto control = object.As<ctl::IControl>()) {
        ctl::IClientSite* rawSite = nullptr;
        if (com::Succeeded(control->GetClientSite(&rawSite)) && rawSite) {
            // Adopt takes over the reference GetClientSite returned, so it is released with the
            // smart pointer.
            const auto site = com::ComPtr<ctl::IClientSite>::Adopt(rawSite);
            com::IDispatch* rawExtender = nullptr;
            if (com::Succeeded(site->GetExtendedControl(&rawExtender)) && rawExtender)
                return com::ComPtr<com::IDispatch>::Adopt(rawExtender);
        }
    }
    // Objects without a client site or extender answer through their own dispatch, which may be
    // null.
    return object.As<com::IDispatch>();
}

}  // namespace

// Focus goes to the object whose TabIndex is one above this control's, so an index of 3 moves to
// 4.
void CZMEditEngine::TabToNextControl() {
    const auto own = Side->GetExtender();
    std::int32_t ownIndex = 0;
    if (!ReadTabIndex(own.Get(), &ownIndex)) return;
    com::ComPtr<com::IDispatch> first;
    for (const auto& object : Side->GetContainerObjects()) {
        const auto extender = ExtenderOf(object);
        std::int32_t index = 0;
        // Objects whose TabIndex cannot be read are passed over.
        if (!ReadTabIndex(extender.Get(), &index)) continue;
        if (index == ownIndex + 1) {
            InvokeSetFocus(extender.Get());
            return;
        }
        // Only the first object with TabIndex 0, in container order, is kept as the wrap target.
        if (index == 0 && !first) first = extender;
    }
    // The tab order wraps to the first control.
    if (first) InvokeSetFocus(first.Get());
}

}  // namespace zmtext
