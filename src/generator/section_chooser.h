#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QPushButton;

namespace relquill {

// The panel at the top of the main window on which the member picks a catalogue section and asks for
// a Release form. A right-button press on the panel itself asks to open a release file instead.
class SectionChooser : public QWidget {
    Q_OBJECT
public:
    explicit SectionChooser(QString programFolder, QWidget* parent = nullptr);

    // Lists the catalogue's sections in file order; called once at start-up.
    void fill();

    QComboBox* sectionList() const { return m_list; }
    QPushButton* createButton() const { return m_create; }

signals:
    void createRequested(const QString& section);
    void openRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_programFolder;
    QComboBox* m_list;
    QPushButton* m_create;
};

} // namespace relquill
