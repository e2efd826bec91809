#include "generator/field_panel.h"

#include "core/file_io.h"
#include "media/media_template.h"
#include "widgets/desktop_look.h"
#include "widgets/editor_text.h"
#include "widgets/fixed_colours.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>

namespace relquill {

namespace {

constexpr int kCaptionHeight = 17;
constexpr int kControlTop = kCaptionHeight + 10;
constexpr int kSideMargin = 30;
constexpr int kHelpHeight = 152;
constexpr int kCutNoteHeight = 28;

// At most `longest` code units, never half of a character that takes two.
QString fittedLine(const QString& text, int longest) {
    if (text.size() <= longest)
        return text;
    QString kept = text.left(longest);
    if (kept.back().isHighSurrogate())
        kept.chop(1);
    return kept;
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// MediaInfo's report sets its values in columns: they line up only in a fixed-width font and unwrapped.
void showAsReport(QWidget* control, QPlainTextEdit* memo) {
    control->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    if (memo)
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
}

} // namespace

FieldPanel::FieldPanel(QWidget* parent)
    : QWidget(parent)
    , m_caption(new QLabel(QStringLiteral("Caption"), this))
    , m_help(new QLabel(QStringLiteral("Hint"), this)) {
    setFont(classicFont());
    QWidget::hide();
    // Captions and hints come from shared section packs: shown as written, never as markup.
    m_caption->setTextFormat(Qt::PlainText);
    m_help->setTextFormat(Qt::PlainText);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_caption->setGeometry(0, 0, width(), kCaptionHeight);
    m_help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_help->setWordWrap(true);
    m_help->setGeometry(kSideMargin, kControlTop + 20 + 10, width() - 2 * kSideMargin, kHelpHeight);
}

void FieldPanel::init(const FieldDefinition& field, const std::filesystem::path& programFolder) {
    // A form holds hundreds of panels, so a panel builds only the input control of its own kind (the
    // other two would stay hidden for ever) and its "+" only when the field takes several values.
    m_field = field;
    m_caption->setText(QString::fromStdString(field.name));
    const int width = this->width() - 2 * kSideMargin;
    if (field.kind == FieldKind::Word) {
        m_edit = new QLineEdit(this);
        m_edit->setGeometry(kSideMargin, kControlTop, width, 20);
    } else if (field.kind == FieldKind::Combobox) {
        m_combo = new QComboBox(this);
        m_combo->setEditable(true);
        m_combo->setInsertPolicy(QComboBox::NoInsert); // Enter moves on; it never adds to the list
        m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_combo->setGeometry(kSideMargin, kControlTop, width, 21);
        const std::filesystem::path listFile = programFolder / pathFromUtf8(field.listFile);
        m_listPath = QString::fromStdString(pathToUtf8(listFile));
        QStringList items;
        for (const std::string& value : readListFile(listFile))
            items << QString::fromStdString(value);
        // A plain string model keeps long lists light.
        m_combo->setModel(new QStringListModel(items, m_combo));
        m_combo->setCurrentIndex(-1);
        m_combo->setEditText(QString());
    } else if (field.kind == FieldKind::Text) {
        m_memo = new QPlainTextEdit(this);
        m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_memo->setGeometry(kSideMargin, kControlTop, width, 175);
        m_memo->setTabChangesFocus(true); // Tab goes on to the next control, as in every field
    }
    if (QLineEdit* line = m_edit ? m_edit : m_combo ? m_combo->lineEdit() : nullptr) {
        // Typing and pasting stop at the limit (Qt cuts what goes past it and says so); typing the
        // value shorter again takes the note away.
        line->setMaxLength(kLongestLineValue);
        connect(line, &QLineEdit::inputRejected, this, [this] { showCutNote(true); });
        connect(line, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (text.size() < kLongestLineValue)
                showCutNote(false);
        });
    }
    QWidget* control = inputControl();
    if (control)
        control->installEventFilter(this);
    if (control && isMediaReportTemplate(field.media))
        showAsReport(control, m_memo);
    m_helpTop = control ? control->y() + control->height() + 10 : 10;
    m_help->move(kSideMargin, m_helpTop);
    applyWidthRule();
    if (field.multiple) {
        m_plus = new QPushButton(QStringLiteral("+"), this);
        QFont bold = font();
        bold.setBold(true);
        m_plus->setFont(bold);
        m_plus->setGeometry(m_combo ? m_combo->width() + 35 : 345, kControlTop, 21, 21);
        connect(m_plus, &QPushButton::clicked, this, [this] { emit pickRequested(m_listPath); });
    }
    m_help->setText(QString::fromStdString(field.hint));
}

QWidget* FieldPanel::inputControl() const {
    if (!m_field.kind)
        return nullptr;
    switch (*m_field.kind) {
    case FieldKind::Word:
        return m_edit;
    case FieldKind::Combobox:
        return m_combo;
    case FieldKind::Text:
        return m_memo;
    }
    return nullptr;
}

void FieldPanel::showField() {
    QWidget::show();
    if (QWidget* control = inputControl())
        control->setFocus(Qt::OtherFocusReason);
}

void FieldPanel::hideField() {
    QWidget::hide();
}

QString FieldPanel::controlText() const {
    if (!m_field.kind)
        return {};
    switch (*m_field.kind) {
    case FieldKind::Word:
        return m_edit->text();
    case FieldKind::Combobox:
        return m_combo->currentText();
    case FieldKind::Text:
        return editorText(*m_memo);
    }
    return {};
}

void FieldPanel::setControlText(const QString& text) {
    if (!m_field.kind)
        return;
    switch (*m_field.kind) {
    case FieldKind::Word:
    case FieldKind::Combobox:
        setLineText(text);
        break;
    case FieldKind::Text: {
        // The model keeps CR LF line ends; the editor keeps one "\n" per paragraph.
        QString plain = text;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_memo->setPlainText(plain);
        showFromTheStart();
        break;
    }
    }
}

void FieldPanel::setLineText(const QString& text) {
    const QString fitted = fittedLine(text, kLongestLineValue);
    if (m_edit)
        m_edit->setText(fitted);
    else if (m_combo)
        m_combo->setEditText(fitted);
    showFromTheStart();
    showCutNote(fitted.size() < text.size());
}

// A value put in (a release file, a MediaInfo report, a fill) is read from its top left: the caret at
// its start, neither scrolled down nor to the right.
void FieldPanel::showFromTheStart() {
    if (m_memo) {
        m_memo->moveCursor(QTextCursor::Start);
        m_memo->horizontalScrollBar()->setValue(0);
        m_memo->verticalScrollBar()->setValue(0);
    } else if (QLineEdit* line = m_edit ? m_edit : m_combo ? m_combo->lineEdit() : nullptr) {
        line->setCursorPosition(0);
    }
}

void FieldPanel::showCutNote(bool cut) {
    if (!cut && !m_cutNote)
        return;
    if (!m_cutNote) {
        m_cutNote = new QLabel(
            QStringLiteral("Значение длиннее %1 знаков обрезано до %1 знаков.").arg(kLongestLineValue), this);
        m_cutNote->setTextFormat(Qt::PlainText);
        m_cutNote->setWordWrap(true);
        QPalette palette = m_cutNote->palette();
        palette.setColor(QPalette::WindowText,
                         readableTextOn(QColor(0xA0, 0, 0), palette.color(QPalette::Window)));
        m_cutNote->setPalette(palette);
        m_cutNote->setGeometry(kSideMargin, m_helpTop, width() - 2 * kSideMargin, kCutNoteHeight);
    }
    m_cutNote->setVisible(cut);
    m_help->move(kSideMargin, m_helpTop + (cut ? kCutNoteHeight : 0));
}

QString FieldPanel::cutNote() const {
    return m_cutNote && !m_cutNote->isHidden() ? m_cutNote->text() : QString();
}

void FieldPanel::setValue(const QString& value) {
    FieldModel model(m_field.kind);
    model.setControlText(controlText().toStdString());
    model.setValue(value.toStdString());
    setControlText(QString::fromStdString(model.controlText()));
}

void FieldPanel::setPicked(const QString& value) {
    if (m_field.kind == FieldKind::Combobox)
        setLineText(value);
}

void FieldPanel::replaceValue(const QString& value) {
    setControlText(value);
}

QString FieldPanel::value() const {
    FieldModel model(m_field.kind);
    model.setControlText(controlText().toStdString());
    return QString::fromStdString(model.value());
}

void FieldPanel::applyWidthRule() {
    const int w = width() - 2 * kSideMargin;
    m_caption->resize(width(), kCaptionHeight);
    if (QWidget* control = inputControl())
        control->resize(w, control->height());
    m_help->resize(w, kHelpHeight);
    if (m_cutNote)
        m_cutNote->resize(w, kCutNoteHeight);
}

void FieldPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidthRule();
}

