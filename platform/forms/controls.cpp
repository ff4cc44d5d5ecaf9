/*
 * Builds the runtime's controls on Qt widgets and passes their events to the owning window. Each
 * Control wraps one widget, made as a child of the parent widget given to its constructor. Control
 * converts between twips and pixels and installs a ControlEvents filter that reports focus, double
 * clicks and keys to the window. Widget signals (clicked, textChanged, current row or index
 * changes, timer timeouts) go through Fire, which calls Window::Dispatch with "Name_Event" and the
 * handler. Text boxes store line breaks as CR LF toward the program and "\n" inside the widget.
 * List controls keep their items in a QStringListModel of their own that the widget displays.
 * Out-of-range arguments raise runtime errors through win::Raise.
 */
#include "platform/forms/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>
#include <QValidator>
#include <QLineEdit>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

#include "platform/forms/colors.h"
#include "platform/forms/keys.h"
#include "platform/forms/window.h"
#include "platform/win/error.h"

namespace forms {

namespace {

// Converts through QString::fromStdString, so the std::string is read as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Creates a widget as a child of `parent`, which owns it from then on (Qt's ownership).
template <class W>
W* MakeChild(QWidget* parent) {
    // The widget is built with a parent, so Qt deletes it with that parent; release() leaves the
    // unique_ptr out of it so it is freed only once.
    auto widget = std::make_unique<W>(parent);
    return widget.release();
}

// Focus, keys and double clicks of one control's widget, routed through its window.
class ControlEvents : public QObject {
public:
    // Made and owned by the Control it watches (its filter_), so it never outlives that control.
    explicit ControlEvents(Control& control) : control_(control) {}

    // Returns false in every case except a handled key, so the widget still gets its own focus,
    // mouse and key handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
                control_.Fire(control_.GotFocus, "GotFocus");
                return false;
            case QEvent::FocusOut:
                control_.Fire(control_.LostFocus, "LostFocus");
                return false;
            case QEvent::MouseButtonDblClick:
                control_.Fire(control_.DblClick, "DblClick");
                return false;
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                // A key a control inside this one routed already is on its way up to the window.
                if (control_.Parent().RoutedBelow(event, qobject_cast<QWidget*>(watched))) return false;
                const auto* key = static_cast<QKeyEvent*>(event);
                // A key that KeyCodeOf maps to 0 has no runtime code and passes to the widget
                // untouched.
                int code = KeyCodeOf(key->key(), key->modifiers().toInt());
                if (code == 0) return false;
                const bool down = event->type() == QEvent::KeyPress;
                control_.Parent().RouteKey(down, code, ShiftStateOf(key->modifiers().toInt()), &control_, event);
                // Runs after RouteKey, so the window's and the control's key handlers see Enter
                // before the button is pressed.
                if (down && code == key::Return) PressOnEnter();
                return code == 0;   // a handler that zeroed the code kept the key
            }
            default:
                return false;
        }
    }

private:
    // Enter presses the command button that has the focus, once the key's handlers have run and
    // left the focus on it; the key then goes on its way up, routed already.
    void PressOnEnter() {
        // Only a command button reacts to Enter; for every other control the cast yields null and
        // nothing happens.
        auto* button = dynamic_cast<CommandButton*>(&control_);
        if (button != nullptr && button->HasFocus() && button->Visible() && button->Enabled()) button->Press();
    }

    Control& control_;
};

// Integer division truncates, so a twip value that is not a multiple of kTwipsPerPixel loses its
// remainder, and Left() or Width() can then read back less than was set.
int ToPixels(int twips) { return twips / kTwipsPerPixel; }

}  // namespace

Control::Control(Window& window, std::string name, QWidget* widget)
    : window_(window), name_(std::move(name)), widget_(widget) {
    // The filter object exists before it is installed, and with no widget the control simply gets
    // no events.
    filter_ = std::make_unique<ControlEvents>(*this);
    if (widget_) widget_->installEventFilter(filter_.get());
}

QWidget* Control::Widget() const { return widget_; }

