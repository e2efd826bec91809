#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace relquill {

class MessageBoxes;
class SecretStore;

// "Настройки торрента": the tracker's announce address, typed once and kept in the desktop's secret
// store beside the forum password (never in config.ini). The address carries the member's personal
// key, so the field hides it and no message repeats it. The dialog is modeless: it never holds up the
// window that opened it, and every answer of the store comes later.
class AnnounceDialog : public QDialog {
    Q_OBJECT
public:
    AnnounceDialog(SecretStore& secrets, MessageBoxes& boxes, QWidget* parent = nullptr);

    // kAnnounceSecretKey.
    static QString secretKey();

    // Shows the dialog in front, with the stored address once the store gives it.
    void showForEditing();

    QLineEdit* addressEdit() const { return m_address; }
    QPushButton* saveButton() const { return m_save; }

signals:
    // The address was stored (or removed, when the field was emptied).
    void saved();

private:
    void save();
    void setBusy(bool busy);

    SecretStore& m_secrets;
    MessageBoxes& m_boxes;
    QLineEdit* m_address;
    QPushButton* m_save;
    QPushButton* m_cancel;
    QLabel* m_note;
    unsigned m_reading = 0; // the latest read; an older answer is ignored
};

} // namespace relquill