bool FieldPanel::eventFilter(QObject* watched, QEvent* event) {
    if (m_combo && m_plus && watched == m_combo && event->type() == QEvent::Resize)
        m_plus->move(m_combo->width() + 35, m_plus->y());
    if (event->type() != QEvent::KeyPress || !m_field.kind)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    const int k = key->key();
    void (FieldPanel::*raise)() = nullptr;
    switch (*m_field.kind) {
    case FieldKind::Word:
        if (watched != m_edit)
            break;
        if (k == Qt::Key_Down || isEnter(k))
            raise = &FieldPanel::nextField;
        else if (k == Qt::Key_Up)
            raise = &FieldPanel::previousField;
        break;
    case FieldKind::Combobox:
        // The combo box holds the focus and hands keys to its text line itself.
        if (watched != m_combo)
            break;
        if (isEnter(k))
            raise = &FieldPanel::nextField;
        break;
    case FieldKind::Text:
        if (watched != m_memo)
            break;
        if (ctrl && k == Qt::Key_Down)
            raise = &FieldPanel::nextField;
        else if (ctrl && k == Qt::Key_Up)
            raise = &FieldPanel::previousField;
        break;
    }
    if (!raise)
        return QWidget::eventFilter(watched, event);
    emit(this->*raise)();
    // Tab and Shift+Tab are left to the window, so that a keyboard user reaches every control of the
    // form; the arrows and Enter move between fields and then go on to the control as usual.
    return false;
}

} // namespace relquill