Control::~Control() {
    // Detaches the filter before filter_ is freed; the widget belongs to its Qt parent and may
    // outlive this Control.
    if (widget_) widget_->removeEventFilter(filter_.get());
}

// Uses isHidden, the control's own flag, so Visible stays true inside a window that is not shown
// yet; ShowsInWindow also counts hidden containers between the control and its window.
bool Control::Visible() const { return widget_ && !widget_->isHidden(); }
void Control::SetVisible(bool visible) {
    if (widget_) widget_->setVisible(visible);
}
bool Control::ShowsInWindow() const { return widget_ && widget_->isVisibleTo(widget_->window()); }
bool Control::Enabled() const { return widget_ && widget_->isEnabled(); }
void Control::SetEnabled(bool enabled) {
    if (widget_) widget_->setEnabled(enabled);
}

// Pixels times kTwipsPerPixel; a control without a widget reports 0 for every position and size.
int Control::Left() const { return widget_ ? widget_->x() * kTwipsPerPixel : 0; }
int Control::Top() const { return widget_ ? widget_->y() * kTwipsPerPixel : 0; }
int Control::Width() const { return widget_ ? widget_->width() * kTwipsPerPixel : 0; }
int Control::Height() const { return widget_ ? widget_->height() * kTwipsPerPixel : 0; }

// A negative width or height keeps the current one. It is read back in twips and converted again,
// so the pixel size stays the same.
void Control::Move(int left, int top, int width, int height) {
    if (!widget_) return;
    if (width < 0) width = Width();
    if (height < 0) height = Height();
    widget_->setGeometry(ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height));
}

// Takes this control out, sorts the rest by their current TabIndex (stable, so ties keep the
// window's order), and puts this one back at `index` clamped to 0..count. It then renumbers
// everything 0..n-1, so indices stay unique and contiguous. Example: A=0, B=1, C=2 and
// C.SetTabIndex(0) gives C=0, A=1, B=2; an index of 99 puts C last. ApplyTabOrder then hands the
// new order to the window.
void Control::SetTabIndex(int index) {
    std::vector<Control*> ordered = window_.Controls();
    ordered.erase(std::remove(ordered.begin(), ordered.end(), this), ordered.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    const auto position = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(ordered.size())));
    ordered.insert(ordered.begin() + static_cast<std::ptrdiff_t>(position), this);
    for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i]->tabIndex_ = static_cast<int>(i);
    window_.ApplyTabOrder();
}

bool Control::TabStop() const {
    // A control whose HasTabStop is false has no such property, so reading or writing it raises
    // NoSuchMember.
    if (!HasTabStop()) win::Raise(win::err::NoSuchMember, name_);
    return widget_ && widget_->focusPolicy() == Qt::StrongFocus;
}

void Control::SetTabStop(bool stop) {
    if (!HasTabStop()) win::Raise(win::err::NoSuchMember, name_);
    // StrongFocus takes focus by Tab and by click; ClickFocus still takes it by click but Tab
    // skips the control.
    if (widget_) widget_->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
}

namespace {

// Shows colour number `color` in `roles` of the widget's palette.
void PaintRoles(QWidget& widget, std::uint32_t color, std::initializer_list<QPalette::ColorRole> roles) {
    // The palette is copied, changed and set again, because a widget's palette is handed out as a
    // value.
    QPalette palette = widget.palette();
    const QColor shown = ToQColor(color);
    for (const QPalette::ColorRole role : roles) palette.setColor(role, shown);
    widget.setPalette(palette);
}

}  // namespace

void Control::SetBackColor(std::uint32_t color) {
    // The colour is kept even without a widget.
    backColor_ = color;
    if (!widget_) return;
    PaintRoles(*widget_, color, {QPalette::Base, QPalette::Window, QPalette::Button});
    // Without auto-fill the widget does not paint its Window-role background, so a label or frame
    // would keep its parent's colour.
    widget_->setAutoFillBackground(true);
}

void Control::SetForeColor(std::uint32_t color) {
    foreColor_ = color;
    if (!widget_) return;
    PaintRoles(*widget_, color, {QPalette::Text, QPalette::WindowText, QPalette::ButtonText});
}

