#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace relquill {

// The small tool window that a field's "+" button opens: it offers the lines of the field's list file,
// lets the member mark any number of them by clicking, and on "OK" hands the marked values, joined with
// ", ", to whoever opened it last. Not modal; "OK" is the only way to close it. One per Release form,
// created hidden with it (pass the form as parent so it dies with the form).
class ValuePicker : public QDialog {
    Q_OBJECT
public:
    explicit ValuePicker(QWidget* parent = nullptr);

    QStringList values() const;    // the values offered, in list order
    QList<int> markedRows() const; // the marked values' rows, ascending
    QString result() const;        // what "OK" would hand over now

public slots:
    // Reloads the values from the list file (a missing file or "" gives an empty list), clears every
    // mark and shows the window.
    void pick(const QString& listFilePath);
    // The "OK" button: raises `picked` with the result, then hides the window.
    void accept() override;
    // Escape and the like: the window stays open, only "OK" closes it.
    void reject() override {}

signals:
    void picked(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QListWidget* m_list;
    QPushButton* m_ok;
};

} // namespace relquill
