/*
 * Builds the Release window and keeps its parts in step: a field list with a panel per field, a
 * template picker, the screenshot strip and the status bar. openForSection must come before
 * loadValues, which fills the panels made for the section. Moving between fields ends in
 * switchToField, which hides the panel shown before and shows the new one. A dropped file goes
 * from MediaDrop through fillFromMedia and applyFills into the panels, while what a release keeps
 * besides its fields gathers in m_extras. Edits emit changed, which refreshes the title.
 */
#include "generator/release_form.h"

#include "core/file_io.h"
#include "generator/drop_highlight.h"
#include "generator/field_fill.h"
#include "generator/field_panel.h"
#include "generator/form_keyboard.h"
#include "generator/form_placement.h"
#include "generator/form_torrent.h"
#include "generator/media_drop.h"
#include "generator/media_fill.h"
#include "generator/release_file.h"
#include "generator/release_saver.h"
#include "generator/shot_panel.h"
#include "generator/torrent_bar.h"
#include "generator/value_picker.h"
#include "platform/data_opener.h"
#include "platform/message_boxes.h"
#include "platform/shell_opener.h"
#include "widgets/desktop_look.h"
#include "widgets/focus_selection.h"
#include "widgets/status_line.h"
#include "widgets/window_sizing.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace relquill {

namespace {

// Also decides the height of the controls: layOutButtonBar leaves 4 pixels above and below them,
// so 31 gives 23.
constexpr int kButtonBarHeight = 31;

// The bar between the field list and the panels: plain silver. Painted by hand rather than through a
// style sheet, which would restyle every one of the hundreds of controls below the splitter.
class SilverHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(192, 192, 192)); }
};

// QSplitter makes its handles through the virtual createHandle, so a subclass is needed to get a
// SilverHandle in.
class FieldSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle* createHandle() override { return new SilverHandle(orientation(), this); }
};

} // namespace