void Control::SetFocus() {
    // Raises InvalidProcedureCall for a control that is hidden, disabled or has no widget.
    // isVisible is false until the window itself is shown.
    if (!widget_ || !widget_->isVisible() || !widget_->isEnabled()) {
        win::Raise(win::err::InvalidProcedureCall, name_);
    }
    // Brings the window forward first; focus set inside an inactive window does not reach the
    // keyboard.
    widget_->activateWindow();
    widget_->setFocus(Qt::OtherFocusReason);
}

bool Control::HasFocus() const { return widget_ && widget_->hasFocus(); }

void Control::DropFocus() {
    if (HasFocus()) widget_->clearFocus();
}

void Control::ZOrder() {
    if (widget_) widget_->raise();
}

void Control::Refresh() {
    if (widget_) widget_->repaint();
}

std::string Control::ToolTipText() const { return widget_ ? widget_->toolTip().toStdString() : std::string(); }

void Control::SetToolTipText(const std::string& text) {
    if (widget_) widget_->setToolTip(Q(text));
}

void Control::Fire(const std::function<void()>& event, std::string_view eventName) {
    if (!event) return;
    // Dispatch receives a name such as "Name_Click" together with the copy, so the window can call
    // the handler under that name.
    const auto handler = event;   // the handler may replace the member it runs from
    window_.Dispatch(name_ + "_" + std::string(eventName), handler);
}

void Control::QueueClick() {
    // The click is posted to the event loop and runs after the current handler returns. The
    // QPointer turns it into nothing if the widget is gone by then.
    QPointer<QWidget> widget = widget_.data();
    QMetaObject::invokeMethod(
        widget_.data(),
        [this, widget] {
            if (!widget) return;
            // Buttons are clicked through Qt, so a check box or option button changes state and
            // its clicked signal fires Click. Any other widget fires Click directly.
            if (auto* button = qobject_cast<QAbstractButton*>(widget.data())) {
                button->click();
            } else {
                Fire(Click, "Click");
            }
        },
        Qt::QueuedConnection);
}

// --- Label, text box ---------------------------------------------------------------------------

namespace {

// Text flags of a caption: "&" underlines the next character, "&&" shows one "&".
constexpr int kCaptionFlags = Qt::TextShowMnemonic;

// A widget that draws a caption in its text colour, greyed while disabled.
class CaptionWidget : public QWidget {
public:
    using QWidget::QWidget;
    QString caption;

protected:
    void DrawCaption(QPainter& painter, const QRect& box, int flags) const {
        // Uses the Disabled colour group while the widget is disabled, which gives the greyed
        // caption.
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(box, flags | kCaptionFlags, caption);
    }
};

// A label: the caption from the top-left corner, wrapped at word boundaries and cut at the
// label's bottom, with its access key underlined.
class LabelWidget : public CaptionWidget {
public:
    using CaptionWidget::CaptionWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        DrawCaption(painter, rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    }
};

// A frame: an etched border whose top runs through the middle of the caption's line, and the
// caption on it near the left corner. Children lie in the frame's own coordinates, measured
// from its outer top-left corner.
class FrameWidget : public CaptionWidget {
public:
    using CaptionWidget::CaptionWidget;

protected:
    // The border is drawn twice, dark and then light one pixel lower and to the right, which gives
    // the etched edge. Its top lies half a text line down, so the caption line cuts through it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics = fontMetrics();
        const int top = metrics.height() / 2;
        const QRect border(0, top, width() - 1, height() - top - 1);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(border.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(border.adjusted(1, 1, 0, 0));
        if (caption.isEmpty()) return;
        constexpr int kIndent = 8;
        // The regex drops each "&" not followed by another "&", so the measured text matches what
        // the mnemonic flag shows. Example: "Save && &Load" is measured as "Save & Load".
        const QString shown = QString(caption).remove(QRegularExpression(QStringLiteral("&(?!&)")));
        // The caption box is the text width plus 4 pixels, capped at the frame width minus both
        // indents. Filling it with the Window colour erases the border line under the text.
        const QRect text(kIndent, 0, std::min(metrics.horizontalAdvance(shown) + 4, width() - 2 * kIndent),
                         metrics.height());
        painter.fillRect(text, palette().color(QPalette::Window));
        DrawCaption(painter, text, Qt::AlignCenter);
    }
};

}  // namespace

