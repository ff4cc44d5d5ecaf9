// The masked text field's value rules (pattern, keys, formatting, undo), its reset from the
// defaults store, its persistence and its binding.
#include "zmtext/controls/text_ctrl.h"

#include <algorithm>

#include "platform/ctl/keys.h"
#include "platform/ctl/services.h"
#include "platform/win/cp1252.h"
#include "zmtext/module/app.h"
#include "zmtext/module/classes.h"
#include "zmtext/module/defaults_store.h"
#include "zmtext/module/strings.h"

namespace zmtext {
namespace {

// Mask characters that take data; every other mask character is a literal. ZMFindChar returns
// nonzero when the character is found.
constexpr const char* kPlaceholders = "*%#UL?";

// String ids of the defaults keys the text control reads beside the common ones.
enum TextDefaultsKey : int {
    // Defaults-store keys read under kKindText in OnResetState, each with its own fallback there.
    kKeyDataProperty = 121, kKeyCharacters = 128, kKeyCharacterTable = 129, kKeyMask = 130,
    kKeyMaxCharacters = 131, kKeyUseUnderline = 132, kKeyValidateMask = 133, kKeyFillChar = 134,
    kKeyPasswordChar = 135,
};

// Only ASCII digits count; the letter test below also takes every code from 0xC0 up as a letter.
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// A letter to the field: A-Z, a-z and the codes from 0xC0 up.
bool IsLetter8(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0; }

}  // namespace

CZMTextCtrl::CZMTextCtrl()
    : CZMEditControl(TextClassInfo(),
                     ZMEditControlIds{.change = kTextChange, .endOfLine = kTextEndOfLine,
                                      .invalidKey = kTextInvalidKey, .invalid = kTextInvalid,
                                      .rawData = kTextRawData, .toolTip = kTextToolTip,
                                      .fontName = kTextFontName, .fontBold = kTextFontBold,
                                      .fontItalic = kTextFontItalic, .fontSize = kTextFontSize,
                                      .fontUnderline = kTextFontUnderline,
                                      .fontStrikeThru = kTextFontStrikeThru}, kTextDataSource) {
    // The rules object is set before the defaults so that FormatText can build Text from the empty
    // RawData.
    SetValueRules(*this);
    SetFieldKind(ZMControlKind::Text);
    if (const auto size = ZMDefaultSize(ZMControlKind::Text)) SetInitialSize(*size);
    DataProperty = 0;
    FillChar = '_';
    FormatText();
    // FormatText sets DataChanged when Text changes, so the flag is cleared last to keep a new
    // field unchanged.
    ADBHelper::SetDataChanged(false);
}

ctl::ControlClassInfo CZMTextCtrl::TextClassInfo() {
    // The property pages this field offers, in this order.
    return ZMEditFieldClassInfo(ZMControlKind::Text, {"CZMText2PropPage", "CZMTextCharPropPage", "CZMTextPropPage"});
}

// --- Pattern and display ---------------------------------------------------------------------

std::vector<CZMTextCtrl::MaskPosition> CZMTextCtrl::MaskPositions() const {
    // A backslash takes the next character as a literal, even a placeholder character; a lone
    // backslash at the end stays a literal backslash. The list stops at kZMMaxPositions. For
    // example, "\#%" gives literal '#' and placeholder '%'.
    std::vector<MaskPosition> out;
    for (std::size_t i = 0; i < Mask.size() && out.size() < static_cast<std::size_t>(kZMMaxPositions); ++i) {
        if (Mask[i] == '\\' && i + 1 < Mask.size()) out.push_back({Mask[++i], false});
        else out.push_back({Mask[i], ZMFindChar(kPlaceholders, Mask[i]) != 0});
    }
    return out;
}

int CZMTextCtrl::GetPattern() {
    PatternBuffer.Clear();
    if (Mask.empty()) {
        // Without a mask each of MaxLength positions takes data; 256 is the unlimited value.
        for (int i = 0; i < MaxLength; ++i) PatternBuffer.AppendPlaceholder();
    } else {
        for (const MaskPosition& p : MaskPositions()) {
            if (p.placeholder) PatternBuffer.AppendPlaceholder();
            else PatternBuffer.AppendLiteral(p.ch);
        }
    }
    return PatternBuffer.Length();
}

std::string CZMTextCtrl::DisplayForm(bool withPassword) const {
    // A '\0' password means no replacement; the tests below read it as a flag.
    const char password = withPassword ? PasswordChar : '\0';
    if (Mask.empty()) {
        // Without a mask the data itself is shown, cut to the position limit, with every character
        // masked when a password is in use.
        std::string text = RawData.substr(0, kZMMaxPositions);
        if (password) text.assign(text.size(), password);
        return text;
    }
    const char fill = UseFillChar ? FillChar : ' ';
    std::string text;
    std::size_t next = 0;
    // Data fills the placeholders in order. For example, mask "##-##" with RawData "123" and fill
    // '_' shows "12-3_".
    for (const MaskPosition& p : MaskPositions()) {
        if (!p.placeholder) text += p.ch;
        else if (next < RawData.size()) text += password ? password : RawData[next++];
        else text += fill;
    }
    return text;
}

void CZMTextCtrl::FormatText() {
    // kCharAny is -1, so every flag bit is set; the explicit check keeps "anything" from being
    // read as capitalise-words.
    if (Mask.empty() && Characters != kCharAny && (Characters & kCharCapFirst) != 0) {
        std::string capitalised = RawData;
        ZMCapitalizeWords(capitalised);
        if (capitalised != RawData) {
            RawData = std::move(capitalised);
            SetDataChanged();
        }
    }
    std::string text = DisplayForm(false);
    // Listeners are notified and DataChanged is set only when the display text really changes.
    if (text == Text) return;
    Text = std::move(text);
    BoundPropertyChanged(com::DISPID_TEXT);
    ADBHelper::SetDataChanged(true);
}

int CZMTextCtrl::GetMaxLength(int placeholders) {
    // 0 means no cap. For example, MaxLength 5 with 8 placeholders gives 5, and MaxLength 10 gives
    // 8.
    return MaxLength != 0 && MaxLength < placeholders ? MaxLength : placeholders;
}

// A field without a mask and without a limit shows no fill characters after its data.
int CZMTextCtrl::GetDisplayLength(int patternLength, int dataLength) {
    return Mask.empty() && MaxLength == 256 ? dataLength : patternLength;
}

// --- Keys ----------------------------------------------------------------------------------------

bool CZMTextCtrl::AcceptsMaskChar(char mask, char& ch) const {
    // 'L' and 'U' rewrite ch in place, so callers store the converted letter. '*' and literals
    // reach the default case and accept anything.
    const auto c = static_cast<unsigned char>(ch);
    switch (mask) {
    case '#': return IsDigit(c) || c == ' ' || c == '-' || c == '.';
    case '%': return IsDigit(c);
    case '?': return ZMFindChar(CharacterTable, ch) != 0;
    case 'L':
    case 'U':
        if (!IsLetter8(c)) return false;
        ch = mask == 'L' ? ZMLower8(ch) : ZMUpper8(ch);
        return true;
    default: return true;
    }
}

bool CZMTextCtrl::AcceptsFreeChar(char& ch) const {
    const int c = Characters;
    const auto b = static_cast<unsigned char>(ch);
    // Any, or capitalise-words alone, take every character unless a non-empty CharacterTable
    // limits them.
    if (c == kCharAny || c == kCharCapFirst) return CharacterTable.empty() || ZMFindChar(CharacterTable, ch) != 0;
    if (b == ' ' && (c & kCharSpaces)) return true;
    if (IsDigit(b) && (c & kCharNumeric)) return true;
    // The case is forced only when exactly one of upper and lower is allowed. For example, with
    // Characters 4, 'a' becomes 'A' and is accepted, while '1' is refused.
    if ((c & kCharUpper) && !(c & kCharLower)) ch = ZMUpper8(ch);
    if ((c & kCharLower) && !(c & kCharUpper)) ch = ZMLower8(ch);
    if ((c & (kCharUpper | kCharLower)) && IsLetter8(static_cast<unsigned char>(ch))) return true;
    return (c & kCharTable) && ZMFindChar(CharacterTable, ch) != 0;
}

bool CZMTextCtrl::IsValidKey() {
    if (Mask.empty()) return AcceptsFreeChar(TypedChar);
    const auto positions = MaskPositions();
    // The key lands at the selection start, or at the caret without a selection, then moves
    // forward past literals to the next placeholder. Past the last placeholder the key is refused.
    std::size_t p = static_cast<std::size_t>(std::max(HasSelection() ? std::min(HiAnchor, HiNew) : CurPos, 0));
    while (p < positions.size() && !positions[p].placeholder) ++p;
    if (p >= positions.size()) return false;
    // A blank fits every placeholder except '?', which needs a CharacterTable character.
    if (TypedChar == ' ' && positions[p].ch != '?') return true;
    return AcceptsMaskChar(positions[p].ch, TypedChar);
}

char CZMTextCtrl::ConvertCase(char ch) {
    // The same guard as FormatText: only a real capitalise flag upper-cases a typed character.
    return Characters != kCharAny && (Characters & kCharCapFirst) != 0 ? ZMUpper8(ch) : ch;
}

// --- Values ----------------------------------------------------------------------------------------

bool CZMTextCtrl::CheckMask() {
    // Data characters are matched to placeholders in order, and short data stops the walk, so a
    // partly filled mask passes here; the length is checked in IsValidValue.
    bool converted = false;
    std::size_t k = 0;
    for (const MaskPosition& p : MaskPositions()) {
        if (k >= RawData.size()) break;
        if (!p.placeholder) continue;
        char ch = RawData[k];
        if (!AcceptsMaskChar(p.ch, ch)) return false;
        // Conversions from 'L' and 'U' are written back and reported through SetDataChanged.
        if (ch != RawData[k]) {
            RawData[k] = ch;
            converted = true;
        }
        ++k;
    }
    if (converted) SetDataChanged();
    // An escape at the very end of the mask has nothing to make literal.
    for (std::size_t i = 0; i < Mask.size(); ++i)
        if (Mask[i] == '\\' && ++i == Mask.size()) return false;
    // The escape scan uses the same skip as MaskPositions, so "\\" at the end is a complete pair.
    return true;
}

bool CZMTextCtrl::IsValidValue() {
    if (Mask.empty() || !ValidateMask) return true;
    // A masked, validated field must hold as many characters as the capped placeholder count
    // before its characters are checked.
    if (static_cast<int>(RawData.size()) < GetMaxLength(MaxDataChars)) return false;
    return CheckMask();
}

bool CZMTextCtrl::SetTextValue(std::string_view text) {
    std::string data;
    if (Mask.empty()) {
        data = std::string(text.substr(0, kZMMaxPositions));
    } else {
        const char fill = UseFillChar ? FillChar : ' ';
        std::size_t t = 0, lastFilled = 0;
        // Text characters are matched to mask positions one for one, and literals are dropped. For
        // example, mask "##-##" and text "12-3_" give "123".
        for (const MaskPosition& p : MaskPositions()) {
            if (t >= text.size()) break;
            const char ch = text[t++];
            if (!p.placeholder) continue;
            data += ch;
            if (ch != fill) lastFilled = data.size();
        }
        // Only trailing fill characters are dropped; a fill character between data characters
        // stays in the data.
        data.resize(lastFilled);
    }
    if (data == RawData) return false;
    RawData = std::move(data);
    SetDataChanged();
    return true;
}

int CZMTextCtrl::SetRawDataText(std::string_view text) {
    // Returns 1 when nothing changed and 2 when the data was stored and both forms were rebuilt.
    if (text == RawData) return 1;
    RawData = std::string(text.substr(0, kZMMaxPositions));
    FormatRawData();
    FormatText();
    return 2;
}

bool CZMTextCtrl::Undo() {
    // SaveUndo copied RawData, so only a real difference is written back and announced.
    if (undo_.View() != RawData) {
        RawData = std::string(undo_.View());
        BoundPropertyChanged(kTextRawData);
        FormatText();
    }
    RebuildDisplay();
    // The restored data can be shorter, so the caret is clamped to the rebuilt display, then
    // scrolled left if it now lies before the first visible position.
    CurPos = std::min(CurPos, DisplayBuffer.Length());
    if (CurPos < FirstVisPos) MoveCaret(ctl::VK_LEFT, CurPos);
    else PlaceCaretAtCurPos();
    Modified = false;
    SetDataChanged();
    InvalidateField();
    return true;
}

void CZMTextCtrl::SnapCaretToData() {
    // Only a masked field whose caret sits at 0 moves, so the caret skips the mask's leading
    // literals.
    if (Mask.empty() || CurPos != 0) return;
    CurPos = FirstDataPos;
    PlaceCaretAtCurPos();
}

// --- Property helpers used by the dispatch members and the binding ---------------------------------

void CZMTextCtrl::PutText(std::string_view text) {
    if (SetValueChecked(text)) ADBHelper::SetDataChanged(true);
}

void CZMTextCtrl::PutRawData(std::string_view raw) {
    // Only a result of 2 (changed) repaints and marks the binding changed.
    if (SetTextFromValue(raw) == 2) {
        InvalidateField();
        ADBHelper::SetDataChanged(true);
    }
}

void CZMTextCtrl::PutMask(std::string mask) {
    Mask = std::move(mask);
    if (Mask.empty()) {
        // Without a mask the field returns to the unlimited length.
        MaxLength = 256;
    } else {
        int placeholders = 0;
        for (const MaskPosition& p : MaskPositions()) placeholders += p.placeholder ? 1 : 0;
        // MaxLength becomes the placeholder count; for example, "(###) ###" gives 6.
        MaxLength = static_cast<std::int16_t>(placeholders);
        // Data that no longer fits the new mask is cleared rather than kept half-valid.
        if (!CheckMask()) {
            RawData.clear();
            SetDataChanged();
        }
    }
    FormatText();
    InvalidateField();
    BoundPropertyChanged(kTextMask);
}

// --- Old format ----------------------------------------------------------------------------------

void CZMTextCtrl::ImportOldProperties(const com::Blob& flags) {
    const auto& b = flags.bytes;
    // Blocks shorter than 40 bytes, or without the word 70 at offset 4, are ignored and leave
    // every property as it was.
    if (b.size() < 40 || (b[4] | (b[5] << 8)) != 70) return;
    // The style doubleword at bytes 32 to 35: bit 0x8000 sets the fill flag, bit 0x4000 sets
    // validation, and the high word holds the Characters flags.
    const std::uint32_t styles = b[32] | (b[33] << 8) | (static_cast<std::uint32_t>(b[34]) << 16) |
                                 (static_cast<std::uint32_t>(b[35]) << 24);
    UseFillChar = (styles & 0x8000u) != 0;
    ValidateMask = (styles & 0x4000u) != 0;
    Characters = static_cast<std::int16_t>(styles >> 16);
    PasswordChar = static_cast<char>(b[36]);
    const int maxLength = b[38] | (b[39] << 8);
    // The word at byte 38 is the length; 0 and anything above 256 become 256 (no limit).
    MaxLength = static_cast<std::int16_t>(maxLength == 0 ? 256 : std::min(maxLength, 256));
}

// --- Reset and persistence -----------------------------------------------------------------------

void CZMTextCtrl::OnResetState() {
    ResetFieldState();
    const CZMDefaultsStore* store = ZMDefaults();
    // Without a store every key takes its fallback, so a reset still gives a complete field.
    auto number = [&](int key, int fallback) { return store ? store->GetInt(kKindText, key, fallback) : fallback; };
    auto text = [&](int key, const char* fallback) {
        std::string value = fallback;
        if (store) store->GetCString(kKindText, key, &value, fallback);
        return value;
    };
    // The text control binds its Text or its RawData only.
    DataProperty = static_cast<std::int16_t>(std::clamp(number(kKeyDataProperty, 0), 0, 1));
    Characters = static_cast<std::int16_t>(number(kKeyCharacters, -1));
    // The six flags sum to 63, so only -1 to 63 are kept; any other stored number means anything.
    if (Characters < kCharAny || Characters >= 64) Characters = kCharAny;
    CharacterTable = text(kKeyCharacterTable, "");
    Mask = text(kKeyMask, "");
    const int maxLength = number(kKeyMaxCharacters, 256);
    // A stored length of 0 or less, or above 256, means no limit.
    MaxLength = static_cast<std::int16_t>(maxLength <= 0 || maxLength > 256 ? 256 : maxLength);
    UseFillChar = number(kKeyUseUnderline, 1) != 0;
    ValidateMask = number(kKeyValidateMask, 1) != 0;
    const std::string fill = text(kKeyFillChar, "_");
    FillChar = fill.empty() ? '_' : fill[0];
    const std::string password = text(kKeyPasswordChar, "");
    PasswordChar = password.empty() ? '\0' : password[0];
    // A new field starts with the container's display name as its data.
    RawData = AmbientDisplayName().substr(0, kZMMaxPositions);
    ToolTip.clear();
    FormatText();
    // The name shown by a new field is no edit for the binding to write into a column.
    ADBHelper::SetDataChanged(false);
}

void CZMTextCtrl::DoPropExchange(com::PropExchange& px) {
    ExchangeFieldProps(px);
    // Fill and password are exchanged as shorts 0 to 255; 95 is '_'. They are copied back only
    // when loading.
    std::int16_t fill = static_cast<unsigned char>(FillChar);
    std::int16_t password = static_cast<unsigned char>(PasswordChar);
    if (!px.IsOldFormat()) {
        com::PX_String(px, "CharacterTable", CharacterTable);
        com::PX_Short(px, "BorderStyle", BorderStyle, std::int16_t{1});
        com::PX_Short(px, "FillChar", fill, std::int16_t{95});
        com::PX_Short(px, "PasswordChar", password, std::int16_t{0});
        com::PX_Short(px, "Characters", Characters, std::int16_t{-1});
        com::PX_Short(px, "MaxLength", MaxLength, std::int16_t{256});
        com::PX_Bool(px, "UseFillChar", UseFillChar, true);
        com::PX_Bool(px, "ValidateMask", ValidateMask, true);
        if (px.IsLoading()) {
            FillChar = static_cast<char>(fill);
            PasswordChar = static_cast<char>(password);
        }
    } else {
        // The old layout stores the table as a blob and the fill as a string, with '_' used for an
        // empty one.
        com::Blob table;
        com::PX_Blob(px, "CharacterTable", table, com::Blob{});
        CharacterTable = ZMBlobFromGlobal(table.bytes);
        std::string fillText;
        com::PX_String(px, "FillChar", fillText, std::string("_"));
        FillChar = fillText.empty() ? '_' : fillText[0];
    }
    if (px.IsLoading()) {
        ApplyBorderLayout();
        // A damaged set must not leave the field outside its limits.
        if (MaxLength <= 0 || MaxLength > 256) MaxLength = 256;
    }
    com::PX_String(px, "ToolTip", ToolTip, std::string());
    // Loading the properties is no edit, so the binding flag is cleared before DataField is read.
    if (px.IsLoading()) ADBHelper::SetDataChanged(false);
    com::PX_String(px, "DataField", DataField, std::string());
    if (px.IsOldFormat()) {
        // The old layout carries only the display text, so RawData is recovered from it by
        // stripping literals and trailing fill.
        const std::string text = Text;
        SetTextValue(text);
        FormatText();
        ADBHelper::SetDataChanged(false);
    }
}

// --- Binding ---------------------------------------------------------------------------------------

com::Bstr CZMTextCtrl::GetBoundRawText() { return com::Bstr::FromUtf8(win::Cp1252ToUtf8(RawData)); }

bool CZMTextCtrl::OnMapPropertyToPage(com::DispId id, com::Guid& page) {
    // Every other property keeps the mapping of the shared edit control.
    if (id != kTextCharacters) return CZMEditControl::OnMapPropertyToPage(id, page);
    page = ZMPropertyPageList({"CZMTextCharPropPage"}).front();
    return true;
}

}  // namespace zmtext