// Some initialisers use members set before them: the buttons need m_buttonBar, the list and the
// panel area need m_splitter, and FormTorrent dereferences m_torrentBar. C++ initialises in the
// order of declaration, so the class has to declare those members first.
ReleaseForm::ReleaseForm(NamedValues& values, ShellOpener& shell, FileDialogs& dialogs, MessageBoxes& boxes,
                         QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_values(values)
    , m_shell(shell)
    , m_boxes(boxes)
    , m_saver(std::make_unique<ReleaseSaver>(values, dialogs, boxes))
    , m_picker(new ValuePicker(this))
    , m_buttonBar(new QWidget(this))
    , m_rules(new QPushButton(QStringLiteral("правила"), m_buttonBar))
    , m_save(new QPushButton(QStringLiteral("сохранить"), m_buttonBar))
    , m_cancel(new QPushButton(QStringLiteral("отмена"), m_buttonBar))
    , m_templates(new QComboBox(m_buttonBar))
    , m_generate(new QPushButton(QStringLiteral("генерировать"), m_buttonBar))
    , m_splitter(new FieldSplitter(Qt::Horizontal, this))
    , m_fieldList(new QListWidget(m_splitter))
    , m_panelArea(new QWidget(m_splitter))
    , m_media(new MediaDrop(this))
    , m_shots(new ShotPanel(
          values, dialogs, boxes, shell, [this] { return shotsTarget(); },
          [this] { return m_releaseFilePath; }, this))
    , m_torrentBar(new TorrentBar(this))
    , m_torrent(new FormTorrent(*this, values, dialogs, boxes, *m_torrentBar)) {
    setFont(classicFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    move(35, 105); // where the frame goes
    setOuterSize(*this, {523, 386}, WindowFrame::Sizeable);

    m_buttonBar->setFixedHeight(kButtonBarHeight);
    m_templates->setEditable(false);
    m_templates->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The template picker's handler below enables it once an entry is chosen.
    m_generate->setEnabled(false);
    layOutButtonBar();
    // "генерировать" is wider than its 80 pixels in a fallback font.
    for (QPushButton* button : {m_rules, m_save, m_cancel, m_generate})
        fitFontToWidth(button);

    m_fieldList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fieldList->setSortingEnabled(false);
    showFocusInSelection(*m_fieldList);
    m_splitter->setHandleWidth(2);
    m_splitter->setChildrenCollapsible(false);
    // Extra width goes to the panels; the field list keeps its own when the window grows.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // The 2 is the handle's width: a form 515 pixels wide inside splits into 200 for the list and
    // 313 for the panels.
    m_splitter->setSizes({200, width() - 200 - 2});
    // No layout places the panels, so eventFilter has to follow this area's size for them.
    m_panelArea->installEventFilter(this);

    // The author line, and the messages of MediaInfo, the screenshots, the torrent and saving: never cut
    // off at the window's edge nor under the torrent's progress.
    auto* statusBar = new StatusLine(this);
    statusBar->setSizeGripEnabled(true);
    statusBar->addPermanentWidget(m_torrentBar);
    // One object under two members: m_statusLine takes the resting text, m_statusBar the passing
    // messages.
    m_statusLine = statusBar;
    m_statusBar = statusBar;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_buttonBar);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_shots);
    layout->addWidget(statusBar);

    // Comes from choices made in the list itself, as the form blocks the list's signals while it
    // changes the row. The model then has to learn the position, so that next and previous go on
    // from the chosen row.
    connect(m_fieldList, &QListWidget::currentRowChanged, this, [this](int row) {
        switchToField(row);
        m_model.setNavigationPosition(row);
    });
    connect(m_templates, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        m_templatePath = m_model.templatePathFor(m_templates->itemText(index).toStdString());
        // The name is saved with the release as an extra, which is why picking a template counts
        // as a change.
        m_extras.templateName = m_templates->itemText(index).toStdString();
        m_generate->setEnabled(true);
        emit changed();
    });
    connect(m_rules, &QPushButton::clicked, this, &ReleaseForm::openRules);
    // The button goes through the signal rather than straight to saveNow, so anything else that
    // raises saveRequested saves in the same way.
    connect(m_save, &QPushButton::clicked, this, &ReleaseForm::saveRequested);
    connect(this, &ReleaseForm::saveRequested, this, &ReleaseForm::saveNow);
    connect(this, &ReleaseForm::changed, this, &ReleaseForm::showTitle);
    // A pick makes a round trip: a panel asks through the form, the picker answers with picked,
    // and setPicked finds the asking panel by m_pickField.
    connect(this, &ReleaseForm::pickRequested, m_picker, &ValuePicker::pick);
    connect(m_picker, &ValuePicker::picked, this, &ReleaseForm::setPicked);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close); // a closed form is only hidden
    connect(m_generate, &QPushButton::clicked, this, [this] {
        emit generateRequested();
        showMinimized();
    });
    connect(m_media, &MediaDrop::started, this, [this](const QString& name) {
        m_statusBar->showMessage(QStringLiteral("MediaInfo: читаю %1…").arg(name));
    });
    connect(m_media, &MediaDrop::finished, this, &ReleaseForm::fillFromMedia);
    new DropHighlight(*this, *m_media);
    // Hooked to started and not to dropped: MediaDrop emits dropped before it stores the path, so
    // lastPath() would still give the previous file there.
    connect(m_media, &MediaDrop::started, m_shots, [this] { m_shots->setMediaPath(m_media->lastPath()); });
    connect(m_shots, &ShotPanel::told, this, [this](const QString& text) { m_statusBar->showMessage(text); });
    connect(m_shots, &ShotPanel::shotsReady, this, &ReleaseForm::fillShots);
    // What the release file keeps besides the values.
    connect(m_media, &MediaDrop::dropped, this, [this](const QString& path) {
        // The change is made on a copy, so m_extras still holds the old state when noteExtras
        // receives the new one.
        ReleaseExtras extras = m_extras;
        extras.mediaPath = path.toStdString();
        noteExtras(extras);
    });
    // A second slot on the same signal: Qt runs slots in the order of connecting, so fillShots has
    // already had this text.
    connect(m_shots, &ShotPanel::shotsReady, this, [this](const QString& bbcode) {
        ReleaseExtras extras = m_extras;
        extras.shots = bbcode.toStdString();
        noteExtras(extras);
    });
    connect(m_media, &MediaDrop::dropped, m_torrent, &FormTorrent::setDropped);
    connect(m_torrent, &FormTorrent::status, m_statusBar,
            [this](const QString& text) { m_statusBar->showMessage(text); });
    useFormKeyboard(*this);
    fitFormToScreens(*this);
}

ReleaseForm::~ReleaseForm() = default;

