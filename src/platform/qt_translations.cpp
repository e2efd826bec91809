#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace relquill {

namespace {
// "qt" gathers the catalogues of Qt's modules that the program uses; "qtbase" alone serves an
// installation without that meta-catalogue.
constexpr const char* kCatalogues[] = {"qt", "qtbase"};
} // namespace

QtTranslations::QtTranslations(const QLocale& locale) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : kCatalogues) {
        auto translator = std::make_unique<QTranslator>();
        const QString base = QString::fromLatin1(name);
        if (!translator->load(locale, base, QStringLiteral("_"), folder))
            continue;
        if (!QCoreApplication::installTranslator(translator.get()))
            continue;
        m_translators.push_back(std::move(translator));
        m_names.push_back(base);
        break;
    }
}

QtTranslations::~QtTranslations() {
    for (const auto& translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
}

} // namespace relquill
