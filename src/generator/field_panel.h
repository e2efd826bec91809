#pragma once

#include "generator/field_definition.h"
#include "generator/field_model.h"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace relquill {

// The editor of one field: a caption, the input control of the field's kind, a help text and, for
// fields that take several values, a "+" button that asks for the value picker.
//
// A one-line control lays its whole text out at every key: a value of millions of characters (from a
// shared release file or the clipboard) would hold the window for minutes. Its values are kept to
// kLongestLineValue characters, the longest line a post holds, and the panel says so when one is cut.
class FieldPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongestLineValue = kLongestFieldLine; // characters (UTF-16 code units)

    explicit FieldPanel(QWidget* parent = nullptr);

    // Builds the panel for `field`, once; list files are read from inside `programFolder`.
    void init(const FieldDefinition& field, const std::filesystem::path& programFolder);

    // Makes the panel visible and gives the keyboard focus to its input control.
    void showField();
    void hideField();

    void setValue(const QString& value);
    void setPicked(const QString& value);
    // Replaces whatever the input control holds (a memo too, which `setValue` appends to).
    void replaceValue(const QString& value);
    QString value() const;

    const FieldDefinition& definition() const { return m_field; }
    std::optional<FieldKind> kind() const { return m_field.kind; }
    // The list file as the picker opens it: inside the program folder; "" for fields without a list.
    QString listFilePath() const { return m_listPath; }
    // The visible input control, or nullptr for a field of no kind.
    QWidget* inputControl() const;

    // The controls; the input controls of other kinds and the "+" of a single-value field are nullptr.
    QLabel* captionLabel() const { return m_caption; }
    QLabel* helpLabel() const { return m_help; }
    QLineEdit* edit() const { return m_edit; }
    QComboBox* comboBox() const { return m_combo; }
    QPlainTextEdit* memo() const { return m_memo; }
    QPushButton* plusButton() const { return m_plus; }
    // What the panel says under its control after a value was cut; empty while nothing was.
    QString cutNote() const;

signals:
    void pickRequested(const QString& listFilePath);
    void nextField();
    void previousField();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyWidthRule();
    QString controlText() const;
    void setControlText(const QString& text);
    void setLineText(const QString& text);
    void showCutNote(bool cut);
    void showFromTheStart();

    FieldDefinition m_field;
    QString m_listPath;
    QLabel* m_caption;
    QLineEdit* m_edit = nullptr;
    QComboBox* m_combo = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QPushButton* m_plus = nullptr;
    QLabel* m_help;
    QLabel* m_cutNote = nullptr; // made the first time a value is cut
    int m_helpTop = 0;
};

} // namespace relquill
