#pragma once

#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

class QTranslator;

namespace relquill {

// Qt's own texts (standard buttons, file dialogs, editors' context menus) in the member's language:
// the catalogues of the Qt installation for `locale` are installed for as long as this object lives.
// A language without catalogues leaves Qt's English texts.
class QtTranslations {
public:
    explicit QtTranslations(const QLocale& locale = QLocale::system());
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // The catalogues found and installed, by base name ("qt", "qtbase", ...).
    const std::vector<QString>& installed() const { return m_names; }

private:
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    std::vector<QString> m_names;
};

} // namespace relquill