Label::Label(Window& window, std::string name, QWidget* parent)
    : Control(window, std::move(name), MakeChild<LabelWidget>(parent)) {
    // A label takes no focus. Its access key (Alt plus the underlined letter) moves focus to the
    // next control in tab order, usually the box it names.
    shortcut_ = MakeChild<QShortcut>(Widget());
    QObject::connect(shortcut_.data(), &QShortcut::activated, [this] { FocusNextInTabOrder(); });
}

std::string Label::Caption() const { return static_cast<LabelWidget*>(Widget())->caption.toStdString(); }

void Label::SetCaption(const std::string& caption) {
    auto* label = static_cast<LabelWidget*>(Widget());
    label->caption = Q(caption);
    label->update();
    // QKeySequence::mnemonic returns an empty sequence when the caption has no "&" letter, and an
    // empty key disables the shortcut.
    if (shortcut_) shortcut_->setKey(QKeySequence::mnemonic(label->caption));
}

// Sorts the window's controls by TabIndex, finds this one and focuses the first later control that
// is visible, enabled and takes Tab focus. It does not wrap, so with none after it nothing
// changes.
void Control::FocusNextInTabOrder() {
    std::vector<Control*> ordered = window_.Controls();
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    auto at = std::find(ordered.begin(), ordered.end(), this);
    if (at == ordered.end()) return;
    for (++at; at != ordered.end(); ++at) {
        QWidget* widget = (*at)->Widget();
        if (widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

TextBox::TextBox(Window& window, std::string name, QWidget* parent) : TextBox(window, std::move(name), parent, false) {}

namespace {

QWidget* MakeTextWidget(QWidget* parent, bool multiLine) {
    if (!multiLine) return MakeChild<QLineEdit>(parent);
    auto* edit = MakeChild<QPlainTextEdit>(parent);
    // Tab moves to the next control instead of typing a tab character into the box.
    edit->setTabChangesFocus(true);
    return edit;
}

// A one-line box never holds a line break, however its text came (typed, pasted, dropped): a
// break at the end of the text (a copied line's own) goes, each other one (CR LF, CR or LF)
// becomes one blank, so that the words on either side stay apart.
class OneLine final : public QValidator {
public:
    explicit OneLine(QObject* parent) : QValidator(parent) {}
    // Always returns Acceptable, because a bad input is rewritten in place. Example: "ab\r\ncd\n"
    // with pos 7 becomes "ab cd". The trailing "\n" is dropped, the "\r" of the CR LF pair is
    // skipped and its "\n" turns into a blank; the caret ends at 5.
    State validate(QString& input, int& pos) const override {
        if (!input.contains(u'\r') && !input.contains(u'\n')) return Acceptable;
        QString line;
        int caret = 0;
        qsizetype end = input.size();
        while (end > 0 && (input[end - 1] == u'\r' || input[end - 1] == u'\n')) --end;
        for (qsizetype i = 0; i < end; ++i) {
            const bool pair = input[i] == u'\r' && i + 1 < end && input[i + 1] == u'\n';
            if (!pair) line += input[i] == u'\r' || input[i] == u'\n' ? QChar(u' ') : input[i];
            // The caret is the length of the line built from the characters before pos, so it
            // stays after the same character when breaks shrink.
            if (i < pos) caret = static_cast<int>(line.size());
        }
        input = line;
        pos = std::min(caret, static_cast<int>(line.size()));
        return Acceptable;
    }
};

void KeepOneLine(QLineEdit* edit) {
    // Installs the validator only once. It is the edit's child, so the edit owns it.
    if (edit && !edit->validator()) edit->setValidator(MakeChild<OneLine>(edit));
}

// Both return null when the widget is the other kind, so callers choose by multiLine_.
QLineEdit* Edit(const Control& control) { return qobject_cast<QLineEdit*>(control.Widget()); }
QPlainTextEdit* Lines(const Control& control) { return qobject_cast<QPlainTextEdit*>(control.Widget()); }

// The widget keeps a line break as "\n"; the runtime's text as CR LF.
std::string WithCrLf(const QString& text) {
    std::string out;
    // Works on UTF-8 bytes; a "\n" byte never occurs inside a multibyte character, so this scan is
    // exact.
    for (char c : text.toStdString()) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

QString WithoutCr(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Drops every CR, a lone one included, so "a\rb" becomes "ab" in the widget.
        if (c != '\r') out += c;
    }
    return Q(out);
}

}  // namespace

TextBox::TextBox(Window& window, std::string name, QWidget* parent, bool multiLine)
    : Control(window, std::move(name), MakeTextWidget(parent, multiLine)), multiLine_(multiLine) {
    if (multiLine) {
        // Change fires on any change of the text, typed or set by SetText.
        QObject::connect(Lines(*this), &QPlainTextEdit::textChanged, [this] { Fire(Change, "Change"); });
    } else {
        KeepOneLine(Edit(*this));
        QObject::connect(Edit(*this), &QLineEdit::textChanged, [this] { Fire(Change, "Change"); });
    }
}

std::string TextBox::Text() const {
    return multiLine_ ? WithCrLf(Lines(*this)->toPlainText()) : Edit(*this)->text().toStdString();
}
void TextBox::SetText(const std::string& text) {
    if (multiLine_) {
        Lines(*this)->setPlainText(WithoutCr(text));
        // Leaves the caret after the last character instead of at the start that setPlainText
        // leaves.
        Lines(*this)->moveCursor(QTextCursor::End);
    } else {
        Edit(*this)->setText(Q(text));
    }
}
int TextBox::SelStart() const {
    if (multiLine_) return Lines(*this)->textCursor().selectionStart();
    // With no selection, the start is the caret position.
    return Edit(*this)->hasSelectedText() ? Edit(*this)->selectionStart() : Edit(*this)->cursorPosition();
}
void TextBox::SetSelStart(int start) {
    // A negative start raises error 380.
    if (start < 0) win::Raise(380, Name());
    if (multiLine_) {
        QTextCursor cursor = Lines(*this)->textCursor();
        // The multi-line box clamps the start to the text length before moving the cursor.
        cursor.setPosition(std::min(start, static_cast<int>(Lines(*this)->toPlainText().size())));
        Lines(*this)->setTextCursor(cursor);
        return;
    }
    Edit(*this)->setCursorPosition(start);
}
int TextBox::SelLength() const {
    if (multiLine_) return static_cast<int>(Lines(*this)->textCursor().selectedText().size());
    return static_cast<int>(Edit(*this)->selectedText().size());
}
void TextBox::SetSelLength(int length) {
    if (length < 0) win::Raise(380, Name());
    // The selection starts at the current SelStart, which is the start of any existing selection,
    // so changing the length keeps the start.
    const int start = SelStart();
    if (multiLine_) {
        QTextCursor cursor = Lines(*this)->textCursor();
        cursor.setPosition(start);
        // In the multi-line box the end is clamped to the text: for "hello" with SelStart 3, a
        // length of 10 selects the last two characters.
        cursor.setPosition(std::min(start + length, static_cast<int>(Lines(*this)->toPlainText().size())),
                           QTextCursor::KeepAnchor);
        Lines(*this)->setTextCursor(cursor);
        return;
    }
    Edit(*this)->setSelection(start, length);
}
int TextBox::MaxLength() const {
    if (multiLine_) return 0;
    const int length = Edit(*this)->maxLength();
    // 32767 is QLineEdit's default limit and stands for "no limit" here. A fresh box reports 0,
    // and setting 0 or less stores 32767. A multi-line box always reports 0 and ignores the
    // setter.
    return length >= 32767 ? 0 : length;
}
void TextBox::SetMaxLength(int length) {
    if (!multiLine_) Edit(*this)->setMaxLength(length <= 0 ? 32767 : length);
}

// --- Lists -------------------------------------------------------------------------------------

ListControl::ListControl(Window& window, std::string name, QWidget* widget)
    : Control(window, std::move(name), widget), model_(std::make_unique<QStringListModel>()) {}

// The widget still shows the model until the window's widgets go: detach it first.
ListControl::~ListControl() {
    if (auto* view = qobject_cast<QAbstractItemView*>(Widget())) view->setModel(nullptr);
    if (auto* combo = qobject_cast<QComboBox*>(Widget())) {
        // A combo box is given an empty model of its own, parented to it, rather than none at all.
        combo->setModel(std::make_unique<QStringListModel>(combo).release());
    }
}

void ListControl::AddItem(const std::string& item, int index) {
    // Index -1 appends; otherwise 0..ListCount() is valid, and any other index raises
    // InvalidProcedureCall.
    if (index < -1 || index > ListCount()) win::Raise(win::err::InvalidProcedureCall, Name());
    const int row = index < 0 ? ListCount() : index;
    const int before = ListIndex();
    {
        // A combo box picks the first item of an empty list by itself; the runtime's does not.
        QSignalBlocker quiet(Widget());
        model_->insertRows(row, 1);
        model_->setData(model_->index(row), Q(item));
        // Keeps the same item selected across the insert. Example: selection 2 and an insert at
        // row 1 gives 3; an insert at row 5 leaves 2; no selection (-1) stays -1. ListIndex and
        // SelectRow are the subclass's.
        const int kept = before < 0 ? -1 : before + (before >= row ? 1 : 0);
        if (ListIndex() != kept) SelectRow(kept);
    }
}

void ListControl::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) win::Raise(win::err::InvalidProcedureCall, Name());
    model_->removeRows(index, 1);
}

std::string ListControl::List(int index) const {
    // Reading outside the list returns an empty string instead of raising.
    if (index < 0 || index >= ListCount()) return {};
    return model_->data(model_->index(index)).toString().toStdString();
}

void ListControl::SetList(int index, const std::string& item) {
    // Writing outside the list raises error 381.
    if (index < 0 || index >= ListCount()) win::Raise(381, Name());
    model_->setData(model_->index(index), Q(item));
}

int ListControl::ListCount() const { return model_->rowCount(); }

void ListControl::Clear() { model_->setStringList({}); }

void ListControl::SetListIndex(int index) {
    // -1 clears the selection; any other index outside the list raises error 380.
    if (index < -1 || index >= ListCount()) win::Raise(380, Name());
    SelectRow(index);
}

namespace {
QListView* ViewOf(const Control& control) { return static_cast<QListView*>(control.Widget()); }

// Measures each line of a list box once. The view lays out every line again after any change (a
// line added or rewritten, another current line) and before it paints, so a list that grows while
// a long task yields would measure all its lines at every yield; the text's shaping is nearly all
// of that cost. A list box's lines are plain text in the view's font, so a line's size follows from
// its text while the font and style stay; a change of either forgets the sizes.
class MeasuredOnceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QStyle* style = option.widget != nullptr ? option.widget->style() : nullptr;
        // Forgets every size when the style or font changes, or once 4096 texts are stored. The
        // cache is keyed by text, so identical lines are measured once.
        if (style != style_ || option.font != font_ || sizes_.size() >= kMostRemembered) {
            sizes_.clear();
            style_ = style;
            font_ = option.font;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        const auto known = sizes_.constFind(text);
        if (known != sizes_.cend()) return *known;
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        sizes_.insert(text, size);
        return size;
    }

private:
    // Lines rewritten in place (a counter) leave their earlier texts behind: start again past this.
    static constexpr qsizetype kMostRemembered = 4096;
    mutable QHash<QString, QSize> sizes_;
    mutable const QStyle* style_ = nullptr;
    mutable QFont font_;
};
QComboBox* ComboOf(const Control& control) { return static_cast<QComboBox*>(control.Widget()); }
}  // namespace