// Rebuilds the form for a section: the old panels go, the model reads the section, and panels,
// list and templates are made anew from it. The steps that look at the finished widgets, such as
// watching for drops and the Tab order, have to follow the making of the panels.
void ReleaseForm::openForSection(const QString& section) {
    // A form without a parent has its own task-bar button already.
    clearFields();
    m_model.open(m_values, section.toStdString(),
                 {[this](const std::string& line) {
                      m_authorLine = QString::fromStdString(line); // from a shared section pack: plain text
                      m_statusLine->setRestingText(m_authorLine);
                  },
                  [this](const std::string& caption) {
                      m_caption = QString::fromStdString(caption);
                      showTitle();
                  }});

    const std::vector<FieldDefinition>& fields = m_model.fields();
    m_panels.reserve(fields.size());
    {
        // Keeps row changes during the filling from reaching switchToField before all panels
        // exist; moveTo(0) shows the first one afterwards.
        const QSignalBlocker blocker(m_fieldList);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            auto* panel = new FieldPanel(m_panelArea);
            panel->setGeometry(m_panelArea->rect());
            panel->init(fields[i], m_model.programFolder());
            // The field's place in m_panels, captured by value because the loop variable is gone
            // when a pick is asked for.
            const int number = static_cast<int>(i);
            connect(panel, &FieldPanel::nextField, this, [this] { moveTo(m_model.next()); });
            connect(panel, &FieldPanel::previousField, this, [this] { moveTo(m_model.previous()); });
            connect(panel, &FieldPanel::pickRequested, this, [this, number](const QString& path) {
                // Set before the signal goes out, because setPicked looks here for the field that
                // gets the answer.
                m_pickField = number;
                emit pickRequested(path);
            });
            watchForChanges(panel);
            m_panels.push_back(panel);
            m_fieldList->addItem(QString::fromStdString(fields[i].name));
        }
    }

    {
        // An empty combo box makes its first added item current. Unblocked, that would count as a
        // pick and enable the generate button before the member chose anything.
        const QSignalBlocker blocker(m_templates);
        m_templates->clear();
        for (const std::string& name : m_model.templateNames())
            m_templates->addItem(QString::fromStdString(name));
        m_templates->setCurrentIndex(-1); // nothing is picked until the member picks
    }
    layOutButtonBar();

    // moveTo blocks the signal whose handler would tell the model, so the position is set
    // separately.
    m_model.setNavigationPosition(0);
    moveTo(0);
    // watch reaches only widgets that exist at the call, so it has to follow the making of the
    // panels.
    m_media->watch(this);
    m_shots->setVisible(shotsTarget() != nullptr); // a section without screenshots has no strip
    // Tab goes from the field list into the field shown beside it (the panels were made last).
    QWidget* previous = m_fieldList;
    for (FieldPanel* panel : m_panels) {
        // A panel may lack either control. With both present the chain runs list, input 0, plus 0,
        // input 1, plus 1 and so on.
        for (QWidget* control : {panel->inputControl(), static_cast<QWidget*>(panel->plusButton())}) {
            if (control) {
                setTabOrder(previous, control);
                previous = control;
            }
        }
    }
    m_shots->moveToEndOfFocusChain();
    m_torrentBar->comeLastInTabOrder();
    // Starts from empty extras, so nothing of a release opened before is saved into this one;
    // loadValues fills them again from a file.
    m_extras = {};
    markUnmodified();
}

// The accessors give null for a control the panel does not have, so only what is there gets
// connected.
void ReleaseForm::watchForChanges(FieldPanel* panel) {
    if (QLineEdit* edit = panel->edit())
        connect(edit, &QLineEdit::textChanged, this, &ReleaseForm::changed);
    if (QComboBox* combo = panel->comboBox())
        connect(combo, &QComboBox::currentTextChanged, this, &ReleaseForm::changed);
    if (QPlainTextEdit* memo = panel->memo())
        connect(memo, &QPlainTextEdit::textChanged, this, &ReleaseForm::changed);
}

void ReleaseForm::clearFields() {
    for (FieldPanel* panel : m_panels)
        delete panel;
    m_panels.clear();
    // Both numbers index m_panels and are void once it is emptied. A leftover m_pickField would
    // send a late pick into a field of the next section.
    m_shown = -1;
    m_pickField = -1;
    // Clearing the list changes its current row, which would otherwise call switchToField.
    const QSignalBlocker blocker(m_fieldList);
    m_fieldList->clear();
}

// Selects the row and shows the panel for moves that start in the form. The list's signal is
// blocked so the switch happens once, and the direct call also covers a row that was current
// already, for which no signal would come.
void ReleaseForm::moveTo(int field) {
    {
        const QSignalBlocker blocker(m_fieldList);
        m_fieldList->setCurrentRow(field);
    }
    switchToField(field);
}

// Numbers outside the fields are allowed: -1, the list's value for no current row, hides the old
// panel and shows none.
void ReleaseForm::switchToField(int field) {
    if (m_shown >= 0 && m_shown < fieldCount())
        m_panels[static_cast<std::size_t>(m_shown)]->hideField();
    m_shown = field;
    if (field >= 0 && field < fieldCount())
        m_panels[static_cast<std::size_t>(field)]->showField();
}

