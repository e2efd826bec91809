#include "generator/section_chooser.h"

#include "core/file_io.h"
#include "generator/section_catalogue.h"
#include "widgets/desktop_look.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>

namespace relquill {

SectionChooser::SectionChooser(QString programFolder, QWidget* parent)
    : QWidget(parent)
    , m_programFolder(std::move(programFolder))
    , m_list(new QComboBox(this))
    , m_create(new QPushButton(QStringLiteral("создать"), this)) {
    setFixedSize(271, 60);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFont(classicFont());

    m_list->setEditable(false);
    m_list->setGeometry(10, 20, 170, 21);
    m_list->setToolTip(QStringLiteral("выберите раздел в котором хотите создать релиз"));
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    m_create->setGeometry(185, 20, 70, 20);
    m_create->setToolTip(QStringLiteral("нажмите, чтобы открыть окно релиза"));
    m_create->setEnabled(false);

    // Any pick enables "создать" for good; picking alone opens nothing.
    connect(m_list, &QComboBox::activated, this, [this](int) { m_create->setEnabled(true); });
    connect(m_create, &QPushButton::clicked, this, [this] {
        if (m_list->currentIndex() >= 0)
            emit createRequested(m_list->currentText());
    });
}

void SectionChooser::fill() {
    const QSignalBlocker blocker(m_list);
    for (const std::string& name : catalogueSections(pathFromUtf8(m_programFolder.toStdString())))
        m_list->addItem(QString::fromStdString(name));
    m_list->setCurrentIndex(-1); // nothing picked until the member picks
}

void SectionChooser::mousePressEvent(QMouseEvent* event) {
    // Presses that a child ignores (a right click on the button, a click on a disabled one) travel up
    // to the panel: only a press on the panel's own surface counts.
    if (event->button() == Qt::RightButton && childAt(event->position().toPoint()) == nullptr)
        emit openRequested();
    QWidget::mousePressEvent(event);
}

} // namespace relquill