ListBox::ListBox(Window& window, std::string name, QWidget* parent)
    : ListControl(window, std::move(name), MakeChild<QListView>(parent)) {
    // The selection model is created by setModel, so the currentRowChanged connection must come
    // after it. The delegate is parented to the view.
    ViewOf(*this)->setModel(&Model());
    ViewOf(*this)->setItemDelegate(std::make_unique<MeasuredOnceDelegate>(ViewOf(*this)).release());
    // Lines cannot be edited in place; items change only through the ListControl methods.
    ViewOf(*this)->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QObject::connect(ViewOf(*this)->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [this](const QModelIndex& current) {
                         // Click fires only for a real row, so clearing the selection to -1 fires
                         // nothing.
                         if (current.isValid()) Fire(Click, "Click");
                     });
}

int ListBox::ListIndex() const {
    const QModelIndex current = ViewOf(*this)->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ListBox::SelectRow(int index) {
    // -1 becomes an invalid index, which leaves no current line.
    ViewOf(*this)->setCurrentIndex(index < 0 ? QModelIndex() : Model().index(index));
}

ComboBox::ComboBox(Window& window, std::string name, QWidget* parent)
    : ListControl(window, std::move(name), MakeChild<QComboBox>(parent)) {
    ComboOf(*this)->setEditable(true);
    KeepOneLine(ComboOf(*this)->lineEdit());
    // With NoInsert, Enter in the edit field does not add the typed text to the list.
    ComboOf(*this)->setInsertPolicy(QComboBox::NoInsert);
    ComboOf(*this)->setModel(&Model());
    // Starts with no item chosen, as AddItem expects.
    ComboOf(*this)->setCurrentIndex(-1);
    QObject::connect(ComboOf(*this), &QComboBox::currentIndexChanged, [this](int index) {
        if (index >= 0) Fire(Click, "Click");
    });
    QObject::connect(ComboOf(*this), &QComboBox::editTextChanged, [this] { Fire(Change, "Change"); });
}

int ComboBox::ListIndex() const { return ComboOf(*this)->currentIndex(); }
void ComboBox::SelectRow(int index) { ComboOf(*this)->setCurrentIndex(index); }
std::string ComboBox::Text() const { return ComboOf(*this)->currentText().toStdString(); }

void ComboBox::SetText(const std::string& text) {
    // Any style but 2 just sets the edit text.
    if (style_ != 2) {
        ComboOf(*this)->setEditText(Q(text));
        return;
    }
    // In style 2 the text must match an item exactly, case included. Otherwise the setter throws
    // error 383 with the message "'Text' property is read-only".
    const int index = ComboOf(*this)->findText(Q(text), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) throw win::RuntimeError(383, "'Text' property is read-only", Name());
    ComboOf(*this)->setCurrentIndex(index);
}

void ComboBox::SetStyle(int style) {
    // Only 0 and 2 are accepted; any other value raises error 380.
    if (style != 0 && style != 2) win::Raise(380, Name());
    style_ = style;
    ComboOf(*this)->setEditable(style == 0);
    if (style == 0) {
        // The line edit an editable combo gets is given the one-line validator and NoInsert again.
        KeepOneLine(ComboOf(*this)->lineEdit());
        ComboOf(*this)->setInsertPolicy(QComboBox::NoInsert);
    }
}

// --- Buttons and containers ----------------------------------------------------------------------

CheckBox::CheckBox(Window& window, std::string name, QWidget* parent)
    : Control(window, std::move(name), MakeChild<QCheckBox>(parent)) {
    // clicked comes only from a user click or click(); setCheckState does not emit it, so SetValue
    // fires Click itself.
    QObject::connect(static_cast<QCheckBox*>(Widget()), &QCheckBox::clicked, [this] { Fire(Click, "Click"); });
}
int CheckBox::Value() const {
    switch (static_cast<QCheckBox*>(Widget())->checkState()) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 0;
    }
}
void CheckBox::SetValue(int value) {
    if (value < 0 || value > 2) win::Raise(380, Name());
    auto* box = static_cast<QCheckBox*>(Widget());
    if (value == Value()) return;
    // Tristate is turned on when 2 is set and stays on afterwards.
    box->setTristate(value == 2 || box->isTristate());
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    Fire(Click, "Click");   // setting the value clicks, as the runtime does
}
std::string CheckBox::Caption() const { return static_cast<QCheckBox*>(Widget())->text().toStdString(); }
void CheckBox::SetCaption(const std::string& caption) { static_cast<QCheckBox*>(Widget())->setText(Q(caption)); }