void ReleaseForm::loadValues(const QString& releaseFilePath) {
    m_releaseFilePath = releaseFilePath;
    const std::filesystem::path file = pathFromUtf8(releaseFilePath.toStdString());
    // A field whose key is missing from the file gets "", so nothing typed or loaded earlier stays
    // behind.
    for (FieldPanel* panel : m_panels)
        panel->setValue(QString::fromStdString(readReleaseValue(file, panel->definition().identifier)));
    m_extras = readReleaseExtras(file);
    applyExtras();
    // Comes last, since setting the values can emit changed through the connections of
    // watchForChanges.
    markUnmodified();
}

void ReleaseForm::setPicked(const QString& value) {
    // With -1 no field has asked for a pick, and the value is dropped.
    if (m_pickField >= 0 && m_pickField < fieldCount())
        m_panels[static_cast<std::size_t>(m_pickField)]->setPicked(value);
}

std::vector<std::string> ReleaseForm::fieldIdentifiers() const {
    return m_model.fieldIdentifiers();
}

// The field is chosen by the named value "index", not by an argument, so the caller has to set it
// first. With 3 fields, 0 to 2 give a value and anything else gives "".
std::string ReleaseForm::fieldValue() const {
    const long long index = m_values.number("index");
    if (index < 0 || index >= fieldCount())
        return {};
    return m_panels[static_cast<std::size_t>(index)]->value().toStdString();
}

std::string ReleaseForm::templatePath() const {
    return m_templatePath;
}

std::string ReleaseForm::titleMask() const {
    return m_model.section().titleMask;
}

std::string ReleaseForm::newTopicAddress() const {
    return m_model.section().newTopicAddress;
}

std::string ReleaseForm::sectionName() const {
    return m_model.section().name;
}

// The author line even while a message covers it; mediaStatus gives the message.
QString ReleaseForm::statusText() const {
    return m_authorLine;
}

void ReleaseForm::openRules() {
    openRulesFromData(m_shell, m_boxes, QString::fromStdString(m_model.section().rules),
                      programFolderOf(m_values));
}

void ReleaseForm::layOutButtonBar() {
    // Left to right, 4 pixels from the bar's edges and 10 between controls.
    const int height = kButtonBarHeight - 8;
    // The left edges come to 4, 84, 164, 244 and 399, and the last button ends at 479.
    int left = 4;
    const std::pair<QWidget*, int> controls[] = {
        {m_rules, 70}, {m_save, 70}, {m_cancel, 70}, {m_templates, 145}, {m_generate, 80}};
    for (const auto& [control, width] : controls) {
        control->setGeometry(left, 4, width, height);
        left += width + 10;
    }
}

bool ReleaseForm::eventFilter(QObject* watched, QEvent* event) {
    // Every panel fills the area right of the field list.
    if (watched == m_panelArea && event->type() == QEvent::Resize) {
        for (FieldPanel* panel : m_panels)
            panel->setGeometry(m_panelArea->rect());
    }
    // The resize is only observed: it still goes on to the area itself.
    return QWidget::eventFilter(watched, event);
}

QString ReleaseForm::mediaStatus() const {
    return m_statusBar->currentMessage();
}

void ReleaseForm::fillFromMedia(const MediaReading& reading) {
    QString status = QString::fromStdString(mediaStatusText(reading));
    // A folder without video or sound still has a size to give.
    const bool sizeOnly = reading.failure == MediaFailure::FolderWithoutMedia;
    // Any other failure has no properties to fill from, so the fields stay as they are and only
    // the reason is shown.
    if (reading.failure != MediaFailure::None && !sizeOnly) {
        m_statusBar->showMessage(status);
        return;
    }
    const std::vector<MediaFill> fills = mediaFills(m_model.fields(), reading.properties);
    // A folder with only a size is left out of this remark, as no media data was found that a
    // field could have missed.
    if (fills.empty() && !sizeOnly)
        status += QStringLiteral(" — в разделе нет полей для этих данных");
    // The text that comes back is added to the reading's own status, so both appear as one
    // message.
    status += applyFills(fills, QStringLiteral("MediaInfo"));
    m_statusBar->showMessage(status);
}

// Panels and definitions go in together because a fill's field number indexes both; openForSection
// makes one panel per definition, in the same order.
QString ReleaseForm::applyFills(const std::vector<MediaFill>& fills, const QString& caption) {
    return fillFields(m_panels, m_model.fields(), fills, m_boxes, caption);
}

void ReleaseForm::setTorrentSupport(TorrentSupport* support) {
    m_torrent->setSupport(support);
}

void ReleaseForm::setShotModule(ModuleShotTaker* module) {
    m_shots->setModule(module);
}

} // namespace relquill