OptionButton::OptionButton(Window& window, std::string name, QWidget* parent)
    : Control(window, std::move(name), MakeChild<QRadioButton>(parent)) {
    QObject::connect(static_cast<QRadioButton*>(Widget()), &QRadioButton::clicked, [this] { Fire(Click, "Click"); });
}
bool OptionButton::Value() const { return static_cast<QRadioButton*>(Widget())->isChecked(); }
void OptionButton::SetValue(bool value) {
    if (value == Value()) return;
    static_cast<QRadioButton*>(Widget())->setChecked(value);
    // Only setting true fires Click. Siblings that Qt unchecks because the button is exclusive
    // within its parent fire nothing.
    if (value) Fire(Click, "Click");
}
std::string OptionButton::Caption() const { return static_cast<QRadioButton*>(Widget())->text().toStdString(); }
void OptionButton::SetCaption(const std::string& caption) {
    static_cast<QRadioButton*>(Widget())->setText(Q(caption));
}

CommandButton::CommandButton(Window& window, std::string name, QWidget* parent)
    : Control(window, std::move(name), MakeChild<QPushButton>(parent)) {
    QObject::connect(static_cast<QPushButton*>(Widget()), &QPushButton::clicked, [this] { Fire(Click, "Click"); });
}
std::string CommandButton::Caption() const { return static_cast<QPushButton*>(Widget())->text().toStdString(); }
void CommandButton::SetCaption(const std::string& caption) {
    static_cast<QPushButton*>(Widget())->setText(Q(caption));
}
// Fires Click straight through the window, without a Qt click on the widget.
void CommandButton::Press() { Fire(Click, "Click"); }

Frame::Frame(Window& window, std::string name, QWidget* parent)
    : Control(window, std::move(name), MakeChild<FrameWidget>(parent)) {}
std::string Frame::Caption() const { return static_cast<FrameWidget*>(Widget())->caption.toStdString(); }
void Frame::SetCaption(const std::string& caption) {
    static_cast<FrameWidget*>(Widget())->caption = Q(caption);
    Widget()->update();
}

Panel::Panel(Window& window, std::string name, QWidget* parent)
    : Control(window, std::move(name), MakeChild<QFrame>(parent)) {
    // Panel takes QFrame's Panel frame shape.
    static_cast<QFrame*>(Widget())->setFrameShape(QFrame::Panel);
}
void Panel::Refresh() { Widget()->repaint(); }

// --- Timer ---------------------------------------------------------------------------------------

Timer::Timer(Window& window, std::string name, QWidget* parent)
    : Control(window, std::move(name), MakeChild<QWidget>(parent)), timer_(std::make_unique<QTimer>()) {
    // The hidden placeholder widget gives the timer a place among the window's controls; it is
    // never shown and takes no focus.
    Widget()->hide();
    Widget()->setFocusPolicy(Qt::NoFocus);
    // The QTimer has no Qt parent; timer_ owns it.
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Fire(OnTimer, "Timer"); });
}
// Stops the timer before timer_ frees it, so no timeout arrives mid-destruction.
Timer::~Timer() { timer_->stop(); }
int Timer::Interval() const { return timer_->interval(); }
void Timer::SetInterval(int milliseconds) {
    // Intervals outside 0..65535 raise error 380; an interval of 0 keeps the timer stopped.
    if (milliseconds < 0 || milliseconds > 65535) win::Raise(380, Name());
    timer_->setInterval(milliseconds);
    Restart();
}
void Timer::SetTimerEnabled(bool enabled) {
    timerEnabled_ = enabled;
    Restart();
}
void Timer::Restart() {
    // Runs only while enabled with a positive interval. start() begins the countdown again from
    // the full interval, so setting Interval or Enabled on a running timer restarts it.
    if (timerEnabled_ && timer_->interval() > 0) {
        timer_->start();
    } else {
        timer_->stop();
    }
}

}  // namespace forms
